// DICommand_Clear: writes one colour, unchanged, into every pixel of the destination.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DICommand_Clear : public DICommandImpl<DICommand_Clear> {
public:
    static constexpr uint32_t Kind = DIKind_Clear;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_Clear(DrawableImage* image, uint32_t color) : DICommandImpl(image), Color(color) {}
    void ExecuteGPU(const DICommandContext& context) override;
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    uint32_t Color;
};

} // namespace Vantorium::Render
