#include "ui/render/core/TreeContainer.h"

#include "ui/kernel/LinearHeap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace Vantorium::Render {

// The children are Items[Head] on: removing the first ones only moves Head, inserting one at the
// front takes a place of the room before it, and that room goes when the block next shrinks or
// grows (a growth for an insertion at the front makes some).
struct TreeContainer::NodeData::Block {
    std::atomic<int32_t> RefCount;
    uint32_t Head;
    uint64_t Count;
    TreeNode* Items[1]; // runs on past the struct

    TreeNode** Children() { return Items + Head; }
};

namespace {

size_t BlockBytes(size_t capacity) { return 16 + capacity * sizeof(TreeNode*); }

} // namespace

// ---- children array ----

TreeContainer::NodeData::Block* TreeContainer::NodeData::GetBlock() const
{
    return (Kids.Word0 & 1) ? reinterpret_cast<Block*>(Kids.Word0 & ~uintptr_t(1)) : nullptr;
}

TreeContainer::NodeData::Block* TreeContainer::NodeData::NewBlock(size_t capacity)
{
    static_assert(offsetof(Block, Items) == 16, "the head sits beside the count");
    if (!GlobalHeap || capacity > (size_t(1) << 40)) return nullptr;
    const AllocLabel label(2);
    void* mem = GlobalHeap->AllocInOwnerHeap(this, BlockBytes(capacity), &label);
    if (!mem) return nullptr;
    auto* b = static_cast<Block*>(mem);
    new (&b->RefCount) std::atomic<int32_t>(1);
    b->Head = 0;
    b->Count = 0;
    return b;
}

void TreeContainer::NodeData::ReleaseBlock(Block* b)
{
    if (b && b->RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) GlobalHeap->Free(b);
}

size_t TreeContainer::NodeData::GetChildCount(const Children& c)
{
    if (c.Word0 & 1) return size_t(reinterpret_cast<const Block*>(c.Word0 & ~uintptr_t(1))->Count);
    return c.Word0 == 0 ? 0 : (c.Word1 ? 2 : 1);
}

TreeNode* TreeContainer::NodeData::GetChild(size_t i) const
{
    if (Block* b = GetBlock()) return i < b->Count ? b->Children()[i] : nullptr;
    if (i == 0) return reinterpret_cast<TreeNode*>(Kids.Word0);
    if (i == 1) return reinterpret_cast<TreeNode*>(Kids.Word1);
    return nullptr;
}

size_t TreeContainer::NodeData::GetCapacity() const { return GetBlock() ? size_t(Kids.Word1) : 2; }

void TreeContainer::NodeData::MarkChildrenShared()
{
    if (GetBlock()) Kids.Word1 = 0;
}

void TreeContainer::NodeData::ShareFrom(const Children& other)
{
    if (other.Word0 & 1) {
        reinterpret_cast<Block*>(other.Word0 & ~uintptr_t(1))->RefCount.fetch_add(1, std::memory_order_relaxed);
        Kids.Word0 = other.Word0;
        Kids.Word1 = 0;
    } else {
        Kids = other;
    }
}

void TreeContainer::NodeData::ReleaseChildren()
{
    ReleaseBlock(GetBlock());
    Kids = Children{};
}

