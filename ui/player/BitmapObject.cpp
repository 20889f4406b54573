#include "ui/player/BitmapObject.h"

#include "ui/kernel/Log.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/LogState.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeShape.h"

namespace Vantorium::Wqo {

BitmapObject::BitmapObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id,
                           ImageResource* image)
    : DisplayObject(movie, defImpl, parent, id)
{
    if (image) SetImage(image, defImpl, true);
}

BitmapObject::~BitmapObject() = default;

void BitmapObject::SetImage(ImageResource* image, MovieDefImpl* imageDef, bool smooth)
{
    pImage = image;
    pImageDef = imageDef;
    Smooth = smooth;
    Redraw();
}

void BitmapObject::SetSmoothing(bool smooth)
{
    if (Smooth == smooth) return;
    Smooth = smooth;
    Redraw();
}

Render::RectF BitmapObject::GetBoundsLocal() const
{
    Render::Image* image = pImage ? pImage->GetImage() : nullptr;
    if (!image) return {0, 0, 0, 0};
    const Render::ImageSize size = image->GetDimensions();
    return {0, 0, float(size.Width) * 20.0f, float(size.Height) * 20.0f};
}

void BitmapObject::Redraw()
{
    if (!pDrawing) {
        // Without a render node yet the drawing still answers bounds and hits.
        pDrawing = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
        if (!pDrawing) return;
    }
    pDrawing->Clear();
    const Render::RectF b = GetBoundsLocal();
    if (b.x2 > b.x1 && b.y2 > b.y1) {
        Log* log = nullptr;
        Ptr<LogState> logState;
        if (MovieDefImpl* def = GetResourceMovieDef()) {
            logState = def->GetStateBag().GetState<LogState>(StateBag::State_Log);
            log = logState ? logState->GetLog() : nullptr;
        }
        // Clipped fill; 0x41 samples smoothed, 0x43 takes the nearest pixels.
        if (pDrawing->BeginBitmapFill(Smooth ? 0x41 : 0x43, pImage.Get(), Render::Matrix2x4(), log)) {
            pDrawing->MoveTo(b.x1, b.y1);
            pDrawing->LineTo(b.x2, b.y1);
            pDrawing->LineTo(b.x2, b.y2);
            pDrawing->LineTo(b.x1, b.y2);
            pDrawing->LineTo(b.x1, b.y1);
            pDrawing->EndFill();
        }
    }
    pDrawing->UpdateRenderNode();
    ResetStateBits();
}

Render::TreeNode* BitmapObject::CreateRenderNode(Render::ContextImpl* context)
{
    // The drawing moves to one with a node of its own in this context.
    auto drawing = Ptr<DrawingContext>::Adopt(new DrawingContext(context));
    if (!drawing || !drawing->GetRenderNode()) return nullptr;
    pDrawing = drawing;
    Redraw();
    Render::TreeNode* node = pDrawing->GetRenderNode();
    node->AddRef();
    return node;
}

uint64_t BitmapObject::RenderNodeBytes() const
{
    // The node is its drawing's, counted when the object is admitted: the drawing is the one
    // rectangle of the image and never grows.
    return sizeof(DrawingContext) + ShapeNodeBytes();
}

Render::RectF BitmapObject::GetBounds(const Render::Matrix2x4& m) const
{
    Render::RectF out{0, 0, 0, 0};
    const Render::RectF local = GetBoundsLocal();
    if (local.x2 > local.x1 && local.y2 > local.y1) m.TransformBounds(&out, local);
    return out;
}

bool BitmapObject::PointTestLocal(float x, float y, bool) const
{
    const Render::RectF b = GetBoundsLocal();
    return b.x2 > b.x1 && b.y2 > b.y1 && x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

} // namespace Vantorium::Wqo
