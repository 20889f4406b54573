#include "ui/render/image/DICommand_SetPixel32.h"

#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

namespace Vantorium::Render {

void DICommand_SetPixel32::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    if (X < 0 || Y < 0 || X >= d.Width || Y >= d.Height) return;
    d.SetRow(uint32_t(Y));
    uint32_t color = Color;
    if (!UseColorAlpha) color = (color & 0x00FFFFFFu) | (d.Get(uint32_t(X)) & 0xFF000000u);
    // An opaque image has no alpha to keep.
    if (pImage && !pImage->IsTransparent()) color |= 0xFF000000u;
    d.Set(uint32_t(X), color);
}

} // namespace Vantorium::Render
