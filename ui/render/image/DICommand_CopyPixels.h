// DICommand_CopyPixels: copies a source rectangle to a point of the destination, its alpha scaled
// by an optional alpha image's and, with MergeAlpha, blended over the destination's alpha.
#pragma once

#include "ui/render/image/DICommand_SourceRect.h"

namespace Vantorium::Render {

class DICommand_CopyPixels : public DICommand_SourceRectImpl<DICommand_CopyPixels> {
public:
    static constexpr uint32_t Kind = DIKind_CopyPixels;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_CopyPixels(DrawableImage* image, Image* source, const DIRect& rect, const DIPoint& point,
                         Image* alphaImage, const DIPoint& alphaPoint, bool mergeAlpha);
    DICommand_CopyPixels(const DICommand_CopyPixels& other);
    ~DICommand_CopyPixels() override;

    unsigned GetSourceImages(Image** out) const override;
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;
    void GetGPUInputs(Image** images, DIPoint* origins) const override;
    void ExecuteGPUPass(const DICommandContext& context, Texture* const* textures, const Matrix2x4* matrices) override;
    bool NeedsTemporaryTarget() const override { return true; }
    virtual void Reserved() {}

    // One pixel of the copy: s the source pixel (source alpha applied), d the destination's,
    // m the alpha image's alpha + 1 (256 without one).
    static uint32_t Blend(uint32_t s, uint32_t d, uint32_t m, bool mergeAlpha, bool destTransparent);

    Image* AlphaImage;
    DIPoint AlphaPoint;
    bool MergeAlpha;
};

} // namespace Vantorium::Render
