// ShapeDef: the character of a DefineShape tag (kinds 2, 22, 32 and 83): the bounds stored with
// it and its shape with styles.
#pragma once

#include "ui/player/CharacterDef.h"
#include "ui/player/ConstShapeWithStyles.h"

namespace Vantorium::Wqo {

class ShapeDef : public CharacterDef {
public:
    ShapeDef() : pShape(Ptr<ConstShapeWithStyles>::Adopt(new ConstShapeWithStyles())) {}

    uint32_t GetResourceTypeCode() const override { return RT_CharDef_Shape; }
    CharacterDefType GetType() const override { return Shape; }
    Render::RectF GetBoundsLocal() const override { return Bounds; }
    bool DefPointTestLocal(float x, float y, bool testShape, const void*) const override;

    ConstShapeWithStyles* GetShape() const { return pShape.Get(); }

    Render::RectF Bounds;
    Render::RectF EdgeBounds; // kind 83 only; the bounds otherwise
    uint32_t TagKind = 0;
    uint8_t ShapeFlags = 0;   // kind 83: scaling strokes, non-scaling strokes, fill winding

private:
    Ptr<ConstShapeWithStyles> pShape;
};

} // namespace Vantorium::Wqo
