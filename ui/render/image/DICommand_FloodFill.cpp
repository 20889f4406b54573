#include "ui/render/image/DICommand_FloodFill.h"

#include "ui/kernel/ArrayData.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

namespace Vantorium::Render {

void DICommand_FloodFill::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    const int32_t w = d.Width, h = d.Height;
    if (X < 0 || Y < 0 || X >= w || Y >= h) return;
    const uint32_t target = d.GetAt(uint32_t(X), uint32_t(Y));
    const uint32_t fill = pImage && !pImage->IsTransparent() ? Color | 0xFF000000u : Color;
    // Filling with the start pixel's own value would leave every pixel a candidate for ever.
    if (fill == target) return;
    // Each point is stored as it is queued, so no pixel is queued twice and the list never holds
    // more points than the image has pixels.
    ArrayData<DIPoint> stack(nullptr, 2);
    d.Set(uint32_t(X), fill);
    // A format that drops what tells them apart (no alpha) would read the fill back as the target.
    if (d.Get(uint32_t(X)) == target) return;
    if (!stack.PushBack(DIPoint{X, Y})) return;
    while (stack.GetSize()) {
        const DIPoint p = stack[stack.GetSize() - 1];
        stack.Resize(stack.GetSize() - 1);
        const DIPoint next[4] = {{p.x - 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}, {p.x + 1, p.y}};
        for (const DIPoint& n : next) {
            if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h) continue;
            d.SetRow(uint32_t(n.y));
            if (d.Get(uint32_t(n.x)) != target) continue;
            d.Set(uint32_t(n.x), fill);
            if (!stack.PushBack(n)) return; // out of memory: what was reached stays filled
        }
    }
}

} // namespace Vantorium::Render
