#include "ui/render/image/DIPixelCursor.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/TextureManager.h"

#include <cstdint>

namespace Vantorium::Render {

namespace {

const ImageSwizzler* SwizzlerOf(const DICommandContext& context)
{
    TextureManager* tm = context.Hal ? context.Hal->GetTextureManager() : nullptr;
    ImageSwizzler* s = tm ? tm->GetImageSwizzler() : nullptr;
    return s ? s : &ImageSwizzler::GetShared();
}

} // namespace

DIPixelCursor::DIPixelCursor(const DICommandContext& context, const ImageData& data) : pSwizzler(SwizzlerOf(context))
{
    Cursor.pData = &data;
    const ImagePlane& p = data.Planes[0];
    if (p.Data) {
        Width = int32_t(p.Width > uint32_t(INT32_MAX) ? INT32_MAX : p.Width);
        Height = int32_t(p.Height > uint32_t(INT32_MAX) ? INT32_MAX : p.Height);
    }
    if (Height > 0) SetRow(0);
}

} // namespace Vantorium::Render
