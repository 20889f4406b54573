#include "ui/player/MovieDefImpl.h"

#include "ui/player/ScriptSupport.h"

#include "ui/player/CharacterDef.h"
#include "ui/player/FontResource.h"
#include "ui/player/ResourceSearchInfo.h"
#include "ui/player/MovieImpl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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

MovieImpl* MovieDefImpl::CreateInstance(const MovieMemoryParams& params, bool initFirstFrame, uint32_t actionFlags,
                                        Render::ThreadCommandQueue* queue)
{
    if (!GetTimeline()) return nullptr;
    // A script-version-3 movie is made by its script support, with its script root and the
    // script heap that support gives it.
    Ptr<RefCountImpl> state = Ptr<RefCountImpl>::Adopt(GetScriptSupportAddRef());
    auto* support = static_cast<ScriptSupport*>(state.Get());
    const bool scripted = support && support->GetStateType() == StateBag::State_AS3Support;
    // The file part of the URL names the heap.
    const char* url = GetFileURL();
    const char* file = url;
    for (const char* c = url; *c; ++c)
        if (*c == '/' || *c == '\\') file = c + 1;
    char name[256];
    std::snprintf(name, sizeof(name), "MovieView \"%s\"", file);
    MovieImpl* movie = nullptr;
    if (scripted) {
        movie = support->CreateMovieInstance(this, params, name);
    } else {
        if (!GlobalHeap) return nullptr;
        MemoryHeap* heap = GlobalHeap->CreateHeap(name, params.Desc);
        if (!heap) return nullptr;
        movie = new MovieImpl(this, heap);
        heap->Release(); // the movie holds it now
    }
    if (!movie) return nullptr;
    movie->SetMemoryParams(params);
    movie->SetActionFlags(actionFlags);
    movie->SetRenderQueue(queue);
    if (!movie->CreateLevelMovie(this, 0)) {
        movie->Release();
        return nullptr;
    }
    if (initFirstFrame) movie->Advance(0, 0, false);
    return movie;
}

} // namespace Vantorium::Wqo

namespace Vantorium::Wqo {

void ResourceSearchInfo::AddImportUrl(const String& url)
{
    for (size_t i = 0; i < ImportSearchUrls.GetSize(); ++i)
        if (std::strcmp(ImportSearchUrls[i].ToCStr(), url.ToCStr()) == 0) return;
    ImportSearchUrls.PushBack(url);
}

bool MovieDefImpl::FontFlagsMatch(uint32_t fontFlags, uint32_t requestFlags)
{
    const uint32_t mask = 0x3 | (requestFlags & 0x10) | ((requestFlags & 0x300) ? 0x300 : 0);
    return (fontFlags & mask) == (requestFlags & 0x313);
}

namespace {

bool SameName(const char* a, const char* b)
{
    return a && b && String::CompareNoCase(a, std::strlen(a), b) == 0;
}

bool EndsWith(const String& url, const char* tail)
{
    const size_t n = std::strlen(tail), size = url.GetSize();
    return size >= n && String::CompareNoCase(url.ToCStr() + size - n, n, tail) == 0;
}

} // namespace

FontResource* MovieDefImpl::GetFontResource(const char* name, uint32_t flags, ResourceSearchInfo* info) const
{
    if (!name) return nullptr;
    const MovieDataDef::LoadTaskData& data = pData->GetLoadData();
    Ptr<FontResource> found;
    uint32_t status = ResourceSearchInfo::NotFound;
    data.VisitResources([&](uint32_t, const ResourceHandle& h) {
        Resource* r = h.GetResourcePtr();
        if (found || !r || !Resource::IsFontType(r->GetResourceTypeCode())) return;
        auto* font = static_cast<FontResource*>(r);
        if (!FontFlagsMatch(font->GetFontFlags(), flags) || !SameName(font->GetName(), name)) return;
        found = font;
        if (font->GetFontFlags() & 0x40) status = ResourceSearchInfo::FoundInResourcesNoGlyphs;
        else if ((flags & 0x3) && font->GetFont() && !font->GetFont()->HasGlyphs())
            status = ResourceSearchInfo::FoundInResourcesNeedFaux;
        else status = ResourceSearchInfo::FoundInResources;
    });
    for (uint32_t i = 0; !found && i < data.GetImportCount(); ++i) {
        const MovieDataDef::ImportInfo& import = data.GetImport(i);
        if (info) info->AddImportUrl(import.SourceUrl);
        Ptr<Resource> r = Ptr<Resource>::Adopt(GetResourceAtBindIndex(import.BindIndex));
        if (!r || !Resource::IsFontType(r->GetResourceTypeCode())) continue;
        auto* font = static_cast<FontResource*>(r.Get());
        if (!FontFlagsMatch(font->GetFontFlags(), flags)) continue;
        if (!SameName(import.SymbolName.ToCStr(), name) && !SameName(font->GetName(), name)) continue;
        found = font;
        status = EndsWith(import.SourceUrl, "duzuvedoda.dez") ? ResourceSearchInfo::FoundInImportsFontLib
                                                              : ResourceSearchInfo::FoundInImports;
        if (info) info->ImportFoundUrl = import.SourceUrl;
    }
    if (!found) {
        Ptr<Resource> r = Ptr<Resource>::Adopt(GetExportedResource(String(name)));
        if (r && Resource::IsFontType(r->GetResourceTypeCode()) &&
            FontFlagsMatch(static_cast<FontResource*>(r.Get())->GetFontFlags(), flags)) {
            found = static_cast<FontResource*>(r.Get());
            status = ResourceSearchInfo::FoundInExports;
        }
    }
    if (!found) {
        Lock::Locker guard(&BindLock);
        // The movies this one imports from answer with their own statuses.
        for (size_t i = 0; !found && i < ImportSources.GetSize(); ++i) {
            if (!ImportSources[i]) continue;
            ResourceSearchInfo inner;
            found = Ptr<FontResource>::Adopt(ImportSources[i]->GetFontResource(name, flags, &inner));
            if (found) status = inner.Status;
        }
    }
    if (info) info->Status = status;
    FontResource* out = found.Get();
    if (out) out->AddRef();
    return out;
}

} // namespace Vantorium::Wqo
