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
    // A morph shape tag (46, 84) keeps its styles in pairs: the start values go to start and the
    // end values to end, in one pass. False on a broken array (both shapes are then left without
    // styles). The stream ends behind the arrays.
    static bool ReadMorphStyles(Stream& in, uint32_t tagKind, ConstShapeWithStyles* start, ConstShapeWithStyles* end);
    // Reads length bytes of records whose style indices name the styles held (a morph's edges).
    bool ReadRecords(Stream& in, PageArena& arena, uint32_t tagKind, uint32_t length);

    // Calls visit with every complex fill the styles hold: fill styles, then the fills of line
    // styles.
    template <typename F> void ForEachComplexFill(F&& visit) const
    {
        for (size_t i = 0; i < Fills.GetSize(); ++i)
            if (Fills[i].pFill) visit(Fills[i].pFill.Get());
        for (size_t i = 0; i < Lines.GetSize(); ++i)
            if (Lines[i].pFill) visit(Lines[i].pFill.Get());
    }

    uint32_t FillStyleCount() const override { return uint32_t(Fills.GetSize()); }
    uint32_t StrokeStyleCount() const override { return uint32_t(Lines.GetSize()); }
    bool ReadFillStyle(uint32_t index, Render::FillStyle* out) const override;
    bool ReadStrokeStyle(uint32_t index, Render::StrokeStyle* out) const override;

protected:
    bool ReadStyleArrays(Stream& in, uint32_t tagKind, StyleGroup* group) override;

private:
    static bool ParseMorphFill(Stream& in, Render::FillStyle* start, Render::FillStyle* end);

    ArrayData<Render::FillStyle> Fills;
    ArrayData<Render::StrokeStyle> Lines;
};

} // namespace Vantorium::Wqo
