#include "ui/render/image/DICommand_Threshold.h"

#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

namespace Vantorium::Render {

bool DICommand_Threshold::Passes(uint32_t operation, uint32_t pixel, uint32_t threshold, uint32_t mask)
{
    const uint32_t p = pixel & mask, t = threshold & mask;
    switch (operation) {
    case 0: return p < t;
    case 1: return p <= t;
    case 2: return p > t;
    case 3: return p >= t;
    case 4: return p == t;
    case 5: return p != t;
    default: return false;
    }
}

void DICommand_Threshold::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
{
    if (!sources || !sources[0]) return;
    DIPixelCursor out(context, dest), src(context, *sources[0]);
    DIRegion region;
    if (!ComputeRegion(src.Width, src.Height, out.Width, out.Height, SourceRect, DestPoint, &region)) return;
    const DIRect& r = region.Rect;
    const bool sourceAlpha = SourceIsTransparent(), opaque = !DestIsTransparent();
    uint32_t passed = 0;
    for (int32_t y = r.y1; y < r.y2; ++y) {
        src.SetRow(uint32_t(y - region.OffsetY));
        out.SetRow(uint32_t(y));
        for (int32_t x = r.x1; x < r.x2; ++x) {
            const uint32_t p = src.Get(uint32_t(x - region.OffsetX));
            uint32_t result;
            if (Passes(Operation, p, Threshold, Mask)) {
                result = Color;
                ++passed;
            } else if (CopySource) result = sourceAlpha ? p : p | 0xFF000000u;
            else continue;
            out.Set(uint32_t(x), opaque ? result | 0xFF000000u : result);
        }
    }
    if (Passed) *Passed = passed;
}

} // namespace Vantorium::Render
