#include "ui/render/core/Viewport.h"

#include <algorithm>

namespace Vantorium::Render {

bool Viewport::ClipToTarget(RectI* out, bool useOrientation) const
{
    int64_t w = Width, h = Height;
    const int32_t orientation = Flags & Flag_OrientationMask;
    if (useOrientation && (orientation == 0x10 || orientation == 0x30)) std::swap(w, h);
    // 64-bit sums: the fields come from movies and may sit at the ends of the range.
    const int64_t right = int64_t(Left) + w, bottom = int64_t(Top) + h;
    *out = RectI();
    if (bottom < 0 || BufferHeight < Top || BufferWidth < Left || right < 0) return false;
    int64_t x1 = std::max<int64_t>(Left, 0), y1 = std::max<int64_t>(Top, 0);
    int64_t x2 = std::min<int64_t>(right, BufferWidth), y2 = std::min<int64_t>(bottom, BufferHeight);
    if (Flags & Flag_UseScissor) {
        const int64_t sl = ScissorLeft, st = ScissorTop;
        const int64_t sr = sl + ScissorWidth, sb = st + ScissorHeight;
        if (y2 < st || sb < y1 || sr < x1 || x2 < sl) return false;
        x1 = std::max(x1, sl);
        x2 = std::min(x2, sr);
        y1 = std::max(y1, st);
        y2 = std::min(y2, sb);
    }
    *out = RectI{int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
    return true;
}

} // namespace Vantorium::Render
