#include "ui/script/classes/flash/events/EventDispatcher.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/EventId.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/MouseEvent.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

namespace Vantorium::Wqo {

// Named, not anonymous: unity batches share one translation unit.
namespace DispatcherSupport {

// What a type means to the bookkeeping of the tables: its has-had bit and broadcast code, or
// whether it is one of the counted mouse types.
struct TypeRole {
    uint16_t HadBit = 0;
    uint32_t Code = 0;
    bool Mouse = false;
};

TypeRole RoleOf(const ASString& type)
{
    const std::string_view text(type.ToCStr(), type.GetSize());
    struct Row {
        std::string_view Name;
        TypeRole Role;
    };
    static constexpr Row Rows[] = {
        {"enterFrame", {ListenerTables::Had_EnterFrame, ScriptEventHost::Code_EnterFrame, false}},
        {"frameConstructed", {ListenerTables::Had_FrameConstructed, ScriptEventHost::Code_FrameConstructed, false}},
        {"exitFrame", {ListenerTables::Had_ExitFrame, ScriptEventHost::Code_ExitFrame, false}},
        {"activate", {ListenerTables::Had_Activate, ScriptEventHost::Code_Activate, false}},
        {"deactivate", {ListenerTables::Had_Deactivate, ScriptEventHost::Code_Deactivate, false}},
        {"render", {ListenerTables::Had_Render, ScriptEventHost::Code_Render, false}},
        {"resize", {ListenerTables::Had_Resize, ScriptEventHost::Code_Resize, false}},
        {"click", {0, 0, true}},
        {"doubleClick", {0, 0, true}},
        {"mouseDown", {0, 0, true}},
        {"mouseUp", {0, 0, true}},
        {"mouseOut", {0, 0, true}},
        {"mouseOver", {0, 0, true}},
        {"rollOut", {0, 0, true}},
        {"rollOver", {0, 0, true}},
    };
    for (const Row& row : Rows)
        if (row.Name == text) return row.Role;
    return {};
}

// The parent as scripts see it: the player's, or what the host puts above the top (the stage
// above the main timeline).
DisplayObjectBase* ParentOf(ScriptEventHost* host, DisplayObjectBase* display)
{
    if (DisplayObjectBase* parent = display->GetParent()) return parent;
    return host->GetParentAboveTop(display);
}

MemoryHeap* HeapOf(ScriptVM& vm) { return vm.GetHeap() ? vm.GetHeap() : GlobalHeap; }

// In the movie's heap, and so is the storage of a table or list, made there too.
template <class T> T* Make(ScriptVM& vm)
{
    MemoryHeap* heap = HeapOf(vm);
    void* block = heap->Alloc(sizeof(T));
    if (!block) return nullptr;
    if constexpr (std::is_constructible_v<T, MemoryHeap*>) return new (block) T(heap);
    else return new (block) T();
}

template <class T> void Destroy(T* object)
{
    if (!object) return;
    object->~T();
    GlobalHeap->Free(object);
}

void FreeTable(ListenerTable* table)
{
    if (!table) return;
    table->ForEachMutable([](const ASString&, ListenerList*& list) {
        Destroy(list);
        list = nullptr;
    });
    Destroy(table);
}

// Calls one listener with the event; false when it left an exception, which is reported and
// cleared. Dead weak listeners are skipped.
bool CallListener(ScriptVM& vm, const ScriptValue& listener, const ScriptValue& eventValue)
{
    if (!listener.IsAlive()) return true;
    const ScriptValue function = listener.IsWeak() ? listener.MakeStrongCopy() : listener;
    if (vm.EnterNativeCall()) {
        ScriptValue result;
        vm.Execute(function, ScriptValue::GetUndefined(), result, 1, &eventValue);
        vm.LeaveNativeCall();
    }
    if (!vm.IsExceptionPending()) return true;
    vm.ClearAndReportException();
    return false;
}

// A dispatch's chain of ancestors: inline for 32, then heap storage that doubles.
class AncestorChain {
public:
    struct Link {
        ScriptObject* Object;
        DisplayObjectBase* Display;
    };
    AncestorChain() = default;
    AncestorChain(const AncestorChain&) = delete;
    AncestorChain& operator=(const AncestorChain&) = delete;
    ~AncestorChain()
    {
        for (size_t i = Count; i-- > 0;) {
            At(i).Object->Release();
            At(i).Display->Release();
        }
        if (pHeapLinks) GlobalHeap->Free(pHeapLinks);
    }
    // Walks the parent links of display upward; ancestors without a script object are skipped.
    void Collect(ScriptEventHost* host, DisplayObjectBase* display)
    {
        if (!host || !display) return;
        for (DisplayObjectBase* p = ParentOf(host, display); p; p = ParentOf(host, p))
            if (ScriptObject* object = host->GetScriptObject(p)) {
                if (!Append({object, p})) return;
                object->AddRef();
                p->AddRef();
            }
    }
    size_t GetCount() const { return Count; }
    Link& At(size_t i) { return pHeapLinks ? pHeapLinks[i] : Inline[i]; }

private:
    bool Append(const Link& link)
    {
        if (Count == Capacity) {
            const size_t grown = Capacity * 2;
            auto* links = static_cast<Link*>(GlobalHeap->Alloc(grown * sizeof(Link)));
            if (!links) return false;
            for (size_t i = 0; i < Count; ++i) links[i] = At(i);
            if (pHeapLinks) GlobalHeap->Free(pHeapLinks);
            pHeapLinks = links;
            Capacity = grown;
        }
        At(Count++) = link;
        return true;
    }

