#include "ui/script/ScriptContainer.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/DisplayObject.h"
#include "ui/player/InteractiveObject.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo {

DisplayObjContainer* ScriptContainer::Container() const
{
    return pDisplay && pDisplay->IsContainer() ? static_cast<DisplayObjContainer*>(pDisplay) : nullptr;
}

bool ScriptContainer::RefuseCycle(DisplayObject* child)
{
    DisplayObjContainer* container = Container();
    const bool self = child == static_cast<DisplayObjectBase*>(container);
    // Upwards through the stage above the main timeline too, which the player lists apart: the
    // stage put under one of the timeline's children would make a loop.
    ScriptVM* vm = GetVM();
    ScriptEventHost* host = vm ? vm->GetEventHost() : nullptr;
    bool ancestor = false;
    for (DisplayObjectBase* p = container; p && !self && !ancestor;) {
        ancestor = p == child;
        DisplayObjectBase* up = p->GetParent();
        p = up ? up : host ? host->GetParentAboveTop(p) : nullptr;
    }
    if (!self && !ancestor) return false;
    // Scripts tell the two apart: 2024 for the container itself, 2150 for one of its ancestors.
    if (vm) vm->ThrowArgumentError(ScriptError(self ? 2024 : 2150, *vm));
    return true;
}

void ScriptContainer::Insert(DisplayObject* child, size_t index)
{
    DisplayObjContainer* container = Container();
    Ptr<DisplayObject> keep(child);
    // The old parent lets go first, so the child hears "removed" from it.
    if (DisplayObjContainer* old = child->GetParent()) {
        ScriptDisplayObject* oldPeer = Of(old);
        if (auto* oldContainer = dynamic_cast<ScriptContainer*>(oldPeer)) oldContainer->RemoveChild(child);
        else if (const intptr_t at = old->GetDisplayList().Find(child); at >= 0) old->RemoveChildAt(size_t(at));
    }
    if (index > container->GetDisplayList().GetCount()) index = container->GetDisplayList().GetCount();
    if (!container->AddChildAt(child, index)) return;
    // A child that left an earlier parent (unloaded, so off the interactive list) goes back on.
    if (child->IsInteractive())
        child->GetMovieImpl()->LinkInteractiveSubtree(static_cast<InteractiveObject*>(child));
    if (ScriptDisplayObject* peer = Of(child)) {
        peer->SetAppDomain(pAppDomain);
        peer->DispatchAdded(false);
    }
}

bool ScriptContainer::AddChild(DisplayObject* child)
{
    DisplayObjContainer* container = Container();
    if (!child || !container || RefuseCycle(child)) return false;
    const size_t n = container->GetDisplayList().GetCount();
    if (child->GetParent() == container) {
        SetChildIndex(child, n - 1);
        return false;
    }
    Insert(child, n);
    // No scroll rectangle is applied again here: the result stays false.
    return false;
}

void ScriptContainer::AddChildAt(DisplayObject* child, size_t index)
{
    DisplayObjContainer* container = Container();
    if (!child || !container || RefuseCycle(child)) return;
    const size_t n = container->GetDisplayList().GetCount();
    if (child->GetParent() == container) {
        SetChildIndex(child, index >= n ? n - 1 : index);
        return;
    }
    Insert(child, index);
}

void ScriptContainer::KeepLive(DisplayObjectBase* object)
{
    // The player's removal marks the subtree as going away, which would drop the frame broadcasts
    // queued for it; an object a script took off still hears them, as one never added does.
    std::vector<DisplayObjectBase*> pending{object};
    while (!pending.empty()) {
        DisplayObjectBase* o = pending.back();
        pending.pop_back();
        o->SetStateFlag(DOState_PendingRemoval, false);
        if (!o->IsContainer()) continue;
        const DisplayList& list = static_cast<DisplayObjContainer*>(o)->GetDisplayList();
        for (size_t i = 0; i < list.GetCount(); ++i) pending.push_back(list.GetAt(i));
    }
}

void ScriptContainer::AfterRemoval(DisplayObject* child)
{
    KeepLive(child);
    if (!child->HasStateFlag(DOState_TimelinePlaced)) return;
    // A timeline child taken by script is not made again when its frame comes back.
    child->SetStateFlag(DOState_TimelinePlaced, false);
    child->SetCreateFrame(0);
    child->SetDepth(DisplayObjectBase::kNoDepth);
}

