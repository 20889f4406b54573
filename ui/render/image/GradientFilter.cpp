#include "ui/render/image/GradientFilter.h"

#include <algorithm>
#include <new>

namespace Vantorium::Render {

GradientFilter::GradientFilter(FilterKind kind, const BlurFilterParams& params, float angle, float distance)
    : BlurFilterImpl(kind, params)
{
    SetOffsets(angle, distance);
}

Filter* GradientFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(GradientFilter));
    if (!block) return nullptr;
    auto* copy = new (block) GradientFilter(Kind, Params, Angle, Distance / 20);
    copy->Flags = Flags;
    copy->SetStops(Stops, StopCount);
    return copy;
}

bool GradientFilter::HasVisibleEffect() const
{
    if (Params.Passes == 0) return false;
    return std::any_of(Stops, Stops + StopCount, [](const GradientRecord& s) { return s.Color[3] != 0; });
}

bool GradientFilter::SurvivesTransformChange(bool, bool rotated, bool scaled) const { return !rotated && !scaled; }

bool GradientFilter::SetStops(const GradientRecord* stops, unsigned count)
{
    StopCount = std::min(count, kMaxStops);
    std::copy(stops, stops + StopCount, Stops);
    return count <= kMaxStops;
}

void GradientFilter::BuildWeightedRamp(uint32_t ramp[GradientData::TableSize]) const
{
    if (StopCount == 0) {
        std::fill(ramp, ramp + GradientData::TableSize, 0u);
        return;
    }
    GradientData::BuildColorTable(Stops, StopCount, false, ramp);
    for (unsigned i = 0; i < GradientData::TableSize; ++i) {
        const uint32_t argb = ramp[i], a = argb >> 24;
        const auto weigh = [a](uint32_t c) { return (c * a + 127) / 255; };
        ramp[i] = weigh((argb >> 16) & 255) | weigh((argb >> 8) & 255) << 8 | weigh(argb & 255) << 16 | a << 24;
    }
}

} // namespace Vantorium::Render
