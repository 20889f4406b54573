// FilterPrimitive: the queue item that opens (with a filter set) or closes (without) a filter
// block. It carries the matrix handle of the filtered subtree, the content flag its bundle worked
// out, and the results of its cached rendering: a cache state (0: none) and up to two render
// targets. Preparing it lets the HAL skip preparing a block whose cached result still holds;
// emitting it pushes or pops the HAL's filter stack, once per queue item.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/HMatrix.h"
#include "ui/render/core/RenderQueueItem.h"

#include <cstdint>

namespace Vantorium::Render {

class FilterSet;
class RenderTarget;
class Texture;

class FilterPrimitive : public RefCountBase<FilterPrimitive, 67>, public RenderQueueItem::Interface {
public:
    FilterPrimitive(FilterSet* filters, uint32_t contentFlag);
    ~FilterPrimitive() override;

    int Prepare(RenderQueueItem& item, RenderQueueProcessor& processor, bool wait) override;
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;

    void SetMatrix(uint32_t index, const HMatrix& matrix);
    void ClearMatrix();
    // Keeps references to up to two targets (positions beyond count become null); state 0 also
    // resets the cache matrix.
    void SetCacheResults(uint32_t cacheState, RenderTarget* const* targets, uint32_t count);
    // Copies up to count stored targets (no references added); answers how many were copied.
    uint32_t GetCacheResults(RenderTarget** out, uint32_t count) const;

    FilterSet* GetFilters() const { return pFilters; }
    const HMatrix& GetMatrix() const { return Matrix; }
    uint32_t GetCacheState() const { return CacheState; }
    uint32_t GetContentFlag() const { return BundleFlag; }
    RenderTarget* GetCachedTarget(unsigned i) const { return i < 2 ? CachedResources[i] : nullptr; }
    // The textures the block's content was drawn with, each with its content stamp then (kept
    // referenced while noted): a cached result is stale once one of them changed.
    void NoteTexture(Texture* texture);
    bool NotedTexturesChanged() const;
    void ClearNotedTextures();

private:
    void ResetCacheMatrix();

    FilterSet* pFilters;
    uint32_t CacheState = 0;
    RenderTarget* CachedResources[2] = {nullptr, nullptr};
    uint32_t BundleFlag;
    HMatrix Matrix;
    struct NotedTexture {
        Texture* pTexture; // counted
        uint32_t Stamp;
    };
    ArrayData<NotedTexture> Textures;
};

} // namespace Vantorium::Render
