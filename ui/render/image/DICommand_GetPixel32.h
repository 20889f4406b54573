// DICommand_GetPixel32: reads one pixel, as stored, into the caller's variable.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DIPixelReader;
class DIPixelWriter;

class DICommand_GetPixel32 : public DICommandImpl<DICommand_GetPixel32> {
public:
    static constexpr uint32_t Kind = DIKind_GetPixel32;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable | DIFlag_Immediate | DIFlag_ReadOnly;

    DICommand_GetPixel32(DrawableImage* image, int32_t x, int32_t y, uint32_t* result) : DICommandImpl(image), X(x), Y(y), Result(result) {}
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    int32_t X, Y;
    uint32_t* Result;
};

} // namespace Vantorium::Render
