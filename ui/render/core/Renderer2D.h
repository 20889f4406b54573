// Renderer2D: the application's front end of the 2D renderer. It owns a Renderer2DImpl over one
// HAL and forwards to it; per frame the application calls StartFrame (and skips drawing when it
// answers false), captures each view's context with GetRenderNotify, draws its captured root with
// DrawTree and ends with FinishFrame, all on the thread that renders. When the implementation
// cannot be allocated the renderer holds none and every call does nothing.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/ContextImpl.h"
#include "ui/render/core/GlyphCacheBase.h"

namespace Vantorium::Render {

class HAL;
class Renderer2DImpl;

class Renderer2D : public RefCountBase<Renderer2D, 65> {
public:
    // Text is drawn when a glyph cache factory is given (the text engine's GlyphCache::Create).
    explicit Renderer2D(HAL* hal, GlyphCacheFactory glyphCacheFactory = nullptr);
    ~Renderer2D() override;
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    // The render core's frame start; false (draw nothing) when the HAL cannot begin a frame.
    bool StartFrame();
    // Draws the captured root entry of a render tree.
    void DrawTree(ContextImpl::Entry* root);
    // The HAL's frame end, then the end-of-frame notice to the captured contexts.
    void FinishFrame();
    // The object render contexts are captured with (the implementation itself), or null.
    ContextImpl::RenderNotify* GetRenderNotify() const;

    Renderer2DImpl* GetImpl() const { return pImpl; }

private:
    Renderer2DImpl* pImpl = nullptr;
};

} // namespace Vantorium::Render
