#include "ui/render/image/BlurFilterImpl.h"

#include <cmath>
#include <new>

namespace Vantorium::Render {
namespace {

bool AlphaOf(uint32_t color) { return (color >> 24) != 0; }

void SetOffsets(BlurFilterImpl* f, float angle, float distance)
{
    f->Distance = distance * 20;
    f->Angle = angle;
    f->Params.OffsetX = std::cos(angle) * distance * 20;
    f->Params.OffsetY = std::sin(angle) * distance * 20;
}

} // namespace

void* BlurFilterImpl::AllocCopy(MemoryHeap* heap, size_t size) const
{
    return heap ? RefCountDetail::AllocInHeap(size, heap, 2) : RefCountDetail::AllocBeside(size, this, 2);
}

Filter* BlurFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(BlurFilter));
    return block ? new (block) BlurFilter(Params) : nullptr;
}

bool BlurFilter::HasVisibleEffect() const { return (Params.BlurX > 20 || Params.BlurY > 20) && Params.Passes != 0; }

Filter* GlowFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(GlowFilter));
    return block ? new (block) GlowFilter(Params) : nullptr;
}

bool GlowFilter::HasVisibleEffect() const { return AlphaOf(Params.Color) && Params.Passes != 0; }

ShadowFilter::ShadowFilter(const BlurFilterParams& params, float angle, float distance)
    : BlurFilterImpl(FilterKind_Shadow, params)
{
    SetOffsets(this, angle, distance);
}

Filter* ShadowFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(ShadowFilter));
    return block ? new (block) ShadowFilter(Params, Angle, Distance / 20) : nullptr;
}

bool ShadowFilter::HasVisibleEffect() const { return AlphaOf(Params.Color) && Params.Passes != 0; }

bool ShadowFilter::SurvivesTransformChange(bool, bool rotated, bool scaled) const { return !rotated && !scaled; }

BevelFilter::BevelFilter(const BlurFilterParams& params, float angle, float distance)
    : BlurFilterImpl(FilterKind_Bevel, params)
{
    SetOffsets(this, angle, distance);
}

Filter* BevelFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(BevelFilter));
    return block ? new (block) BevelFilter(Params, Angle, Distance / 20) : nullptr;
}

bool BevelFilter::HasVisibleEffect() const
{
    return (AlphaOf(Params.Color) || AlphaOf(Params.Color2)) && Params.Passes != 0;
}

bool BevelFilter::SurvivesTransformChange(bool, bool rotated, bool scaled) const { return !rotated && !scaled; }

} // namespace Vantorium::Render
