// Mesh-to-mesh control-point mapping: every destination point is expressed through the corners of
// the first source triangle that the line along its normal crosses; points whose line crosses
// none borrow the entries of their polygon neighbours.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelTriangleLineIndex.h"
#include "sdk/rigging/QelWeightedMapping.h"

#include <cmath>

namespace {

constexpr double kSmallWeight = 1e-6;
constexpr double kFullWeight = 0.999999;

QelVector4 PointOf(const QelMesh* mesh, int index) { return mesh->GetControlPointAt(index); }

void AddWeight(QelWeightedMapping* mapping, int source, int destination, double weight)
{
    if (!(weight > kSmallWeight)) return;
    mapping->Add(source, destination, weight > kFullWeight ? 1.0 : weight);
}

// The destination's layer-0 normals, read-locked for the run.
class DestinationNormals {
public:
    explicit DestinationNormals(QelMesh* mesh)
    {
        const QelLayer* layer = mesh->GetLayer(0);
        const QelLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        mValues = normals ? normals->GetDirectArray() : nullptr;
        if (!mValues) return;
        const int count = mValues->GetCount();
        mItems = mValues->GetLocked<QelVector4>(kQelArrayLockRead);
        if (!mItems) return;
        mCount = count;
        QelLayerElementArray* indices = normals->GetIndexArray();
        if (indices && indices->GetCount() == mesh->GetControlPointsCount()) {
            mIndexArray = indices;
            mIndices = indices->GetLocked<int>(kQelArrayLockRead);
        }
    }
    ~DestinationNormals()
    {
        if (mIndices) mIndexArray->Release(&mIndices);
        if (mItems) mValues->Release(&mItems);
    }
    bool Valid() const { return mItems != nullptr; }
    QelVector4 Normal(int point) const
    {
        const int at = mIndices ? mIndices[point] : point;
        return at >= 0 && at < mCount ? mItems[at] : QelVector4();
    }

private:
    QelLayerElementArray* mValues = nullptr;
    QelLayerElementArray* mIndexArray = nullptr;
    QelVector4* mItems = nullptr;
    int* mIndices = nullptr;
    int mCount = 0;
};

} // namespace

bool QelRayTriangleIntersect(const QelVector4& origin, const QelVector4& direction, const QelVector4& v0,
                             const QelVector4& v1, const QelVector4& v2, double& t, double& u, double& v)
{
    const QelVector4 e1 = v1 - v0;
    const QelVector4 e2 = v2 - v0;
    const QelVector4 p = direction.CrossProduct(e2);
    const double det = e1.DotProduct(p);
    if (-1e-6 < det && det < 1e-6) return false;
    const QelVector4 s = origin - v0;
    const double uu = s.DotProduct(p) / det;
    if (uu < 0 || uu > 1) return false;
    const QelVector4 q = s.CrossProduct(e1);
    const double vv = direction.DotProduct(q) / det;
    if (vv < 0 || uu + vv > 1) return false;
    t = e2.DotProduct(q) / det;
    u = uu;
    v = vv;
    return true;
}

