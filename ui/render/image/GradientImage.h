// GradientImage: the image a gradient fill draws from, one per gradient (and morph ratio, for a
// morph gradient) in the render core's gradient cache, which hears of its end. Every gradient is
// its 256 x 1 colour table: linear fills read it along x, radial and focal ones at the ramp
// position the fill works out per point from the focal point and the circle. Its pixels are
// generated from the data whenever the texture manager asks for them (at texture creation and
// after a texture loss); it has no CPU pixels to map.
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
    // Keeps a reference to data (may be null: one transparent pixel).
    GradientImage(GradientImageOwner* cache, GradientData* data, float morphRatio);
    ~GradientImage() override;

    uint32_t GetImageKind() const override { return ImageKind_Gradient; }
    uint32_t GetPixelFormat() const override { return Image_R8G8B8A8; }
    ImageSize GetDimensions() const override { return {Width, Height}; }
    unsigned GetLevelCount() const override { return 1; }
    uint32_t GetUseFlags() const override { return 0; }
    bool MapPixels(ImageData&, unsigned, unsigned) override { return false; }
    bool UnmapPixels() override { return false; }
    // Generates the pixels into plane 0 of dest, row by row through copy, converted to dest's
    // format (R8G8B8A8 when it has none). False when the plane cannot hold the image.
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;
    Texture* GetTexture(TextureManager* manager) override;

    GradientData* GetGradient() const { return Data; }
    // The focal point along x as a fraction of the radius, at this image's morph ratio; 0 for a
    // radial gradient and for NaN, kept within +-kMaxFocalRatio.
    static constexpr float kMaxFocalRatio = 0.99f;
    float GetFocalRatio() const;
    // Every stop is opaque (at both ends of a morph): the ramp's texels mix alike by alpha or not.
    bool IsOpaque() const { return Opaque; }
    // The data's hash at this image's morph ratio when the image was made. The cache files the
    // image under it: linking a morph target into shared data later changes the data's own hash.
    uint32_t GetCacheHash() const { return CacheHash; }
    float GetMorphRatio() const { return MorphRatio; }
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    // The cache went first: nobody to tell at the end.
    void DetachOwner() { Cache = nullptr; }

private:
    GradientImageOwner* Cache;
    GradientData* Data;
    bool Opaque = false;
    uint32_t Width = 1;
    uint32_t Height = 1;
    float MorphRatio;
    uint32_t CacheHash = 0;
};

} // namespace Vantorium::Render
