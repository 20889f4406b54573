// ResourceKey: what a resource is found by in a resource library: a key interface (hash,
// equality, and the counting of the key data) and the key data. An empty key (no interface)
// belongs to resources that are never shared through a library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

class ResourceKey {
public:
    enum KeyType : uint32_t { Key_None = 0, Key_File = 1, Key_Gradient = 2, Key_SystemFont = 3, Key_Unique = 4 };

    class KeyInterface {
    public:
        virtual ~KeyInterface() = default;
        virtual void AddRef(void* data) = 0;
        virtual void Release(void* data) = 0;
        virtual KeyType GetKeyType(void* data) const = 0;
        virtual size_t GetHashCode(void* data) const = 0;
        // Called only with keys of the same interface.
        virtual bool KeyEquals(void* data, const ResourceKey& other) const = 0;
        virtual const char* GetFileURL(void*) const { return nullptr; }
    };

    ResourceKey() = default;
    ResourceKey(KeyInterface* iface, void* data) : pInterface(iface), pData(data)
    {
        if (pInterface) pInterface->AddRef(pData);
    }
    ResourceKey(const ResourceKey& other) : ResourceKey(other.pInterface, other.pData) {}
    ResourceKey& operator=(const ResourceKey& other)
    {
        if (other.pInterface) other.pInterface->AddRef(other.pData);
        if (pInterface) pInterface->Release(pData);
        pInterface = other.pInterface;
        pData = other.pData;
        return *this;
    }
    ~ResourceKey()
    {
        if (pInterface) pInterface->Release(pData);
    }

    bool IsEmpty() const { return pInterface == nullptr; }
    KeyType GetKeyType() const { return pInterface ? pInterface->GetKeyType(pData) : Key_None; }
    size_t GetHashCode() const { return pInterface ? pInterface->GetHashCode(pData) : 0; }
    const char* GetFileURL() const { return pInterface ? pInterface->GetFileURL(pData) : nullptr; }
    bool operator==(const ResourceKey& other) const
    {
        if (pInterface != other.pInterface) return false;
        return !pInterface || pInterface->KeyEquals(pData, other);
    }
    KeyInterface* GetKeyInterface() const { return pInterface; }
    void* GetKeyData() const { return pData; }

private:
    KeyInterface* pInterface = nullptr;
    void* pData = nullptr;
};

} // namespace Vantorium::Wqo
