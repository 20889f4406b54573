#include "ui/render/image/DICommand_Clear.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

namespace Vantorium::Render {

void DICommand_Clear::ExecuteGPU(const DICommandContext& context)
{
    if (!context.Hal || !pImage) return;
    context.Hal->applyBlendMode(16, true, true);
    context.Hal->clearSolidRectangle(RectI{0, 0, int32_t(pImage->Width), int32_t(pImage->Height)}, Color);
    context.Hal->applyBlendMode(0, false, false);
}

void DICommand_Clear::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    for (int32_t y = 0; y < d.Height; ++y) {
        d.SetRow(uint32_t(y));
        for (int32_t x = 0; x < d.Width; ++x) d.Set(uint32_t(x), Color);
    }
}

} // namespace Vantorium::Render
