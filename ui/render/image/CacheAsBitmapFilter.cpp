#include "ui/render/image/CacheAsBitmapFilter.h"

#include <new>

namespace Vantorium::Render {

CacheAsBitmapFilter* CacheAsBitmapFilter::GetShared()
{
    // Kept outside every heap: the kernel may stop and start again while the process lives.
    alignas(CacheAsBitmapFilter) static unsigned char storage[sizeof(CacheAsBitmapFilter)];
    static CacheAsBitmapFilter* shared = new (storage) CacheAsBitmapFilter();
    shared->AddRef();
    return shared;
}

Filter* CacheAsBitmapFilter::Clone(MemoryHeap*) const { return GetShared(); }

} // namespace Vantorium::Render
