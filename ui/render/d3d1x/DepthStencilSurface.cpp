#include "ui/render/d3d1x/DepthStencilSurface.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxView.h"

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

DepthStencilSurface::~DepthStencilSurface()
{
    Gfx::SafeRelease(pView);
    Gfx::SafeRelease(pTexture);
}

bool DepthStencilSurface::Initialize()
{
    Gfx::Texture2DDesc d;
    d.width = GetWidth();
    d.height = GetHeight();
    d.format = Gfx::Format::D24_Unorm_S8_Uint;
    d.bindFlags = Gfx::BindDepthStencil;
    if (!pDevice || d.width == 0 || d.height == 0 || !Gfx::Succeeded(pDevice->CreateTexture2D(d, nullptr, &pTexture)) ||
        !Gfx::Succeeded(pDevice->CreateDepthStencilView(pTexture, nullptr, &pView))) {
        Gfx::SafeRelease(pTexture);
        SetState(State_Failed);
        return false;
    }
    SetState(State_Ready);
    return true;
}

} // namespace Vantorium::Render::D3D1x
