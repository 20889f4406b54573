// Small builders of float shapes shared by the shape tests.
#pragma once

#include "ui/render/shapes/ShapeDataFloat.h"

#include <vector>

struct ShapePt {
    float x, y;
};

// A closed polygon path of the given styles.
inline void Polygon(Vantorium::Render::ShapeDataFloat& s, uint32_t fill0, uint32_t fill1, uint32_t stroke,
                    const std::vector<ShapePt>& pts)
{
    s.StartPath(fill0, fill1, stroke);
    s.MoveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) s.LineTo(pts[i].x, pts[i].y);
    s.LineTo(pts[0].x, pts[0].y);
    s.EndPath();
}

inline std::vector<ShapePt> Square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
