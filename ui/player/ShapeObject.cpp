#include "ui/player/ShapeObject.h"

#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

#include <algorithm>

namespace Vantorium::Wqo {

ShapeObject::ShapeObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, ShapeDef* def)
    : DisplayObject(movie, defImpl, parent, id), pDef(def)
{
}

bool ShapeObject::DrawsByScript() const { return GetId() == MovieDataDef::kEmptyShapeId; }

DrawingContext* ShapeObject::GetDrawingContext()
{
    if (pDrawing) return pDrawing.Get();
    pDrawing = MakeDrawing(pMovie->GetRenderContext(), pMovie->GetBudgetHeap());
    if (!pDrawing) return nullptr;
    // The drawing goes above the shape's own records, in the container every shape's node is.
    auto* node = static_cast<Render::TreeContainer*>(PeekRenderNode());
    if (node && pDrawing->GetRenderNode()) node->Add(pDrawing->GetRenderNode());
    pMovie->AddDrawingContext(pDrawing.Get());
    return pDrawing.Get();
}

Render::TreeNode* ShapeObject::CreateRenderNode(Render::ContextImpl* context)
{
    // A container, so a script may draw over the records once it asks for the shape's graphics;
    // a script's own shape has no records.
    Render::TreeContainer* container = Render::TreeContainer::Create(context);
    if (!container) return nullptr;
    if (!DrawsByScript()) {
        Render::TreeShape* node = Render::TreeShape::Create(context);
        if (!node) {
            container->Release();
            return nullptr;
        }
        MovieDefImpl* binding = GetResourceMovieDef();
        auto shape = Ptr<Render::ShapeDataInterface>::Adopt(
            BoundShape::Wrap(pDef->GetShape(), binding ? binding->GetBoundBitmapFills() : nullptr));
        auto* provider = new Render::ShapeMeshProvider(shape.Get());
        if (provider) {
            node->SetMeshProvider(provider);
            provider->Release();
        }
        container->Add(node);
        node->Release();
    }
    if (pDrawing && pDrawing->GetRenderNode()) container->Add(pDrawing->GetRenderNode());
    return container;
}

uint64_t ShapeObject::RenderNodeBytes() const
{
    // The container and the node of the records; a drawing counts its own.
    return ContainerNodeBytes() + (DrawsByScript() ? 0 : ShapeNodeBytes());
}

Render::RectF ShapeObject::ContentBounds(const Render::Matrix2x4& m, bool strokes) const
{
    // The union of the records' bounds and the drawing's, each through m.
    Render::RectF out{0, 0, 0, 0};
    bool any = false;
    if (!DrawsByScript()) {
        m.TransformBounds(&out, strokes ? pDef->GetBoundsLocal() : pDef->GetRectBoundsLocal());
        any = true;
    }
    if (pDrawing && !pDrawing->IsEmpty()) {
        Render::RectF drawn;
        m.TransformBounds(&drawn, strokes ? pDrawing->GetBounds() : pDrawing->GetRectBounds());
        out = any ? Render::RectF{std::min(out.x1, drawn.x1), std::min(out.y1, drawn.y1), std::max(out.x2, drawn.x2),
                                  std::max(out.y2, drawn.y2)}
                  : drawn;
    }
    return out;
}

bool ShapeObject::PointTestLocal(float x, float y, bool testShape) const
{
    // The drawing first, then the records.
    if (pDrawing && !pDrawing->IsEmpty()) {
        const Render::RectF b = pDrawing->GetBounds();
        if (testShape ? pDrawing->HitTest(x, y, pMovie->GetScriptRoot()) : (b.x1 <= x && x <= b.x2 && b.y1 <= y && y <= b.y2)) return true;
    }
    return !DrawsByScript() && pDef->DefPointTestLocal(x, y, testShape, this);
}

} // namespace Vantorium::Wqo
