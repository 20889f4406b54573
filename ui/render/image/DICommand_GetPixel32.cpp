#include "ui/render/image/DICommand_GetPixel32.h"

#include "ui/render/image/DIPixelCursor.h"

namespace Vantorium::Render {

void DICommand_GetPixel32::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    if (!Result || X < 0 || Y < 0 || X >= d.Width || Y >= d.Height) return;
    *Result = d.GetAt(uint32_t(X), uint32_t(Y));
}

} // namespace Vantorium::Render
