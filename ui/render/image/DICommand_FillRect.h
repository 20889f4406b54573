// DICommand_FillRect: fills a rectangle of the destination (clipped to it) with a colour, opaque
// in an opaque image.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DICommand_FillRect : public DICommandImpl<DICommand_FillRect> {
public:
    static constexpr uint32_t Kind = DIKind_FillRect;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_FillRect(DrawableImage* image, const DIRect& rect, uint32_t color)
        : DICommandImpl(image), Rect(rect), Color(color)
    {
    }
    void ExecuteGPU(const DICommandContext& context) override;
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    DIRect Rect;
    uint32_t Color;
};

} // namespace Vantorium::Render
