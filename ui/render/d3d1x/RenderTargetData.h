// What this back end hangs on a render buffer: the views drawing goes to. The default render
// target holds the views the viewer's renderer had bound; pooled targets hold their texture's
// view and, once masks need one, a depth-stencil buffer of the pool.
#pragma once

#include "ui/render/core/RenderBufferManager.h"

namespace Platform::Gfx {
class DepthStencilView;
class RenderTargetView;
} // namespace Platform::Gfx

namespace Vantorium::Render::D3D1x {

class RenderTargetData : public RenderBuffer::RenderTargetData {
public:
    // Takes references on both views (either may be null).
    RenderTargetData(Platform::Gfx::RenderTargetView* colour, Platform::Gfx::DepthStencilView* depth);
    ~RenderTargetData() override;
    // Keeps a depth-stencil buffer (counted) and uses its surface's view.
    void SetDepthStencil(DepthStencilBuffer* buffer);

    Platform::Gfx::RenderTargetView* pColor;
    Platform::Gfx::DepthStencilView* pDepth;
    DepthStencilBuffer* pDepthBuffer = nullptr;
};

} // namespace Vantorium::Render::D3D1x
