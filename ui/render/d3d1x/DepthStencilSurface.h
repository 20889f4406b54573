// A depth-stencil surface of this back end: a 24-bit depth, 8-bit stencil device texture and its
// view; the mask stencil of render targets lives in it.
#pragma once

#include "ui/render/image/Texture.h"

namespace Platform::Gfx {
class DepthStencilView;
class Device;
class Texture2D;
} // namespace Platform::Gfx

namespace Vantorium::Render::D3D1x {

class DepthStencilSurface : public Render::DepthStencilSurface {
public:
    DepthStencilSurface(Platform::Gfx::Device* device, uint32_t width, uint32_t height)
        : Render::DepthStencilSurface(width, height), pDevice(device)
    {
    }
    ~DepthStencilSurface() override;
    bool Initialize() override;
    Platform::Gfx::DepthStencilView* GetView() const { return pView; }

private:
    Platform::Gfx::Device* pDevice;
    Platform::Gfx::Texture2D* pTexture = nullptr;
    Platform::Gfx::DepthStencilView* pView = nullptr;
};

} // namespace Vantorium::Render::D3D1x
