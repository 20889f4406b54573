// Texture and DepthStencilSurface: the counted GPU objects a texture manager makes. The render
// core only passes them around (fill descriptions, pooled render targets); what they hold on the
// device belongs to the back end that derives from them. Counts are atomic: textures are released
// from whichever thread drops the last image.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"

#include <cstdint>

namespace Vantorium::Render {

class TextureManager;

class Texture : public RefCountBase<Texture, 3> {
public:
    Texture(TextureManager* manager, uint32_t format, uint32_t width, uint32_t height, uint8_t levelCount = 1)
        : pManager(manager), Format(format), Width(width), Height(height), LevelCount(levelCount)
    {
    }

    TextureManager* GetManager() const { return pManager; }
    uint32_t GetFormat() const { return Format; }
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    unsigned GetLevelCount() const { return LevelCount; }
    // Maps texels to texture coordinates: 1/width and 1/height on the diagonal.
    virtual void GetCoordinateMatrix(Matrix2x4* out) const
    {
        *out = Matrix2x4::Scaling(Width ? 1.0f / float(Width) : 0.0f, Height ? 1.0f / float(Height) : 0.0f);
    }

private:
    TextureManager* pManager;
    uint32_t Format;
    uint32_t Width;
    uint32_t Height;
    uint8_t LevelCount;
};

class DepthStencilSurface : public RefCountBase<DepthStencilSurface, 3> {
public:
    DepthStencilSurface(uint32_t width, uint32_t height) : Width(width), Height(height) {}
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }

private:
    uint32_t Width;
    uint32_t Height;
};

// Bits per pixel of an image format code (only its low 12 bits count); 0 for unknown codes.
unsigned GetImageFormatBitsPerPixel(uint32_t format);

} // namespace Vantorium::Render