    Link Inline[32];
    Link* pHeapLinks = nullptr;
    size_t Count = 0;
    size_t Capacity = 32;
};

instance::EventDispatcher* DispatcherOf(ScriptObject* object)
{
    return object ? dynamic_cast<instance::EventDispatcher*>(object) : nullptr;
}

} // namespace DispatcherSupport

DisplayObjectBase* DisplayObjectOfTarget(ScriptObject* target)
{
    auto* dispatcher = DispatcherSupport::DispatcherOf(target);
    return dispatcher && dispatcher->IsDisplayObject() ? dispatcher->GetDisplayObject() : nullptr;
}

namespace instance {

using namespace DispatcherSupport;

EventDispatcher::EventDispatcher(ScriptCycleCollector* collector, ScriptTraits* traits)
    : ScriptInstance(collector, traits)
{
}

EventDispatcher::~EventDispatcher()
{
    if (!pTables) return;
    FreeTable(pTables->Capture);
    FreeTable(pTables->Bubble);
    Destroy(pTables);
}

ScriptVM& EventDispatcher::GetVM() const { return *GetCollector()->GetVM(); }

bool EventDispatcher::IsDisplayObject() const
{
    const ScriptTraits* traits = GetTraits();
    return traits && !traits->IsClassTraits() && traits->GetTypeNumber() >= Type_FirstDisplay &&
           traits->GetTypeNumber() <= Type_LastDisplay;
}

void EventDispatcher::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (argc > 0 && argv[0].IsObjectKind() && argv[0].GetObject())
        pOuterTarget.SetPtr(static_cast<ScriptObject*>(argv[0].GetObject()));
}

void EventDispatcher::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptInstance::ForEachChild(collector, visitor);
    if (pOuterTarget) visitor(collector, reinterpret_cast<ScriptCollectable**>(pOuterTarget.GetWordAddress()));
    if (!pTables) return;
    ScriptVM* vm = collector ? collector->GetVM() : nullptr;
    const bool prune = vm && !vm->IsUnloading();
    for (int capture = 1; capture >= 0; --capture) {
        ListenerTable* table = capture ? pTables->Capture : pTables->Bubble;
        if (!table) continue;
        table->ForEachMutable([&](const ASString& type, ListenerList*& list) {
            for (size_t i = 0; i < list->GetSlotCount(); ++i) {
                ScriptValue& listener = list->GetSlot(i).Listener;
                if (!list->GetSlot(i).Free && !listener.IsWeak()) ScriptObject::VisitValue(collector, visitor, listener);
            }
            if (!prune) return;
            const size_t pruned =
                list->RemoveIf([](const ListenerEntry& e) { return e.Listener.IsWeak() && !e.Listener.IsAlive(); });
            // Each leaves as if removed alone: the last one takes the type off the broadcast lists.
            for (size_t k = pruned; k-- > 0;) OnListenerRemoved(type, capture != 0, list->GetSize() + k);
        });
    }
}

