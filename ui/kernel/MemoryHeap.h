// MemoryHeap: the interface of every heap of the UI middleware and the data each heap keeps.
// Heaps form a tree under the global heap "Global"; each child holds one reference on its parent.
// A heap never talks to the operating system: its engine takes memory from the one system
// allocator handed to the kernel at start (MemoryHeapMH over a SysAlloc, MemoryHeapPT over a
// SysAllocPaged). A block may be freed, reallocated or measured through any heap: the engine
// finds its owner from the address. Allocation failure gives null; nothing is logged.
//
// Locks: one root lock per engine (heap tree, reference counts, pages and segments) and one
// HeapLock per heap (its engine state, skipped with HeapFlag_NoLocks). A heap's HeapLock is taken
// before the root lock.
#pragma once

#include "ui/kernel/Lock.h"

#include <cstdint>

namespace Vantorium {

class SysAllocPaged;

// An intrusive circular list: the head is a node that links to itself when the list is empty.
template <typename T> struct ListNode {
    ListNode* Prev = nullptr;
    ListNode* Next = nullptr;

    void InitHead() { Prev = Next = this; }
    bool IsEmptyHead() const { return Next == this; }
    void PushBack(ListNode* node)
    {
        node->Prev = Prev;
        node->Next = this;
        Prev->Next = node;
        Prev = node;
    }
    void Unlink()
    {
        Prev->Next = Next;
        Next->Prev = Prev;
        Prev = Next = nullptr;
    }
    T* Self() { return static_cast<T*>(this); }
};

// Optional last argument of the allocating operations: the caller's statistics id. The heaps
// ignore it.
struct AllocLabel {
    uint32_t StatId = 0;
    void* Extra = nullptr;

    AllocLabel() = default;
    explicit AllocLabel(uint32_t statId) : StatId(statId) {}
};

class MemoryHeap : public ListNode<MemoryHeap> {
public:
    enum : uint32_t {
        HeapFlag_NoLocks = 0x1,
        HeapFlag_TinyBins = 0x2,
        HeapFlag_FixedGranularity = 0x4,
        HeapFlag_ReportApart = 0x1000,
    };

    struct HeapDesc {
        uint32_t Flags = 0;
        uint64_t MinAlignment = 16;
        uint64_t SegmentGranularity = 0x4000;
        uint64_t InitialReserve = 0x4000;
        uint64_t LargeBlockThreshold = 0x40000;
        uint64_t FootprintLimit = 0;
        uint64_t HeapId = 1;
        uint64_t AllocatorSlot = 0;
    };

    struct RootStatistics {
        uint64_t SysMemFootprint = 0;
        uint64_t SysMemUsedSize = 0;
        uint64_t PageMapFootprint = 0;
        uint64_t PageMapUsedSize = 0;
        uint64_t BookkeepingFootprint = 0;
        uint64_t BookkeepingUsedSize = 0;
        uint64_t ExtraFootprint = 0;
        uint64_t ExtraUsedSize = 0;
        uint64_t ApartFootprint = 0;
        uint64_t ApartUsedSize = 0;
    };

    // Supplied by the application to learn about limits and returned segments.
    class LimitHandler {
    public:
        virtual ~LimitHandler() = default;
        // True asks the heap to try again (memory was freed or the limit raised).
        virtual bool OnLimitExceeded(MemoryHeap* heap, uint64_t overLimit) = 0;
        virtual void OnSegmentFreed(MemoryHeap* heap, uint64_t bytes) {}

        // Raised by the heap for the duration of reallocations that move or grow a block.
        int32_t ReallocDepth = 0;
    };

    // Receives (segment or record, address, size, category) for each visited block or range.
    class HeapVisitor {
    public:
        virtual ~HeapVisitor() = default;
        virtual void Visit(const void* segment, uintptr_t address, uint64_t size, unsigned category) = 0;
    };

    // Receives (category, heap, address, size) for each visited segment or page run.
    class SegVisitor {
    public:
        virtual ~SegVisitor() = default;
        virtual void Visit(unsigned category, const MemoryHeap* heap, uintptr_t address, uint64_t size) = 0;
    };

    // The statistics bag of GetStats; the heaps gather nothing into it.
    struct StatBag {};

    virtual ~MemoryHeap();

