#include "ui/player/DisplayList.h"

#include "ui/render/core/TreeContainer.h"

#include <cstring>
#include <new>

namespace Vantorium::Wqo {

intptr_t DisplayList::Find(const DisplayObject* object) const
{
    if (!object) return -1;
    const size_t slot = static_cast<const DisplayObjectBase*>(object)->ListSlot;
    if (slot < Front || slot >= Slots.GetSize() || Slots[slot].pObject.Get() != object) return -1;
    return intptr_t(slot - Front);
}

DisplayObject* DisplayList::FindByName(const ASString& name, bool caseSensitive)
{
    if (name.IsEmpty() || GetCount() == 0) return nullptr;
    if (caseSensitive) {
        if (pCachedByName && pCachedByName->GetName() == name) return pCachedByName;
        for (size_t i = 0; i < GetCount(); ++i)
            if (At(i).pObject->GetName() == name) return pCachedByName = At(i).pObject.Get();
        return nullptr;
    }
    const ASString lower = name.ToLower();
    if (pCachedByName && pCachedByName->GetName().ToLower() == lower) return pCachedByName;
    for (size_t i = 0; i < GetCount(); ++i)
        if (At(i).pObject->GetName().ToLower() == lower) return pCachedByName = At(i).pObject.Get();
    return nullptr;
}

size_t DisplayList::LowerDepthBound(int64_t depth) const
{
    size_t lo = 0, hi = GetCount();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (At(mid).pObject->GetDepth() < depth) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

intptr_t DisplayList::FindDepth(int32_t depth) const
{
    if (depth < 0) return -1;
    if (DepthOrdered) {
        const size_t i = LowerDepthBound(depth);
        return i < GetCount() && At(i).pObject->GetDepth() == depth ? intptr_t(i) : -1;
    }
    for (size_t i = GetCount(); i-- > 0;)
        if (At(i).pObject->GetDepth() == depth) return intptr_t(i);
    return -1;
}

size_t DisplayList::GetRenderPosition(size_t index) const
{
    size_t pos = RenderBase;
    for (size_t i = 0; i < index && i < GetCount(); ++i)
        if (DrawsInParent(At(i).pObject.Get())) ++pos;
    return pos;
}

size_t DisplayList::FindRenderPosition(size_t index, const Render::TreeContainer* renderParent, bool present) const
{
    const size_t n = GetCount();
    if (index < n - index) return GetRenderPosition(index);
    // Nearer the end: count the drawn entries after it back from the container's end, and trust
    // that only when the nodes around the place are the ones the list expects there.
    const size_t nodes = renderParent->GetChildCount();
    size_t after = 0;
    const DisplayObject* next = nullptr;
    for (size_t i = n; i-- > index + 1;)
        if (DisplayObject* o = At(i).pObject.Get(); DrawsInParent(o)) {
            ++after;
            next = o;
        }
    const size_t own = present ? 1 : 0;
    if (nodes >= RenderBase + after + own) {
        const size_t pos = nodes - after - own;
        if (present) {
            if (renderParent->GetChild(pos) == At(index).pObject->PeekRenderNode()) return pos;
        } else if (next) {
            if (renderParent->GetChild(pos) == next->PeekRenderNode()) return pos;
        } else {
            const DisplayObject* before = nullptr;
            for (size_t i = index; i-- > 0 && !before;)
                if (DrawsInParent(At(i).pObject.Get())) before = At(i).pObject.Get();
            if (before ? pos > 0 && renderParent->GetChild(pos - 1) == before->PeekRenderNode() : pos == RenderBase)
                return pos;
        }
    }
    return GetRenderPosition(index);
}

void DisplayList::Renumber(size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) static_cast<DisplayObjectBase*>(At(i).pObject.Get())->ListSlot = Front + i;
}

bool DisplayList::OpenAt(size_t index)
{
    const size_t n = GetCount();
    if (index <= n / 2) {
        if (Front == 0 && n != 0) {
            // Room at the front for a run of insertions there, paid once per half the count.
            const size_t room = n / 2 + 4;
            if (!Slots.Resize(n + room)) return false;
            std::memmove(static_cast<void*>(&Slots[room]), &Slots[0], n * sizeof(Entry));
            for (size_t i = 0; i < room; ++i) new (&Slots[i]) Entry();
            Front = room;
            Renumber(0, n);
        }
        if (Front != 0) {
            std::memmove(static_cast<void*>(&Slots[Front - 1]), &Slots[Front], index * sizeof(Entry));
            --Front;
            new (&Slots[Front + index]) Entry();
            Renumber(0, index);
            return true;
        }
    }
    if (!Slots.PushBack(Entry())) return false;
    std::memmove(static_cast<void*>(&Slots[Front + index + 1]), &Slots[Front + index], (n - index) * sizeof(Entry));
    new (&Slots[Front + index]) Entry();
    Renumber(index + 1, n + 1);
    return true;
}

void DisplayList::CloseAt(size_t index)
{
    const size_t n = GetCount();
    if (index < n / 2) {
        std::memmove(static_cast<void*>(&Slots[Front + 1]), &Slots[Front], index * sizeof(Entry));
        new (&Slots[Front]) Entry();
        ++Front;
        Renumber(0, index);
    } else {
        std::memmove(static_cast<void*>(&Slots[Front + index]), &Slots[Front + index + 1], (n - index - 1) * sizeof(Entry));
        new (&Slots[Slots.GetSize() - 1]) Entry();
        Slots.RemoveAt(Slots.GetSize() - 1);
        Renumber(index, n - 1);
    }
    if (Front > GetCount()) Compact();
}

void DisplayList::Compact()
{
    const size_t n = GetCount();
    std::memmove(static_cast<void*>(&Slots[0]), &Slots[Front], n * sizeof(Entry));
    for (size_t i = n; i < n + Front; ++i) new (&Slots[i]) Entry();
    Front = 0;
    Slots.Resize(n);
    Renumber(0, n);
}

bool DisplayList::Insert(size_t index, DisplayObject* object, Render::TreeContainer* renderParent)
{
    if (OwnerLaysOut) {
        object->GetRenderNode();
        renderParent = nullptr;
    }
    if (!object || index > GetCount()) return false;
    if (!OpenAt(index)) return false;
    if (DepthOrdered) {
        const int32_t depth = object->GetDepth();
        DepthOrdered = depth >= 0 && (index == 0 || At(index - 1).pObject->GetDepth() < depth) &&
                       (index + 1 == GetCount() || depth < At(index + 1).pObject->GetDepth());
    }
    At(index).pObject = object;
    static_cast<DisplayObjectBase*>(object)->ListSlot = Front + index;
    // An object that left a list earlier comes back whole, with everything below it.
    if (object->IsUnloading()) object->OnEventReload();
    if (renderParent && !object->HasStateFlag(DOState_TopmostLevel) && !object->GetMaskOwner()) {
        if (Render::TreeNode* node = object->GetRenderNode())
            renderParent->Insert(FindRenderPosition(index, renderParent, false), node);
    }
    MarkChanged();
    return true;
}

bool DisplayList::InsertAtDepth(DisplayObject* object, Render::TreeContainer* renderParent)
{
    size_t index = DepthOrdered ? LowerDepthBound(int64_t(object->GetDepth()) + 1) : GetCount();
    while (index > 0 && At(index - 1).pObject->GetDepth() > object->GetDepth()) --index;
    return Insert(index, object, renderParent);
}

void DisplayList::RemoveAt(size_t index, Render::TreeContainer* renderParent)
{
    if (OwnerLaysOut) renderParent = nullptr;
    if (index >= GetCount()) return;
    if (renderParent && DrawsInParent(At(index).pObject.Get()))
        renderParent->Remove(FindRenderPosition(index, renderParent, true), 1);
    // The entry lets go of its child before the slots close over it.
    Ptr<DisplayObject> leaving = At(index).pObject;
    At(index).pObject = nullptr;
    CloseAt(index);
    if (GetCount() == 0) DepthOrdered = true;
    pCachedByName = nullptr;
    MarkChanged();
}

bool DisplayList::Swap(size_t a, size_t b, Render::TreeContainer* renderParent)
{
    if (a >= GetCount() || b >= GetCount()) return false;
    if (a == b) return true;
    if (At(a).pObject->HasStateFlag(DOState_TopmostLevel) || At(b).pObject->HasStateFlag(DOState_TopmostLevel))
        return false;
    if (a > b) std::swap(a, b);
    if (OwnerLaysOut) renderParent = nullptr;
    Ptr<DisplayObject> first = At(a).pObject, second = At(b).pObject;
    At(a).pObject = second;
    At(b).pObject = first;
    if (renderParent && DrawsInParent(first.Get()) != DrawsInParent(second.Get())) {
        // Only one of them has a node here: it moves to its new place.
        DisplayObject* drawn = DrawsInParent(first.Get()) ? first.Get() : second.Get();
        const size_t from = drawn == first.Get() ? a : b, to = drawn == first.Get() ? b : a;
        At(a).pObject = first;
        At(b).pObject = second;
        renderParent->Remove(GetRenderPosition(from), 1);
        At(a).pObject = second;
        At(b).pObject = first;
        renderParent->Insert(GetRenderPosition(to), drawn->PeekRenderNode());
    } else if (renderParent && DrawsInParent(first.Get())) {
        // b first, so that a's position still holds when it is replaced.
        const size_t pa = GetRenderPosition(a), pb = GetRenderPosition(b);
        renderParent->Remove(pb, 1);
        renderParent->Insert(pb, first->PeekRenderNode());
        renderParent->Remove(pa, 1);
        renderParent->Insert(pa, second->PeekRenderNode());
    }
    DepthOrdered = false;
    static_cast<DisplayObjectBase*>(first.Get())->ListSlot = Front + b;
    static_cast<DisplayObjectBase*>(second.Get())->ListSlot = Front + a;
    MarkChanged();
    return true;
}

void DisplayList::OnChildDepthChanged(const DisplayObjectBase* child)
{
    const size_t slot = child->ListSlot;
    if (slot >= Front && slot < Slots.GetSize() && static_cast<const DisplayObjectBase*>(Slots[slot].pObject.Get()) == child)
        DepthOrdered = false;
}

void DisplayList::Clear(Render::TreeContainer* renderParent)
{
    if (OwnerLaysOut) renderParent = nullptr;
    if (renderParent && renderParent->GetChildCount() > RenderBase)
        renderParent->Remove(RenderBase, renderParent->GetChildCount() - RenderBase);
    Slots.Clear();
    Front = 0;
    DepthOrdered = true;
    pCachedByName = nullptr;
    MarkChanged();
}

} // namespace Vantorium::Wqo