bool TreeContainer::NodeData::InsertChild(size_t index, TreeNode* child)
{
    const size_t count = GetChildCount();
    if (index > count) index = count;
    if (count == 0) {
        Kids.Word0 = reinterpret_cast<uintptr_t>(child);
        Kids.Word1 = 0;
        return true;
    }
    if (!GetBlock() && count == 1) {
        if (index == 0) {
            Kids.Word1 = Kids.Word0;
            Kids.Word0 = reinterpret_cast<uintptr_t>(child);
        } else {
            Kids.Word1 = reinterpret_cast<uintptr_t>(child);
        }
        return true;
    }
    if (!GetBlock()) {
        Block* b = NewBlock(6);
        if (!b) return false;
        TreeNode* items[2] = {reinterpret_cast<TreeNode*>(Kids.Word0), reinterpret_cast<TreeNode*>(Kids.Word1)};
        for (size_t i = 0, k = 0; i < 3; ++i) b->Items[i] = i == index ? child : items[k++];
        b->Count = 3;
        Kids.Word0 = reinterpret_cast<uintptr_t>(b) | 1;
        Kids.Word1 = 6;
        return true;
    }
    Block* old = GetBlock();
    const size_t capacity = size_t(Kids.Word1);
    if (index == 0 && capacity != 0) {
        // At the front the room before the children is taken; without any, half the room after
        // them moves there, so a run of insertions at the front moves the children once per
        // half the spare room.
        if (old->Head == 0 && capacity > count + 1) {
            const size_t room = std::min<size_t>((capacity - count) / 2, UINT32_MAX);
            std::memmove(old->Items + room, old->Items, count * sizeof(TreeNode*));
            old->Head = uint32_t(room);
        }
        if (old->Head != 0) {
            --old->Head;
            old->Children()[0] = child;
            ++old->Count;
            return true;
        }
    }
    if (capacity < old->Head + count + 1) {
        const size_t grown = ((count + count / 2 + 1) & ~size_t(3)) | 2;
        Block* b = NewBlock(grown);
        if (!b) return false;
        // Insertions at the front get half the spare room before the children, so a run of them
        // moves the children once per half the count, and one at the end still finds room.
        if (index == 0) b->Head = uint32_t(std::min<size_t>((grown - count - 1) / 2, UINT32_MAX));
        TreeNode** from = old->Children();
        TreeNode** to = b->Children();
        std::memcpy(to, from, index * sizeof(TreeNode*));
        to[index] = child;
        std::memcpy(to + index + 1, from + index, (count - index) * sizeof(TreeNode*));
        b->Count = count + 1;
        Kids.Word0 = reinterpret_cast<uintptr_t>(b) | 1;
        Kids.Word1 = grown;
        ReleaseBlock(old);
        return true;
    }
    TreeNode** items = old->Children();
    std::memmove(items + index + 1, items + index, (count - index) * sizeof(TreeNode*));
    items[index] = child;
    ++old->Count;
    return true;
}

bool TreeContainer::NodeData::RemoveChildren(size_t index, size_t count)
{
    const size_t total = GetChildCount();
    if (index >= total || count == 0) return count == 0;
    if (count > total - index) count = total - index;
    const size_t remaining = total - count;
    Block* old = GetBlock();
    if (!old) {
        if (remaining == 0) Kids = Children{};
        else if (index == 0) {
            Kids.Word0 = Kids.Word1;
            Kids.Word1 = 0;
        } else {
            Kids.Word1 = 0;
        }
        return true;
    }
    if (remaining <= 1) {
        const uintptr_t keep = remaining ? reinterpret_cast<uintptr_t>(old->Children()[index == 0 ? count : 0]) : 0;
        Kids.Word0 = keep;
        Kids.Word1 = 0;
        ReleaseBlock(old);
        return true;
    }
    const size_t capacity = size_t(Kids.Word1);
    size_t newCapacity = capacity;
    if (capacity == 0 || (capacity / 2 >= remaining && capacity > 10)) newCapacity = ((remaining + 1) & ~size_t(3)) | 2;
    TreeNode** items = old->Children();
    if (newCapacity == capacity) {
        // The first children go by moving the head; the block shrinks before the room before it
        // outgrows the children kept.
        if (index == 0 && old->Head + count <= UINT32_MAX) old->Head += uint32_t(count);
        else std::memmove(items + index, items + index + count, (total - index - count) * sizeof(TreeNode*));
        old->Count = remaining;
        return true;
    }
    Block* b = NewBlock(newCapacity);
    if (!b) return false;
    std::memcpy(b->Items, items, index * sizeof(TreeNode*));
    std::memcpy(b->Items + index, items + index + count, (total - index - count) * sizeof(TreeNode*));
    b->Count = remaining;
    Kids.Word0 = reinterpret_cast<uintptr_t>(b) | 1;
    Kids.Word1 = newCapacity;
    ReleaseBlock(old);
    return true;
}

// ---- node data ----

TreeContainer::NodeData::NodeData(const NodeData& o) : TreeNode::NodeData(o) { ShareFrom(o.Kids); }

TreeContainer::NodeData& TreeContainer::NodeData::operator=(const NodeData& o)
{
    if (this == &o) return *this;
    TreeNode::NodeData::operator=(o);
    Children old = Kids;
    ShareFrom(o.Kids);
    if (old.Word0 & 1) ReleaseBlock(reinterpret_cast<Block*>(old.Word0 & ~uintptr_t(1)));
    return *this;
}

TreeContainer::NodeData::~NodeData() { ReleaseChildren(); }

ContextImpl::EntryData* TreeContainer::NodeData::CloneCreate(LinearHeap* heap) const
{
    CountClone();
    void* mem = heap->Alloc(sizeof(NodeData));
    return mem ? new (mem) NodeData(*this) : nullptr;
}

void TreeContainer::NodeData::CopyTo(ContextImpl::EntryData* target) const
{
    *static_cast<NodeData*>(target) = *this;
    CountCopy();
}

