#include "ui/render/image/DICommand_FillRect.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <algorithm>

namespace Vantorium::Render {

void DICommand_FillRect::ExecuteGPU(const DICommandContext& context)
{
    if (!context.Hal || !pImage) return;
    const uint32_t color = pImage->IsTransparent() ? Color : Color | 0xFF000000u;
    context.Hal->applyBlendMode(16, true, true);
    context.Hal->clearSolidRectangle(RectI{Rect.x1, Rect.y1, Rect.x2, Rect.y2}, color);
}

void DICommand_FillRect::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    if (d.Height < Rect.y1 || Rect.y2 < 0 || Rect.x2 < 0 || d.Width < Rect.x1) return;
    const uint32_t color = pImage && !pImage->IsTransparent() ? Color | 0xFF000000u : Color;
    const int32_t x1 = std::max(Rect.x1, 0), x2 = std::min(Rect.x2, d.Width);
    for (int32_t y = std::max(Rect.y1, 0); y < std::min(Rect.y2, d.Height); ++y) {
        d.SetRow(uint32_t(y));
        for (int32_t x = x1; x < x2; ++x) d.Set(uint32_t(x), color);
    }
}

} // namespace Vantorium::Render
