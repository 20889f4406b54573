// MorphShapeDef: the character of a DefineMorphShape tag (kinds 46 and 84): a start and an end
// shape with their bounds, whose styles hold the start and the end values of each style pair and
// whose records hold the start and the end edges. A placement's ratio picks the shape between.
#pragma once

#include "ui/player/CharacterDef.h"
#include "ui/player/ConstShapeWithStyles.h"

namespace Vantorium::Wqo {

class PageArena;
class Stream;

class MorphShapeDef : public CharacterDef {
public:
    MorphShapeDef();

    uint32_t GetResourceTypeCode() const override { return RT_CharDef_MorphShape; }
    CharacterDefType GetType() const override { return MorphShape; }
    // Both ends' bounds.
    Render::RectF GetBoundsLocal() const override;
    // The bounds at a ratio from 0 (start) to 1 (end).
    Render::RectF BoundsAt(float ratio) const;

    // Reads the tag's body after the character id; false for a broken tag (logged; the shapes
    // are then empty).
    bool Read(Stream& in, PageArena& arena, uint32_t tagKind);

    ConstShapeWithStyles* GetStartShape() const { return pStart.Get(); }
    ConstShapeWithStyles* GetEndShape() const { return pEnd.Get(); }
    bool IsValid() const { return pStart && pEnd; }

    Render::RectF StartBounds, EndBounds;
    uint32_t TagKind = 0;
    uint8_t ShapeFlags = 0; // kind 84: scaling strokes, non-scaling strokes

private:
    Ptr<ConstShapeWithStyles> pStart, pEnd;
};

} // namespace Vantorium::Wqo
