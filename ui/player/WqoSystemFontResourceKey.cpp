#include "ui/player/WqoSystemFontResourceKey.h"

#include "ui/player/FontResource.h"
#include "ui/player/ResourceWeakLib.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

class SystemFontKeyInterface : public ResourceKey::KeyInterface {
public:
    static WqoSystemFontResourceKey* Data(void* data) { return static_cast<WqoSystemFontResourceKey*>(data); }
    void AddRef(void* data) override { Data(data)->AddRef(); }
    void Release(void* data) override { Data(data)->Release(); }
    ResourceKey::KeyType GetKeyType(void*) const override { return ResourceKey::Key_SystemFont; }
    size_t GetHashCode(void* data) const override
    {
        const WqoSystemFontResourceKey* k = Data(data);
        const uintptr_t p = reinterpret_cast<uintptr_t>(k->pProvider.Get());
        return size_t(String::HashNoCase(k->Name.ToCStr(), k->Name.GetSize(), 5381) ^ k->FontFlags ^ p ^ (p >> 7));
    }
    bool KeyEquals(void* data, const ResourceKey& other) const override
    {
        const WqoSystemFontResourceKey* a = Data(data);
        const WqoSystemFontResourceKey* b = Data(other.GetKeyData());
        return other.GetKeyInterface() == this && a->FontFlags == b->FontFlags && a->pProvider.Get() == b->pProvider.Get() &&
               a->Name.GetSize() == b->Name.GetSize() &&
               std::memcmp(a->Name.ToCStr(), b->Name.ToCStr(), a->Name.GetSize()) == 0;
    }
};

SystemFontKeyInterface& KeyInterface()
{
    static SystemFontKeyInterface iface;
    return iface;
}

} // namespace

WqoSystemFontResourceKey::WqoSystemFontResourceKey(const char* name, uint32_t fontFlags, FontProvider* provider)
    : Name(String(name ? name : "").ToLower()), FontFlags(fontFlags & 0x3), pProvider(provider)
{
}

ResourceKey WqoSystemFontResourceKey::MakeKey() { return ResourceKey(&KeyInterface(), this); }

FontResource* GetSystemFontResource(const char* name, uint32_t fontFlags, FontProvider* provider,
                                    ResourceWeakLib* lib)
{
    if (!name || !provider) return nullptr;
    auto keyData = Ptr<WqoSystemFontResourceKey>::Adopt(new WqoSystemFontResourceKey(name, fontFlags, provider));
    if (!keyData) return nullptr;
    const ResourceKey key = keyData->MakeKey();
    if (!lib) {
        // Without a library nothing is shared: a resource of its own.
        auto font = Ptr<Render::Font>::Adopt(provider->CreateFont(name, fontFlags));
        return font ? new FontResource(font.Get(), key) : nullptr;
    }
    ResourceWeakLib::BindHandle bind;
    switch (lib->BindResourceKey(&bind, key)) {
    case ResourceWeakLib::Resolve_Available:
    case ResourceWeakLib::Resolve_Waiting: return static_cast<FontResource*>(bind.GetResource());
    case ResourceWeakLib::Resolve_NeedsCreate: {
        auto font = Ptr<Render::Font>::Adopt(provider->CreateFont(name, fontFlags));
        auto res = font ? Ptr<FontResource>::Adopt(new FontResource(font.Get(), key)) : Ptr<FontResource>();
        if (!res) {
            bind.CancelResolve("");
            return nullptr;
        }
        bind.ResolveResource(res.Get());
        res->AddRef();
        return res.Get();
    }
    default: return nullptr;
    }
}

} // namespace Vantorium::Wqo
