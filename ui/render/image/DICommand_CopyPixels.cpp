#include "ui/render/image/DICommand_CopyPixels.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/ColorBlend.h"

#include <algorithm>

namespace Vantorium::Render {

DICommand_CopyPixels::DICommand_CopyPixels(DrawableImage* image, Image* source, const DIRect& rect,
                                           const DIPoint& point, Image* alphaImage, const DIPoint& alphaPoint,
                                           bool mergeAlpha)
    : DICommand_SourceRectImpl(image, source, rect, point), AlphaImage(alphaImage), AlphaPoint(alphaPoint),
      MergeAlpha(mergeAlpha)
{
    if (AlphaImage) AlphaImage->AddRef();
}

DICommand_CopyPixels::DICommand_CopyPixels(const DICommand_CopyPixels& other)
    : DICommand_SourceRectImpl(other), AlphaImage(other.AlphaImage), AlphaPoint(other.AlphaPoint),
      MergeAlpha(other.MergeAlpha)
{
    if (AlphaImage) AlphaImage->AddRef();
}

DICommand_CopyPixels::~DICommand_CopyPixels()
{
    if (AlphaImage) AlphaImage->Release();
}

unsigned DICommand_CopyPixels::GetSourceImages(Image** out) const
{
    unsigned n = 0;
    if (Source) out[n++] = Source;
    if (AlphaImage) out[n++] = AlphaImage;
    return n;
}

uint32_t DICommand_CopyPixels::Blend(uint32_t s, uint32_t d, uint32_t m, bool mergeAlpha, bool destTransparent)
{
    const uint32_t u = ((s >> 24) * m) >> 8;
    uint32_t v = u;
    if (mergeAlpha) v = uint32_t(float((d >> 24) / 255.0f) * float(255 - u) + float(u));
    if (!destTransparent) v = 255;
    if (u == 0 && v == 0) return 0;
    return (ColorBlend(d, s, float(u) / float(v)) & 0x00FFFFFFu) | (v << 24);
}

void DICommand_CopyPixels::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
{
    if (!sources || !sources[0]) return;
    DIPixelCursor out(context, dest), in(context, dest), src(context, *sources[0]);
    DIRegion region;
    if (!ComputeRegion(src.Width, src.Height, out.Width, out.Height, SourceRect, DestPoint, &region)) return;
    DIRect r = region.Rect;
    const int64_t px = DestPoint.x, py = DestPoint.y;
    int64_t alphaDx = 0, alphaDy = 0; // alpha pixel = destination pixel + (alphaDx, alphaDy)
    ImageData* alphaData = AlphaImage && sources[1] ? sources[1] : nullptr;
    if (AlphaImage && !alphaData) return;
    DIPixelCursor alpha(context, alphaData ? *alphaData : dest);
    if (alphaData) {
        const int64_t ax = AlphaPoint.x, ay = AlphaPoint.y, aw = alpha.Width, ah = alpha.Height;
        const int64_t rw = int64_t(SourceRect.x2) - SourceRect.x1, rh = int64_t(SourceRect.y2) - SourceRect.y1;
        if (ah < ay || rh + ay < 0 || rw + ax < 0 || aw < ax) return;
        const int64_t left = px - ax + std::max<int64_t>(ax, 0), right = px - ax + std::min(aw, rw + ax);
        const int64_t top = py - ay + std::max<int64_t>(ay, 0), bottom = py - ay + std::min(ah, rh + ay);
        if (bottom < 0 || out.Height < top || out.Width < left || right < 0) return;
        r.x1 = int32_t(std::max<int64_t>(r.x1, std::max<int64_t>(left, 0)));
        r.y1 = int32_t(std::max<int64_t>(r.y1, std::max<int64_t>(top, 0)));
        r.x2 = int32_t(std::min<int64_t>(r.x2, std::min<int64_t>(right, out.Width)));
        r.y2 = int32_t(std::min<int64_t>(r.y2, std::min<int64_t>(bottom, out.Height)));
        alphaDx = ax - px;
        alphaDy = ay - py;
    }
    const bool sourceAlpha = SourceIsTransparent(), destTransparent = DestIsTransparent();
    if (!alphaData && !MergeAlpha && destTransparent) {
        // With t = 1 the blend gives the source pixel itself, or 0 where its alpha is 0.
        for (int32_t y = r.y1; y < r.y2; ++y) {
            src.SetRow(uint32_t(y - region.OffsetY));
            out.SetRow(uint32_t(y));
            for (int32_t x = r.x1; x < r.x2; ++x) {
                uint32_t s = src.Get(uint32_t(x - region.OffsetX));
                if (!sourceAlpha) s |= 0xFF000000u;
                out.Set(uint32_t(x), s >> 24 ? s : 0);
            }
        }
        return;
    }
    for (int32_t y = r.y1; y < r.y2; ++y) {
        src.SetRow(uint32_t(y - region.OffsetY));
        in.SetRow(uint32_t(y));
        out.SetRow(uint32_t(y));
        if (alphaData) alpha.SetRow(uint32_t(y + alphaDy));
        for (int32_t x = r.x1; x < r.x2; ++x) {
            uint32_t s = src.Get(uint32_t(x - region.OffsetX));
            if (!sourceAlpha) s |= 0xFF000000u;
            const uint32_t m = alphaData ? (alpha.Get(uint32_t(x + alphaDx)) >> 24) + 1 : 256;
            out.Set(uint32_t(x), Blend(s, in.Get(uint32_t(x)), m, MergeAlpha, destTransparent));
        }
    }
}

void DICommand_CopyPixels::GetGPUInputs(Image** images, DIPoint* origins) const
{
    images[0] = pImage;
    origins[0] = DestPoint;
    images[1] = Source;
    origins[1] = DIPoint{SourceRect.x1, SourceRect.y1};
    images[2] = AlphaImage;
    origins[2] = AlphaPoint;
}

void DICommand_CopyPixels::ExecuteGPUPass(const DICommandContext& context, Texture* const* textures,
                                          const Matrix2x4* matrices)
{
    context.Hal->applyBlendMode(DestIsTransparent() ? 16 : 15, true, true);
    const Matrix2x4 full{{{2, 0, 0, -1}, {0, -2, 0, 1}}};
    context.Hal->DrawableCopyPixels(textures, matrices, full, MergeAlpha, DestIsTransparent());
}

} // namespace Vantorium::Render
