// GradientImage: the image a gradient fill draws from, one per gradient and morph ratio, kept in
// its fill manager's set while it lives. Its texture is 256 x 1 texels for a linear gradient and
// square for the others; it is made through the texture manager on first request.
#pragma once

#include "ui/render/image/Image.h"

#include <cstdint>

namespace Vantorium::Render {

class GradientData;
class GradientImage;

// Whoever keeps gradient images in a set hears of each one's end (the fill manager).
class GradientImageOwner {
public:
    virtual ~GradientImageOwner() = default;
    virtual void RemoveGradientImage(GradientImage* image) = 0;
};

class GradientImage : public Image {
public:
    static constexpr uint32_t TextureFormat = 1;

    GradientImage(GradientImageOwner* manager, GradientData* gradient, float morphRatio);
    ~GradientImage() override;

    Texture* GetTexture(TextureManager* manager) override;

    GradientData* GetGradient() const { return pGradient; }
    float GetMorphRatio() const { return MorphRatio; }
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    // The owner went first: nobody to tell at the end.
    void DetachOwner() { pManager = nullptr; }

private:
    GradientImageOwner* pManager;
    GradientData* pGradient;
    float MorphRatio;
    uint32_t Width;
    uint32_t Height;
    Texture* pTexture = nullptr;
};

} // namespace Vantorium::Render
