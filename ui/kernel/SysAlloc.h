// System allocators: the only way the heaps obtain memory. The application makes one and hands
// it to the kernel at start; its start hook builds the heap engine that suits it.
// - SysAlloc: non-paged, blocks of any size with a requested alignment, reallocation; drives the
//   multi-heap engine (MemoryHeapMH).
// - SysAllocPaged: large page-granular blocks described by a SysAllocInfo record, optionally
//   resized in place; drives the page-table heap (MemoryHeapPT).
// System allocators take no locks: the heaps call them under their root lock. Every allocating
// operation reports failure by null (or false) and logs nothing.
#pragma once

#include "ui/kernel/MemoryHeap.h"

#include <cstdint>
#include <new>

namespace Vantorium {

class SysAllocBase {
public:
    virtual ~SysAllocBase() = default;
    // Builds the engine root (when none exists) and the global heap; true when the global heap
    // was created.
    virtual bool StartHeapEngine(const MemoryHeap::HeapDesc& desc) { return false; }
    // Destroys the global heap and the engine root; true when the global heap reported no problem.
    virtual bool StopHeapEngine() { return true; }

protected:
    // The shared part of the engines' hooks: the global heap "Global" (HeapId 1) built by the
    // engine's root, and its destruction with every heap still alive before the root goes.
    static bool StartGlobalHeap(const MemoryHeap::HeapDesc& desc, MemoryHeap* (*build)(const char*, const MemoryHeap::HeapDesc&));
    static bool StopGlobalHeap(void (*destroyRoot)());
};

class SysAlloc : public SysAllocBase {
public:
    bool StartHeapEngine(const MemoryHeap::HeapDesc& desc) override;
    bool StopHeapEngine() override;

    // The alignment is a power of two.
    virtual void* Alloc(uint64_t size, uint64_t alignment) = 0;
    virtual void Free(void* block, uint64_t size, uint64_t alignment) = 0;
    // Null on failure, the old block kept.
    virtual void* Realloc(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) = 0;
};

// What a paged allocator offers; the caller zeroes it before GetInfo.
struct SysAllocInfo {
    uint64_t MinAlignment = 0;       // alignment every block has (0 reads as 1)
    uint64_t LargestAlignment = 0;   // largest alignment honoured; 0 = no limit
    uint64_t Granularity = 0;        // size step of own blocks; non-zero asks for a granulator in front
    uint64_t SysDirectThreshold = 0; // request size from which AllocDirect is used; 0 = never
    uint64_t HeapGranularityCap = 0; // upper bound of the heap's segment size; 0 = none
    bool CanReallocInPlace = false;
};

class SysAllocPaged : public SysAllocBase {
public:
    bool StartHeapEngine(const MemoryHeap::HeapDesc& desc) override;
    bool StopHeapEngine() override;

    virtual void GetInfo(SysAllocInfo* info) const = 0;
    virtual void* Alloc(uint64_t size, uint64_t alignment) = 0;
    virtual bool Free(void* block, uint64_t size, uint64_t alignment) = 0;
    virtual bool ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment)
    {
        return false;
    }
    virtual void* AllocDirect(uint64_t size, uint64_t alignment, uint64_t* grantedSize, uint64_t* grantedAlignment)
    {
        return nullptr;
    }
    virtual bool FreeDirect(void* block, uint64_t size, uint64_t alignment) { return false; }
    virtual uintptr_t GetBase() const { return 0; }
    virtual uint64_t GetSize() const { return 0; }
    virtual uint64_t GetFootprint() const = 0;
    virtual uint64_t GetUsedSize() const = 0;
    virtual void VisitFreeRanges(MemoryHeap::HeapVisitor* visitor) {}
    virtual void VisitSegments(MemoryHeap::SegVisitor* visitor, unsigned segmentCategory, unsigned freePageCategory)
    {
    }
};

// Lets an allocator class T live as a process-wide singleton in static storage, made on first
// use and destroyed by its own StopHeapEngine.
template <typename T, typename Base> class SysAllocBase_SingletonSupport : public Base {
public:
    static T* GetSystemSingleton()
    {
        Holder& holder = TheHolder();
        if (!holder.Constructed) {
            T* object = new (holder.Storage) T();
            object->SingletonHolder = &holder;
            holder.Constructed = true;
        }
        return std::launder(reinterpret_cast<T*>(holder.Storage));
    }

    bool StopHeapEngine() override
    {
        const bool result = Base::StopHeapEngine();
        if (Holder* holder = SingletonHolder) {
            SingletonHolder = nullptr;
            static_cast<T*>(this)->~T();
            holder->Constructed = false;
        }
        return result;
    }

protected:
    struct Holder {
        alignas(16) unsigned char Storage[sizeof(T)];
        bool Constructed = false;
    };

    static Holder& TheHolder()
    {
        static Holder holder;
        return holder;
    }

    Holder* SingletonHolder = nullptr;
};

} // namespace Vantorium
