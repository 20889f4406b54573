// DisplayList: a container's children in drawing order, bottom first. Timeline children keep the
// depth of their tag and stay sorted by it; children added by position get no depth. Each entry
// holds its child counted; the child's render node sits at the entry's index (after the owner's own
// nodes) in the owner's render container, so every change moves the render node with it.
// The entries lie in a block with free slots at its front: each child knows its slot, so finding
// it takes no walk, and adding at the end or taking the first or last child moves no other entry
// (a change inside moves the shorter side).
// While every child has a timeline depth and the depths rise with the index (a timeline without
// script changes), depth searches halve the list: a frame placing thousands of children at once
// costs no walk per child.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/player/ASString.h"
#include "ui/player/DisplayObject.h"

#include <cstdint>

namespace Vantorium::Render {
class TreeContainer;
}

namespace Vantorium::Wqo {

class DisplayList {
public:
    struct Entry {
        Ptr<DisplayObject> pObject;
    };
    enum : uint8_t { Changed_RenderOrder = 0x1, Changed_HitOrder = 0x2 };

    DisplayList() = default;
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    size_t GetCount() const { return Slots.GetSize() - Front; }
    DisplayObject* GetAt(size_t i) const { return Slots[Front + i].pObject.Get(); }

    // The index of an object, or -1 (null included).
    intptr_t Find(const DisplayObject* object) const;
    // The first child whose name matches (case-sensitive by identity, else by lower-case forms).
    DisplayObject* FindByName(const ASString& name, bool caseSensitive = true);
    // The index of the timeline child at a depth, or -1.
    intptr_t FindDepth(int32_t depth) const;
    DisplayObject* GetAtDepth(int32_t depth) const
    {
        const intptr_t i = FindDepth(depth);
        return i < 0 ? nullptr : GetAt(size_t(i));
    }

    // Inserts at an index (not past the count); the render node goes into renderParent at the
    // same place. False when the index is out of range or memory ran out.
    bool Insert(size_t index, DisplayObject* object, Render::TreeContainer* renderParent);
    // Inserts a timeline child after every child of a lower or equal depth.
    bool InsertAtDepth(DisplayObject* object, Render::TreeContainer* renderParent);
    void RemoveAt(size_t index, Render::TreeContainer* renderParent);
    // Exchanges two entries; refuses objects drawn on the movie's top-most layer.
    bool Swap(size_t a, size_t b, Render::TreeContainer* renderParent);
    void Clear(Render::TreeContainer* renderParent);
    // A child's depth changed while it may be listed here.
    void OnChildDepthChanged(const DisplayObjectBase* child);

    // Where the node of the entry at index goes in the owner's container: after the owner's own
    // nodes and the nodes of the entries before it (top-most objects draw elsewhere).
    size_t GetRenderPosition(size_t index) const;
    // Top-most objects draw on the movie's layer, masks under the node they mask.
    static bool DrawsInParent(const DisplayObject* o) { return o->PeekRenderNode() && !o->HasStateFlag(DOState_TopmostLevel) && !o->GetMaskOwner(); }

    // While the owner has clip layers it lays out its render node itself (children under a clip
    // go into a group the clip masks); the list then leaves the render container alone.
    void SetOwnerLaysOut(bool on) { OwnerLaysOut = on; }
    bool IsOwnerLayingOut() const { return OwnerLaysOut; }

    // Render nodes the owner keeps below its children (its drawing); children's nodes follow them.
    void SetRenderBase(size_t base) { RenderBase = base; }
    size_t GetRenderBase() const { return RenderBase; }

    uint8_t GetChangeFlags() const { return ChangeFlags; }
    void ClearChangeFlags() { ChangeFlags = 0; }

private:
    void MarkChanged() { ChangeFlags |= Changed_RenderOrder | Changed_HitOrder; }
    Entry& At(size_t i) { return Slots[Front + i]; }
    const Entry& At(size_t i) const { return Slots[Front + i]; }
    // Opens a free entry at index (null) by moving the shorter side; false without memory.
    bool OpenAt(size_t index);
    // Closes the entry at index (already let go) by moving the shorter side.
    void CloseAt(size_t index);
    // Moves the entries to the block's start once the free front outgrows them.
    void Compact();
    void Renumber(size_t from, size_t to);
    // The first index whose depth is not below depth; only while DepthOrdered.
    size_t LowerDepthBound(int64_t depth) const;
    // The render position of the entry at index counted from the container's end, checked against
    // the neighbour nodes there; the walk from the front when the check fails. The entry at index
    // is counted as drawn or not as its own node says (counted: it is there).
    size_t FindRenderPosition(size_t index, const Render::TreeContainer* renderParent, bool present) const;

    ArrayData<Entry> Slots; // [0, Front) free, then the entries in order
    size_t Front = 0;
    size_t RenderBase = 0;
    bool OwnerLaysOut = false;
    bool DepthOrdered = true; // every entry's depth is >= 0 and above the one before
    DisplayObject* pCachedByName = nullptr; // not counted; cleared when its entry goes
    uint8_t ChangeFlags = 0;
};

} // namespace Vantorium::Wqo
