// GradientFilter: a glow or a bevel coloured by a gradient. The blurred alpha that gives a plain
// glow its strength picks the glow's colour from a 256-entry ramp of the stops instead (the
// object's edge at the last entry); a bevel's ramp runs from the highlight (first entry) through
// the flat middle (entry 128) to the shadow (last entry). Offsets come from an angle and a
// distance, as a shadow's.
#pragma once

#include "ui/render/image/BlurFilterImpl.h"
#include "ui/render/image/GradientData.h"

namespace Vantorium::Render {

class GradientFilter : public BlurFilterImpl {
public:
    // Authoring tools write at most 15 stops; stops past this many are not kept.
    static constexpr unsigned kMaxStops = 16;

    // kind is FilterKind_GradientGlow or FilterKind_GradientBevel; distance in pixels.
    GradientFilter(FilterKind kind, const BlurFilterParams& params, float angle, float distance);
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
    bool SurvivesTransformChange(bool translated, bool rotated, bool scaled) const override;

    // Keeps the first kMaxStops of count stops; false when some were left out.
    bool SetStops(const GradientRecord* stops, unsigned count);
    unsigned GetStopCount() const { return StopCount; }
    const GradientRecord* GetStops() const { return Stops; }
    // The ramp's colours weighted by their alpha, red in the low byte and alpha in the high one.
    void BuildWeightedRamp(uint32_t ramp[GradientData::TableSize]) const;

private:
    unsigned StopCount = 0;
    GradientRecord Stops[kMaxStops];
};

} // namespace Vantorium::Render
