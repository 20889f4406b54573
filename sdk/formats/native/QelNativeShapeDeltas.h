// What the native writers of versions 6 and 7 write of a blend-shape target: the control points it
// moves (point 0 alone when it moves none), how far each moves, and for a mesh base with normals the
// change of each such point's normal, all through the base geometry's matrix. Internal to the
// writers.
#pragma once

#include "sdk/core/QelArray.h"

#include <vector>

class QelShape;

struct QelNativeShapeDeltas {
    QelArray<int> indices;
    std::vector<double> vertices; // x, y, z per index
    bool hasNormals = false;      // the base is a mesh with normals
    std::vector<double> normals;  // x, y, z per index (zeros where the shape keeps the base's)
};

// False when the shape has no base geometry.
bool QelComputeNativeShapeDeltas(QelShape* shape, QelNativeShapeDeltas& out);