void TreeContainer::NodeData::ReleaseNodes()
{
    const size_t count = GetChildCount();
    for (size_t i = 0; i < count; ++i) {
        TreeNode* child = GetChild(i);
        child->SetParent(nullptr);
        child->Release();
    }
    TreeNode::NodeData::ReleaseNodes();
}

bool TreeContainer::NodeData::PropagateUp(ContextImpl::Entry* entry)
{
    RectF u;
    bool set = false;
    const size_t count = GetChildCount();
    for (size_t i = 0; i < count; ++i) {
        const TreeNode::NodeData* cd = GetChild(i)->GetData();
        if (!(cd->Flags & Flag_Visible) || cd->ParentBounds.IsEmpty()) continue;
        if (!set) u = cd->ParentBounds;
        else u.Union(cd->ParentBounds);
        set = true;
    }
    RectF local, parent;
    if (set) {
        local = u;
        ExpandByFilters(&local);
        TransformBounds(&parent, local);
    }
    if (local == LocalBounds && parent == ParentBounds) return false;
    auto* d = static_cast<NodeData*>(entry->GetWritableData(Change_Bounds | Change_Matrix));
    if (!d) return false;
    d->LocalBounds = local;
    d->ParentBounds = parent;
    if (u == local) d->States.RemoveState(StateData::State_InnerBounds);
    else d->SetInnerBoundsState(u);
    if (entry->HasChangeRecord()) d->MarkChildrenShared();
    return (d->Flags & Flag_Visible) != 0;
}

TreeNode* TreeContainer::NodeData::CloneNode(ContextImpl* context) const
{
    MemoryHeap* heap = context->GetHeap();
    void* mem = heap->Alloc(sizeof(NodeData), nullptr);
    if (!mem) return nullptr;
    auto* data = new (mem) NodeData(Type_Container);
    CopyForClone(data);
    return static_cast<TreeNode*>(context->CreateEntry(data));
}

void TreeContainer::NodeData::CloneProperties(TreeNode* clone, ContextImpl* context) const
{
    TreeNode::NodeData::CloneProperties(clone, context);
    auto* container = static_cast<TreeContainer*>(clone);
    const size_t count = GetChildCount();
    for (size_t i = 0; i < count; ++i) {
        TreeNode* child = GetChild(i);
        const TreeNode::NodeData* cd = child->GetData();
        TreeNode* c = cd->CloneNode(context);
        if (!c) continue;
        cd->CloneProperties(c, context);
        container->Add(c);
        c->Release();
    }
}

// ---- node operations ----

TreeContainer* TreeContainer::Create(ContextImpl* context)
{
    void* mem = context->GetHeap()->Alloc(sizeof(NodeData), nullptr);
    if (!mem) return nullptr;
    return static_cast<TreeContainer*>(context->CreateEntry(new (mem) NodeData(Type_Container)));
}

size_t TreeContainer::GetChildCount() const { return static_cast<const NodeData*>(GetData())->GetChildCount(); }

TreeNode* TreeContainer::GetChild(size_t index) const { return static_cast<const NodeData*>(GetData())->GetChild(index); }

bool TreeContainer::Insert(size_t index, TreeNode* child)
{
    if (!child || child->GetContext() != GetContext()) return false;
    for (TreeNode* n = this; n; n = n->GetParentNode())
        if (n == child) return false;
    auto* d = static_cast<NodeData*>(GetWritableData(Change_ChildrenInserted));
    if (!d || !d->InsertChild(index, child)) return false;
    child->AddRef();
    child->SetParent(this);
    AddToPropagate();
    return true;
}

bool TreeContainer::Add(TreeNode* child) { return Insert(GetChildCount(), child); }

bool TreeContainer::Remove(size_t index, size_t count)
{
    if (count == 0) return true;
    const size_t total = GetChildCount();
    if (index >= total) return false;
    if (count > total - index) count = total - index;
    auto* d = static_cast<NodeData*>(GetWritableData(Change_ChildrenRemoved));
    if (!d) return false;
    TreeNode* removed[16];
    TreeNode** list = count <= 16 ? removed : static_cast<TreeNode**>(GlobalHeap->Alloc(count * sizeof(TreeNode*), nullptr));
    if (!list) return false;
    for (size_t i = 0; i < count; ++i) list[i] = d->GetChild(index + i);
    const bool ok = d->RemoveChildren(index, count);
    if (ok) {
        AddToPropagate();
        for (size_t i = 0; i < count; ++i) {
            if (list[i]->GetParent() == this) list[i]->SetParent(nullptr);
            list[i]->Release();
        }
    }
    if (list != removed) GlobalHeap->Free(list);
    return ok;
}

} // namespace Vantorium::Render
