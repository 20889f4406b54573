// ResourceHandle: how a movie definition refers to a resource: either the resource itself, with a
// reference, or the index of a binding slot that the bound definition fills (imports).
#pragma once

#include "ui/player/Resource.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ResourceHandle {
public:
    enum HandleType : uint32_t { RH_Pointer = 0, RH_Index = 1 };

    ResourceHandle() = default;
    explicit ResourceHandle(Resource* resource) : Type(RH_Pointer), pResource(resource)
    {
        if (pResource) pResource->AddRef();
    }
    static ResourceHandle FromIndex(uint32_t index)
    {
        ResourceHandle h;
        h.Type = RH_Index;
        h.BindIndex = index;
        return h;
    }
    ResourceHandle(const ResourceHandle& other)
        : Type(other.Type), pResource(other.pResource), BindIndex(other.BindIndex)
    {
        if (pResource) pResource->AddRef();
    }
    ResourceHandle& operator=(const ResourceHandle& other)
    {
        if (this != &other) {
            ResourceHandle copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~ResourceHandle()
    {
        if (pResource) pResource->Release();
    }

    HandleType GetType() const { return Type; }
    bool IsIndex() const { return Type == RH_Index; }
    bool IsNull() const { return Type == RH_Pointer && !pResource; }
    Resource* GetResourcePtr() const { return Type == RH_Pointer ? pResource : nullptr; }
    uint32_t GetBindIndex() const { return Type == RH_Index ? BindIndex : 0; }

private:
    void Swap(ResourceHandle& other)
    {
        const HandleType t = Type;
        Type = other.Type;
        other.Type = t;
        Resource* const r = pResource;
        pResource = other.pResource;
        other.pResource = r;
        const uint32_t i = BindIndex;
        BindIndex = other.BindIndex;
        other.BindIndex = i;
    }

    HandleType Type = RH_Pointer;
    Resource* pResource = nullptr;
    uint32_t BindIndex = 0;
};

} // namespace Vantorium::Wqo
