// MorphShapeObject: an instance of a morph shape character, drawn by a shape node whose mesh
// provider morphs between the character's start and end shapes at the ratio of the object's
// placement (0 to 65535).
#pragma once

#include "ui/player/DisplayObject.h"
#include "ui/player/MorphShapeDef.h"

namespace Vantorium::Render {
class ShapeMeshProvider;
}

namespace Vantorium::Wqo {

class MorphShapeObject : public DisplayObject {
public:
    MorphShapeObject(MovieImpl* movie, MovieDefImpl* defImpl, DisplayObjContainer* parent, uint32_t id,
                     MorphShapeDef* def);
    ~MorphShapeObject() override;

    ObjectType GetObjectType() const override { return Type_MorphShape; }
    CharacterDef* GetCharacterDef() const override { return pDef.Get(); }
    Render::RectF GetBounds(const Render::Matrix2x4& m) const override;
    bool PointTestLocal(float x, float y, bool testShape) const override;
    // The placement's ratio as a morph ratio, 0 to 1.
    float GetMorphRatio() const { return float(GetRatio()) / 65535.0f; }

protected:
    Render::TreeNode* CreateRenderNode(Render::ContextImpl* context) override;
    uint64_t RenderNodeBytes() const override;
    void OnRatioChanged() override;

private:
    // Made on first need and shared by the node and the hit tests.
    Render::ShapeMeshProvider* GetProvider() const;

    Ptr<MorphShapeDef> pDef;
    mutable Ptr<Render::ShapeMeshProvider> pProvider;
};

} // namespace Vantorium::Wqo
