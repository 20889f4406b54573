// DICommand_Compare: writes the per-pixel difference of two images into the destination: colour
// differences with alpha 255, or white with the alpha difference where only alpha differs.
#pragma once

#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class DICommand_Compare : public DICommand_SourceRectImpl<DICommand_Compare> {
public:
    static constexpr uint32_t Kind = DIKind_Compare;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_Compare(DrawableImage* image, Image* first, Image* second);
    DICommand_Compare(const DICommand_Compare& other);
    ~DICommand_Compare() override;

    unsigned GetSourceImages(Image** out) const override;
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;
    void GetGPUInputs(Image** images, DIPoint* origins) const override;
    void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices) override;
    bool NeedsTemporaryTarget() const override;

    // a and b with their alphas as read (255 for an opaque image).
    static uint32_t Difference(uint32_t a, uint32_t b);

    Image* Other;
};

} // namespace Vantorium::Render
