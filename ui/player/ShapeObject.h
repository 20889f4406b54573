// ShapeObject: an instance of a shape character, drawn by a shape node whose mesh provider reads
// the shape's records.
#pragma once

#include "ui/player/DisplayObject.h"
#include "ui/player/ShapeDef.h"

namespace Vantorium::Wqo {

class ShapeObject : public DisplayObject {
public:
    ShapeObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id, ShapeDef* def);

    ObjectType GetObjectType() const override { return Type_Shape; }
    CharacterDef* GetCharacterDef() const override { return pDef.Get(); }
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override;
    bool PointTestLocal(float x, float y, bool testShape) const override;

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;

private:
    Ptr<ShapeDef> pDef;
};

} // namespace Vantorium::Wqo
