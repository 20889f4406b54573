// Texture and DepthStencilSurface: the counted GPU objects a texture manager makes. The render
// core only passes them around (fill descriptions, pooled render targets); what they hold on the
// device belongs to the back end that derives from them. Counts are atomic: textures are released
// from whichever thread drops the last image.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"

#include <cstdint>

namespace Vantorium::Render {

class ImageBase;
class TextureManager;
class TextureManagerLocks;

class Texture : public RefCountBase<Texture, 3> {
public:
    // States: waiting for initialisation, failed, ready, device lost, manager gone.
    enum State : uint32_t { State_Waiting = 0, State_Failed = 1, State_Ready = 2, State_DeviceLost = 3, State_ManagerGone = 4 };

    Texture(TextureManager* manager, uint32_t format, uint32_t width, uint32_t height, uint8_t levelCount = 1);
    ~Texture() override;

    // Creates the device resources: state Ready or Failed. A texture without a device is ready.
    virtual bool Initialize();
    // Clears the image the texture belongs to (under the texture lock).
    virtual void DetachImage();
    // The manager is going: the texture leaves it and its image loses it (reason 0).
    virtual void LoseManager();
    // The device was lost: the image keeps the texture (reason 1) until it is made again.
    virtual void LoseDevice();
    // Bytes of level 0 (count 1 written when asked).
    uint64_t GetLevelByteSize(unsigned* count = nullptr) const;

    ImageBase* GetImage() const { return pImage; }
    void SetImage(ImageBase* image);
    uint32_t GetState() const;
    void SetState(uint32_t state);
    uint32_t GetUse() const { return Use; }
    void SetUse(uint32_t use) { Use = uint16_t(use); }
    TextureManagerLocks* GetLocks() const { return pLocks; }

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
    uint16_t Use = 0;
    TextureManagerLocks* pLocks = nullptr;
    ImageBase* pImage = nullptr;
    uint32_t TextureState = State_Waiting;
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
