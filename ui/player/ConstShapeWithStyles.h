// ConstShapeWithStyles: a movie shape with its fill and line styles: the arrays stored ahead of
// the records and those new-styles records add, in one list each, in file order.
#pragma once

#include "ui/player/ConstShapeNoStyles.h"

namespace Vantorium::Wqo {

class ConstShapeWithStyles : public ConstShapeNoStyles {
public:
    // Reads the style arrays, then the records up to the stream's tag end. False on a broken
    // shape (logged; the shape is then empty).
    bool ReadShape(Stream& in, PageArena& arena, uint32_t tagKind);

    uint32_t FillStyleCount() const override { return uint32_t(Fills.GetSize()); }
    uint32_t StrokeStyleCount() const override { return uint32_t(Lines.GetSize()); }
    bool ReadFillStyle(uint32_t index, Render::FillStyle* out) const override;
    bool ReadStrokeStyle(uint32_t index, Render::StrokeStyle* out) const override;

protected:
    bool ReadStyleArrays(Stream& in, uint32_t tagKind, StyleGroup* group) override;

private:
    ArrayData<Render::FillStyle> Fills;
    ArrayData<Render::StrokeStyle> Lines;
};

} // namespace Vantorium::Wqo
