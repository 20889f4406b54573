#include "ui/render/d3d1x/RenderTargetData.h"

#include "platform/gfx/GfxView.h"
#include "ui/render/d3d1x/DepthStencilSurface.h"

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

RenderTargetData::RenderTargetData(Gfx::RenderTargetView* colour, Gfx::DepthStencilView* depth)
    : pColor(colour), pDepth(depth)
{
    if (pColor) pColor->AddRef();
    if (pDepth) pDepth->AddRef();
}

RenderTargetData::~RenderTargetData()
{
    Gfx::SafeRelease(pColor);
    Gfx::SafeRelease(pDepth);
    if (pDepthBuffer) pDepthBuffer->Release();
}

void RenderTargetData::SetDepthStencil(DepthStencilBuffer* buffer)
{
    if (buffer) buffer->AddRef();
    if (pDepthBuffer) pDepthBuffer->Release();
    pDepthBuffer = buffer;
    Gfx::SafeRelease(pDepth);
    auto* surface = buffer ? static_cast<DepthStencilSurface*>(buffer->GetSurface()) : nullptr;
    pDepth = surface ? surface->GetView() : nullptr;
    if (pDepth) pDepth->AddRef();
}

} // namespace Vantorium::Render::D3D1x
