#include "ui/render/image/DICommand_SetPixels.h"

#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <algorithm>

namespace Vantorium::Render {

void DICommand_SetPixels::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    const uint64_t total = Reader ? Reader->GetTotal() : 0;
    uint64_t n = 0;
    const int32_t x1 = std::max(Rect.x1, 0), x2 = std::min(Rect.x2, d.Width);
    for (int32_t y = std::max(Rect.y1, 0); y < std::min(Rect.y2, d.Height); ++y) {
        d.SetRow(uint32_t(y));
        for (int32_t x = x1; x < x2; ++x) {
            if (n >= total) {
                if (Result) *Result = false;
                return;
            }
            d.Set(uint32_t(x), Reader->ReadNext());
            ++n;
        }
    }
    if (Result) *Result = true;
}

} // namespace Vantorium::Render
