#include "ui/render/image/DICommand_Scroll.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

namespace Vantorium::Render {

DICommand_Scroll::DICommand_Scroll(DrawableImage* image, int32_t dx, int32_t dy)
    : DICommand_SourceRectImpl(image, image,
                               DIRect{0, 0, image ? int32_t(image->Width) : 0, image ? int32_t(image->Height) : 0},
                               DIPoint{dx, dy}),
      Offset{dx, dy}
{
}

void DICommand_Scroll::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor out(context, dest), in(context, dest);
    DIRegion region;
    if (!ComputeRegion(in.Width, in.Height, out.Width, out.Height, SourceRect, DestPoint, &region) || region.IsEmpty())
        return;
    const DIRect& r = region.Rect;
    const bool opaque = !DestIsTransparent();
    // Visiting away from the direction of the move reads every pixel before it is overwritten.
    const bool down = region.OffsetY >= 0, right = region.OffsetX >= 0;
    for (int32_t i = 0; i < r.y2 - r.y1; ++i) {
        const int32_t y = down ? r.y2 - 1 - i : r.y1 + i;
        in.SetRow(uint32_t(y - region.OffsetY));
        out.SetRow(uint32_t(y));
        for (int32_t j = 0; j < r.x2 - r.x1; ++j) {
            const int32_t x = right ? r.x2 - 1 - j : r.x1 + j;
            const uint32_t p = in.Get(uint32_t(x - region.OffsetX));
            out.Set(uint32_t(x), opaque ? p | 0xFF000000u : p);
        }
    }
}

void DICommand_Scroll::ExecuteGPUPass(const DICommandContext& context, Texture* const* textures,
                                      const Matrix2x4* matrices)
{
    const float yd = context.Hal->GetYSign();
    const Matrix2x4 clip{{{2, 0, 0, -1}, {0, 2 * yd, 0, -yd}}};
    // The shifted copy replaces the pixels, whatever blend mode an earlier command left.
    context.Hal->applyBlendMode(16, true, true);
    context.Hal->DrawableCopyback(textures[0], clip, matrices[1]);
    context.Hal->applyBlendMode(DestIsTransparent() ? 16 : 15, true, true);
}

} // namespace Vantorium::Render