DisplayObject* ScriptContainer::RemoveChild(DisplayObject* child)
{
    DisplayObjContainer* container = Container();
    // Membership first: an object that is not a child hears nothing and keeps its link.
    if (!child || !container || child->GetParent() != container || container->GetDisplayList().Find(child) < 0)
        return nullptr;
    Ptr<DisplayObject> keep(child);
    if (ScriptDisplayObject* peer = Of(child)) peer->DispatchRemoved(false);
    // A handler may have moved it already.
    const intptr_t at = child->GetParent() == container ? container->GetDisplayList().Find(child) : -1;
    if (at < 0) return nullptr;
    container->RemoveChildAt(size_t(at));
    AfterRemoval(child);
    return child;
}

Ptr<DisplayObject> ScriptContainer::RemoveChildAt(size_t index)
{
    DisplayObjContainer* container = Container();
    if (!container || index >= container->GetDisplayList().GetCount()) return nullptr;
    Ptr<DisplayObject> child(container->GetDisplayList().GetAt(index));
    return RemoveChild(child.Get()) ? child : nullptr;
}

bool ScriptContainer::SetChildIndex(DisplayObject* child, size_t index)
{
    DisplayObjContainer* container = Container();
    if (!container || !child) return false;
    const size_t n = container->GetDisplayList().GetCount();
    const intptr_t at = container->GetDisplayList().Find(child);
    if (index >= n || at < 0) return false;
    // The player's insertion counts the index before taking the child out.
    if (!container->AddChildAt(child, size_t(at) < index ? index + 1 : index)) return false;
    child->SetStateFlag(DOState_TimelinePlaced, false);
    child->SetCreateFrame(0);
    child->SetDepth(DisplayObjectBase::kNoDepth);
    return true;
}

bool ScriptContainer::SwapChildren(DisplayObject* a, DisplayObject* b)
{
    DisplayObjContainer* container = Container();
    if (!container || !a || !b) return false;
    const intptr_t i = container->GetDisplayList().Find(a), j = container->GetDisplayList().Find(b);
    // A missing child fails the range test as a position past the end.
    return SwapChildrenAt(size_t(i), size_t(j));
}

bool ScriptContainer::SwapChildrenAt(size_t i, size_t j)
{
    DisplayObjContainer* container = Container();
    if (!container) return false;
    const DisplayList& list = container->GetDisplayList();
    if (i >= list.GetCount() || j >= list.GetCount()) return false;
    if (i == j) return true;
    if (list.GetAt(i)->HasStateFlag(DOState_TopmostLevel) || list.GetAt(j)->HasStateFlag(DOState_TopmostLevel)) return false;
    if (!container->SwapChildren(i, j)) return false;
    for (size_t k : {i, j}) {
        DisplayObject* child = list.GetAt(k);
        child->SetStateFlag(DOState_TimelinePlaced, false);
        child->SetStateFlag(DOState_ScriptDirty);
        child->SetDepth(DisplayObjectBase::kNoDepth);
        child->SetCreateFrame(0);
    }
    return true;
}

void ScriptContainer::CollectTabList(ScriptTabList& list) const
{
    auto searchable = [](const DisplayObjContainer* c) {
        return c->GetDisplayList().GetCount() != 0 && !c->HasInputFlag(IOFlag_TabChildrenDisabled);
    };
    const DisplayObjContainer* own = Container();
    if (!own || !searchable(own)) return;
    own->VisitDescendants([&](DisplayObject* child) {
        auto* peer = dynamic_cast<ScriptInteractiveObject*>(Of(child));
        InteractiveObject* io = peer ? peer->GetInteractive() : nullptr;
        if (!io || !io->GetVisible()) return false;
        if (io->GetTabIndex() > 0 && !list.ByTabIndex) {
            list.Objects.clear();
            list.ByTabIndex = true;
        }
        const bool take = peer->IsTabEnabled() || (list.Focusable && peer->IsFocusable(Focus_TabList));
        if (take && (!list.ByTabIndex || io->GetTabIndex() > 0)) list.Objects.push_back(io);
        return child->IsContainer() && dynamic_cast<const ScriptContainer*>(peer) &&
               searchable(static_cast<const DisplayObjContainer*>(static_cast<const DisplayObjectBase*>(child)));
    });
}

ScriptObject* ScriptContainer::GetChildScriptObject(size_t index)
{
    DisplayObjContainer* container = Container();
    if (!container || index >= container->GetDisplayList().GetCount()) return nullptr;
    ScriptDisplayObject* peer = Of(container->GetDisplayList().GetAt(index));
    if (!peer) return nullptr;
    peer->CreateAndConstruct(true);
    return peer->GetScriptObject();
}

} // namespace Vantorium::Wqo
