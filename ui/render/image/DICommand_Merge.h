// DICommand_Merge: blends a source rectangle into the destination with per-channel weights of
// the source out of 256 (larger weights count as 256).
#pragma once

#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class DICommand_Merge : public DICommand_SourceRectImpl<DICommand_Merge> {
public:
    static constexpr uint32_t Kind = DIKind_Merge;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_Merge(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point, uint32_t red,
                    uint32_t green, uint32_t blue, uint32_t alpha)
        : DICommand_SourceRectImpl(image, source, rect, point), RedMultiplier(red), GreenMultiplier(green),
          BlueMultiplier(blue), AlphaMultiplier(alpha)
    {
    }
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;
    void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices) override;
    bool NeedsTemporaryTarget() const override { return true; }

    uint32_t RedMultiplier, GreenMultiplier, BlueMultiplier, AlphaMultiplier;
};

} // namespace Vantorium::Render
