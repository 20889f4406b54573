// A CPU view of some levels of a texture: the levels are copied into a staging texture, mapped
// for reading and writing, and copied back when the mapping is applied, so texels the caller does
// not write keep their values.
#pragma once

#include "ui/render/image/MappedTextureBase.h"

namespace Platform::Gfx {
class Texture2D;
}

namespace Vantorium::Render::D3D1x {

class TextureManager;

class MappedTexture : public MappedTextureBase {
public:
    explicit MappedTexture(TextureManager* manager) : pManager(manager) {}
    ~MappedTexture() override;

    bool Map(Render::Texture* texture, unsigned firstLevel, unsigned levelCount) override;
    Render::Texture* Unmap(bool apply) override;

private:
    static constexpr unsigned MaxLevels = 16;
    void Drop();

    TextureManager* pManager;
    Platform::Gfx::Texture2D* pStaging = nullptr;
    ImagePlane Records[MaxLevels];
};

} // namespace Vantorium::Render::D3D1x
