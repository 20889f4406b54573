// The triangles a mesh is drawn as: the first three corners of every polygon that has at least
// three corners whose control points exist. Scene preparation leaves only triangles; a shorter or
// damaged polygon contributes nothing instead of a corner at control point -1 or past the end.
#pragma once

class QelMesh;

namespace Tessarin {

struct MeshTriangle {
    int polygon;
    int start;     // polygon-vertex index of the first corner
    int points[3]; // control points of the three corners
};

// False when the polygon gives no triangle.
bool GetMeshTriangle(const QelMesh* mesh, int polygon, MeshTriangle* triangle);
int CountMeshTriangles(const QelMesh* mesh);

} // namespace Tessarin
