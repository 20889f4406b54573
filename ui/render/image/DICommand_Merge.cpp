#include "ui/render/image/DICommand_Merge.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <algorithm>

namespace Vantorium::Render {

void DICommand_Merge::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
{
    if (!sources || !sources[0]) return;
    DIPixelCursor out(context, dest), in(context, dest), src(context, *sources[0]);
    DIRegion region;
    if (!ComputeRegion(src.Width, src.Height, out.Width, out.Height, SourceRect, DestPoint, &region)) return;
    const DIRect& r = region.Rect;
    const uint32_t m[4] = {std::min(BlueMultiplier, 256u), std::min(GreenMultiplier, 256u),
                           std::min(RedMultiplier, 256u), std::min(AlphaMultiplier, 256u)};
    const bool sourceAlpha = SourceIsTransparent(), destTransparent = DestIsTransparent();
    for (int32_t y = r.y1; y < r.y2; ++y) {
        src.SetRow(uint32_t(y - region.OffsetY));
        in.SetRow(uint32_t(y));
        out.SetRow(uint32_t(y));
        for (int32_t x = r.x1; x < r.x2; ++x) {
            uint32_t s = src.Get(uint32_t(x - region.OffsetX));
            if (!sourceAlpha) s |= 0xFF000000u;
            const uint32_t d = in.Get(uint32_t(x));
            uint32_t result = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t sc = (s >> (8 * c)) & 0xFF, dc = (d >> (8 * c)) & 0xFF;
                uint32_t v = (m[c] * sc + (256 - m[c]) * dc) >> 8;
                if (c == 3 && !destTransparent) v = 255;
                result |= v << (8 * c);
            }
            out.Set(uint32_t(x), result);
        }
    }
}

void DICommand_Merge::ExecuteGPUPass(const DICommandContext& context, Texture* const* textures,
                                     const Matrix2x4* matrices)
{
    const float w[4] = {float(std::min(RedMultiplier, 256u)) / 256.0f, float(std::min(GreenMultiplier, 256u)) / 256.0f,
                        float(std::min(BlueMultiplier, 256u)) / 256.0f, float(std::min(AlphaMultiplier, 256u)) / 256.0f};
    Matrix4x4 m0, m1;
    for (int i = 0; i < 4; ++i) {
        m1.M[i][i] = w[i];
        m0.M[i][i] = 1.0f - w[i];
    }
    // An opaque destination keeps its alpha, as on the CPU.
    context.Hal->applyBlendMode(DestIsTransparent() ? 16 : 15, true, true);
    context.Hal->DrawableMerge(textures, matrices, m0, m1);
}

} // namespace Vantorium::Render
