// DICommand_Scroll: moves the image's pixels by (dx, dy) in place; pixels uncovered keep their
// values.
#pragma once

#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class DICommand_Scroll : public DICommand_SourceRectImpl<DICommand_Scroll> {
public:
    static constexpr uint32_t Kind = DIKind_Scroll;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_Scroll(DrawableImage* image, int32_t dx, int32_t dy);
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;
    void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices) override;
    bool NeedsTemporaryTarget() const override { return true; }

    DIPoint Offset;
};

} // namespace Vantorium::Render