ListenerList* EventDispatcher::FindList(const ASString& type, bool useCapture) const
{
    if (!pTables) return nullptr;
    const ListenerTable* table = useCapture ? pTables->Capture : pTables->Bubble;
    ListenerList** found = table ? table->Find(type) : nullptr;
    return found ? *found : nullptr;
}

void EventDispatcher::AddEventListener(const ASString& type, const ScriptValue& listener, bool useCapture,
                                       int32_t priority, bool useWeakReference)
{
    ScriptVM& vm = GetVM();
    if (!pTables && !(pTables = Make<ListenerTables>(vm)))
        return vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    ListenerTable*& table = useCapture ? pTables->Capture : pTables->Bubble;
    if (!table && !(table = Make<ListenerTable>(vm)))
        return vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    ListenerList** found = table->Find(type);
    ListenerList* list = found ? *found : nullptr;
    if (!list) {
        list = Make<ListenerList>(vm);
        if (!list || !table->Insert(type, list)) {
            Destroy(list);
            return vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        }
    }
    const bool wasEmpty = list->GetSize() == 0;
    if (list->Find(listener) >= 0) return;

    const TypeRole role = RoleOf(type);
    ScriptEventHost* host = vm.GetEventHost();
    if (role.Code) {
        pTables->HadListeners |= role.HadBit;
        if (role.Code == ScriptEventHost::Code_EnterFrame && host) host->InvalidateAdvanceList();
        if (wasEmpty && host && IsDisplayObject())
            if (DisplayObjectBase* display = GetDisplayObject()) host->AddToBroadcastList(role.Code, display);
    } else if (role.Mouse) {
        uint8_t& count = useCapture ? pTables->CaptureMouseCount : pTables->BubbleMouseCount;
        if (count < 255) ++count;
    }

    if (!list->Add(priority, listener, useWeakReference))
        return vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
}

void EventDispatcher::RemoveEventListener(const ASString& type, const ScriptValue& listener, bool useCapture)
{
    ListenerList* list = FindList(type, useCapture);
    if (!list) return;
    const intptr_t at = list->Find(listener);
    if (at < 0) return;
    list->RemoveAt(size_t(at));
    OnListenerRemoved(type, useCapture, list->GetSize());
}

void EventDispatcher::OnListenerRemoved(const ASString& type, bool useCapture, size_t remaining)
{
    const TypeRole role = RoleOf(type);
    if (role.Mouse) {
        uint8_t& count = useCapture ? pTables->CaptureMouseCount : pTables->BubbleMouseCount;
        if (count != 255 && count != 0) --count;
        return;
    }
    if (!role.Code) return;
    ScriptEventHost* host = GetVM().GetEventHost();
    if (role.Code == ScriptEventHost::Code_EnterFrame && host) host->InvalidateAdvanceList();
    if (remaining != 0 || !host || !IsDisplayObject()) return;
    // The object stays registered while the other table still holds listeners of the type.
    if (const ListenerList* other = FindList(type, !useCapture); other && other->GetSize() != 0) return;
    if (DisplayObjectBase* display = GetDisplayObject()) host->RemoveFromBroadcastList(role.Code, display);
}

bool EventDispatcher::HasListenersFor(const ASString& type, bool useCapture) const
{
    const ListenerList* list = FindList(type, useCapture);
    return list && list->GetSize() != 0;
}

bool EventDispatcher::HasEventListener(const ASString& type) const
{
    return HasListenersFor(type, false) || HasListenersFor(type, true);
}

