// DICommand_ColorTransform: applies a colour transform to a rectangle of the destination in
// place. An opaque image folds the alpha terms into the colour terms and keeps alpha 255.
#pragma once

#include "ui/render/core/Cxform.h"
#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class DICommand_ColorTransform : public DICommand_SourceRectImpl<DICommand_ColorTransform> {
public:
    static constexpr uint32_t Kind = DIKind_ColorTransform;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_ColorTransform(DrawableImage* image, const DIRect& rect, const Cxform& cx);
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;
    void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices) override;
    bool NeedsTemporaryTarget() const override { return true; }

    // The transform as applied: for an opaque destination alpha's terms scale the colour's.
    Cxform Adjusted() const;
    // One component: (a + v / 255 x m) x 256, truncated into 0..255 (NaN gives 255).
    static uint32_t Apply(uint32_t v, float m, float a);

    Cxform Transform;
};

} // namespace Vantorium::Render
