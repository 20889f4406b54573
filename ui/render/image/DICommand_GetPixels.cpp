#include "ui/render/image/DICommand_GetPixels.h"

#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <algorithm>

namespace Vantorium::Render {

void DICommand_GetPixels::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    // The submit checked the rectangle; the limits only guard a command built elsewhere.
    const int32_t x1 = std::max(Rect.x1, 0), x2 = std::min(Rect.x2, d.Width);
    for (int32_t y = std::max(Rect.y1, 0); Writer && y < std::min(Rect.y2, d.Height); ++y) {
        d.SetRow(uint32_t(y));
        for (int32_t x = x1; x < x2; ++x) Writer->Write(d.Get(uint32_t(x)));
    }
    if (Result) *Result = true;
}

} // namespace Vantorium::Render