bool EventDispatcher::WillTrigger(const ASString& type) const
{
    if (HasEventListener(type)) return true;
    if (!IsDisplayObject()) return false;
    ScriptEventHost* host = GetVM().GetEventHost();
    DisplayObjectBase* display = GetDisplayObject();
    if (!host || !display) return false;
    for (DisplayObjectBase* p = ParentOf(host, display); p; p = ParentOf(host, p))
        if (EventDispatcher* ancestor = DispatcherOf(host->GetScriptObject(p));
            ancestor && (ancestor->HasListenersFor(type, true) || ancestor->HasListenersFor(type, false)))
            return true;
    return false;
}

bool EventDispatcher::HasListenersInChain(const ASString& type, bool useCapture) const
{
    if (HasListenersFor(type, useCapture)) return true;
    if (!IsDisplayObject()) return false;
    ScriptEventHost* host = GetVM().GetEventHost();
    DisplayObjectBase* display = GetDisplayObject();
    if (!host || !display) return false;
    for (DisplayObjectBase* p = ParentOf(host, display); p; p = ParentOf(host, p))
        if (EventDispatcher* ancestor = DispatcherOf(host->GetScriptObject(p));
            ancestor && ancestor->HasListenersFor(type, useCapture))
            return true;
    return false;
}

bool EventDispatcher::HasMouseListeners() const
{
    return pTables && (pTables->CaptureMouseCount != 0 || pTables->BubbleMouseCount != 0);
}

bool EventDispatcher::DispatchEvent(const ScriptValue& value)
{
    ScriptVM& vm = GetVM();
    if (value.IsUndefined() || value.IsNull()) {
        vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
        return false;
    }
    Event* event = EventOfValue(value);
    if (!event) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return false;
    }
    ScriptPtr<ScriptObject> held(event);
    bool dispatched = event->HasFlag(Event::Flag_Dispatched);
    if (!dispatched && event->IsScriptDefined()) {
        // A script class may keep its own target: one that differs counts as dispatched.
        ASString name(vm.GetStringManager());
        name = "target";
        ScriptValue target;
        if (event->GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), target) &&
            target.IsObjectKind() && target.GetObject() != event->Target.Get())
            dispatched = true;
        if (vm.IsExceptionPending()) return false;
    }
    if (dispatched) {
        ScriptPtr<ScriptObject> clone;
        if (event->IsScriptDefined()) {
            ASString name(vm.GetStringManager());
            name = "clone";
            ScriptValue result;
            event->CallProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), result, 0, nullptr);
            if (vm.IsExceptionPending()) return false;
            if (Event* made = EventOfValue(result)) clone.SetPtr(made);
        } else {
            event->Clone(clone);
            if (vm.IsExceptionPending()) return false;
        }
        event = clone ? dynamic_cast<Event*>(clone.Get()) : nullptr;
        if (!event) {
            vm.ThrowTypeError(ScriptError(ScriptError::NullArgument, vm));
            return false;
        }
        held = clone;
    }
    return Dispatch(*event, IsDisplayObject() ? GetDisplayObject() : nullptr);
}

bool EventDispatcher::Dispatch(Event& event, DisplayObjectBase* display)
{
    event.Target.SetPtr(TargetOfEvents());
    DoDispatch(event, display);
    return !event.HasFlag(Event::Flag_DefaultPrevented);
}

void EventDispatcher::DoDispatch(Event& event, DisplayObjectBase* display)
{
    event.SetFlag(Event::Flag_Dispatched, true);
    if (!display) {
        InvokeListeners(event, false);
        return;
    }
    ScriptPtr<ScriptObject> self(this);
    ScriptPtr<ScriptObject> heldEvent(&event);
    Ptr<DisplayObjectBase> heldDisplay(display);
    AncestorChain chain;
    chain.Collect(GetVM().GetEventHost(), display);

    event.Phase = Event::Phase_Capturing;
    for (size_t i = chain.GetCount(); i-- > 0;) {
        EventDispatcher* ancestor = DispatcherOf(chain.At(i).Object);
        if (ancestor && !ancestor->InvokeListeners(event, true)) {
            chain.At(i).Display->SetStateFlag(DOState_ScriptError);
            return;
        }
        if (event.IsStopped()) return;
    }

    event.Phase = Event::Phase_AtTarget;
    if (!InvokeListeners(event, false)) {
        display->SetStateFlag(DOState_ScriptError);
        return;
    }
    if (event.IsStopped() || !event.HasFlag(Event::Flag_Bubbles)) return;

    event.Phase = Event::Phase_Bubbling;
    for (size_t i = 0; i < chain.GetCount(); ++i) {
        EventDispatcher* ancestor = DispatcherOf(chain.At(i).Object);
        if (ancestor && !ancestor->InvokeListeners(event, false)) {
            chain.At(i).Display->SetStateFlag(DOState_ScriptError);
            return;
        }
        if (event.IsStopped()) return;
    }
}

