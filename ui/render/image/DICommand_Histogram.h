// DICommand_Histogram: adds each pixel of a rectangle to 4 x 256 counters (red, green, blue, alpha).
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DIPixelReader;
class DIPixelWriter;

class DICommand_Histogram : public DICommandImpl<DICommand_Histogram> {
public:
    static constexpr uint32_t Kind = DIKind_Histogram;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable | DIFlag_Immediate | DIFlag_ReadOnly;

    DICommand_Histogram(DrawableImage* image, const DIRect& rect, uint32_t* counts) : DICommandImpl(image), Rect(rect), Counts(counts) {}
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    DIRect Rect;
    uint32_t* Counts;
};

} // namespace Vantorium::Render
