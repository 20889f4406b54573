#include "ui/player/MovieDefImpl.h"

#include "ui/player/CharacterDef.h"
#include "ui/player/MovieImpl.h"

#include <cmath>

namespace Vantorium::Wqo {

MovieDefImpl::MovieDefImpl(MovieDataDef* data, const StateBag* loaderStates) : pData(data)
{
    if (loaderStates) States.CopyFrom(*loaderStates);
    Bindings.Resize(data->GetLoadData().GetImportCount());
}

MovieDefImpl::~MovieDefImpl() = default;

float MovieDefImpl::GetWidth() const
{
    const Render::RectF& r = pData->GetHeader().FrameRect;
    return std::ceil((r.x2 - r.x1) * 0.05f);
}

float MovieDefImpl::GetHeight() const
{
    const Render::RectF& r = pData->GetHeader().FrameRect;
    return std::ceil((r.y2 - r.y1) * 0.05f);
}

uint32_t MovieDefImpl::GetLoadingState() const
{
    uint32_t state = pData->GetLoadState() & 0xF;
    if (GetLoadingFrame() > 0) state |= 0x100;
    return state;
}

Resource* MovieDefImpl::GetResource(uint32_t characterId) const
{
    ResourceHandle h;
    if (!pData->GetLoadData().GetResourceHandle(characterId, &h)) return nullptr;
    if (h.IsIndex()) return GetResourceAtBindIndex(h.GetBindIndex());
    Resource* r = h.GetResourcePtr();
    if (r) r->AddRef();
    return r;
}

CharacterDef* MovieDefImpl::GetCharacterDef(uint32_t characterId) const
{
    Resource* r = GetResource(characterId);
    if (r && !Resource::IsCharacterType(r->GetResourceTypeCode())) {
        r->Release();
        return nullptr;
    }
    return static_cast<CharacterDef*>(r);
}

Resource* MovieDefImpl::GetExportedResource(const String& name) const
{
    uint32_t id = 0;
    return pData->GetLoadData().GetExportId(name, &id) ? GetResource(id) : nullptr;
}

Resource* MovieDefImpl::GetResourceAtBindIndex(uint32_t index, MovieDef** binding) const
{
    // Once frozen the table never changes, so it is read without the lock.
    const bool locked = !Frozen.load(std::memory_order_acquire);
    if (locked) BindLock.Enter();
    Resource* r = nullptr;
    if (index < Bindings.GetSize()) {
        r = Bindings[index].pResource.Get();
        if (r) r->AddRef();
        if (binding) *binding = Bindings[index].pBinding;
    }
    if (locked) BindLock.Leave();
    return r;
}

bool MovieDefImpl::SetBindData(uint32_t index, Resource* resource, MovieDef* binding)
{
    Lock::Locker guard(&BindLock);
    if (Frozen || index >= Bindings.GetSize()) return false;
    Bindings[index].pResource = resource;
    Bindings[index].pBinding = binding;
    return true;
}

bool MovieDefImpl::GetScriptClassName(uint32_t characterId, String* className) const
{
    return pData->GetLoadData().GetSymbolClassName(characterId, className);
}

uint32_t MovieDefImpl::GetScriptSupportStateType() const
{
    return (GetFileAttributes() & MovieDataDef::FileAttr_AS3) ? StateBag::State_AS3Support : StateBag::State_AS2Support;
}

bool MovieDefImpl::AddImportSource(MovieDefImpl* source)
{
    Lock::Locker guard(&BindLock);
    return ImportSources.PushBack(Ptr<MovieDefImpl>(source));
}

void MovieDefImpl::FreezeBinding()
{
    Lock::Locker guard(&BindLock);
    Frozen.store(true, std::memory_order_release);
}

void MovieDefImpl::VisitResources(ResourceVisitor* visitor, uint32_t mask, void* context)
{
    pData->GetLoadData().VisitResources([&](uint32_t, const ResourceHandle& h) {
        Resource* r = h.GetResourcePtr();
        if (!r) return;
        const uint32_t code = r->GetResourceTypeCode();
        const bool take = (Resource::IsFontType(code) && (mask & Visit_Fonts)) ||
                          (Resource::IsImageType(code) && (mask & Visit_Bitmaps)) ||
                          (Resource::IsCharacterType(code) && (mask & Visit_Characters));
        if (take) visitor->Visit(this, r->GetKey(), r, context);
    });
}

MovieImpl* MovieDefImpl::CreateInstance(bool initFirstFrame)
{
    if (!GetTimeline()) return nullptr;
    MovieImpl* movie = new MovieImpl(this);
    if (!movie) return nullptr;
    if (!movie->CreateLevelMovie(this, 0)) {
        movie->Release();
        return nullptr;
    }
    if (initFirstFrame) movie->Advance(0, 0, false);
    return movie;
}

} // namespace Vantorium::Wqo