bool EventDispatcher::InvokeListeners(Event& event, bool capturePhase)
{
    if (!pTables) return true;
    ScriptPtr<ScriptObject> self(this);
    const ListenerList* list = FindList(event.Type, capturePhase);
    if (!list) return true;
    event.CurrentTarget.SetPtr(TargetOfEvents());
    ScriptVM& vm = GetVM();
    const ScriptValue eventValue(&event);
    const size_t count = list->GetSize();
    if (count == 0) return true;
    if (count == 1) {
        // The value is copied: the listener may remove itself.
        size_t slot = 0;
        while (list->GetSlot(slot).Free) ++slot;
        const ScriptValue listener = list->GetSlot(slot).Listener;
        return CallListener(vm, listener, eventValue);
    }
    // Two or more run from a snapshot, so changes made by the listeners wait for the next
    // dispatch.
    constexpr size_t InlineCount = 10;
    ScriptValue inlineValues[InlineCount];
    ArrayData<ScriptValue> heapValues;
    ScriptValue* snapshot = inlineValues;
    if (count > InlineCount) {
        if (!heapValues.Resize(count)) {
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
            vm.ClearAndReportException();
            return false;
        }
        snapshot = heapValues.GetData();
    }
    for (size_t i = 0, k = 0; k < count; ++i)
        if (!list->GetSlot(i).Free) snapshot[k++] = list->GetSlot(i).Listener;
    for (size_t i = 0; i < count; ++i) {
        if (!CallListener(vm, snapshot[i], eventValue)) return false;
        if (event.HasFlag(Event::Flag_StopImmediatePropagation)) break;
    }
    return true;
}

bool EventDispatcher::DispatchAtTarget(const ASString& type, ScriptObject* target, DisplayObjectBase* display,
                                       bool useCapture)
{
    ScriptVM& vm = GetVM();
    ScriptPtr<ScriptObject> made;
    if (!EventDispatcherClass::CreateEvent(vm, type, false, false, made)) return true;
    auto* event = static_cast<Event*>(made.Get());
    event->Target.SetPtr(target);
    event->CurrentTarget.SetPtr(target);
    if (!InvokeListeners(*event, useCapture) && display) display->SetStateFlag(DOState_ScriptError);
    return !event->HasFlag(Event::Flag_DefaultPrevented);
}

bool EventDispatcher::DispatchTypeAtTarget(const ASString& type, ScriptObject* target, bool useCapture,
                                           DisplayObjectBase* display)
{
    if (!pTables) return true;
    ScriptVM& vm = GetVM();
    if (vm.IsExceptionPending()) {
        char line[512];
        std::snprintf(line, sizeof line, "Can't dispatch '%s' - exception is not cleared", type.ToCStr());
        if (ScriptEventHost* host = vm.GetEventHost()) host->Log(ScriptEventHost::Log_DispatchRefused, line);
        std::string output(line);
        output += "\n";
        vm.Output(ScriptOutputInterface::Kind_Error, output.c_str());
        return true;
    }
    return DispatchAtTarget(type, target, display, useCapture);
}

