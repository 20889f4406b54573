// A texture of this back end: one 2D device texture with every level, seen by the fill shaders
// through a shader-resource view, and drawn into through a render-target view when it was made
// for render targets. Images reach it through mappings (a staging copy) or region updates.
#pragma once

#include "ui/render/image/Texture.h"

namespace Platform::Gfx {
class Device;
class RenderTargetView;
class ShaderResourceView;
class Texture2D;
} // namespace Platform::Gfx

namespace Vantorium::Render::D3D1x {

class TextureFormat;
class TextureManager;

class Texture : public Render::Texture {
public:
    Texture(TextureManager* manager, TextureFormat* format, uint32_t imageFormat, uint32_t width, uint32_t height,
            uint8_t levels, uint32_t use);
    ~Texture() override;

    // Creates the device texture and fills it from the image, if any: state Ready, or Failed.
    bool Initialize() override;
    bool IsUsable() const { return pTexture != nullptr; }
    // Copies each region's rows into its level; other texels keep their values.
    bool UpdateRegions(const TextureUpdateRegion* regions, unsigned count) override;
    void GetUpdateInfo(TextureUpdateInfo* out, uint8_t flags, uint32_t format) const override;
    ImageSize GetDeviceSize(unsigned index) const override;
    void LoseDevice() override;
    // Drops the device objects (the device is going or lost).
    void ReleaseDeviceResources();
    // The manager is going: the device objects go first, while it can still be told.
    void LoseManager() override;

    Platform::Gfx::Texture2D* GetDeviceTexture() const { return pTexture; }
    Platform::Gfx::ShaderResourceView* GetView() const { return pView; }
    Platform::Gfx::RenderTargetView* GetTargetView() const { return pTargetView; }
    TextureFormat* GetDeviceFormat() const { return pDeviceFormat; }

private:
    TextureManager* pOwner;
    TextureFormat* pDeviceFormat;
    Platform::Gfx::Texture2D* pTexture = nullptr;
    Platform::Gfx::ShaderResourceView* pView = nullptr;
    Platform::Gfx::RenderTargetView* pTargetView = nullptr;
};

} // namespace Vantorium::Render::D3D1x
