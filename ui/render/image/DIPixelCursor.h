// DIPixelCursor: a scanline cursor of the shared swizzler over one image's pixels, as the CPU
// bodies of drawable-image commands read and write them: set the row, then get or set pixels as
// 0xAARRGGBB. Width and Height are those of the pixels the command may touch (the image's own
// size, never the padding of a larger texture).
#pragma once

#include "ui/render/image/DICommand.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageSwizzler.h"

namespace Vantorium::Render {

class DIPixelCursor {
public:
    DIPixelCursor(const DICommandContext& context, const ImageData& data);

    void SetRow(uint32_t y) { pSwizzler->SetRow(&Cursor, y); }
    uint32_t Get(uint32_t x) const
    {
        uint32_t c = 0;
        pSwizzler->GetPixel(&c, &Cursor, x);
        return c;
    }
    void Set(uint32_t x, uint32_t color) { pSwizzler->SetPixel(&Cursor, x, color); }
    uint32_t GetAt(uint32_t x, uint32_t y)
    {
        SetRow(y);
        return Get(x);
    }
    void SetAt(uint32_t x, uint32_t y, uint32_t color)
    {
        SetRow(y);
        Set(x, color);
    }

    int32_t Width = 0;
    int32_t Height = 0;

private:
    const ImageSwizzler* pSwizzler;
    ImageScanline Cursor;
};

} // namespace Vantorium::Render
