#include "ui/player/MorphShapeObject.h"

#include "ui/player/MovieDefImpl.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

namespace Vantorium::Wqo {

MorphShapeObject::MorphShapeObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id,
                                   MorphShapeDef* def)
    : DisplayObject(movie, defImpl, parent, id), pDef(def)
{
}

MorphShapeObject::~MorphShapeObject() = default;

Render::ShapeMeshProvider* MorphShapeObject::GetProvider() const
{
    if (!pProvider && pDef && pDef->IsValid()) {
        MovieDefImpl* binding = GetResourceMovieDef();
        BoundBitmapFills* fills = binding ? binding->GetBoundBitmapFills() : nullptr;
        auto start = Ptr<Render::ShapeDataInterface>::Adopt(BoundShape::Wrap(pDef->GetStartShape(), fills));
        auto end = Ptr<Render::ShapeDataInterface>::Adopt(BoundShape::Wrap(pDef->GetEndShape(), fills));
        pProvider = Ptr<Render::ShapeMeshProvider>::Adopt(new Render::ShapeMeshProvider(start.Get(), end.Get()));
    }
    return pProvider.Get();
}

Render::TreeNode* MorphShapeObject::CreateRenderNode(Render::ContextImpl* context)
{
    Render::TreeShape* node = Render::TreeShape::Create(context);
    if (!node) return nullptr;
    if (Render::ShapeMeshProvider* provider = GetProvider()) {
        node->SetMeshProvider(provider);
        node->SetMorphRatio(GetMorphRatio());
    }
    return node;
}

uint64_t MorphShapeObject::RenderNodeBytes() const
{
    return ShapeNodeBytes();
}

void MorphShapeObject::OnRatioChanged()
{
    if (auto* node = static_cast<Render::TreeShape*>(PeekRenderNode())) node->SetMorphRatio(GetMorphRatio());
}

Render::RectF MorphShapeObject::GetBounds(const Render::Matrix2x4& m) const
{
    Render::RectF out{0, 0, 0, 0};
    if (pDef) m.TransformBounds(&out, pDef->BoundsAt(GetMorphRatio()));
    return out;
}

bool MorphShapeObject::PointTestLocal(float x, float y, bool testShape) const
{
    if (!pDef) return false;
    const Render::RectF b = pDef->BoundsAt(GetMorphRatio());
    if (x < b.x1 || x > b.x2 || y < b.y1 || y > b.y2) return false;
    if (!testShape) return true;
    Render::ShapeMeshProvider* provider = GetProvider();
    if (!provider) return false;
    const Render::MorphInterpolator reader(pDef->GetStartShape(), provider->GetMorphData(), GetMorphRatio());
    return Render::ShapeHitTestPlain(reader, Render::Matrix2x4(), x, y);
}

} // namespace Vantorium::Wqo
