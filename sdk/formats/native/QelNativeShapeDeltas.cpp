#include "sdk/formats/native/QelNativeShapeDeltas.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelShape.h"

#include <algorithm>

namespace {

// The normal an element gives at a mapping position, through its index array when it has one; false
// when the position or the index is out of range.
bool ElementNormalAt(QelLayerElement* element, int position, QelVector4& normal)
{
    QelLayerElementArray* direct = element->GetDirectArray();
    if (position < 0 || !direct) return false;
    int m = position;
    if (element->GetReferenceMode() != QelReferenceMode::Direct) {
        QelLayerElementArray* index = element->GetIndexArray();
        if (!index || position >= index->GetCount()) return false;
        m = index->GetAt<int>(position);
    }
    if (m < 0 || m >= direct->GetCount()) return false;
    normal = direct->GetAt<QelVector4>(m);
    return true;
}


QelAffineMatrix ShapeBaseMatrix(const QelGeometry* base)
{
    QelAffineMatrix matrix;
    base->GetPivot(matrix);
    return matrix;
}

// The point through the matrix, left as it is by an identity.
QelVector4 Transformed(const QelAffineMatrix& matrix, const QelVector4& p)
{
    return matrix.IsIdentity(1e-6) ? p : matrix.TransformPoint(p);
}

bool ShapeNormals(QelShape* shape, QelMesh* base, const QelAffineMatrix& matrix, const QelArray<int>& indices,
                  std::vector<double>& values)
{
    QelLayer* baseLayer = base->GetLayerOfType(0, int(QelLayerElementType::Normal));
    QelLayerElement* baseNormals = baseLayer ? baseLayer->GetNormals() : nullptr;
    if (!baseNormals) return false;
    QelLayer* shapeLayer = shape->GetLayerOfType(0, int(QelLayerElementType::Normal));
    QelLayerElement* shapeNormals = shapeLayer ? shapeLayer->GetNormals() : nullptr;
    const QelMappingMode mapping = baseNormals->GetMappingMode();
    values.assign(size_t(indices.GetCount()) * 3, 0.0);
    const bool computed = shapeNormals && shapeNormals->GetMappingMode() == mapping &&
                          (mapping == QelMappingMode::ByControlPoint || mapping == QelMappingMode::ByPolygonVertex);
    if (computed) {
        // A control point's normal is its own, or that of the first polygon vertex holding it.
        QelArray<int> firstCorner;
        const int points = base->GetControlPointsCount();
        if (mapping == QelMappingMode::ByPolygonVertex) {
            firstCorner.Resize(std::max(points, 0));
            for (int c = 0; c < points; ++c) firstCorner[c] = -1;
            const int* polygonVertices = base->GetPolygonVertices();
            for (int j = base->GetPolygonVertexCount() - 1; polygonVertices && j >= 0; --j)
                if (polygonVertices[j] >= 0 && polygonVertices[j] < points) firstCorner[polygonVertices[j]] = j;
        }
        for (int k = 0; k < indices.GetCount(); ++k) {
            const int index = indices[k];
            int position = index;
            if (mapping == QelMappingMode::ByPolygonVertex) position = index >= 0 && index < points ? firstCorner[index] : -1;
            // A control point no polygon vertex holds, or a normal out of range, reads as no change.
            QelVector4 shapeNormal, baseNormal;
            if (!ElementNormalAt(shapeNormals, position, shapeNormal) || !ElementNormalAt(baseNormals, position, baseNormal))
                continue;
            const QelVector4 a = Transformed(matrix, shapeNormal), b = Transformed(matrix, baseNormal);
            values[size_t(k) * 3] = a.x - b.x;
            values[size_t(k) * 3 + 1] = a.y - b.y;
            values[size_t(k) * 3 + 2] = a.z - b.z;
        }
    }
    return true;
}

} // namespace

bool QelComputeNativeShapeDeltas(QelShape* shape, QelNativeShapeDeltas& out)
{
    QelGeometry* base = shape ? shape->GetBaseGeometry() : nullptr;
    if (!base) return false;
    const QelAffineMatrix matrix = ShapeBaseMatrix(base);
    const int count = shape->GetControlPointsCount();
    const QelVector4* shapePoints = shape->GetControlPoints();
    const QelVector4* basePoints = base->GetControlPoints();
    out.indices.Clear();
    if (count == base->GetControlPointsCount() && shapePoints && basePoints)
        for (int i = 0; i < count; ++i)
            if (!(basePoints[i].x == shapePoints[i].x && basePoints[i].y == shapePoints[i].y &&
                  basePoints[i].z == shapePoints[i].z))
                out.indices.Add(i);
    const bool unchanged = out.indices.GetCount() == 0;
    if (unchanged) out.indices.Add(0);
    out.vertices.assign(size_t(out.indices.GetCount()) * 3, 0.0);
    for (int k = 0; !unchanged && k < out.indices.GetCount(); ++k) {
        const int i = out.indices[k];
        const QelVector4 a = Transformed(matrix, shapePoints[i]), b = Transformed(matrix, basePoints[i]);
        out.vertices[size_t(k) * 3] = a.x - b.x;
        out.vertices[size_t(k) * 3 + 1] = a.y - b.y;
        out.vertices[size_t(k) * 3 + 2] = a.z - b.z;
    }
    auto* mesh = QelCast<QelMesh>(base);
    out.hasNormals = mesh && ShapeNormals(shape, mesh, matrix, out.indices, out.normals);
    return true;
}
