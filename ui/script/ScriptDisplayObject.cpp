#include "ui/script/ScriptDisplayObject.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/DisplayObject.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/EventId.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/display/DisplayObject.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"

#include <cstring>
#include <vector>

namespace Vantorium::Wqo {

bool ScriptDisplayObject::DomainTracking = true;

ScriptDisplayObject::ScriptDisplayObject(DisplayObjectBase* display, ScriptMovieRoot* root)
    : pDisplay(display), pRoot(root)
{
    if (ScriptVM* vm = GetVM()) pAppDomain = DomainTracking ? vm->GetFrameAppDomain() : vm->GetDefaultDomain();
    if (pRoot) pRoot->LinkPeer(this);
}

ScriptDisplayObject::~ScriptDisplayObject()
{
    ReleaseScriptObject();
    if (pRoot) pRoot->UnlinkPeer(this);
}

void ScriptDisplayObject::DetachFromRoot()
{
    pAppDomain = nullptr;
    pRoot = nullptr;
    // Last: the script object may hold the only reference to the display object owning this peer.
    ReleaseScriptObject();
}

ScriptDisplayObject* ScriptDisplayObject::Of(const DisplayObjectBase* display)
{
    return display ? static_cast<ScriptDisplayObject*>(display->GetScriptPeer()) : nullptr;
}

ScriptVM* ScriptDisplayObject::GetVM() const { return pRoot ? pRoot->GetVM() : nullptr; }

ScriptObject* ScriptDisplayObject::GetScriptObject() const
{
    if (WeakObject.IsObjectKind()) return WeakObject.IsAlive() ? static_cast<ScriptObject*>(WeakObject.GetObject()) : nullptr;
    return StrongObject.Get();
}

bool ScriptDisplayObject::IsLinkWeak() const { return WeakObject.IsObjectKind() && WeakObject.IsAlive(); }

void ScriptDisplayObject::SetScriptObject(ScriptObject* object)
{
    WeakObject.SetUndefined();
    StrongObject.SetPtr(object);
}

void ScriptDisplayObject::SetScriptObjectWeak(ScriptObject* object)
{
    WeakObject = object ? ScriptValue(object) : ScriptValue();
    if (object && !WeakObject.MakeWeakRef()) WeakObject.SetUndefined();
    StrongObject.Reset();
}

void ScriptDisplayObject::HoldScriptObject()
{
    ScriptObject* object = GetScriptObject();
    if (!object) return;
    StrongObject.SetPtr(object);
    WeakObject.SetUndefined();
}

void ScriptDisplayObject::ReleaseScriptObject()
{
    WeakObject.SetUndefined();
    ScriptObject* object = StrongObject.Get();
    if (!object) return;
    // A script-made object owns its display object, and so this peer: the link is cleared while
    // the object still lives, and its last reference goes as the very last step.
    object->AddRef();
    StrongObject.Reset();
    object->Release();
}

void ScriptDisplayObject::SetAppDomain(ScriptAppDomain* domain)
{
    if (DomainTracking) pAppDomain = domain;
}

void ScriptDisplayObject::SetClassName(const char* name)
{
    if (name && *name && ClassName.IsEmpty()) ClassName = name;
}

void ScriptDisplayObject::GetClassName(String& out) const
{
    out = ClassName.IsEmpty() ? GetDefaultClassName() : ClassName.ToCStr();
}

String& ScriptDisplayObject::AppendPath(String& text) const
{
    DisplayObjContainer* parent = pDisplay ? pDisplay->GetParent() : nullptr;
    if (!parent) return text;
    if (ScriptDisplayObject* up = Of(parent)) up->AppendPath(text);
    if (!text.IsEmpty()) text.AppendString(".");
    text.AppendString(static_cast<DisplayObject*>(pDisplay)->GetName().ToCStr());
    return text;
}

ScriptObject* ScriptDisplayObject::ParentScriptObject() const
{
    ScriptDisplayObject* up = pDisplay ? Of(pDisplay->GetParent()) : nullptr;
    return up && up->AsInteractive() ? up->GetScriptObject() : nullptr;
}

bool ScriptDisplayObject::IsOnStage() const
{
    // The movie's level timelines stand on the stage; anything else must hang below one.
    const DisplayObjectBase* top = pDisplay;
    while (top && top->GetParent()) top = top->GetParent();
    MovieImpl* movie = top ? top->GetMovieImpl() : nullptr;
    if (!movie) return false;
    if (pRoot && top == pRoot->PeekStageObject()) return true;
    for (size_t i = 0; i < movie->GetLevelCount(); ++i)
        if (static_cast<const DisplayObjectBase*>(movie->GetLevelMovie(int(i))) == top) return true;
    return false;
}

void ScriptDisplayObject::ReportPending(DisplayObjectBase* marked)
{
    ScriptVM* vm = GetVM();
    if (!vm || !vm->IsExceptionPending()) return;
    vm->OutputPendingError();
    vm->ClearExceptionPending();
    if (marked) marked->SetStateFlag(DOState_ScriptError);
}

bool ScriptDisplayObject::CreateScriptObject(bool runNow, bool* constructorWaits)
{
    if (constructorWaits) *constructorWaits = false;
    ScriptVM* vm = GetVM();
    if (!vm || GetScriptObject()) return GetScriptObject() != nullptr;
    String name;
    GetClassName(name);
    // The lookup may run the defining script first (which may make display objects of its own);
    // the player object is then handed to the instance as it is made, before any constructor.
    ScriptClass* found = vm->GetClassByName(name.ToCStr(), name.GetSize(), pAppDomain);
    const ScriptTraits* traits = found ? found->GetInstanceTraits() : nullptr;
    const bool display = traits && traits->GetTypeNumber() >= instance::DisplayObject::Type_DisplayObject &&
                         traits->GetTypeNumber() <= instance::DisplayObject::Type_Loader;
    ScriptValue made;
    bool waits = false;
    if (!vm->IsExceptionPending()) {
        if (display) instance::DisplayObject::SetPendingBinding(*vm, pDisplay);
        waits = vm->ConstructByName(name.ToCStr(), pAppDomain, made, 0, nullptr, !runNow);
        instance::DisplayObject::SetPendingBinding(*vm, nullptr);
    }
    // An object whose constructor threw is not handed over as made.
    if (vm->IsExceptionPending() || !made.IsObjectKind()) {
        if (!vm->IsExceptionPending()) vm->ThrowReferenceError(ScriptError(1065, *vm));
        ReportPending(pDisplay);
        return false;
    }
    SetScriptObject(static_cast<ScriptObject*>(made.GetObject()));
    // Variables the host set for this object's path before it existed.
    if (pRoot) pRoot->ApplyStickyVariables(pDisplay);
    if (constructorWaits) *constructorWaits = waits;
    return true;
}

bool ScriptDisplayObject::CreateAndConstruct(bool runNow)
{
    if (GetScriptObject()) return false;
    bool waits = false;
    CreateScriptObject(runNow, &waits);
    return waits;
}

bool ScriptDisplayObject::Listens(const char* type) const
{
    ScriptVM* vm = GetVM();
    if (!vm) return false;
    ASString name(vm->GetStringManager());
    name = type;
    return Listens(name);
}

bool ScriptDisplayObject::Listens(const ASString& type) const
{
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(GetScriptObject());
    return dispatcher && (dispatcher->HasListenersFor(type, false) || dispatcher->HasListenersFor(type, true));
}

bool ScriptDisplayObject::OnEvent(const ActionEvent& event)
{
    // Frame and stage broadcasts wait in the action queue at their level and reach the script
    // object when that level runs, so every object sees them in queue order.
    unsigned level = 0;
    switch (event.EventId) {
    case EventChains::Event_EnterFrame: {
        // An object's first enter-frame only marks it; the frame-script pass marks it as well.
        const bool entered = (Flags & Flag_EnteredFrame) != 0;
        Flags |= Flag_EnteredFrame;
        if (entered && GetScriptObject()) QueueEvent(2, event);
        return true;
    }
    case EventChains::Event_Render: level = 5; break;
    case EventChains::Event_FrameConstructed:
    case EventChains::Event_ExitFrame: level = 3; break;
    case EventChains::Event_Resize:
        if (!AsInteractive()) return false;
        level = 4;
        break;
    default: return ExecuteQueuedEvent(event);
    }
    if (GetScriptObject()) QueueEvent(level, event);
    return true;
}

void ScriptDisplayObject::QueueEvent(unsigned level, const ActionEvent& event)
{
    ActionEntry* entry = pRoot ? pRoot->InsertAction(level) : nullptr;
    if (!entry) return;
    entry->Kind = ActionEntry::Kind_Event;
    entry->Target = pDisplay;
    entry->Event = event;
}

bool ScriptDisplayObject::ExecuteQueuedEvent(const ActionEvent& event)
{
    if (event.EventId == Event_Removed) {
        FinishTimelineRemoval();
        return true;
    }
    ScriptPtr<ScriptObject> self(GetScriptObject());
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(self.Get());
    if (!dispatcher) return false;
    if (event.EventId == EventChains::Event_FrameConstructed || event.EventId == EventChains::Event_ExitFrame) {
        // Player events without a record of their own: they reach the object's own listeners.
        ScriptVM* vm = GetVM();
        if (!vm) return false;
        ASString type(vm->GetStringManager());
        type = event.EventId == EventChains::Event_FrameConstructed ? "frameConstructed" : "exitFrame";
        const bool handled = dispatcher->DispatchTypeAtTarget(type, self.Get(), false, pDisplay);
        ReportPending(nullptr);
        return handled;
    }
    EventId record;
    record.Code = event.EventId;
    record.ControllerIndex = event.MouseIndex == ActionEvent::NoMouse ? int8_t(-1) : int8_t(event.MouseIndex);
    record.KeyCode = event.Params[ActionEvent::Param_KeyCode];
    record.AsciiCode = uint8_t(event.Params[ActionEvent::Param_Button]);
    record.CharCode = event.Params[ActionEvent::Param_CharCode];
    record.Modifiers = uint8_t(event.Params[ActionEvent::Param_Modifiers]);
    record.WheelDelta = int8_t(event.Params[ActionEvent::Param_Wheel]);
    const bool handled = dispatcher->DispatchEventId(record, pDisplay);
    ReportPending(nullptr);
    return handled;
}

void ScriptDisplayObject::DispatchNamed(const char* type, bool bubbles)
{
    ScriptVM* vm = GetVM();
    ScriptPtr<ScriptObject> self(GetScriptObject());
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(self.Get());
    if (!vm || !dispatcher) return;
    ASString name(vm->GetStringManager());
    name = type;
    ScriptPtr<ScriptObject> made;
    if (!EventDispatcherClass::CreateEvent(*vm, name, bubbles, false, made)) return;
    if (auto* event = dynamic_cast<instance::Event*>(made.Get())) dispatcher->Dispatch(*event, pDisplay);
    ReportPending(nullptr);
}

void ScriptDisplayObject::DispatchToTreeNamed(const char* type, bool intoChildren)
{
    ScriptVM* vm = GetVM();
    if (!vm || vm->IsExceptionPending()) return;
    ASString name(vm->GetStringManager());
    name = type;
    ScriptPtr<ScriptObject> made;
    if (!EventDispatcherClass::CreateEvent(*vm, name, false, false, made)) return;
    if (auto* event = dynamic_cast<instance::Event*>(made.Get())) DispatchToTree(*event, intoChildren);
}

bool ScriptDisplayObject::HitTestPoint(std::vector<DisplayObjectBase*>& found, float x, float y)
{
    const size_t before = found.size();
    // One frame per container being searched: its children still to ask, from the top down.
    struct Step {
        DisplayObjContainer* Container;
        size_t Next;
        float X, Y;
        size_t Before;
    };
    std::vector<Step> stack;
    auto visit = [&](DisplayObjectBase* d, ScriptDisplayObject* peer, float lx, float ly) {
        if (!peer->AsContainer()) {
            if (d->PointTestLocal(lx, ly, true)) found.push_back(d);
            return;
        }
        if (!d->GetVisible()) return;
        DisplayObjectBase* mask = d->GetMask();
        if (mask && mask->GetVisible() && !mask->HasStateFlag(DOState_PendingRemoval)) {
            float gx, gy, mx, my;
            d->LocalToGlobal(lx, ly, &gx, &gy);
            mask->GlobalToLocal(gx, gy, &mx, &my);
            if (!mask->PointTestLocal(mx, my, true)) return;
        }
        auto* container = static_cast<DisplayObjContainer*>(d);
        stack.push_back({container, container->GetDisplayList().GetCount(), lx, ly, found.size()});
    };
    visit(pDisplay, this, x, y);
    while (!stack.empty()) {
        Step& top = stack.back();
        const DisplayList& list = top.Container->GetDisplayList();
        if (top.Next > list.GetCount()) top.Next = list.GetCount();
        if (top.Next == 0) {
            // Nothing among the children: a sprite's own drawing may still hold the point.
            const Step done = top;
            stack.pop_back();
            ScriptDisplayObject* peer = Of(done.Container);
            DrawingContext* drawing = done.Container->PeekDrawingContext();
            if (found.size() == done.Before && peer && peer->AsSprite() && drawing && drawing->HitTest(done.X, done.Y, pRoot))
                found.push_back(done.Container);
            continue;
        }
        DisplayObject* child = list.GetAt(--top.Next);
        ScriptDisplayObject* peer = Of(child);
        if (!peer || !child->GetVisible() || child->GetMaskOwner()) continue;
        Render::Matrix2x4 inverse;
        inverse.SetInverse(child->GetMatrix());
        float cx, cy;
        inverse.TransformPoint(top.X, top.Y, &cx, &cy);
        visit(child, peer, cx, cy);
    }
    return found.size() > before;
}

void ScriptDisplayObject::DispatchToTree(instance::Event& event, bool intoChildren)
{
    // One frame per container being walked: the container and the child it handed the event to,
    // so a handler that changes the child list moves the walk on from that child's new index.
    struct Step {
        Ptr<DisplayObjectBase> Container;
        Ptr<DisplayObjectBase> Last;
        size_t Next;
    };
    auto deliver = [&](ScriptDisplayObject* peer) {
        ScriptPtr<ScriptObject> self(peer->GetScriptObject());
        auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(self.Get());
        if (!dispatcher) return;
        ScriptPtr<ScriptObject> clone;
        event.Clone(clone);
        auto* copy = dynamic_cast<instance::Event*>(clone.Get());
        if (!copy) return;
        dispatcher->Dispatch(*copy, peer->pDisplay);
        peer->ReportPending(nullptr);
    };
    deliver(this);
    if (!intoChildren || !AsContainer() || !pDisplay->IsContainer()) return;
    std::vector<Step> stack;
    stack.push_back({Ptr<DisplayObjectBase>(pDisplay), nullptr, 0});
    while (!stack.empty()) {
        Step& top = stack.back();
        const DisplayList& list = static_cast<DisplayObjContainer*>(top.Container.Get())->GetDisplayList();
        if (top.Last) {
            // Where did the last child go? Gone from the list: the walk of this container ends.
            size_t at = list.GetCount();
            for (size_t i = 0; i < list.GetCount(); ++i)
                if (list.GetAt(i) == top.Last.Get()) at = i;
            if (at == list.GetCount()) {
                stack.pop_back();
                continue;
            }
            top.Next = at + 1;
        }
        if (top.Next >= list.GetCount()) {
            stack.pop_back();
            continue;
        }
        Ptr<DisplayObjectBase> child(list.GetAt(top.Next));
        top.Last = child;
        ScriptDisplayObject* peer = Of(child.Get());
        if (!peer) continue;
        deliver(peer);
        if (peer->AsContainer() && child->IsContainer()) stack.push_back({child, nullptr, 0});
    }
}

void ScriptDisplayObject::DispatchAdded(bool selfOnly)
{
    HoldScriptObject();
    if (GetScriptObject()) DispatchNamed("added", true);
    ScriptVM* vm = GetVM();
    if (IsOnStage() && vm && !vm->IsExceptionPending()) DispatchToTreeNamed("addedToStage", !selfOnly);
}

void ScriptDisplayObject::DispatchRemoved(bool selfOnly)
{
    if (GetScriptObject()) DispatchNamed("removed", true);
    ScriptVM* vm = GetVM();
    if (IsOnStage() && vm && !vm->IsExceptionPending()) DispatchToTreeNamed("removedFromStage", !selfOnly);
    if (ScriptObject* object = StrongObject.Get()) {
        ScriptPtr<ScriptObject> keep(object);
        SetScriptObjectWeak(object);
    }
}

bool ScriptDisplayObject::HearsRemoval()
{
    ScriptVM* vm = GetVM();
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(GetScriptObject());
    if (!vm || !dispatcher) return false;
    ASString removed(vm->GetStringManager()), removedFromStage(vm->GetStringManager());
    removed = "removed";
    removedFromStage = "removedFromStage";
    if (Listens(removed) || Listens(removedFromStage)) return true;
    // "removed" goes up through the parents, so a parent that listens hears a child leave, as it
    // hears one come.
    if (AsInteractive() && dispatcher->WillTrigger(removed)) return true;
    if (!IsOnStage()) return false;
    // "removedFromStage" passes the parents on its way down, so one capturing it hears it too.
    if (AsInteractive() && dispatcher->HasListenersInChain(removedFromStage, true)) return true;
    // "removedFromStage" reaches everything the object takes off the stage with it.
    std::vector<const DisplayObjectBase*> pending{pDisplay};
    while (!pending.empty()) {
        const DisplayObjectBase* d = pending.back();
        pending.pop_back();
        if (const ScriptDisplayObject* peer = Of(d); peer && peer->Listens(removedFromStage)) return true;
        if (!d->IsContainer()) continue;
        const DisplayList& list = static_cast<const DisplayObjContainer*>(d)->GetDisplayList();
        for (size_t i = 0; i < list.GetCount(); ++i) pending.push_back(list.GetAt(i));
    }
    return false;
}

bool ScriptDisplayObject::QueueRemovedEvent(bool passThrough)
{
    if (!pRoot || !HearsRemoval()) return passThrough;
    ActionEntry* entry = pRoot->InsertAction(2);
    if (!entry) return passThrough;
    entry->Kind = ActionEntry::Kind_Event;
    entry->Target = pDisplay;
    entry->Event.EventId = Event_Removed;
    pDisplay->SetDepth(-2);
    if (IsOnStage()) Flags |= Flag_RemovedOnStage;
    RemovedFrom = pDisplay->GetParent();
    return passThrough;
}

void ScriptDisplayObject::FinishTimelineRemoval()
{
    // Ptr has no move: clear the member by hand, or it would hold the container for good.
    Ptr<DisplayObjectBase> held = RemovedFrom;
    RemovedFrom = nullptr;
    auto* from = static_cast<DisplayObjContainer*>(held.Get());
    const bool onStage = (Flags & Flag_RemovedOnStage) != 0;
    Flags &= uint8_t(~Flag_RemovedOnStage);
    pDisplay->SetDepth(0);
    // The event goes up through the container the object left; handlers see it as the parent.
    if (from && !pDisplay->GetParent()) pDisplay->SetParent(from);
    Ptr<DisplayObjectBase> keep(pDisplay);
    if (GetScriptObject()) DispatchNamed("removed", true);
    ScriptVM* vm = GetVM();
    if (onStage && vm && !vm->IsExceptionPending()) DispatchToTreeNamed("removedFromStage", true);
    // A handler that gave the object another parent keeps it there.
    if (!from || pDisplay->GetParent() != from) return;
    // One still listed by that container (put back by a handler) stays loaded, its link weak as
    // after any removed event.
    if (from->GetDisplayList().Find(static_cast<DisplayObject*>(pDisplay)) >= 0) {
        if (ScriptObject* object = StrongObject.Get()) {
            ScriptPtr<ScriptObject> hold(object);
            SetScriptObjectWeak(object);
        }
        return;
    }
    pDisplay->OnEventUnload();
    OnTimelineRemove();
    pDisplay->SetParent(nullptr);
}

void ScriptDisplayObject::OnUnload()
{
    // The display object is still held by whoever unloads it, so the script object may go here.
    if (ScriptObject* object = StrongObject.Get()) {
        ScriptPtr<ScriptObject> keep(object);
        SetScriptObjectWeak(object);
    }
}

void ScriptDisplayObject::OnTimelineRemove()
{
    if (pDisplay->GetDepth() < -1) {
        if (pDisplay->HasStateFlag(DOState_PendingRemoval)) pDisplay->SetParent(nullptr);
        pDisplay->SetStateFlag(DOState_PendingRemoval | DOState_Unloaded, false);
        return;
    }
    ScriptVM* vm = GetVM();
    ScriptObject* parent = ParentScriptObject();
    ScriptObject* self = GetScriptObject();
    // Only a timeline's own child is bound to its parent's member.
    if (vm && parent && self && pDisplay->HasStateFlag(DOState_TimelinePlaced)) {
        // The player's names live in its own string table; the VM's are interned in the heap's.
        ASString name(vm->GetStringManager());
        name = static_cast<DisplayObject*>(pDisplay)->GetName().ToCStr();
        Multiname key(vm->GetPublicNamespace(), ScriptValue(name));
        ScriptValue held;
        if (parent->GetProperty(key, held) && held.IsObjectKind() && held.GetObject() == self)
            parent->SetProperty(key, ScriptValue::GetNull());
        ReportPending(pDisplay->GetParent());
    }
    if (ScriptObject* object = StrongObject.Get()) {
        ScriptPtr<ScriptObject> keep(object);
        SetScriptObjectWeak(object);
    }
}

} // namespace Vantorium::Wqo
