#include "ui/render/image/DICommand_HitTest.h"

#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/Image.h"

#include <algorithm>

namespace Vantorium::Render {

DICommand_HitTest::DICommand_HitTest(DrawableImage* image, Image* other, const DIRect& rect, const DIPoint& firstPoint,
                                     const DIPoint& secondPoint, uint32_t firstThreshold, uint32_t secondThreshold,
                                     bool* result)
    : DICommandImpl(image), Other(other), Rect(rect), FirstPoint(firstPoint), SecondPoint(secondPoint),
      FirstAlphaThreshold(firstThreshold), SecondAlphaThreshold(secondThreshold), Result(result)
{
    if (Other) Other->AddRef();
}

DICommand_HitTest::DICommand_HitTest(const DICommand_HitTest& o)
    : DICommandImpl(o), Other(o.Other), Rect(o.Rect), FirstPoint(o.FirstPoint), SecondPoint(o.SecondPoint),
      FirstAlphaThreshold(o.FirstAlphaThreshold), SecondAlphaThreshold(o.SecondAlphaThreshold), Result(o.Result)
{
    if (Other) Other->AddRef();
}

DICommand_HitTest::~DICommand_HitTest()
{
    if (Other) Other->Release();
}

unsigned DICommand_HitTest::GetSourceImages(Image** out) const
{
    if (!Other) return 0;
    out[0] = Other;
    return 1;
}

void DICommand_HitTest::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
{
    DIPixelCursor first(context, dest);
    const int64_t w = first.Width, h = first.Height, fx = FirstPoint.x, fy = FirstPoint.y;
    bool hit = false;
    // Only where the rectangle, or the second image, overlaps the tested image: either may be
    // larger than it and start before it.
    if (!Other) {
        const int64_t ty = int64_t(Rect.y1) - fy, tx = int64_t(Rect.x1) - fx;
        const int64_t by = int64_t(Rect.y2) - fy, bx = int64_t(Rect.x2) - fx;
        for (int64_t y = std::max<int64_t>(ty, 0); !hit && y < by && y < h; ++y) {
            first.SetRow(uint32_t(y));
            for (int64_t x = std::max<int64_t>(tx, 0); x < bx && x < w; ++x)
                if ((first.Get(uint32_t(x)) >> 24) >= FirstAlphaThreshold) {
                    hit = true;
                    break;
                }
        }
    } else if (sources && sources[0]) {
        DIPixelCursor second(context, *sources[0]);
        const int64_t ow = second.Width, oh = second.Height;
        const int64_t dx = int64_t(SecondPoint.x) - fx, dy = int64_t(SecondPoint.y) - fy;
        for (int64_t y = std::max<int64_t>(dy, 0); !hit && y < dy + oh && y < h; ++y) {
            first.SetRow(uint32_t(y));
            second.SetRow(uint32_t(y - dy));
            for (int64_t x = std::max<int64_t>(dx, 0); x < dx + ow && x < w; ++x) {
                if ((first.Get(uint32_t(x)) >> 24) >= FirstAlphaThreshold &&
                    (second.Get(uint32_t(x - dx)) >> 24) >= SecondAlphaThreshold) {
                    hit = true;
                    break;
                }
            }
        }
    }
    if (Result) *Result = hit;
}

} // namespace Vantorium::Render
