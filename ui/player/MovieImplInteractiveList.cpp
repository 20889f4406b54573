// The movie's interactive list: linking, cutting and moving blocks of entries.
#include "ui/player/MovieImpl.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/InteractiveObject.h"

#include <vector>

namespace Vantorium::Wqo {

namespace {

bool IsBelow(const DisplayObjectBase* object, const DisplayObjectBase* ancestor)
{
    for (const DisplayObjectBase* p = object->GetParent(); p; p = p->GetParent())
        if (p == ancestor) return true;
    return false;
}

} // namespace

bool MovieImpl::InsertInteractiveBefore(InteractiveObject* object, InteractiveObject* before)
{
    if (!object || object->Listed || object->IsUnloading() || object->HasInputFlag(IOFlag_RemovalMask)) return false;
    if (before && !before->Listed) before = nullptr;
    object->Listed = true;
    object->pListNext = before;
    object->pListPrev = before ? before->pListPrev : pInteractiveEnd;
    (object->pListPrev ? object->pListPrev->pListNext : pInteractiveHead) = object;
    (before ? before->pListPrev : pInteractiveEnd) = object;
    ++InteractiveCount;
    return true;
}

bool MovieImpl::RegisterInteractive(InteractiveObject* object) { return InsertInteractiveBefore(object, nullptr); }

void MovieImpl::UnlinkInteractive(InteractiveObject* object)
{
    if (!object || !object->Listed) return;
    (object->pListPrev ? object->pListPrev->pListNext : pInteractiveHead) = object->pListNext;
    (object->pListNext ? object->pListNext->pListPrev : pInteractiveEnd) = object->pListPrev;
    object->pListPrev = object->pListNext = nullptr;
    object->Listed = false;
    --InteractiveCount;
}

InteractiveObject* MovieImpl::CutInteractiveBlock(InteractiveObject* object)
{
    // The object and the entries after it that lie below it.
    InteractiveObject* last = object;
    while (last->pListNext && IsBelow(last->pListNext, object)) last = last->pListNext;
    (object->pListPrev ? object->pListPrev->pListNext : pInteractiveHead) = last->pListNext;
    (last->pListNext ? last->pListNext->pListPrev : pInteractiveEnd) = object->pListPrev;
    object->pListPrev = last->pListNext = nullptr;
    return last;
}

void MovieImpl::RelinkInteractiveList(InteractiveObject* object)
{
    if (!object || !object->Listed) return;
    InteractiveObject* last = CutInteractiveBlock(object);

    DisplayObjContainer* parent = object->GetParent();
    InteractiveObject* before = parent ? parent->FindInteractiveListNeighbour(object) : nullptr;
    object->pListPrev = before ? before->pListPrev : pInteractiveEnd;
    last->pListNext = before;
    (object->pListPrev ? object->pListPrev->pListNext : pInteractiveHead) = object;
    (before ? before->pListPrev : pInteractiveEnd) = last;
    MovieFlags |= Movie_AdvanceListInvalid;
}

bool MovieImpl::PlaceInInteractiveList(InteractiveObject* object)
{
    if (!object || object->Listed) return false;
    DisplayObjContainer* parent = object->GetParent();
    return InsertInteractiveBefore(object, parent ? parent->FindInteractiveListNeighbour(object) : nullptr);
}

void MovieImpl::LinkInteractiveSubtree(InteractiveObject* object)
{
    if (!object) return;
    DisplayObjContainer* parent = object->GetParent();
    if (parent && !parent->IsOnInteractiveList()) {
        // Moved into a tree that is off the list: its block leaves with it.
        if (!object->Listed) return;
        InteractiveObject* last = CutInteractiveBlock(object);
        for (InteractiveObject* e = object; e;) {
            InteractiveObject* next = e == last ? nullptr : e->pListNext;
            e->pListPrev = e->pListNext = nullptr;
            e->Listed = false;
            --InteractiveCount;
            e = next;
        }
        MovieFlags |= Movie_AdvanceListInvalid;
        return;
    }
    if (object->Listed) {
        RelinkInteractiveList(object);
        return;
    }
    if (!PlaceInInteractiveList(object)) return;
    MovieFlags |= Movie_AdvanceListInvalid;
    // Descendants in child order, each after the ones before it; below an object that could not
    // be listed nothing is.
    if (!object->IsContainer()) return;
    static_cast<DisplayObjContainer*>(object)->VisitDescendants([&](DisplayObject* child) {
        if (!child->IsInteractive()) return false;
        auto* io = static_cast<InteractiveObject*>(child);
        return io->Listed || PlaceInInteractiveList(io);
    });
}

} // namespace Vantorium::Wqo
