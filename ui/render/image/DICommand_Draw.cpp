#include "ui/render/image/DICommand_Draw.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/Renderer2D.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"

#include <algorithm>

namespace Vantorium::Render {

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
        hal->SetRenderMode(3);
        // The fills give plain colours, as on the stage: the blend weighs them by their alpha.
        hal->applyBlendMode(1, false, true);
        if (context.Renderer) context.Renderer->DrawTree(Root);
        if (closed) hal->ResumeOutput(0, saved);
    }
    if (owner) owner->DeferTreeRootRelease(Root);
}

} // namespace Vantorium::Render