bool QelGeometryConverter::MapMeshControlPoints(QelMesh* source, QelMesh* destination, QelWeightedMapping* mapping)
{
    if (!source || !destination || !mapping) return false;
    if (source->GetControlPointsCount() == 0 || destination->GetControlPointsCount() == 0) return false;
    const int destinationPoints = destination->GetControlPointsCount();
    QelArray<int> missed;
    {
        const DestinationNormals normals(destination);
        if (!normals.Valid()) return false;

        // The search visits polygons in order: the first one that is not a triangle ends every
        // search that gets that far, so only the triangles before it can answer.
        const int polygons = source->GetPolygonCount();
        int barrier = polygons;
        for (int p = 0; p < polygons && barrier == polygons; ++p)
            if (source->GetPolygonSize(p) != 3) barrier = p;
        QelTriangleLineIndex index;
        for (int p = 0; p < barrier; ++p)
            if (!index.Add(p, PointOf(source, source->GetPolygonVertex(p, 0)), PointOf(source, source->GetPolygonVertex(p, 1)),
                           PointOf(source, source->GetPolygonVertex(p, 2))))
                return false;
        if (!index.Build()) return false;

        for (int i = 0; i < destinationPoints; ++i) {
            const QelTriangleLineIndex::Hit hit = index.FirstHit(PointOf(destination, i), normals.Normal(i));
            if (hit.number < 0) {
                if (barrier < polygons) return false;
                missed.Add(i);
                continue;
            }
            AddWeight(mapping, source->GetPolygonVertex(hit.number, 0), i, 1.0 - hit.u - hit.v);
            AddWeight(mapping, source->GetPolygonVertex(hit.number, 1), i, hit.u);
            AddWeight(mapping, source->GetPolygonVertex(hit.number, 2), i, hit.v);
        }
    }

    if (missed.GetCount() > 0) {
        // Polygons of each destination point, in polygon order.
        QelArray<int> offsets, polygonsOf;
        if (!offsets.Resize(destinationPoints + 1)) return false;
        const int polygons = destination->GetPolygonCount();
        for (int p = 0; p < polygons; ++p)
            for (int v = 0; v < destination->GetPolygonSize(p); ++v) {
                const int c = destination->GetPolygonVertex(p, v);
                if (c >= 0 && c < destinationPoints) ++offsets[c + 1];
            }
        for (int c = 0; c < destinationPoints; ++c) offsets[c + 1] += offsets[c];
        if (offsets[destinationPoints] > 0 && !polygonsOf.Resize(offsets[destinationPoints])) return false;
        {
            QelArray<int> fill(offsets);
            for (int p = 0; p < polygons; ++p)
                for (int v = 0; v < destination->GetPolygonSize(p); ++v) {
                    const int c = destination->GetPolygonVertex(p, v);
                    if (c >= 0 && c < destinationPoints) polygonsOf[fill[c]++] = p;
                }
        }
        struct Neighbour {
            int point;
            double distance;
        };
        struct Entry {
            int source;
            double weight;
        };
        QelArray<Neighbour> neighbours;
        QelArray<Entry> entries;
        for (int m = 0; m < missed.GetCount(); ++m) {
            const int d = missed[m];
            const QelVector4 at = PointOf(destination, d);
            neighbours.Clear();
            double sum = 0;
            for (int k = offsets[d]; k < offsets[d + 1]; ++k) {
                const int p = polygonsOf[k];
                if (k > offsets[d] && polygonsOf[k - 1] == p) continue;
                for (int v = 0; v < destination->GetPolygonSize(p); ++v) {
                    const int b = destination->GetPolygonVertex(p, v);
                    if (b == d || b < 0 || b >= destinationPoints) continue;
                    bool known = false;
                    for (int n = 0; n < neighbours.GetCount() && !known; ++n) known = neighbours[n].point == b;
                    if (known) continue;
                    const double distance = at.Distance(PointOf(destination, b));
                    neighbours.Add(Neighbour{b, distance});
                    sum += distance;
                }
            }
            for (int n = 0; n < neighbours.GetCount(); ++n) {
                // Neighbours all at the point itself share alike instead of dividing by zero.
                const double share = sum > 0 ? neighbours[n].distance / sum : 1.0 / neighbours.GetCount();
                const int b = neighbours[n].point;
                entries.Clear();
                for (int k = 0; k < mapping->GetRelationCount(QelWeightedMapping::kDestination, b); ++k) {
                    const QelWeightedMapping::Element* e = mapping->GetRelation(QelWeightedMapping::kDestination, b, k);
                    entries.Add(Entry{e->mIndex, e->mWeight});
                }
                for (int k = 0; k < entries.GetCount(); ++k)
                    mapping->Add(entries[k].source, d, entries[k].weight * share);
            }
        }
    }
    return mapping->GetElementCount(QelWeightedMapping::kDestination) == destinationPoints;
}
