#include "ui/render/core/FilterPrimitive.h"
#include "ui/render/image/Texture.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/image/FilterSet.h"

namespace Vantorium::Render {

FilterPrimitive::FilterPrimitive(FilterSet* filters, uint32_t contentFlag) : pFilters(filters), BundleFlag(contentFlag)
{
    if (pFilters) pFilters->AddRef();
}

FilterPrimitive::~FilterPrimitive()
{
    SetCacheResults(0, nullptr, 0);
    if (pFilters) pFilters->Release();
}

void FilterPrimitive::NoteTexture(Texture* texture)
{
    if (!texture) return;
    for (size_t i = 0; i < Textures.GetSize(); ++i)
        if (Textures[i].pTexture == texture) return;
    if (!Textures.PushBack(NotedTexture{texture, texture->GetContentStamp()})) return;
    texture->AddRef();
}

bool FilterPrimitive::NotedTexturesChanged() const
{
    for (size_t i = 0; i < Textures.GetSize(); ++i)
        if (Textures[i].pTexture->GetContentStamp() != Textures[i].Stamp) return true;
    return false;
}

void FilterPrimitive::ClearNotedTextures()
{
    for (size_t i = 0; i < Textures.GetSize(); ++i) Textures[i].pTexture->Release();
    Textures.Resize(0);
}

int FilterPrimitive::Prepare(RenderQueueItem&, RenderQueueProcessor& processor, bool)
{
    processor.GetHAL()->prepareFilterCache(this);
    return 0;
}

void FilterPrimitive::EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor)
{
    if (item == processor.Emit.Item) return;
    processor.Emit.Item = item;
    processor.Emit.pBatch = nullptr;
    if (pFilters) processor.GetHAL()->PushFilters(this);
    else processor.GetHAL()->PopFilters();
}

void FilterPrimitive::SetMatrix(uint32_t, const HMatrix& matrix) { Matrix = matrix; }

void FilterPrimitive::ResetCacheMatrix()
{
    if (Matrix.IsNull()) return;
    if (Matrix.GetFormat() & HMatrix::Has_TextureMatrix0) Matrix.SetMatrix2D(Matrix.GetTextureMatrix(0));
    Matrix2x4 zero;
    zero.M[0][0] = zero.M[1][1] = 0;
    Matrix.SetTextureMatrix(zero, 1);
}

void FilterPrimitive::ClearMatrix()
{
    ResetCacheMatrix();
    Matrix = HMatrix();
}

void FilterPrimitive::SetCacheResults(uint32_t cacheState, RenderTarget* const* targets, uint32_t count)
{
    CacheState = cacheState;
    for (uint32_t i = 0; i < 2; ++i) {
        RenderTarget* t = i < count ? targets[i] : nullptr;
        if (t) t->AddRef();
        if (CachedResources[i]) CachedResources[i]->Release();
        CachedResources[i] = t;
    }
    if (cacheState == 0) {
        ResetCacheMatrix();
        ClearNotedTextures();
    }
}

uint32_t FilterPrimitive::GetCacheResults(RenderTarget** out, uint32_t count) const
{
    uint32_t n = 0;
    for (; n < count && n < 2; ++n) out[n] = CachedResources[n];
    return n;
}

} // namespace Vantorium::Render
