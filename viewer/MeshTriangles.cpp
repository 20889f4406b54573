#include "viewer/MeshTriangles.h"

#include "sdk/geometry/QelMesh.h"

namespace Tessarin {

bool GetMeshTriangle(const QelMesh* mesh, int polygon, MeshTriangle* triangle)
{
    if (!mesh || mesh->GetPolygonSize(polygon) < 3) return false;
    const int points = mesh->GetControlPointsCount();
    triangle->polygon = polygon;
    triangle->start = mesh->GetPolygonStart(polygon);
    for (int c = 0; c < 3; ++c) {
        const int cp = mesh->GetPolygonVertex(polygon, c);
        if (cp < 0 || cp >= points) return false;
        triangle->points[c] = cp;
    }
    return true;
}

int CountMeshTriangles(const QelMesh* mesh)
{
    int count = 0;
    MeshTriangle t;
    for (int p = 0; mesh && p < mesh->GetPolygonCount(); ++p) count += GetMeshTriangle(mesh, p, &t);
    return count;
}

} // namespace Tessarin
