// Image: the renderer's picture source, as far as the fill code asks about it: its texture for a
// texture manager and the matrices that map shape coordinates to that texture's coordinates. The
// base has no pixels and no texture; image kinds derive from it.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"

namespace Vantorium::Render {

class Texture;
class TextureManager;

class Image : public RefCountBase<Image, 3> {
public:
    // The image's texture for the manager (made through it when needed), or null. No reference
    // is added: callers that keep it add their own.
    virtual Texture* GetTexture(TextureManager* manager)
    {
        (void)manager;
        return nullptr;
    }
    // Texture-coordinate matrix with the image's own matrix; identity without a texture.
    virtual void GetTextureMatrix(Matrix2x4* out, TextureManager* manager)
    {
        (void)manager;
        *out = Matrix2x4();
    }
    // As GetTextureMatrix without the image's own matrix, scaled to the image's size.
    virtual void GetUVGenMatrix(Matrix2x4* out, TextureManager* manager)
    {
        (void)manager;
        *out = Matrix2x4();
    }
};

} // namespace Vantorium::Render