namespace {

enum class RecordKind { AtTarget, Mouse, MouseRoll, MouseOver, MouseOut, Key, GamePad };

struct RecordRow {
    uint32_t Code;
    const char* Type;
    RecordKind Kind;
};

constexpr RecordRow RecordRows[] = {
    {ScriptEventHost::Code_EnterFrame, "enterFrame", RecordKind::AtTarget},
    {ScriptEventHost::Code_Activate, "activate", RecordKind::AtTarget},
    {ScriptEventHost::Code_Deactivate, "deactivate", RecordKind::AtTarget},
    {ScriptEventHost::Code_Render, "render", RecordKind::AtTarget},
    {ScriptEventHost::Code_Resize, "resize", RecordKind::AtTarget},
    {0x8, "mouseMove", RecordKind::Mouse},
    {0x10, "mouseDown", RecordKind::Mouse},
    {0x20, "mouseUp", RecordKind::Mouse},
    {0x2000, "rollOver", RecordKind::MouseRoll},
    {0x4000, "rollOut", RecordKind::MouseRoll},
    {0x100000A, "mouseOver", RecordKind::MouseOver},
    {0x100000B, "mouseOut", RecordKind::MouseOut},
    {0x100000C, "click", RecordKind::Mouse},
    {0x100000D, "doubleClick", RecordKind::Mouse},
    {0x100000E, "mouseWheel", RecordKind::Mouse},
    {0x40, "keyDown", RecordKind::Key},
    {0x80, "keyUp", RecordKind::Key},
    {0x1000023, "gamePadAnalogChange", RecordKind::GamePad},
};

} // namespace

bool EventDispatcher::DispatchEventId(const EventId& record, DisplayObjectBase* display)
{
    const RecordRow* row = nullptr;
    for (const RecordRow& r : RecordRows)
        if (r.Code == record.Code) row = &r;
    if (!row) return true;
    ScriptVM& vm = GetVM();
    ASString type(vm.GetStringManager());
    type = row->Type;
    if (row->Kind == RecordKind::AtTarget) return DispatchAtTarget(type, this, display, false);

    ScriptPtr<ScriptObject> self(this);
    ScriptPtr<ScriptObject> made;
    switch (row->Kind) {
    case RecordKind::Key: EventDispatcherClass::CreateKeyboardEvent(vm, made, record, type, this); break;
    case RecordKind::GamePad: EventDispatcherClass::CreateGamePadAnalogEvent(vm, record, type, this, made); break;
    default: EventDispatcherClass::CreateMouseEvent(vm, made, record, type, this); break;
    }
    auto* event = made ? dynamic_cast<Event*>(made.Get()) : nullptr;
    if (!event) return true;
    if (row->Kind == RecordKind::MouseRoll) event->SetFlag(Event::Flag_Bubbles, false);
    if (row->Kind == RecordKind::MouseOver || row->Kind == RecordKind::MouseOut) {
        ScriptEventHost* host = vm.GetEventHost();
        const int index = record.ControllerIndex;
        ScriptObject* related = host && index >= 0 && index < 6 ? host->GetMouseRelatedObject(unsigned(index)) : nullptr;
        if (row->Kind == RecordKind::MouseOut && related == this) related = nullptr;
        SetMouseRelatedObject(*event, related);
    }
    DoDispatch(*event, display);
    return !event->HasFlag(Event::Flag_DefaultPrevented);
}

void EventDispatcher::RemoveListenersOfFile(const MovieDefImpl* movie)
{
    ScriptEventHost* host = GetVM().GetEventHost();
    if (!pTables || !host) return;
    for (ListenerTable* table : {pTables->Capture, pTables->Bubble}) {
        if (!table) continue;
        table->ForEachMutable([&](const ASString&, ListenerList*& list) {
            list->RemoveIf([&](const ListenerEntry& e) {
                const ScriptValue& listener = e.Listener;
                return listener.IsAlive() &&
                       host->IsDefinedByMovie(listener.IsWeak() ? listener.MakeStrongCopy() : listener, movie);
            });
        });
    }
}

} // namespace instance

// ---- script members ----

