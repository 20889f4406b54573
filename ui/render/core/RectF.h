// RectF: a rectangle of floats (x1, y1, x2, y2), in twips in the render tree. Empty when
// x1 >= x2 or y1 >= y2.
#pragma once

namespace Vantorium::Render {

struct RectF {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    bool IsEmpty() const { return x1 >= x2 || y1 >= y2; }
    void Union(const RectF& r)
    {
        if (r.x1 < x1) x1 = r.x1;
        if (r.y1 < y1) y1 = r.y1;
        if (r.x2 > x2) x2 = r.x2;
        if (r.y2 > y2) y2 = r.y2;
    }
    // Exact float comparison: the propagation pass compares bounds bit for bit in value.
    bool operator==(const RectF& r) const { return x1 == r.x1 && y1 == r.y1 && x2 == r.x2 && y2 == r.y2; }
};

} // namespace Vantorium::Render
