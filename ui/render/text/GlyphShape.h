// GlyphShape: a glyph outline in the packed byte form, owned by the shape: paths of edge records
// over integer coordinates stored multiplied by the coordinate scale. PackedShapeWriter writes
// it; the packed reader reads it. Resolution is the units per em of a font's outline made for
// one pixel size, 0 for the font's general outline.
#pragma once

#include "ui/render/shapes/ShapeDataPacked.h"

#include <cstdint>

namespace Vantorium::Render {

class GlyphShape : public ShapeDataPacked {
public:
    uint32_t Resolution = 0;
};

} // namespace Vantorium::Render
