#include "ui/render/image/DICommand_GetColorBoundsRect.h"

#include "ui/render/image/DIPixelCursor.h"

#include <algorithm>

namespace Vantorium::Render {

void DICommand_GetColorBoundsRect::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    DIRect r{d.Width, d.Height, 0, 0};
    bool found = false;
    for (int32_t y = 0; y < d.Height; ++y) {
        d.SetRow(uint32_t(y));
        for (int32_t x = 0; x < d.Width; ++x) {
            const bool equal = (d.Get(uint32_t(x)) & Mask) == Color;
            if (equal != FindColor) continue;
            found = true;
            r.x1 = std::min(r.x1, x), r.y1 = std::min(r.y1, y);
            r.x2 = std::max(r.x2, x + 1), r.y2 = std::max(r.y2, y + 1);
        }
    }
    if (Result) *Result = found ? r : DIRect{};
}

} // namespace Vantorium::Render
