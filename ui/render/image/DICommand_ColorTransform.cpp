#include "ui/render/image/DICommand_ColorTransform.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

namespace Vantorium::Render {

DICommand_ColorTransform::DICommand_ColorTransform(DrawableImage* image, const DIRect& rect, const Cxform& cx)
    : DICommand_SourceRectImpl(image, image, rect, DIPoint{rect.x1, rect.y1}), Transform(cx)
{
}

Cxform DICommand_ColorTransform::Adjusted() const
{
    Cxform cx = Transform;
    if (!DestIsTransparent()) {
        const float e = cx.Mul[3] + cx.Add[3];
        for (int i = 0; i < 3; ++i) cx.Mul[i] *= e, cx.Add[i] *= e;
        cx.Mul[3] = 1;
        cx.Add[3] = 0;
    }
    return cx;
}

uint32_t DICommand_ColorTransform::Apply(uint32_t v, float m, float a)
{
    const float r = (a + float(v) / 255.0f * m) * 256.0f;
    if (!(r < 255.0f)) return 255;
    if (r < 0.0f) return 0;
    return uint32_t(r);
}

void DICommand_ColorTransform::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor out(context, dest), in(context, dest);
    DIRegion region;
    if (!ComputeRegion(in.Width, in.Height, out.Width, out.Height, SourceRect, DestPoint, &region)) return;
    const DIRect& r = region.Rect;
    const Cxform cx = Adjusted();
    const bool transparent = DestIsTransparent();
    for (int32_t y = r.y1; y < r.y2; ++y) {
        in.SetRow(uint32_t(y - region.OffsetY));
        out.SetRow(uint32_t(y));
        for (int32_t x = r.x1; x < r.x2; ++x) {
            uint32_t p = in.Get(uint32_t(x - region.OffsetX));
            if (!transparent) p |= 0xFF000000u;
            const uint32_t red = Apply((p >> 16) & 0xFF, cx.Mul[0], cx.Add[0]);
            const uint32_t green = Apply((p >> 8) & 0xFF, cx.Mul[1], cx.Add[1]);
            const uint32_t blue = Apply(p & 0xFF, cx.Mul[2], cx.Add[2]);
            const uint32_t alpha = transparent ? Apply(p >> 24, cx.Mul[3], cx.Add[3]) : 255;
            out.Set(uint32_t(x), alpha << 24 | red << 16 | green << 8 | blue);
        }
    }
}

void DICommand_ColorTransform::ExecuteGPUPass(const DICommandContext& context, Texture* const* textures,
                                              const Matrix2x4* matrices)
{
    context.Hal->applyBlendMode(DestIsTransparent() ? 16 : 15, true, true);
    context.Hal->DrawableCxform(textures + 1, matrices + 1, Adjusted());
}

} // namespace Vantorium::Render
