// DICommand_FloodFill: fills the four-connected region of pixels equal to the start pixel. A fill equal to that pixel changes nothing, and the work list never holds more points than the image has pixels.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DIPixelReader;
class DIPixelWriter;

class DICommand_FloodFill : public DICommandImpl<DICommand_FloodFill> {
public:
    static constexpr uint32_t Kind = DIKind_FloodFill;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_FloodFill(DrawableImage* image, int32_t x, int32_t y, uint32_t color) : DICommandImpl(image), X(x), Y(y), Color(color) {}
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    int32_t X, Y;
    uint32_t Color;
};

} // namespace Vantorium::Render
