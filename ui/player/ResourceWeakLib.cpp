#include "ui/player/ResourceWeakLib.h"

namespace Vantorium::Wqo {

ResourceSlot::ResourceSlot(ResourceWeakLib* lib, const ResourceKey& key) : pLib(lib), Key(key) {}

ResourceSlot::~ResourceSlot() = default;

void ResourceSlot::Resolve(Resource* resource)
{
    if (State != Slot_Pending) return;
    if (!resource) {
        Cancel("");
        return;
    }
    pResource = resource;
    pLib->SlotResolved(this, resource);
    State = Slot_Resolved;
    Done.SetEvent();
}

void ResourceSlot::Cancel(const char* message)
{
    if (State != Slot_Pending) return;
    Message = message ? message : "";
    pLib->SlotDropped(this);
    State = Slot_Cancelled;
    Done.SetEvent();
}

Resource* ResourceSlot::WaitForResource()
{
    Done.Wait();
    if (State != Slot_Resolved || !pResource) return nullptr;
    pResource->AddRef();
    return pResource.Get();
}

ResourceWeakLib::BindHandle::~BindHandle()
{
    if (State == Resolve_NeedsCreate && pSlot && pSlot->GetState() == ResourceSlot::Slot_Pending)
        pSlot->Cancel("resource creation abandoned");
}

Resource* ResourceWeakLib::BindHandle::GetResource()
{
    if (pResource) {
        pResource->AddRef();
        return pResource.Get();
    }
    return pSlot ? pSlot->WaitForResource() : nullptr;
}

void ResourceWeakLib::BindHandle::ResolveResource(Resource* resource)
{
    if (State == Resolve_NeedsCreate && pSlot) pSlot->Resolve(resource);
}

void ResourceWeakLib::BindHandle::CancelResolve(const char* message)
{
    if (State == Resolve_NeedsCreate && pSlot) pSlot->Cancel(message);
}

ResourceWeakLib::~ResourceWeakLib() = default;

ResourceWeakLib::BindResult ResourceWeakLib::BindResourceKey(BindHandle* handle, const ResourceKey& key)
{
    handle->pResource = nullptr;
    handle->pSlot = nullptr;
    handle->State = Resolve_Failed;
    if (key.IsEmpty()) return Resolve_Failed;
    Lock::Locker guard(&LibLock);
    if (Entry* e = Entries.Find(key)) {
        if (e->pResource) {
            if (e->pResource->AddRefNotZero()) {
                handle->pResource = Ptr<Resource>::Adopt(e->pResource);
                handle->State = Resolve_Available;
                return Resolve_Available;
            }
            // Dying: it unlists itself only while the entry still names it, so a new slot may
            // take the key now.
            e->pResource = nullptr;
        } else if (e->pSlot) {
            handle->pSlot = e->pSlot;
            handle->State = Resolve_Waiting;
            return Resolve_Waiting;
        }
        Entries.Remove(key);
    }
    Ptr<ResourceSlot> slot = Ptr<ResourceSlot>::Adopt(new ResourceSlot(this, key));
    if (!slot) return Resolve_Failed;
    Entry entry;
    entry.Key = key;
    entry.pSlot = slot.Get();
    if (!Entries.Add(entry)) return Resolve_Failed;
    handle->pSlot = slot;
    handle->State = Resolve_NeedsCreate;
    return Resolve_NeedsCreate;
}

Resource* ResourceWeakLib::GetResource(const ResourceKey& key)
{
    Lock::Locker guard(&LibLock);
    Entry* e = Entries.Find(key);
    if (e && e->pResource && e->pResource->AddRefNotZero()) return e->pResource;
    return nullptr;
}

size_t ResourceWeakLib::GetCount()
{
    Lock::Locker guard(&LibLock);
    return Entries.GetSize();
}

void ResourceWeakLib::SlotResolved(ResourceSlot* slot, Resource* resource)
{
    Lock::Locker guard(&LibLock);
    Entry* e = Entries.Find(slot->Key);
    if (!e || e->pSlot != slot) return;
    e->pSlot = nullptr;
    e->pResource = resource;
    if (!resource->pLib) {
        resource->pLib = this;
        AddRef(); // dropped in UnpinResource
    }
}

void ResourceWeakLib::SlotDropped(ResourceSlot* slot)
{
    Lock::Locker guard(&LibLock);
    Entry* e = Entries.Find(slot->Key);
    if (e && e->pSlot == slot) Entries.Remove(slot->Key);
}

void ResourceWeakLib::UnpinResource(Resource* resource)
{
    {
        Lock::Locker guard(&LibLock);
        // The key may name a newer slot or resource by now: only an entry naming this one goes.
        ResourceKey key = resource->GetKey();
        Entry* e = key.IsEmpty() ? nullptr : Entries.Find(key);
        if (e && e->pResource == resource) {
            Entries.Remove(key);
        } else {
            // A resource whose key changed since it was listed: look for it by address.
            ResourceKey listed;
            bool hit = false;
            Entries.ForEach([&](const Entry& x) {
                if (x.pResource == resource) {
                    listed = x.Key;
                    hit = true;
                }
            });
            if (hit) Entries.Remove(listed);
        }
        resource->pLib = nullptr;
    }
    Release();
}

ResourceLib::ResourceLib() : pWeak(Ptr<ResourceWeakLib>::Adopt(new ResourceWeakLib())) {}

} // namespace Vantorium::Wqo
