// CacheAsBitmapFilter: the marker filter of a cache-as-bitmap request. One shared instance per
// process, made on first use; clones hand out further references to it.
#pragma once

#include "ui/render/image/Filter.h"

namespace Vantorium::Render {

class CacheAsBitmapFilter : public Filter {
public:
    // The shared instance with one more reference for the caller; null when it cannot be made.
    static CacheAsBitmapFilter* GetShared();

    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override { return true; }

private:
    CacheAsBitmapFilter() : Filter(FilterKind_CacheAsBitmap) {}
};

} // namespace Vantorium::Render
