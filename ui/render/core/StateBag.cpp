#include "ui/render/core/StateBag.h"

#include "ui/kernel/MemoryHeap.h"

#include <atomic>
#include <new>

namespace Vantorium::Render {

using namespace StateData;

struct StateBag::Block {
    std::atomic<int32_t> RefCount;
    Pair Pairs[1]; // runs on past the struct
};

namespace {

size_t BlockSize(size_t count) { return sizeof(int64_t) + count * sizeof(StateBag::Pair); }

} // namespace

StateBag::Block* StateBag::NewBlock(const void* owner, size_t count)
{
    if (!GlobalHeap) return nullptr;
    const AllocLabel label(2);
    void* mem = GlobalHeap->AllocInOwnerHeap(owner, BlockSize(count), &label);
    if (!mem) return nullptr;
    auto* block = static_cast<Block*>(mem);
    new (&block->RefCount) std::atomic<int32_t>(1);
    return block;
}

void StateBag::ReleaseBlock(Block* block, size_t count)
{
    if (block->RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    for (size_t i = 0; i < count; ++i) block->Pairs[i].pInterface->Release(block->Pairs[i].pData, StateRefCopy);
    GlobalHeap->Free(block);
}

StateBag::StateBag(const StateBag& other) { CopyFrom(other); }

void StateBag::CopyFrom(const StateBag& other)
{
    if (other.Word0 & 1) {
        Word0 = other.Word0;
        Word1 = other.Word1;
        reinterpret_cast<Interface*>(Word0 & ~uintptr_t(1))->AddRef(reinterpret_cast<void*>(Word1), StateRefCopy);
        return;
    }
    if (other.Word0 == 0) return;
    const size_t count = other.Word0 / 2;
    Block* src = other.GetBlock();
    Block* block = NewBlock(this, count);
    if (!block) {
        // Sharing the block keeps the states; SetState never writes a shared block in place.
        src->RefCount.fetch_add(1, std::memory_order_relaxed);
        Word0 = other.Word0;
        Word1 = other.Word1;
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        block->Pairs[i] = src->Pairs[i];
        block->Pairs[i].pInterface->AddRef(block->Pairs[i].pData, StateRefCopy);
    }
    Word0 = other.Word0;
    Word1 = reinterpret_cast<uintptr_t>(block);
}

StateBag& StateBag::operator=(const StateBag& other)
{
    if (this == &other) return *this;
    const uintptr_t w0 = other.Word0, w1 = other.Word1;
    if (w0 & 1) reinterpret_cast<Interface*>(w0 & ~uintptr_t(1))->AddRef(reinterpret_cast<void*>(w1), StateRefCopy);
    else if (w0) other.GetBlock()->RefCount.fetch_add(1, std::memory_order_relaxed);
    Clear();
    Word0 = w0;
    Word1 = w1;
    return *this;
}

StateBag::~StateBag() { Clear(); }

void StateBag::Clear()
{
    if (Word0 & 1) reinterpret_cast<Interface*>(Word0 & ~uintptr_t(1))->Release(reinterpret_cast<void*>(Word1), StateRefCopy);
    else if (Word0) ReleaseBlock(GetBlock(), Word0 / 2);
    Word0 = Word1 = 0;
}

size_t StateBag::GetCount() const { return (Word0 & 1) ? 1 : Word0 / 2; }

StateBag::Pair StateBag::GetAt(size_t i) const
{
    if (Word0 & 1) return i == 0 ? Pair{reinterpret_cast<Interface*>(Word0 & ~uintptr_t(1)), reinterpret_cast<void*>(Word1)} : Pair{};
    return i < Word0 / 2 ? GetBlock()->Pairs[i] : Pair{};
}

bool StateBag::Find(uint32_t type, Pair* out) const
{
    Interface* iface = GetInterface(type);
    if (!iface) return false;
    const size_t count = GetCount();
    for (size_t i = 0; i < count; ++i) {
        const Pair p = GetAt(i);
        if (p.pInterface == iface) {
            if (out) *out = p;
            return true;
        }
    }
    return false;
}

bool StateBag::SetState(Interface* iface, void* data)
{
    if (!iface) return false;
    if (Word0 == 0) {
        iface->AddRef(data, StateRefFull);
        Word0 = reinterpret_cast<uintptr_t>(iface) | 1;
        Word1 = reinterpret_cast<uintptr_t>(data);
        return true;
    }
    if (Word0 & 1) {
        Interface* old = reinterpret_cast<Interface*>(Word0 & ~uintptr_t(1));
        if (old == iface) {
            void* oldData = reinterpret_cast<void*>(Word1);
            iface->AddRef(data, StateRefFull);
            Word1 = reinterpret_cast<uintptr_t>(data);
            old->Release(oldData, StateRefFull);
            return true;
        }
        // The single state moves into the block with the reference it has.
        Block* block = NewBlock(this, 2);
        if (!block) return false;
        block->Pairs[0] = Pair{old, reinterpret_cast<void*>(Word1)};
        block->Pairs[1] = Pair{iface, data};
        iface->AddRef(data, StateRefFull);
        Word0 = 4;
        Word1 = reinterpret_cast<uintptr_t>(block);
        return true;
    }
    const size_t count = Word0 / 2;
    Block* old = GetBlock();
    for (size_t i = 0; i < count; ++i) {
        if (old->Pairs[i].pInterface != iface) continue;
        if (old->RefCount.load(std::memory_order_acquire) == 1) {
            void* oldData = old->Pairs[i].pData;
            iface->AddRef(data, StateRefFull);
            old->Pairs[i].pData = data;
            iface->Release(oldData, StateRefFull);
            return true;
        }
        // A shared block is never written: the bag gets a copy with the new data.
        Block* block = NewBlock(this, count);
        if (!block) return false;
        for (size_t k = 0; k < count; ++k) {
            block->Pairs[k] = old->Pairs[k];
            if (k != i) block->Pairs[k].pInterface->AddRef(block->Pairs[k].pData, StateRefCopy);
        }
        iface->AddRef(data, StateRefFull);
        block->Pairs[i].pData = data;
        // The old block keeps its count of replaced counted data; a replaced node gives back the
        // one node reference it held (mode 2 drops node references only).
        iface->Release(old->Pairs[i].pData, StateRefTreeNodes);
        Word1 = reinterpret_cast<uintptr_t>(block);
        ReleaseBlock(old, count);
        return true;
    }
    Block* block = NewBlock(this, count + 1);
    if (!block) return false;
    for (size_t k = 0; k < count; ++k) {
        block->Pairs[k] = old->Pairs[k];
        block->Pairs[k].pInterface->AddRef(block->Pairs[k].pData, StateRefCopy);
    }
    block->Pairs[count] = Pair{iface, data};
    iface->AddRef(data, StateRefFull);
    Word0 = (count + 1) * 2;
    Word1 = reinterpret_cast<uintptr_t>(block);
    ReleaseBlock(old, count);
    return true;
}

bool StateBag::RemoveState(uint32_t type)
{
    Interface* iface = GetInterface(type);
    if (!iface || Word0 == 0) return false;
    if (Word0 & 1) {
        if (reinterpret_cast<Interface*>(Word0 & ~uintptr_t(1)) != iface) return false;
        void* data = reinterpret_cast<void*>(Word1);
        Word0 = Word1 = 0;
        iface->Release(data, StateRefFull);
        return true;
    }
    const size_t count = Word0 / 2;
    Block* old = GetBlock();
    size_t at = count;
    for (size_t i = 0; i < count; ++i)
        if (old->Pairs[i].pInterface == iface) at = i;
    if (at == count) return false;
    if (count == 2) {
        const Pair keep = old->Pairs[1 - at];
        keep.pInterface->AddRef(keep.pData, StateRefCopy);
        Word0 = reinterpret_cast<uintptr_t>(keep.pInterface) | 1;
        Word1 = reinterpret_cast<uintptr_t>(keep.pData);
    } else {
        Block* block = NewBlock(this, count - 1);
        if (!block) return false;
        for (size_t i = 0, k = 0; i < count; ++i) {
            if (i == at) continue;
            block->Pairs[k] = old->Pairs[i];
            block->Pairs[k].pInterface->AddRef(block->Pairs[k].pData, StateRefCopy);
            ++k;
        }
        Word0 = (count - 1) * 2;
        Word1 = reinterpret_cast<uintptr_t>(block);
    }
    old->Pairs[at].pInterface->Release(old->Pairs[at].pData, StateRefTreeNodes);
    ReleaseBlock(old, count);
    return true;
}

void StateBag::ReleaseNodes()
{
    const size_t count = GetCount();
    for (size_t i = 0; i < count; ++i) {
        const Pair p = GetAt(i);
        p.pInterface->Release(p.pData, StateRefTreeNodes);
    }
}

} // namespace Vantorium::Render
