#include "ui/render/image/DICommand_Draw.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/Renderer2D.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/image/DICommand_SourceRect.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"
#include "ui/render/image/Texture.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

namespace {

// Whether a node under d lies in 3D: its bounds through a 3x4 matrix say nothing of where the
// projection puts it. Too deep a tree counts as 3D too; its bounds are then not trusted either.
bool HasDepth(const TreeNode::NodeData* d, uint32_t level)
{
    if (!d) return false;
    if (d->Is3D() || level > 64) return true;
    if (d->Type != TreeNode::Type_Root && d->Type != TreeNode::Type_Container) return false;
    const auto* c = static_cast<const TreeContainer::NodeData*>(d);
    const size_t count = c->GetChildCount();
    for (size_t i = 0; i < count; ++i) {
        const TreeNode* child = c->GetChild(i);
        if (child && HasDepth(child->GetRenderNodeData(), level + 1)) return true;
    }
    return false;
}

} // namespace

DIRect DICommand_Draw::GetChangedRect() const
{
    const DIRect drawn = GetDrawnRect();
    const auto* d = Root ? static_cast<const TreeNode::NodeData*>(Root->GetRenderData()) : nullptr;
    if (!d || d->LocalBounds.IsEmpty() || HasDepth(d, 0)) return drawn;
    // The root's bounds hold its children's filters; its matrix is the draw's, into twips.
    RectF b;
    d->GetMatrix2D().TransformBounds(&b, d->LocalBounds);
    // A pixel more each way for the anti-aliased edge and for strokes snapped to pixels.
    const double x1 = std::floor(double(b.x1) * 0.05) - 1, y1 = std::floor(double(b.y1) * 0.05) - 1;
    const double x2 = std::ceil(double(b.x2) * 0.05) + 1, y2 = std::ceil(double(b.y2) * 0.05) + 1;
    if (!(x1 <= x2 && y1 <= y2)) return drawn; // not a number
    DIRect r{int32_t(std::clamp<double>(x1, drawn.x1, drawn.x2)), int32_t(std::clamp<double>(y1, drawn.y1, drawn.y2)),
             int32_t(std::clamp<double>(x2, drawn.x1, drawn.x2)), int32_t(std::clamp<double>(y2, drawn.y1, drawn.y2))};
    return r;
}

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
        // Weighing is a round trip that may move a half-clear colour by a step: keep it to the
        // pixels the drawing can change, which also keeps a small shape on a big image cheap.
        const DIRect changed = GetChangedRect();
        const Viewport saved = hal->GetViewportState();
        const bool closed = hal->IsInOutputBlock();
        if (closed) hal->SuspendOutput();
        // A transparent image keeps plain colours; the blends lay weighted ones over weighted ones.
        const bool weighed = pImage->IsTransparent() && changed.x2 > changed.x1 && changed.y2 > changed.y1 &&
                             DICommand_SourceRect::WeighRegion(hal, pImage, changed, true);
        hal->SetRenderMode(3);
        // The fills give plain colours, as on the stage: the blend weighs them by their alpha.
        hal->applyBlendMode(1, false, true);
        // The tree sets its own viewport, cut to the clip: drawn in a push of the image's target,
        // the pop gives the pass after it the whole image again to place its rectangle in.
        RenderTarget* target = weighed ? pImage->GetRenderTarget() : nullptr;
        if (target) hal->PushRenderTarget(RectF{0, 0, float(pImage->Width), float(pImage->Height)}, target, 2);
        if (context.Renderer) context.Renderer->DrawTree(Root);
        if (target) hal->PopRenderTarget(2);
        if (weighed) DICommand_SourceRect::WeighRegion(hal, pImage, changed, false);
        if (closed) hal->ResumeOutput(0, saved);
    }
    if (owner) owner->DeferTreeRootRelease(Root);
}

} // namespace Vantorium::Render
