#include "ui/player/BitmapObject.h"

#include "ui/player/DrawingContext.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeShape.h"

namespace Vantorium::Wqo {

BitmapObject::BitmapObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id)
    : DisplayObject(movie, defImpl, parent, id)
{
}

BitmapObject::~BitmapObject() = default;

void BitmapObject::SetImage(ImageResource* image, MovieDefImpl* imageDef, bool smooth)
{
    pImage = image;
    pImageDef = imageDef;
    Smooth = smooth;
    Redraw();
}

void BitmapObject::Redraw()
{
    if (!pDrawing) {
        // Without a render node yet the drawing still answers bounds and hits.
        pDrawing = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
        if (!pDrawing) return;
    }
    pDrawing->Clear();
    Render::Image* image = pImage ? pImage->GetImage() : nullptr;
    if (image) {
        const Render::ImageSize size = image->GetDimensions();
        const float w = float(size.Width) * 20.0f, h = float(size.Height) * 20.0f;
        if (pDrawing->BeginBitmapFill(Smooth ? 0x41 : 0x43, pImage.Get(), Render::Matrix2x4())) {
            pDrawing->MoveTo(0, 0);
            pDrawing->LineTo(w, 0);
            pDrawing->LineTo(w, h);
            pDrawing->LineTo(0, h);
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

Render::RectF BitmapObject::GetBounds(const Render::Matrix2x4& m) const
{
    Render::RectF out{0, 0, 0, 0};
    if (pDrawing && !pDrawing->IsEmpty()) m.TransformBounds(&out, pDrawing->GetBounds());
    return out;
}

bool BitmapObject::PointTestLocal(float x, float y, bool) const { return pDrawing && pDrawing->HitTest(x, y); }

} // namespace Vantorium::Wqo
