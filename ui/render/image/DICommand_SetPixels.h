// DICommand_SetPixels: stores the caller's pixels into a rectangle row by row; false when they run out first.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DIPixelReader;
class DIPixelWriter;

class DICommand_SetPixels : public DICommandImpl<DICommand_SetPixels> {
public:
    static constexpr uint32_t Kind = DIKind_SetPixels;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable | DIFlag_Immediate;

    DICommand_SetPixels(DrawableImage* image, const DIRect& rect, DIPixelReader* reader, bool* result) : DICommandImpl(image), Rect(rect), Reader(reader), Result(result) {}
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    DIRect Rect;
    DIPixelReader* Reader;
    bool* Result;
};

} // namespace Vantorium::Render
