#include "ui/player/BitmapObject.h"

#include "ui/kernel/Log.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/image/Image.h"

namespace Vantorium::Wqo {

BitmapObject::BitmapObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id,
                           ImageResource* image)
    : DisplayObject(movie, defImpl, parent, id), pImage(image)
{
}

BitmapObject::~BitmapObject() = default;

Render::RectF BitmapObject::GetBoundsLocal() const
{
    Render::Image* image = pImage ? pImage->GetImage() : nullptr;
    if (!image) return {};
    const Render::ImageSize size = image->GetDimensions();
    return Render::RectF{0, 0, float(size.Width) * 20.0f, float(size.Height) * 20.0f};
}

Render::RectF BitmapObject::GetBounds(const Render::Matrix2x4& m) const
{
    Render::RectF out;
    m.TransformBounds(&out, GetBoundsLocal());
    return out;
}

bool BitmapObject::PointTestLocal(float x, float y, bool) const
{
    const Render::RectF b = GetBoundsLocal();
    return b.x2 > b.x1 && b.y2 > b.y1 && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

bool BitmapObject::PrepareBitmapShape()
{
    const Render::RectF b = GetBoundsLocal();
    if (!(b.x2 > b.x1 && b.y2 > b.y1)) {
        // Nothing to show: a path without fill keeps the node's shape valid.
        pDrawing->MoveTo(0, 0);
        pDrawing->LineTo(1, 1);
        pDrawing->AcquirePath(false);
        return true;
    }
    Log* log = nullptr;
    Ptr<LogState> logState;
    if (MovieDefImpl* def = GetResourceMovieDef()) {
        logState = def->GetStateBag().GetState<LogState>(StateBag::State_Log);
        log = logState ? logState->GetLog() : nullptr;
    }
    // Clipped fill; 0x41 samples smoothed, 0x43 takes the nearest pixels.
    if (!pDrawing->BeginBitmapFill(Smoothing ? 0x41 : 0x43, pImage.Get(), Render::Matrix2x4(), log)) return false;
    pDrawing->MoveTo(b.x1, b.y1);
    pDrawing->LineTo(b.x2, b.y1);
    pDrawing->LineTo(b.x2, b.y2);
    pDrawing->LineTo(b.x1, b.y2);
    pDrawing->LineTo(b.x1, b.y1);
    pDrawing->EndFill();
    return true;
}

Render::TreeNode* BitmapObject::CreateRenderNode(Render::ContextImpl* context)
{
    if (!pDrawing) {
        pDrawing = Ptr<DrawingContext>::Adopt(new DrawingContext(context));
        if (!pDrawing || !pDrawing->GetRenderNode()) {
            pDrawing = nullptr;
            return nullptr;
        }
        if (!PrepareBitmapShape()) {
            pDrawing = nullptr;
            return nullptr;
        }
        pDrawing->UpdateRenderNode();
    }
    Render::TreeShape* node = pDrawing->GetRenderNode();
    node->AddRef();
    return node;
}

} // namespace Vantorium::Wqo