namespace EventDispatcherMembers {

using instance::EventDispatcher;

// A type argument: ToString, except that null stays the null string.
bool TypeArgument(ScriptVM& vm, const ScriptValue& value, ASString& out)
{
    if (value.IsNull()) {
        out = NullString(vm);
        return true;
    }
    return value.ToString(out);
}

// The listener argument is declared a Function: any other value is refused as a call's coercion
// refuses it (TypeError 1034), so nothing that cannot be called is ever registered.
bool ListenerArgument(ScriptVM& vm, const ScriptValue& value, ScriptValue& out)
{
    return vm.CoerceReturnValue(vm.GetBuiltinClassTraits(ScriptVM::Builtin::Function), value, out);
}

void AddEventListener(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&,
                      unsigned argc, const ScriptValue* argv)
{
    ASString type(vm.GetStringManager());
    if (!TypeArgument(vm, argv[0], type)) return;
    ScriptValue listener;
    if (!ListenerArgument(vm, argv[1], listener)) return;
    // A missing listener is the caller's mistake, not a registration that never runs.
    if (listener.IsNull()) return vm.ThrowTypeError(ScriptError(ScriptError::NullArgument, vm));
    const bool useCapture = argc > 2 && argv[2].ToBoolean();
    int32_t priority = 0;
    if (argc > 3 && !argv[3].ToInt32(priority)) return;
    const bool weak = argc > 4 && argv[4].ToBoolean();
    if (EventDispatcher* d = NativeThis<EventDispatcher>(vm, thisValue))
        d->AddEventListener(type, listener, useCapture, priority, weak);
}

void RemoveEventListener(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&,
                         unsigned argc, const ScriptValue* argv)
{
    ASString type(vm.GetStringManager());
    if (!TypeArgument(vm, argv[0], type)) return;
    ScriptValue listener;
    if (!ListenerArgument(vm, argv[1], listener)) return;
    const bool useCapture = argc > 2 && argv[2].ToBoolean();
    if (EventDispatcher* d = NativeThis<EventDispatcher>(vm, thisValue)) d->RemoveEventListener(type, listener, useCapture);
}

void DispatchEvent(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                   unsigned, const ScriptValue* argv)
{
    EventDispatcher* d = NativeThis<EventDispatcher>(vm, thisValue);
    if (!d) return;
    const bool notPrevented = d->DispatchEvent(argv[0]);
    if (!vm.IsExceptionPending()) result.SetBool(notPrevented);
}

template <bool Chain>
void Query(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
           const ScriptValue* argv)
{
    ASString type(vm.GetStringManager());
    if (!TypeArgument(vm, argv[0], type)) return;
    if (EventDispatcher* d = NativeThis<EventDispatcher>(vm, thisValue))
        result.SetBool(Chain ? d->WillTrigger(type) : d->HasEventListener(type));
}

constexpr MethodThunkEntry Methods[] = {
    {AddEventListener, nullptr, "addEventListener", nullptr, RowMethod(2, 5)},
    {DispatchEvent, nullptr, "dispatchEvent", nullptr, RowMethod(1, 1)},
    {Query<false>, nullptr, "hasEventListener", nullptr, RowMethod(1, 1)},
    {RemoveEventListener, nullptr, "removeEventListener", nullptr, RowMethod(2, 3)},
    {Query<true>, nullptr, "willTrigger", nullptr, RowMethod(1, 1)},
};


ScriptClass* MakeClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(EventDispatcherClass));
    return block ? new (block) EventDispatcherClass(collector, traits) : nullptr;
}


} // namespace EventDispatcherMembers

EventDispatcherClass::EventDispatcherClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
    : ScriptClass(collector, traits)
{
}

const ClassTypeDesc* const EventDispatcherClass::Interfaces[2] = {&IEventDispatcherClass::TypeDesc, nullptr};
const ClassTypeDesc EventDispatcherClass::TypeDesc{SealedClass, "EventDispatcher", "flash.events",
                                                   &ObjectClass::TypeDesc, EventDispatcherClass::Interfaces};
