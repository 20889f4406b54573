#include "ui/render/image/DICommand_Draw.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/Renderer2D.h"
#include "ui/render/image/DICommand_SourceRect.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"
#include "ui/render/image/Texture.h"

#include <algorithm>

namespace Vantorium::Render {

namespace {

// Weighs the colours of r of the bound image by their alpha, or makes them plain again. The pass
// reads the image, so it draws into a temporary target that is then copied back.
bool WeighColours(HAL* hal, DrawableImage* image, const DIRect& r, bool weigh)
{
    Texture* t = image->GetTexture(hal->GetTextureManager());
    if (!t || !t->GetWidth() || !t->GetHeight()) return false;
    const int32_t rw = r.x2 - r.x1, rh = r.y2 - r.y1;
    RenderTarget* temp = DICommand_SourceRect::PushRegionTarget(hal, rw, rh);
    if (!temp) return false;
    const float tw = float(t->GetWidth()), th = float(t->GetHeight());
    const Matrix2x4 part{{{float(rw) / tw, 0, 0, float(r.x1) / tw}, {0, float(rh) / th, 0, float(r.y1) / th}}};
    if (!hal->DrawableWeighColours(t, part, weigh)) {
        // Nothing was drawn into the target: copying it back would lose the image.
        hal->PopRenderTarget(2);
        temp->Release();
        return false;
    }
    DICommand_SourceRect::CopyRegionBack(hal, temp, r, image->GetDimensions());
    return true;
}

} // namespace

DIRect DICommand_Draw::GetDrawnRect() const
{
    const int32_t w = pImage ? int32_t(pImage->Width) : 0, h = pImage ? int32_t(pImage->Height) : 0;
    if (!HasClipRect) return DIRect{0, 0, w, h};
    DIRect r{std::clamp(ClipRect.x1, 0, w), std::clamp(ClipRect.y1, 0, h), std::clamp(ClipRect.x2, 0, w),
             std::clamp(ClipRect.y2, 0, h)};
    if (r.x2 < r.x1) r.x2 = r.x1;
    if (r.y2 < r.y1) r.y2 = r.y1;
    return r;
}

void DICommand_Draw::ExecuteGPU(const DICommandContext& context)
{
    HAL* hal = context.Hal;
    if (!hal || !pImage || !Root) return;
    DrawableImageContext* owner = pImage->GetContext();
    if (owner && context.Renderer) owner->AdvanceOwnContext(context.Renderer->GetRenderNotify());
    const DIRect drawn = GetDrawnRect();
    if (drawn.x2 > drawn.x1 && drawn.y2 > drawn.y1) {
        const Viewport saved = hal->GetViewportState();
        const bool closed = hal->IsInOutputBlock();
        if (closed) hal->SuspendOutput();
        // A transparent image keeps plain colours; the blends lay weighted ones over weighted ones.
        const bool weighed = pImage->IsTransparent() && WeighColours(hal, pImage, drawn, true);
        hal->SetRenderMode(3);
        // The fills give plain colours, as on the stage: the blend weighs them by their alpha.
        hal->applyBlendMode(1, false, true);
        // The tree sets its own viewport, cut to the clip: drawn in a push of the image's target,
        // the pop gives the pass after it the whole image again to place its rectangle in.
        RenderTarget* target = weighed ? pImage->GetRenderTarget() : nullptr;
        if (target) hal->PushRenderTarget(RectF{0, 0, float(pImage->Width), float(pImage->Height)}, target, 2);
        if (context.Renderer) context.Renderer->DrawTree(Root);
        if (target) hal->PopRenderTarget(2);
        if (weighed) WeighColours(hal, pImage, drawn, false);
        if (closed) hal->ResumeOutput(0, saved);
    }
    if (owner) owner->DeferTreeRootRelease(Root);
}

} // namespace Vantorium::Render
