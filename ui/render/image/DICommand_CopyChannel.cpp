#include "ui/render/image/DICommand_CopyChannel.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

namespace Vantorium::Render {

int DICommand_CopyChannel::ChannelIndex(uint32_t channel)
{
    switch (channel) {
    case DIChannel_Red: return 0;
    case DIChannel_Green: return 1;
    case DIChannel_Blue: return 2;
    case DIChannel_Alpha: return 3;
    default: return -1;
    }
}

void DICommand_CopyChannel::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
{
    const int si = ChannelIndex(SourceChannel), di = ChannelIndex(DestChannel);
    if (si < 0 || di < 0 || !sources || !sources[0]) return;
    DIPixelCursor out(context, dest), in(context, dest), src(context, *sources[0]);
    DIRegion region;
    if (!ComputeRegion(src.Width, src.Height, out.Width, out.Height, SourceRect, DestPoint, &region)) return;
    const DIRect& r = region.Rect;
    const bool sourceAlpha = SourceIsTransparent(), destTransparent = DestIsTransparent();
    const int ss = ChannelShift(si), ds = ChannelShift(di);
    for (int32_t y = r.y1; y < r.y2; ++y) {
        src.SetRow(uint32_t(y - region.OffsetY));
        in.SetRow(uint32_t(y));
        out.SetRow(uint32_t(y));
        for (int32_t x = r.x1; x < r.x2; ++x) {
            uint32_t s = src.Get(uint32_t(x - region.OffsetX));
            if (!sourceAlpha) s |= 0xFF000000u;
            uint32_t d = in.Get(uint32_t(x));
            d = (d & ~(0xFFu << ds)) | (((s >> ss) & 0xFF) << ds);
            out.Set(uint32_t(x), destTransparent ? d : d | 0xFF000000u);
        }
    }
}

void DICommand_CopyChannel::ExecuteGPUPass(const DICommandContext& context, Texture* const* textures,
                                           const Matrix2x4* matrices)
{
    const int si = ChannelIndex(SourceChannel), di = ChannelIndex(DestChannel);
    if (si < 0 || di < 0) return;
    Matrix4x4 m0, m1;
    m0.M[di][di] = 0;
    for (auto& row : m1.M)
        for (float& v : row) v = 0;
    m1.M[di][si] = 1;
    context.Hal->applyBlendMode(DestIsTransparent() ? 16 : 15, true, true);
    context.Hal->DrawableChannelCopy(textures, matrices, m0, m1);
}

} // namespace Vantorium::Render
