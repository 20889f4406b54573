// DICommand_GetColorBoundsRect: the smallest rectangle holding every pixel whose masked value equals (or, without FindColor, differs from) the colour.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DIPixelReader;
class DIPixelWriter;

class DICommand_GetColorBoundsRect : public DICommandImpl<DICommand_GetColorBoundsRect> {
public:
    static constexpr uint32_t Kind = DIKind_GetColorBoundsRect;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable | DIFlag_Immediate | DIFlag_ReadOnly;

    DICommand_GetColorBoundsRect(DrawableImage* image, uint32_t mask, uint32_t color, bool findColor, DIRect* result) : DICommandImpl(image), Mask(mask), Color(color), FindColor(findColor), Result(result) {}
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    uint32_t Mask, Color;
    bool FindColor;
    DIRect* Result;
};

} // namespace Vantorium::Render
