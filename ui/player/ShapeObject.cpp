#include "ui/player/ShapeObject.h"

#include "ui/render/core/TreeShape.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

namespace Vantorium::Wqo {

ShapeObject::ShapeObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, ShapeDef* def)
    : DisplayObject(movie, defImpl, parent, id), pDef(def)
{
}

Render::TreeNode* ShapeObject::CreateRenderNode(Render::ContextImpl* context)
{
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
    m.TransformBounds(&out, pDef->GetBoundsLocal());
    return out;
}

bool ShapeObject::PointTestLocal(float x, float y, bool testShape) const
{
    return pDef->DefPointTestLocal(x, y, testShape, this);
}

} // namespace Vantorium::Wqo
