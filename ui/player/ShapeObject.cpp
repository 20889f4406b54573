#include "ui/player/ShapeObject.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

namespace Vantorium::Wqo {

ShapeObject::ShapeObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, ShapeDef* def)
    : DisplayObject(movie, defImpl, parent, id), pDef(def)
{
}

bool ShapeObject::DrawsByScript() const { return GetId() == MovieDataDef::kEmptyShapeId; }

DrawingContext* ShapeObject::GetDrawingContext()
{
    if (pDrawing || !DrawsByScript()) return pDrawing.Get();
    pDrawing = Ptr<DrawingContext>::Adopt(new DrawingContext(pMovie->GetRenderContext()));
    if (!pDrawing) return nullptr;
    auto* node = static_cast<Render::TreeContainer*>(PeekRenderNode());
    if (node && pDrawing->GetRenderNode()) node->Add(pDrawing->GetRenderNode());
    pMovie->AddDrawingContext(pDrawing.Get());
    return pDrawing.Get();
}

Render::TreeNode* ShapeObject::CreateRenderNode(Render::ContextImpl* context)
{
    // A script's shape is a container for its drawing's node.
    if (DrawsByScript()) {
        Render::TreeContainer* container = Render::TreeContainer::Create(context);
        if (container && pDrawing && pDrawing->GetRenderNode()) container->Add(pDrawing->GetRenderNode());
        return container;
    }
    Render::TreeShape* node = Render::TreeShape::Create(context);
    if (!node) return nullptr;
    auto* provider = new Render::ShapeMeshProvider(pDef->GetShape());
    if (provider) {
        node->SetMeshProvider(provider);
        provider->Release();
    }
    return node;
}

Render::RectF ShapeObject::GetBounds(const Render::Matrix2x4& m) const
{
    Render::RectF out;
    if (pDrawing) {
        if (!pDrawing->IsEmpty()) m.TransformBounds(&out, pDrawing->GetBounds());
        return out;
    }
    m.TransformBounds(&out, pDef->GetBoundsLocal());
    return out;
}

bool ShapeObject::PointTestLocal(float x, float y, bool testShape) const
{
    if (pDrawing) {
        if (!testShape) {
            const Render::RectF b = pDrawing->GetBounds();
            return !pDrawing->IsEmpty() && b.x1 <= x && x <= b.x2 && b.y1 <= y && y <= b.y2;
        }
        return pDrawing->HitTest(x, y);
    }
    return pDef->DefPointTestLocal(x, y, testShape, this);
}

} // namespace Vantorium::Wqo
