// DICommand_SetPixel32: stores one pixel; without UseColorAlpha the pixel keeps its alpha.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DIPixelReader;
class DIPixelWriter;

class DICommand_SetPixel32 : public DICommandImpl<DICommand_SetPixel32> {
public:
    static constexpr uint32_t Kind = DIKind_SetPixel32;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_SetPixel32(DrawableImage* image, int32_t x, int32_t y, uint32_t color, bool useColorAlpha) : DICommandImpl(image), X(x), Y(y), Color(color), UseColorAlpha(useColorAlpha) {}
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    int32_t X, Y;
    uint32_t Color;
    bool UseColorAlpha;
};

} // namespace Vantorium::Render
