// SubImage: a rectangle of another image. Everything but its bounds is the base image's; it keeps
// no texture or update sync of its own.
#pragma once

#include "ui/render/image/Image.h"

namespace Vantorium::Render {

class SubImage : public Image {
public:
    SubImage(Image* base, const ImageRect& rect);
    ~SubImage() override;

    uint32_t GetImageKind() const override { return ImageKind_Sub; }
    uint32_t GetPixelFormat() const override { return pBase->GetPixelFormat(); }
    ImageSize GetDimensions() const override { return pBase->GetDimensions(); }
    ImageRect GetBounds() const override { return Rect; }
    unsigned GetLevelCount() const override { return pBase->GetLevelCount(); }
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override
    {
        return pBase->DecodeInto(dest, copy, argument);
    }
    uint32_t GetUseFlags() const override { return pBase->GetUseFlags(); }
    Texture* GetTexture(TextureManager* manager) override { return pBase->GetTexture(manager); }
    void OnTextureLost(unsigned reason) override { pBase->OnTextureLost(reason); }

    Image* GetBaseImage() const { return pBase; }

private:
    Image* pBase;
    ImageRect Rect;
};

} // namespace Vantorium::Render
