#include "ui/kernel/MemoryHeap.h"

#include "platform/PlatformThread.h"

namespace Vantorium {

MemoryHeap* GlobalHeap = nullptr;

MemoryHeap::MemoryHeap() { ChildHeaps.InitHead(); }

MemoryHeap::~MemoryHeap() = default;

void MemoryHeap::InitHeapFields(const char* name, const HeapDesc& desc, MemoryHeap* parent, uint64_t blockSize,
                                void* engine)
{
    Desc = desc;
    Parent = parent;
    Name = name;
    ObjectBlockSize = blockSize;
    RefCount = 1;
    UseLocks = (desc.Flags & HeapFlag_NoLocks) == 0;
    Engine = engine;
}

void MemoryHeap::CreateAllocatorSlot(unsigned slot, SysAllocPaged* allocator) {}

int32_t MemoryHeap::DestroyAllocatorSlot(unsigned slot) { return 0; }

bool MemoryHeap::IsAllocatorSlotEmpty(unsigned slot) { return true; }

MemoryHeap* MemoryHeap::CreateHeap(const char* name, const HeapDesc& desc)
{
    Lock* root = GetRootLock();
    root->Enter();
    MemoryHeap* child = BuildChildHeap(name ? name : "", desc);
    if (child) {
        child->Parent = this;
        ++RefCount;
    }
    root->Leave();
    if (!child) return nullptr;
    // The child list is guarded even on heaps without locks: children may be made from any thread.
    Lock::Locker guard(&HeapLock);
    ChildHeaps.PushBack(child);
    return child;
}

void MemoryHeap::SetLimit(uint64_t bytes)
{
    HeapLocker guard(this);
    // A limit never falls below what the heap already holds; 0 is no limit at all, so a heap
    // without one (limit 0) is held to its footprint too when it gets its first.
    if (bytes != 0 && (Desc.FootprintLimit == 0 || bytes < Desc.FootprintLimit)) {
        const uint64_t footprint = GetFootprint();
        if (bytes < footprint) bytes = footprint;
    }
    Desc.FootprintLimit = ApplyLimit(bytes);
}

void MemoryHeap::AddRef()
{
    Lock::Locker guard(GetRootLock());
    ++RefCount;
}

void MemoryHeap::Release()
{
    MemoryHeap* parent = Parent;
    if (!parent) {
        Lock::Locker guard(GetRootLock());
        --RefCount;
        return;
    }
    bool destroyed = false;
    parent->HeapLock.Enter();
    Lock* root = GetRootLock();
    root->Enter();
    if (--RefCount == 0) {
        PreDestroyCheck();
        Unlink();
        DestroyByRoot();
        destroyed = true;
    }
    root->Leave();
    parent->HeapLock.Leave();
    if (destroyed) parent->Release();
}

void* MemoryHeap::AllocInOwnerHeap(const void* address, uint64_t size, uint64_t alignment, const AllocLabel* label)
{
    MemoryHeap* owner = GetOwnerHeap(address);
    return (owner ? owner : this)->Alloc(size, alignment, label);
}

void* MemoryHeap::AllocInOwnerHeap(const void* address, uint64_t size, const AllocLabel* label)
{
    MemoryHeap* owner = GetOwnerHeap(address);
    return (owner ? owner : this)->Alloc(size, label);
}

bool MemoryHeap::PrepareGrowth(const void* block, uint64_t newSize)
{
    if (!block) return true;
    MemoryHeap* owner = nullptr;
    LimitHandler* handler = nullptr;
    const uint64_t over = GetGrowthOverLimit(block, newSize, &owner, &handler);
    // Within a reallocation already the handler could not free anything either.
    if (over == 0 || !owner || !handler || handler->ReallocDepth != 0) return true;
    return handler->OnLimitExceeded(owner, over);
}

void MemoryHeap::AfterFree(MemoryHeap* owner, void* block)
{
    if (owner && block == owner->AutoReleaseBlock) owner->Release();
}

bool MemoryHeap::GetStats(StatBag* bag) { return true; }

uint64_t MemoryHeap::GetTotalFootprint()
{
    HeapLocker guard(this);
    uint64_t total = (Desc.Flags & HeapFlag_ReportApart) ? 0 : GetFootprint();
    ForEachChild([&](MemoryHeap* child) { total += child->GetTotalFootprint(); });
    return total;
}

uint64_t MemoryHeap::GetTotalUsedSize()
{
    HeapLocker guard(this);
    uint64_t total = (Desc.Flags & HeapFlag_ReportApart) ? 0 : GetUsedSize();
    ForEachChild([&](MemoryHeap* child) { total += child->GetTotalUsedSize(); });
    return total;
}

void MemoryHeap::VisitBlocks(HeapVisitor* visitor, unsigned flags) {}

void MemoryHeap::VisitRootSegments(SegVisitor* visitor) {}

void MemoryHeap::VisitHeapSegments(SegVisitor* visitor) {}

void MemoryHeap::DestroyWithChildren()
{
    // Each child unlinks itself from this list while it goes.
    while (!ChildHeaps.IsEmptyHead()) ChildHeaps.Next->Self()->DestroyWithChildren();
    if (Parent) {
        Lock::Locker guard(&Parent->HeapLock);
        Unlink();
    }
    Lock::Locker guard(GetRootLock());
    DestroyByRoot();
}

void MemoryHeap::ReleaseCachedSegments() {}

bool MemoryHeap::PreDestroyCheck() { return false; }

void MemoryHeap::CheckHeap() {}

void MemoryHeap::CollectApartStatistics(RootStatistics* stats)
{
    HeapLocker guard(this);
    if (Desc.Flags & HeapFlag_ReportApart) {
        stats->ApartFootprint += GetFootprint();
        stats->ApartUsedSize += GetUsedSize();
    }
    ForEachChild([&](MemoryHeap* child) { child->CollectApartStatistics(stats); });
}

uint32_t MemoryHeap::AssignToCurrentThread()
{
    OwnerThreadId = uint32_t(Platform::CurrentThreadId());
    return OwnerThreadId;
}

} // namespace Vantorium
