// Intrusive reference counting for every shared object of the UI middleware. A count starts at 1
// for the creator; the Release that brings it to 0 destroys the object, whose memory returns to
// the heap it came from. Four flavours, chosen by base class:
// - RefCountImpl (atomic) and RefCountVImpl (atomic, AddRef/Release virtual): objects that cross
//   threads;
// - RefCountNTSImpl (plain): objects owned by one thread;
// - RefCountWeakSupportImpl (plain, with a weak-reference proxy made on first request).
// Counted classes derive through RefCountBase, RefCountBaseNTS, RefCountBaseV or
// RefCountBaseWeakSupport, which allocate them from a heap under a statistics id and free them
// through the global heap (which finds the owning heap from the address).
#pragma once

#include "ui/kernel/MemoryHeap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Vantorium {

class RefCountImplCore {
public:
    RefCountImplCore() = default;
    // A copy is a new object with a count of its own.
    RefCountImplCore(const RefCountImplCore&) {}
    RefCountImplCore& operator=(const RefCountImplCore&) { return *this; }
    virtual ~RefCountImplCore() = default;

    int32_t GetRefCount() const { return RefCount.load(std::memory_order_relaxed); }

protected:
    std::atomic<int32_t> RefCount{1};
};

class RefCountImpl : public RefCountImplCore {
public:
    void AddRef() { RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

class RefCountNTSImplCore {
public:
    RefCountNTSImplCore() = default;
    RefCountNTSImplCore(const RefCountNTSImplCore&) {}
    RefCountNTSImplCore& operator=(const RefCountNTSImplCore&) { return *this; }
    virtual ~RefCountNTSImplCore() = default;

    int32_t GetRefCount() const { return RefCount; }

protected:
    int32_t RefCount = 1;
};

class RefCountNTSImpl : public RefCountNTSImplCore {
public:
    void AddRef() { ++RefCount; }
    void Release()
    {
        if (--RefCount == 0) delete this;
    }
};

class RefCountVImpl {
public:
    RefCountVImpl() = default;
    RefCountVImpl(const RefCountVImpl&) {}
    RefCountVImpl& operator=(const RefCountVImpl&) { return *this; }
    virtual ~RefCountVImpl() = default;
    virtual void AddRef() { RefCount.fetch_add(1, std::memory_order_relaxed); }
    virtual void Release()
    {
        if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    int32_t GetRefCount() const { return RefCount.load(std::memory_order_relaxed); }

protected:
    std::atomic<int32_t> RefCount{1};
};

// The small block a weak holder keeps: one count for the living object and one per weak holder.
// pObject is cleared when the object dies; the last Release frees the proxy through the global heap.
class WeakPtrProxy {
public:
    int32_t RefCount;
    void* pObject;

    void AddRef() { ++RefCount; }
    void Release();
    void* GetObject() const { return pObject; }
};

class RefCountWeakSupportImpl : public RefCountNTSImpl {
public:
    RefCountWeakSupportImpl() = default;
    RefCountWeakSupportImpl(const RefCountWeakSupportImpl&) {}
    RefCountWeakSupportImpl& operator=(const RefCountWeakSupportImpl&) { return *this; }
    ~RefCountWeakSupportImpl() override;

    // The object's proxy with one more count for the caller; null when it cannot be allocated
    // (a later call tries again).
    WeakPtrProxy* CreateWeakProxy();

protected:
    WeakPtrProxy* pWeakProxy = nullptr;
};

// Placement tag: allocate in the heap that holds pOwner.
struct AutoHeap {
    const void* pOwner;
    explicit AutoHeap(const void* owner) : pOwner(owner) {}
};

namespace RefCountDetail {
void* AllocGlobal(size_t size, uint32_t statId);
void* AllocInHeap(size_t size, MemoryHeap* heap, uint32_t statId);
void* AllocBeside(size_t size, const void* owner, uint32_t statId);
void FreeToOwner(void* block);
} // namespace RefCountDetail

// Gives a counted class its allocation operators under a statistics id. Creation yields null
// (and runs no constructor) when the heap has no memory.
template <typename Base, uint32_t StatId> class RefCountBaseStatImpl : public Base {
public:
    static void* operator new(size_t size) noexcept { return RefCountDetail::AllocGlobal(size, StatId); }
    static void* operator new(size_t size, MemoryHeap* heap) noexcept
    {
        return RefCountDetail::AllocInHeap(size, heap, StatId);
    }
    static void* operator new(size_t size, AutoHeap owner) noexcept
    {
        return RefCountDetail::AllocBeside(size, owner.pOwner, StatId);
    }
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept { RefCountDetail::FreeToOwner(block); }
    static void operator delete(void* block, MemoryHeap*) noexcept { RefCountDetail::FreeToOwner(block); }
    static void operator delete(void* block, AutoHeap) noexcept { RefCountDetail::FreeToOwner(block); }
    static void operator delete(void*, void*) noexcept {}
};

template <typename C, uint32_t StatId> class RefCountBase : public RefCountBaseStatImpl<RefCountImpl, StatId> {};
template <typename C, uint32_t StatId> class RefCountBaseNTS : public RefCountBaseStatImpl<RefCountNTSImpl, StatId> {};
template <typename C, uint32_t StatId> class RefCountBaseV : public RefCountBaseStatImpl<RefCountVImpl, StatId> {};
template <typename C, uint32_t StatId>
class RefCountBaseWeakSupport : public RefCountBaseStatImpl<RefCountWeakSupportImpl, StatId> {};

// A counted reference: assignment adds a reference to the new object, releases the old one, then
// stores the new pointer.
template <typename T> class Ptr {
public:
    Ptr() = default;
    Ptr(T* object) : pObject(object)
    {
        if (pObject) pObject->AddRef();
    }
    Ptr(const Ptr& other) : Ptr(other.pObject) {}
    ~Ptr()
    {
        if (pObject) pObject->Release();
    }
    Ptr& operator=(const Ptr& other) { return *this = other.pObject; }
    Ptr& operator=(T* object)
    {
        if (object) object->AddRef();
        if (pObject) pObject->Release();
        pObject = object;
        return *this;
    }
    // Takes over the creator's reference of a new object.
    static Ptr Adopt(T* object)
    {
        Ptr p;
        p.pObject = object;
        return p;
    }
    T* Get() const { return pObject; }
    T* operator->() const { return pObject; }
    T& operator*() const { return *pObject; }
    explicit operator bool() const { return pObject != nullptr; }

private:
    T* pObject = nullptr;
};

} // namespace Vantorium
