#include "viewer/render/RenderTexture.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxView.h"
#include "viewer/render/RendererDX11.h"

#include <cmath>

namespace Tessarin {

using namespace Platform::Gfx;

RenderTexture::RenderTexture(Viewport* owner, bool color, bool depth, int32_t w, int32_t h, float fov)
    : Drawable(nullptr, owner), hasColor(color), hasDepth(depth), width(w), height(h), fieldOfView(fov)
{
}

void RenderTexture::SetDepthRange(float nearValue, float farValue)
{
    if (!(nearValue > 0.0f) || !(farValue > nearValue)) return;
    nearPlane = nearValue;
    farPlane = farValue;
}

RenderTextureDX11::RenderTextureDX11(Viewport* owner, bool color, bool depth, int32_t w, int32_t h, float fov)
    : RenderTexture(owner, color, depth, w, h, fov)
{
    if (auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer())) {
        device = renderer->GetDevice();
        context = renderer->GetContext();
    }
    rect = Platform::Gfx::Viewport{0.0f, 0.0f, float(w), float(h), 0.0f, 1.0f};
    for (int i = 0; i < 16; ++i) projection[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

RenderTextureDX11::~RenderTextureDX11()
{
    SafeRelease(depthView);
    SafeRelease(depthTarget);
    SafeRelease(depthTexture);
    SafeRelease(colorView);
    SafeRelease(colorTarget);
    SafeRelease(colorTexture);
}

bool RenderTextureDX11::Initialize()
{
    if (!valid || !device || width < 1 || height < 1) return false;
    if (hasColor) {
        Texture2DDesc desc;
        desc.width = uint32_t(width);
        desc.height = uint32_t(height);
        desc.mipLevels = 0; // the full chain
        desc.format = Format::R8G8B8A8_Unorm;
        desc.bindFlags = BindRenderTarget | BindShaderResource;
        if (!Succeeded(device->CreateTexture2D(desc, nullptr, &colorTexture))) return false;
        RenderTargetViewDesc target;
        target.format = desc.format;
        target.viewDimension = RtvDimension::Texture2D;
        if (!Succeeded(device->CreateRenderTargetView(colorTexture, &target, &colorTarget))) return false;
        ShaderResourceViewDesc view;
        view.format = Format::R8G8B8A8_Unorm;
        view.viewDimension = SrvDimension::Texture2D;
        view.mostDetailedMip = 0;
        view.mipLevels = 1;
        if (!Succeeded(device->CreateShaderResourceView(colorTexture, &view, &colorView))) return false;
    }
    if (hasDepth) {
        Texture2DDesc desc;
        desc.width = uint32_t(width);
        desc.height = uint32_t(height);
        desc.format = Format::R32_Typeless;
        desc.bindFlags = BindDepthStencil | BindShaderResource;
        if (!Succeeded(device->CreateTexture2D(desc, nullptr, &depthTexture))) return false;
        DepthStencilViewDesc target;
        target.format = Format::D32_Float;
        target.viewDimension = DsvDimension::Texture2D;
        if (!Succeeded(device->CreateDepthStencilView(depthTexture, &target, &depthTarget))) return false;
        ShaderResourceViewDesc view;
        view.format = Format::R32_Float;
        view.viewDimension = SrvDimension::Texture2D;
        view.mostDetailedMip = 0;
        view.mipLevels = 1;
        if (!Succeeded(device->CreateShaderResourceView(depthTexture, &view, &depthView))) return false;
    }
    return true;
}

bool RenderTextureDX11::Evaluate(const QelTime&)
{
    const float c = std::cos(fieldOfView / 2.0f) / std::sin(fieldOfView / 2.0f);
    const float a = float(width) / float(height);
    const float q = farPlane / (nearPlane - farPlane);
    const float m[16] = {c / a, 0, 0, 0, 0, c, 0, 0, 0, 0, q, -1, 0, 0, q * nearPlane, 0};
    for (int i = 0; i < 16; ++i) projection[i] = m[i];
    return true;
}

bool RenderTextureDX11::Draw()
{
    if (!context) return false;
    RenderTargetView* targets[1] = {colorTarget};
    context->OMSetRenderTargets(hasColor ? 1 : 0, targets, depthTarget);
    context->RSSetViewports(1, &rect);
    if (hasColor && colorTarget) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        context->ClearRenderTargetView(colorTarget, black);
    }
    if (hasDepth && depthTarget) context->ClearDepthStencilView(depthTarget, ClearDepth, 1.0f, 0);
    return true;
}

} // namespace Tessarin
