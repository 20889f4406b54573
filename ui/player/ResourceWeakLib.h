// ResourceWeakLib: resources shared by key between movies and loading threads. The library does
// not hold its resources: a resource leaves it when its last reference goes. Binding a key
// answers one of four things: the resource is there (the handle holds it), another caller is
// creating it (the handle holds its slot and GetResource waits), this caller must create it (the
// handle holds a new slot to resolve or cancel), or failure. A listed resource and a slot each
// hold a reference on the library, so it outlives them.
#pragma once

#include "ui/kernel/Event.h"
#include "ui/kernel/HashSet.h"
#include "ui/kernel/Lock.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/player/Resource.h"

namespace Vantorium::Wqo {

class ResourceWeakLib;

// The creation of one keyed resource in progress: waiters sleep on its event.
class ResourceSlot : public RefCountBase<ResourceSlot, 2> {
public:
    enum SlotState { Slot_Pending, Slot_Resolved, Slot_Cancelled };

    ResourceSlot(ResourceWeakLib* lib, const ResourceKey& key);
    ~ResourceSlot() override;

    // Stores the resource under the key and wakes the waiters.
    void Resolve(Resource* resource);
    // Marks the creation failed, drops the key and wakes the waiters.
    void Cancel(const char* message);
    // Waits for the creator; the resource with a reference, or null when it was cancelled.
    Resource* WaitForResource();

    SlotState GetState() const { return State; }
    const String& GetMessage() const { return Message; }
    const ResourceKey& GetKey() const { return Key; }

private:
    friend class ResourceWeakLib;
    Ptr<ResourceWeakLib> pLib;
    ResourceKey Key;
    Ptr<Resource> pResource;
    String Message;
    volatile SlotState State = Slot_Pending;
    Event Done{false, true};
};

class ResourceWeakLib : public RefCountBase<ResourceWeakLib, 2> {
public:
    enum BindResult {
        Resolve_Available = 1,  // the handle holds the resource
        Resolve_Waiting = 2,    // another caller creates it; GetResource waits
        Resolve_NeedsCreate = 3, // this caller creates it through the handle's slot
        Resolve_Failed = 4,
    };

    class BindHandle {
    public:
        BindHandle() = default;
        BindHandle(const BindHandle&) = delete;
        BindHandle& operator=(const BindHandle&) = delete;
        // A creator that never resolved its slot cancels it, so no waiter sleeps for ever.
        ~BindHandle();

        int GetState() const { return State; }
        // The resource with a reference, waiting for another creator when there is one; null on
        // failure.
        Resource* GetResource();
        void ResolveResource(Resource* resource);
        void CancelResolve(const char* message);
        ResourceSlot* GetSlot() const { return pSlot.Get(); }

    private:
        friend class ResourceWeakLib;
        int State = 0;
        Ptr<Resource> pResource;
        Ptr<ResourceSlot> pSlot;
    };

    ResourceWeakLib() = default;
    ~ResourceWeakLib() override;

    BindResult BindResourceKey(BindHandle* handle, const ResourceKey& key);
    // The listed resource of the key with a reference, or null (no waiting).
    Resource* GetResource(const ResourceKey& key);
    size_t GetCount();

    // Called by a resource whose count reached zero.
    void UnpinResource(Resource* resource);

private:
    friend class ResourceSlot;

    struct Entry {
        ResourceKey Key;
        Resource* pResource = nullptr;   // not counted
        ResourceSlot* pSlot = nullptr;   // not counted: the slot unlists itself
        bool operator==(const Entry& o) const { return Key == o.Key; }
        bool operator==(const ResourceKey& k) const { return Key == k; }
    };
    struct EntryHash {
        uint64_t operator()(const Entry& e) const { return e.Key.GetHashCode(); }
        uint64_t operator()(const ResourceKey& k) const { return k.GetHashCode(); }
    };

    void SlotResolved(ResourceSlot* slot, Resource* resource);
    void SlotDropped(ResourceSlot* slot);

    Lock LibLock;
    HashSet<Entry, EntryHash> Entries;
};

// The loader's library: a counted owner of the weak library that callers bind through.
class ResourceLib : public RefCountBase<ResourceLib, 2> {
public:
    ResourceLib();
    ResourceWeakLib* GetWeakLib() const { return pWeak.Get(); }
    ResourceWeakLib::BindResult BindResourceKey(ResourceWeakLib::BindHandle* handle, const ResourceKey& key)
    {
        return pWeak ? pWeak->BindResourceKey(handle, key) : ResourceWeakLib::Resolve_Failed;
    }

private:
    Ptr<ResourceWeakLib> pWeak;
};

} // namespace Vantorium::Wqo