const ClassRegistration EventDispatcherClass::Registration{
    &TypeDesc,
    NativeEventFactory<EventDispatcherClass::Registration, instance::EventDispatcher, EventDispatcherMembers::MakeClass>,
    0,
    0,
    uint8_t(std::size(EventDispatcherMembers::Methods)),
    0,
    nullptr,
    nullptr,
    EventDispatcherMembers::Methods,
    nullptr};

bool EventDispatcherClass::CreateEvent(ScriptVM& vm, const ASString& type, bool bubbles, bool cancelable,
                                       ScriptPtr<ScriptObject>& out)
{
    return ConstructEvent(vm, vm.GetCachedClass(ScriptVM::CachedClass::Event), type, bubbles, cancelable, out);
}

bool EventDispatcherClass::CreateIOErrorEvent(ScriptVM& vm, const char* text, ScriptPtr<ScriptObject>& out)
{
    static constexpr char Name[] = "flash.events.IOErrorEvent";
    ScriptClass* eventClass = vm.GetClassByName(Name, sizeof Name - 1, vm.GetSystemDomain());
    ASString type(vm.GetStringManager());
    type = "ioError";
    ASString message(vm.GetStringManager());
    message = text ? text : "";
    ScriptValue args[4];
    args[0] = ScriptValue(type);
    args[1].SetBool(false);
    args[2].SetBool(false);
    args[3] = ScriptValue(message);
    if (eventClass && vm.ConstructInstance(out, eventClass, 4, args)) return true;
    out.Reset();
    return false;
}

bool EventDispatcherClass::CreateProgressEvent(ScriptVM& vm, const ASString& type, ScriptPtr<ScriptObject>& out)
{
    return ConstructEvent(vm, vm.GetCachedClass(ScriptVM::CachedClass::ProgressEvent), type, false, false, out);
}

bool EventDispatcherClass::CreateGamePadAnalogEvent(ScriptVM& vm, const EventId& record, const ASString& type,
                                                    ScriptObject* target, ScriptPtr<ScriptObject>& out)
{
    out.Reset();
    ScriptClass* eventClass = vm.GetCachedClass(ScriptVM::CachedClass::GamePadAnalogEvent);
    ScriptValue arg(type);
    if (!eventClass || !vm.ConstructInstance(out, eventClass, 1, &arg)) return false;
    auto* event = dynamic_cast<instance::Event*>(out.Get());
    if (!event) {
        out.Reset();
        return false;
    }
    event->Target.SetPtr(target);
    event->SetFlag(instance::Event::Flag_Bubbles, true);
    event->SetFlag(instance::Event::Flag_Cancelable, false);
    // The class's own fields are its properties of these names.
    struct Field {
        const char* Name;
        double Value;
    };
    const Field fields[] = {{"code", double(record.KeyCode)},
                            {"controllerIdx", double(uint32_t(int32_t(record.ControllerIndex)))},
                            {"xvalue", double(record.AnalogX)},
                            {"yvalue", double(record.AnalogY)}};
    for (const Field& field : fields) {
        ASString name(vm.GetStringManager());
        name = field.Name;
        ScriptValue value;
        value.SetNumber(field.Value);
        out->SetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), value);
        vm.ClearExceptionPending();
    }
    return true;
}

bool EventDispatcherClass::CreateMouseCursorEvent(ScriptVM& vm, unsigned mouseIndex, const ASString& cursor,
                                                  ScriptPtr<ScriptObject>& out)
{
    static constexpr char Name[] = "vantorium.wqo.MouseCursorEvent";
    ScriptClass* eventClass = vm.GetClassByName(Name, sizeof Name - 1, vm.GetSystemDomain());
    if (vm.IsExceptionPending()) vm.ClearExceptionPending();
    ASString type(vm.GetStringManager());
    type = "mouseCursorChange";
    if (!ConstructEvent(vm, eventClass, type, false, true, out)) return false;
    ASString name(vm.GetStringManager());
    name = "mouseIdx";
    ScriptValue index;
    index.SetUInt32(mouseIndex);
    out->SetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), index);
    name = "cursor";
    out->SetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), ScriptValue(cursor));
    vm.ClearExceptionPending();
    return true;
}

} // namespace Vantorium::Wqo