    virtual void CreateAllocatorSlot(unsigned slot, SysAllocPaged* allocator);
    virtual int32_t DestroyAllocatorSlot(unsigned slot);
    virtual bool IsAllocatorSlotEmpty(unsigned slot);
    // A child heap, or null when its block cannot be had.
    virtual MemoryHeap* CreateHeap(const char* name, const HeapDesc& desc);
    virtual void SetLimitHandler(LimitHandler* handler) = 0;
    virtual void SetLimit(uint64_t bytes);
    virtual void AddRef();
    virtual void Release();
    // Pass a label or nullptr as the last argument: a literal 0 there would not pick an overload.
    virtual void* Alloc(uint64_t size, uint64_t alignment, const AllocLabel* label) = 0;
    virtual void* Alloc(uint64_t size, const AllocLabel* label = nullptr) = 0;
    // Resizes a block of any heap; null (the block kept) when it cannot.
    virtual void* Realloc(void* block, uint64_t newSize) = 0;
    // Called before Realloc grows a block of any heap: growth its heap's limit cannot hold is put
    // to the limit handler now, outside the reallocation, where the handler may free memory (a
    // handler told from within a reallocation may not). False when the handler refuses. Whatever
    // the handler freed may have moved or freed blocks: the caller reads the block's address and
    // its own state again afterwards.
    bool PrepareGrowth(const void* block, uint64_t newSize);
    // Frees a block of any heap; null is ignored.
    virtual void Free(void* block) = 0;
    // Allocates in the heap that owns address (this heap when none does).
    virtual void* AllocInOwnerHeap(const void* address, uint64_t size, uint64_t alignment, const AllocLabel* label);
    virtual void* AllocInOwnerHeap(const void* address, uint64_t size, const AllocLabel* label = nullptr);
    virtual MemoryHeap* GetOwnerHeap(const void* address) = 0;
    virtual uint64_t GetUsableSize(const void* block) = 0;
    // Memory straight from the system allocator, outside every heap's statistics.
    virtual void* AllocSystemBlock(uint64_t size) = 0;
    virtual void FreeSystemBlock(void* block, uint64_t size) = 0;
    virtual bool GetStats(StatBag* bag);
    virtual uint64_t GetFootprint() = 0;
    virtual uint64_t GetTotalFootprint();
    virtual uint64_t GetUsedSize() = 0;
    virtual uint64_t GetTotalUsedSize();
    // Fills the record; returns its SysMemUsedSize.
    virtual uint64_t GetRootStatistics(RootStatistics* stats) = 0;
    virtual void VisitBlocks(HeapVisitor* visitor, unsigned flags);
    virtual void VisitRootSegments(SegVisitor* visitor);
    virtual void VisitHeapSegments(SegVisitor* visitor);
    // Destroys every child, then this heap; only the kernel stop uses it on live heaps.
    virtual void DestroyWithChildren();
    virtual void ReleaseCachedSegments();
    virtual bool PreDestroyCheck();
    virtual void CheckHeap();
    virtual void CollectApartStatistics(RootStatistics* stats);

    uint32_t AssignToCurrentThread();
    void SetAutoRelease(void* block) { AutoReleaseBlock = block; }

    const char* GetName() const { return Name; }
    const HeapDesc& GetDesc() const { return Desc; }
    uint64_t GetHeapId() const { return Desc.HeapId; }
    MemoryHeap* GetParent() const { return Parent; }
    int32_t GetRefCount() const { return RefCount; }
    uint32_t GetOwnerThreadId() const { return OwnerThreadId; }
    bool UsesLocks() const { return UseLocks; }
    // Calls visit(child) for every child heap, oldest first, under HeapLock.
    template <typename Visitor> void ForEachChild(Visitor&& visit)
    {
        Lock::Locker guard(&HeapLock);
        for (ListNode<MemoryHeap>* n = ChildHeaps.Next; n != &ChildHeaps; n = n->Next) visit(n->Self());
    }

protected:
    MemoryHeap();

    // The engine's side of the shared protocols.
    virtual Lock* GetRootLock() = 0;
    // Builds a child in one block (heap, engine state, name) under the root lock; null on failure.
    virtual MemoryHeap* BuildChildHeap(const char* name, const HeapDesc& desc) = 0;
    // Runs the destructor and returns the heap's block, under the root lock.
    virtual void DestroyByRoot() = 0;
    // Stores the limit the shared SetLimit settled on; returns the value kept.
    virtual uint64_t ApplyLimit(uint64_t bytes) = 0;
    // What reallocating block to newSize would take its owner past the owner's limit by: a block
    // grown where it is, or one that moves into memory the heap has yet to take (free blocks that
    // may hold it count as room). The reallocation tells the handler of that growth only from
    // within, where it frees nothing. 0 when nothing would; owner and handler set otherwise.
    virtual uint64_t GetGrowthOverLimit(const void* block, uint64_t newSize, MemoryHeap** owner,
                                        LimitHandler** handler) = 0;

    // Fills the shared fields of a heap the root has just built.
    void InitHeapFields(const char* name, const HeapDesc& desc, MemoryHeap* parent, uint64_t blockSize,
                        void* engine);
    // After a block was freed in owner: releases the owner when the block was its auto-release block.
    static void AfterFree(MemoryHeap* owner, void* block);
    void EnterHeapLock()
    {
        if (UseLocks) HeapLock.Enter();
    }
    void LeaveHeapLock()
    {
        if (UseLocks) HeapLock.Leave();
    }

    class HeapLocker {
    public:
        explicit HeapLocker(MemoryHeap* heap) : pHeap(heap) { pHeap->EnterHeapLock(); }
        ~HeapLocker() { pHeap->LeaveHeapLock(); }
        HeapLocker(const HeapLocker&) = delete;
        HeapLocker& operator=(const HeapLocker&) = delete;

    private:
        MemoryHeap* pHeap;
    };

    uint64_t ObjectBlockSize = 0;
    int32_t RefCount = 1;
    uint32_t OwnerThreadId = 0;
    void* AutoReleaseBlock = nullptr;
    HeapDesc Desc;
    MemoryHeap* Parent = nullptr;
    const char* Name = nullptr;
    ListNode<MemoryHeap> ChildHeaps;
    Lock HeapLock{0};
    bool UseLocks = true;
    void* Engine = nullptr;
};

// The global heap while the kernel runs, null while it is stopped.
extern MemoryHeap* GlobalHeap;

} // namespace Vantorium
