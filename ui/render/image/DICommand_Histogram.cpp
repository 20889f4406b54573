#include "ui/render/image/DICommand_Histogram.h"

#include "ui/render/image/DIPixelCursor.h"

#include <algorithm>

namespace Vantorium::Render {

void DICommand_Histogram::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    if (!Counts) return;
    DIPixelCursor d(context, dest);
    const int32_t x1 = std::max(Rect.x1, 0), x2 = std::min(Rect.x2, d.Width);
    for (int32_t y = std::max(Rect.y1, 0); y < std::min(Rect.y2, d.Height); ++y) {
        d.SetRow(uint32_t(y));
        for (int32_t x = x1; x < x2; ++x) {
            const uint32_t p = d.Get(uint32_t(x));
            ++Counts[(p >> 16) & 0xFF];
            ++Counts[256 + ((p >> 8) & 0xFF)];
            ++Counts[512 + (p & 0xFF)];
            ++Counts[768 + (p >> 24)];
        }
    }
}

} // namespace Vantorium::Render
