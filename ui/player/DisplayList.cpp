#include "ui/player/DisplayList.h"

#include "ui/render/core/TreeContainer.h"

namespace Vantorium::Wqo {

intptr_t DisplayList::Find(const DisplayObject* object) const
{
    if (!object) return -1;
    for (size_t i = 0; i < Entries.GetSize(); ++i)
        if (Entries[i].pObject.Get() == object) return intptr_t(i);
    return -1;
}

DisplayObject* DisplayList::FindByName(const ASString& name, bool caseSensitive)
{
    if (name.IsEmpty() || Entries.GetSize() == 0) return nullptr;
    if (caseSensitive) {
        if (pCachedByName && pCachedByName->GetName() == name) return pCachedByName;
        for (size_t i = 0; i < Entries.GetSize(); ++i)
            if (Entries[i].pObject->GetName() == name) return pCachedByName = Entries[i].pObject.Get();
        return nullptr;
    }
    const ASString lower = name.ToLower();
    if (pCachedByName && pCachedByName->GetName().ToLower() == lower) return pCachedByName;
    for (size_t i = 0; i < Entries.GetSize(); ++i)
        if (Entries[i].pObject->GetName().ToLower() == lower) return pCachedByName = Entries[i].pObject.Get();
    return nullptr;
}

intptr_t DisplayList::FindDepth(int32_t depth) const
{
    if (depth < 0) return -1;
    for (size_t i = Entries.GetSize(); i-- > 0;)
        if (Entries[i].pObject->GetDepth() == depth) return intptr_t(i);
    return -1;
}

size_t DisplayList::GetRenderPosition(size_t index) const
{
    size_t pos = RenderBase;
    for (size_t i = 0; i < index && i < Entries.GetSize(); ++i)
        if (DrawsInParent(Entries[i].pObject.Get())) ++pos;
    return pos;
}

void DisplayList::RenumberFrom(size_t index)
{
    for (size_t i = index; i < Entries.GetSize(); ++i) Entries[i].RenderIndex = int32_t(i);
}

bool DisplayList::Insert(size_t index, DisplayObject* object, Render::TreeContainer* renderParent)
{
    if (OwnerLaysOut) {
        object->GetRenderNode();
        renderParent = nullptr;
    }
    if (!object || index > Entries.GetSize()) return false;
    Entry e;
    e.pObject = object;
    e.RenderIndex = int32_t(index);
    if (!Entries.InsertAt(index, e)) return false;
    // An object that left a list earlier comes back whole, with everything below it.
    if (object->IsUnloading()) object->OnEventReload();
    if (renderParent && !object->HasStateFlag(DOState_TopmostLevel) && !object->GetMaskOwner()) {
        if (Render::TreeNode* node = object->GetRenderNode()) renderParent->Insert(GetRenderPosition(index), node);
    }
    RenumberFrom(index + 1);
    MarkChanged();
    return true;
}

bool DisplayList::InsertAtDepth(DisplayObject* object, Render::TreeContainer* renderParent)
{
    size_t index = Entries.GetSize();
    while (index > 0 && Entries[index - 1].pObject->GetDepth() > object->GetDepth()) --index;
    return Insert(index, object, renderParent);
}

void DisplayList::RemoveAt(size_t index, Render::TreeContainer* renderParent)
{
    if (OwnerLaysOut) renderParent = nullptr;
    if (index >= Entries.GetSize()) return;
    if (renderParent && DrawsInParent(Entries[index].pObject.Get())) renderParent->Remove(GetRenderPosition(index), 1);
    Entries.RemoveAt(index);
    pCachedByName = nullptr;
    RenumberFrom(index);
    MarkChanged();
}

bool DisplayList::Swap(size_t a, size_t b, Render::TreeContainer* renderParent)
{
    if (a >= Entries.GetSize() || b >= Entries.GetSize()) return false;
    if (a == b) return true;
    if (Entries[a].pObject->HasStateFlag(DOState_TopmostLevel) || Entries[b].pObject->HasStateFlag(DOState_TopmostLevel))
        return false;
    if (a > b) std::swap(a, b);
    if (OwnerLaysOut) renderParent = nullptr;
    Ptr<DisplayObject> first = Entries[a].pObject, second = Entries[b].pObject;
    Entries[a].pObject = second;
    Entries[b].pObject = first;
    if (renderParent && DrawsInParent(first.Get()) != DrawsInParent(second.Get())) {
        // Only one of them has a node here: it moves to its new place.
        DisplayObject* drawn = DrawsInParent(first.Get()) ? first.Get() : second.Get();
        const size_t from = drawn == first.Get() ? a : b, to = drawn == first.Get() ? b : a;
        Entries[a].pObject = first;
        Entries[b].pObject = second;
        renderParent->Remove(GetRenderPosition(from), 1);
        Entries[a].pObject = second;
        Entries[b].pObject = first;
        renderParent->Insert(GetRenderPosition(to), drawn->PeekRenderNode());
    } else if (renderParent && DrawsInParent(first.Get())) {
        // b first, so that a's position still holds when it is replaced.
        const size_t pa = GetRenderPosition(a), pb = GetRenderPosition(b);
        renderParent->Remove(pb, 1);
        renderParent->Insert(pb, first->PeekRenderNode());
        renderParent->Remove(pa, 1);
        renderParent->Insert(pa, second->PeekRenderNode());
    }
    MarkChanged();
    return true;
}

void DisplayList::Clear(Render::TreeContainer* renderParent)
{
    if (OwnerLaysOut) renderParent = nullptr;
    if (renderParent && renderParent->GetChildCount() > RenderBase)
        renderParent->Remove(RenderBase, renderParent->GetChildCount() - RenderBase);
    Entries.Clear();
    pCachedByName = nullptr;
    MarkChanged();
}

} // namespace Vantorium::Wqo
