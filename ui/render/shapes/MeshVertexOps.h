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
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    vertices.ForEachRun([&](auto* run, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) {
            auto& v = run[i];
            m.TransformPoint(v.x, v.y, &v.x, &v.y);
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
    });
    bounds[0] = x0;
    bounds[1] = y0;
    bounds[2] = x1;
    bounds[3] = y1;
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
