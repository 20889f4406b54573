// DICommand_GetPixels: hands the pixels of a rectangle, row by row, to the caller's writer.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DIPixelReader;
class DIPixelWriter;

class DICommand_GetPixels : public DICommandImpl<DICommand_GetPixels> {
public:
    static constexpr uint32_t Kind = DIKind_GetPixels;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable | DIFlag_Immediate | DIFlag_ReadOnly;

    DICommand_GetPixels(DrawableImage* image, const DIRect& rect, DIPixelWriter* writer, bool* result) : DICommandImpl(image), Rect(rect), Writer(writer), Result(result) {}
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    DIRect Rect;
    DIPixelWriter* Writer;
    bool* Result;
};

} // namespace Vantorium::Render
