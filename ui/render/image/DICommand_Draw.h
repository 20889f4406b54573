// DICommand_Draw: renders a render-tree root of the drawable-image context into the destination's
// render target (GPU only). The submitting code keeps the root alive and hands it to the context,
// which releases it at the next capture. The clip rectangle reaches the drawing as the scissor of
// the root's viewport; an empty clip draws nothing. A transparent image keeps plain colours: those
// of the changed rectangle are weighted by alpha for the drawing and made plain again after it.
#pragma once

#include "ui/render/core/ContextImpl.h"
#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DICommand_Draw : public DICommandImpl<DICommand_Draw> {
public:
    static constexpr uint32_t Kind = DIKind_Draw;
    static constexpr uint32_t StaticFlags = 0;

    DICommand_Draw(DrawableImage* image, ContextImpl::Entry* root, const DIRect* clipRect)
        : DICommandImpl(image), Root(root), ClipRect(clipRect ? *clipRect : DIRect{}), HasClipRect(clipRect != nullptr)
    {
    }
    void ExecuteGPU(const DICommandContext& context) override;
    // The part of the image the draw may change: the clip (when given) within the image.
    DIRect GetDrawnRect() const;
    // The pixels the drawing can change (render thread): the tree's bounds through the draw's
    // matrix, anti-aliased edge and filters included, within the drawn rectangle; the drawn
    // rectangle itself where the bounds are unknown (none, or a node in 3D).
    DIRect GetChangedRect() const;

    ContextImpl::Entry* Root;
    DIRect ClipRect;
    bool HasClipRect;
};

} // namespace Vantorium::Render
