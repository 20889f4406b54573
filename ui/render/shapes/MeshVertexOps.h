// Transform and StretchTo of the generators that keep their own vertex arrays (the soft-edged
// stroker and the hairliner): map every vertex and recompute the bounds, or fit the vertices
// into a rectangle and give back the mapping that undoes it.
#pragma once

#include "ui/render/core/Matrix2x4.h"

#include <algorithm>

namespace Vantorium::Render {

template <class Array>
void TransformMeshVertices(Array& vertices, const Matrix2x4& m, float bounds[4])
{
    bounds[0] = bounds[1] = 1e30f;
    bounds[2] = bounds[3] = -1e30f;
    for (uint64_t i = 0; i < vertices.GetSize(); ++i) {
        auto& v = vertices[i];
        m.TransformPoint(v.x, v.y, &v.x, &v.y);
        bounds[0] = std::min(bounds[0], v.x);
        bounds[1] = std::min(bounds[1], v.y);
        bounds[2] = std::max(bounds[2], v.x);
        bounds[3] = std::max(bounds[3], v.y);
    }
}

// Identity, with nothing changed, when the vertices have no extent.
template <class Array>
Matrix2x4 StretchMeshVertices(Array& vertices, float bounds[4], float x1, float y1, float x2, float y2)
{
    auto empty = [&] { return !(bounds[0] < bounds[2]) || !(bounds[1] < bounds[3]); };
    if (empty()) TransformMeshVertices(vertices, Matrix2x4(), bounds);
    if (empty()) return Matrix2x4();
    const float p0[2] = {bounds[0], bounds[1]}, p1[2] = {bounds[2], bounds[1]}, p2[2] = {bounds[2], bounds[3]};
    const float q0[2] = {x1, y1}, q1[2] = {x2, y1}, q2[2] = {x2, y2};
    Matrix2x4 m;
    SetParallelogramMap(&m, p0, p1, p2, q0, q1, q2);
    TransformMeshVertices(vertices, m, bounds);
    Matrix2x4 inverse;
    inverse.SetInverse(m);
    return inverse;
}

} // namespace Vantorium::Render
