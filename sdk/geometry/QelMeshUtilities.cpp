// Whole-mesh operations: splitting shared control points, finding and merging coincident ones,
// and the unit cube with the diagnostic walks over the edge queries.
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelGeometryTargets.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kQelMeshUtilCoincidentDistance = 1e-4;
// Cells twice the tolerance wide: two points closer than the tolerance always land in the same
// or neighbouring cells, whatever the rounding of the cell computation.
constexpr double kQelMeshUtilCellsPerUnit = 0.5 / kQelMeshUtilCoincidentDistance;
constexpr double kQelMeshUtilCellLimit = double(int64_t(1) << 60);

constexpr int kQelMeshUtilTestCubePolygons[6][4] = {
    {0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}, {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4},
};

// One polygon corner seen by the split.
struct QelMeshUtilSplitRecord {
    int polygonVertex;
    int controlPoint; // the point the corner gets
    QelVector4 normal;
    QelVector2 uv;
    int edge; // the first edge starting at the corner, -1 when none
};

struct QelMeshUtilCellPoint {
    int64_t x, y, z;
    int point;
};

bool QelMeshUtilCellPointLess(const QelMeshUtilCellPoint& a, const QelMeshUtilCellPoint& b)
{
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.z != b.z) return a.z < b.z;
    return a.point < b.point;
}

int64_t QelMeshUtilCellOf(double value)
{
    const double cell = std::floor(value * kQelMeshUtilCellsPerUnit);
    return int64_t(std::clamp(cell, -kQelMeshUtilCellLimit, kQelMeshUtilCellLimit));
}

// The cells along one axis that can hold a point closer than the tolerance: a point in the lower
// half of its cell reaches only the previous one, in the upper half only the next. Near the
// middle, and where the coordinate is too large for the cell position to be exact to a thousandth
// of a cell, all three are searched. Returns how many offsets were written.
int QelMeshUtilCellReach(double value, int64_t cell, int offsets[3])
{
    const double position = value * kQelMeshUtilCellsPerUnit;
    const double within = position - double(cell);
    if (!(std::fabs(position) < 0x1p40) || std::fabs(within - 0.5) < 0.01) {
        offsets[0] = -1;
        offsets[1] = 0;
        offsets[2] = 1;
        return 3;
    }
    offsets[0] = within < 0.5 ? -1 : 0;
    offsets[1] = offsets[0] + 1;
    return 2;
}

// The corner's item of a by-control-point or by-polygon-vertex element (through the index array
// when the element has one); zero for any other mapping or an entry outside the arrays.
template <typename T> T QelMeshUtilCornerItem(const QelMesh& mesh, QelLayerElement* element, int p, int v)
{
    if (!element) return T{};
    const QelMappingMode mode = element->GetMappingMode();
    if (mode != QelMappingMode::ByControlPoint && mode != QelMappingMode::ByPolygonVertex) return T{};
    QelLayerElementArray* direct = element->GetDirectArray();
    int index = -1;
    if (!direct || !mesh.ResolveElementIndex(element, p, v, index) || index < 0 || index >= direct->GetCount())
        return T{};
    return direct->GetAt<T>(index);
}

// Writes the item, growing the array to cover the index first.
template <typename T> void QelMeshUtilStoreItem(QelLayerElementArray* array, int index, const T& value)
{
    if (!array || index < 0) return;
    if (array->GetCount() <= index) array->SetCount(index + 1);
    if (index < array->GetCount()) array->SetAt<T>(index, value);
}

// Takes the element out of every slot of its container, then frees it.
void QelMeshUtilDestroyElement(QelLayerContainer* container, QelLayerElement* element)
{
    if (!element) return;
    container->ForgetElement(element);
    if (element->GetOwner() && element->GetOwner() != container) element->GetOwner()->ForgetElement(element);
    element->Clear();
    element->Destroy();
}

// A by-control-point element turned into a direct one per polygon vertex, each corner taking
// its old control point's item: merging renumbers the points, the corners stay where they are.
template <typename T>
void QelMeshUtilToPolygonVertexItems(QelLayerElement* element, const int* vertices, int vertexCount, int pointCount)
{
    if (!element || element->GetMappingMode() != QelMappingMode::ByControlPoint) return;
    QelLayerElementArray* direct = element->GetDirectArray();
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!direct) return;
    const bool indexed = element->GetReferenceMode() != QelReferenceMode::Direct;
    if (indexed && !indices) return;
    QelArray<T> ordered;
    if (vertexCount > 0 && !ordered.Resize(vertexCount)) return;
    const int directCount = direct->GetCount();
    const int indexCount = indexed ? indices->GetCount() : 0;
    for (int k = 0; k < vertexCount; ++k) {
        int at = vertices[k];
        if (at < 0 || at >= pointCount) at = -1;
        if (at >= 0 && indexed) at = at < indexCount ? indices->GetAt<int>(at) : -1;
        ordered[k] = at >= 0 && at < directCount ? direct->GetAt<T>(at) : T{};
    }
    direct->SetCount(vertexCount);
    if (direct->GetCount() != vertexCount) return;
    for (int k = 0; k < vertexCount; ++k) direct->SetAt<T>(k, ordered[k]);
    if (indexed) indices->Clear();
    element->SetReferenceMode(QelReferenceMode::Direct);
    element->SetMappingMode(QelMappingMode::ByPolygonVertex);
}

// Keeps item i at rank[i] for the points that stay (rank -1 for the others) and cuts the array
// to the new count. Items past the old point count are dropped.
template <typename T>
void QelMeshUtilCompactItems(QelLayerElementArray* array, const QelArray<int>& rank, int newCount)
{
    if (!array) return;
    const int count = std::min(array->GetCount(), rank.GetCount());
    for (int i = 0; i < count; ++i)
        if (rank[i] >= 0 && rank[i] != i) array->SetAt<T>(rank[i], array->GetAt<T>(i));
    array->SetCount(newCount);
}

// Control-point index lists (clusters, target shapes) renamed onto the points that stay:
// entries outside the old points go, and each kept point is listed once, at its first entry.
// stamp has one slot per kept point; tag marks this list's entries in it. Returns the kept count.
int QelMeshUtilRenumberIndices(int* indices, double* weights, int count, const QelArray<int>& target,
                           const QelArray<int>& rank, QelArray<int>& stamp, int tag)
{
    const int pointCount = target.GetCount();
    int kept = 0;
    for (int q = 0; q < count; ++q) {
        const int c = indices[q];
        if (c < 0 || c >= pointCount) continue;
        const int to = rank[target[c]];
        if (to < 0 || to >= stamp.GetCount() || stamp[to] == tag) continue;
        stamp[to] = tag;
        indices[kept] = to;
        if (weights) weights[kept] = weights[q];
        ++kept;
    }
    return kept;
}

QelSkin* QelMeshUtilFirstSkin(const QelGeometry& geometry)
{
    if (geometry.GetDeformerCount(kQelDeformerSkin) <= 0) return nullptr;
    return static_cast<QelSkin*>(geometry.GetDeformer(0, kQelDeformerSkin));
}

template <typename T> bool QelMeshUtilCopyItems(QelLayerElement* element, QelArray<T>& items)
{
    items.Clear();
    QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
    const int count = direct ? direct->GetCount() : 0;
    if (count > 0 && !items.Resize(count)) return false;
    for (int i = 0; i < count; ++i) items[i] = direct->GetAt<T>(i);
    return true;
}

// A target reshaped for a split mesh: point m of the new count takes the old item source[m].
void QelMeshUtilSplitTarget(QelShape* shape, const QelArray<int>& source)
{
    const int newCount = source.GetCount();
    QelLayer* layer = shape->GetLayer(0);
    QelLayerElementUV* oldUVs = layer ? layer->GetUVs(QelLayer::kFirstChannel) : nullptr;
    QelArray<QelVector4> points, normals;
    QelArray<QelVector2> uvs;
    const int pointCount = shape->GetControlPointsCount();
    if (pointCount > 0 && !points.Resize(pointCount)) return;
    for (int i = 0; i < pointCount; ++i) points[i] = shape->GetControlPointAt(i);
    if (!QelMeshUtilCopyItems(layer ? layer->GetNormals() : nullptr, normals)) return;
    if (!QelMeshUtilCopyItems(oldUVs, uvs)) return;

    if (!shape->InitControlPoints(newCount)) return;
    shape->InitNormals(newCount);
    layer = shape->GetLayer(0);
    QelLayerElementArray* newUVs = nullptr;
    if (oldUVs && layer) {
        QelMeshUtilDestroyElement(shape, oldUVs);
        if (QelLayerElementUV* made = QelLayerElementUV::Create(shape, "")) {
            layer->SetUVs(made, QelLayer::kFirstChannel);
            made->SetMappingMode(QelMappingMode::ByControlPoint);
            made->SetReferenceMode(QelReferenceMode::Direct);
            newUVs = made->GetDirectArray();
            if (newUVs) newUVs->SetCount(newCount);
        }
    }
    QelLayerElementNormal* normalElement = layer ? layer->GetNormals() : nullptr;
    QelLayerElementArray* newNormals = normalElement ? normalElement->GetDirectArray() : nullptr;
    QelVector4* target = shape->GetControlPoints();
    for (int m = 0; m < newCount; ++m) {
        const int from = source[m];
        if (from < points.GetCount()) target[m] = points[from];
        if (newNormals && from < normals.GetCount() && m < newNormals->GetCount())
            newNormals->SetAt<QelVector4>(m, normals[from]);
        if (newUVs && from < uvs.GetCount() && m < newUVs->GetCount()) newUVs->SetAt<QelVector2>(m, uvs[from]);
    }
}

// The test cube with its edges built and, when asked, its shared control points split by the
// first UV channel; null when the cube could not be made.
QelMesh* QelMeshUtilEdgedCube(QelManager* manager, bool split)
{
    QelMesh* cube = QelMesh::CreateTestCube(manager);
    if (!cube) return nullptr;
    cube->BuildEdges();
    if (split) cube->SplitSharedControlPoints(QelLayer::kFirstChannel);
    return cube;
}

} // namespace

// ---- split ----

bool QelMesh::SplitSharedControlPoints(int channel)
{
    QelLayer* layer = GetLayer(0);
    const int pointCount = GetControlPointsCount();
    if (!layer || pointCount == 0) return false;
    // Corner records need contiguous polygons inside the vertex array; corners naming no control
    // point are passed over.
    const int vertexCount = mPolygonVertices.GetCount();
    int firstBad = -1;
    if (!ValidatePolygonVertices(&firstBad) && firstBad >= vertexCount) return false;
    // The lookups are snapshots of the topology about to change.
    EndEdgeLookup();
    EndEdgeEndpointCache();

    QelLayerElementNormal* normals = layer->GetNormals();
    QelLayerElementUV* uvs = layer->GetUVs(channel);
    const QelMappingMode normalMode = normals ? normals->GetMappingMode() : QelMappingMode::None;

    // The first edge starting at each polygon vertex.
    QelArray<int> edgeAt;
    if (vertexCount > 0 && !edgeAt.Resize(vertexCount)) return false;
    std::fill_n(edgeAt.GetArray(), vertexCount, -1);
    for (int e = mEdges.GetCount() - 1; e >= 0; --e)
        if (mEdges[e] >= 0 && mEdges[e] < vertexCount) edgeAt[mEdges[e]] = e;

    // Reading pass: one record per corner, chained per old control point in corner order.
    QelArray<QelMeshUtilSplitRecord> records;
    QelArray<int> head, tail, next;
    if (vertexCount > 0 && (!records.Resize(vertexCount) || !next.Resize(vertexCount))) return false;
    if (!head.Resize(pointCount) || !tail.Resize(pointCount)) return false;
    std::fill_n(head.GetArray(), pointCount, -1);
    std::fill_n(tail.GetArray(), pointCount, -1);
    int recordCount = 0;
    int n = pointCount;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const QelMeshPolygon polygon = mPolygons[p];
        for (int v = 0; v < polygon.size; ++v) {
            const int pv = polygon.start + v;
            const int c = mPolygonVertices[pv];
            if (c < 0 || c >= pointCount) continue;
            QelMeshUtilSplitRecord& record = records[recordCount];
            record.polygonVertex = pv;
            if (head[c] < 0) {
                record.controlPoint = c;
            } else {
                if (n >= kMaxControlPoints) return false;
                record.controlPoint = n++;
            }
            record.normal = QelMeshUtilCornerItem<QelVector4>(*this, normals, p, v);
            record.uv = QelMeshUtilCornerItem<QelVector2>(*this, uvs, p, v);
            record.edge = edgeAt.GetCount() ? edgeAt[pv] : -1;
            next[recordCount] = -1;
            if (tail[c] >= 0)
                next[tail[c]] = recordCount;
            else
                head[c] = recordCount;
            tail[c] = recordCount;
            ++recordCount;
        }
    }
    // Sized before anything changes, so a refusal leaves the mesh as it was.
    const bool hasTargets = GetDeformerCount(kQelDeformerBlendShape) > 0;
    QelArray<int> source;
    if (hasTargets && !source.Resize(n)) return false;
    if (GetControlPointsCount() < n && !SetControlPointCount(n)) return false;

    // Skin: every new point carries the weights of the point it was split from.
    if (QelSkin* skin = QelMeshUtilFirstSkin(*this)) {
        for (int k = 0; k < skin->GetClusterCount(); ++k) {
            QelCluster* cluster = skin->GetCluster(k);
            if (!cluster) continue;
            const int pairs = cluster->GetIndexCount();
            for (int q = 0; q < pairs; ++q) {
                // Re-read each time: adding may move the arrays.
                const int c = cluster->GetIndexes()[q];
                const double weight = cluster->GetWeights()[q];
                if (c < 0 || c >= pointCount || head[c] < 0) continue;
                for (int r = next[head[c]]; r >= 0; r = next[r])
                    cluster->AddIndexAndWeight(records[r].controlPoint, weight);
            }
        }
    }

    // Output pass.
    QelLayerElementArray* uvItems = uvs ? uvs->GetDirectArray() : nullptr;
    if (uvItems) {
        uvItems->Clear();
        uvItems->SetCount(n);
    }
    QelLayerElementArray* normalItems = normals ? normals->GetDirectArray() : nullptr;
    QelLayerElementArray* normalIndices = normals ? normals->GetIndexArray() : nullptr;
    const bool normalsIndexed = normals && normals->GetReferenceMode() != QelReferenceMode::Direct;
    if (normalMode == QelMappingMode::ByPolygonVertex && normalsIndexed && normalIndices &&
        normalIndices->GetCount() < pointCount)
        normalIndices->SetCount(pointCount);
    for (int i = 0; i < pointCount; ++i) {
        if (head[i] < 0) continue;
        const QelMeshUtilSplitRecord& first = records[head[i]];
        if (normalItems && normalMode == QelMappingMode::ByControlPoint) {
            int at = i;
            if (normalsIndexed) at = normalIndices && i < normalIndices->GetCount() ? normalIndices->GetAt<int>(i) : -1;
            if (at >= 0 && at < normalItems->GetCount()) normalItems->SetAt<QelVector4>(at, first.normal);
        } else if (normalItems && normalMode == QelMappingMode::ByPolygonVertex) {
            QelMeshUtilStoreItem(normalItems, i, first.normal);
            if (normalsIndexed && normalIndices && i < normalIndices->GetCount()) normalIndices->SetAt<int>(i, i);
        }
        if (uvItems) uvItems->SetAt<QelVector2>(i, first.uv);
        const QelVector4 position = GetControlPointAt(i);
        for (int r = next[head[i]]; r >= 0; r = next[r]) {
            const QelMeshUtilSplitRecord& record = records[r];
            if (normalMode == QelMappingMode::ByPolygon)
                SetControlPointAt(position, record.controlPoint);
            else
                SetControlPointAt(position, record.normal, record.controlPoint);
            if (uvItems) uvItems->SetAt<QelVector2>(record.controlPoint, record.uv);
            mPolygonVertices[record.polygonVertex] = record.controlPoint;
        }
    }

    // Edges: each corner that starts no edge now borders a polygon of its own and needs one.
    if (mEdges.GetCount() > 0) {
        const int oldCount = mEdges.GetCount();
        int needed = 0;
        for (int r = 0; r < recordCount; ++r)
            if (records[r].edge < 0) ++needed;
        if (needed > 0 && int64_t(oldCount) + needed <= INT_MAX && mEdges.Resize(oldCount + needed)) {
            int at = oldCount;
            for (int r = 0; r < recordCount; ++r)
                if (records[r].edge < 0) mEdges[at++] = records[r].polygonVertex;
        }
        for (int l = 0; l < GetLayerCount(); ++l) {
            QelLayer* candidate = GetLayer(l);
            if (QelLayerElementSmoothing* smoothing = candidate ? candidate->GetSmoothing() : nullptr) {
                QelMeshUtilDestroyElement(this, smoothing);
                break;
            }
        }
    }

    // Targets: one item per new point, copied from the point it came from.
    if (hasTargets) {
        for (int m = 0; m < n; ++m) source[m] = m;
        for (int i = 0; i < pointCount; ++i)
            for (int r = head[i] >= 0 ? next[head[i]] : -1; r >= 0; r = next[r]) source[records[r].controlPoint] = i;
        QelForEachTargetShape(*this, [&](QelShape* shape) { QelMeshUtilSplitTarget(shape, source); });
    }

    if (normals && normalMode != QelMappingMode::ByPolygon) normals->SetMappingMode(QelMappingMode::ByControlPoint);
    if (uvs) {
        uvs->SetMappingMode(QelMappingMode::ByControlPoint);
        uvs->SetReferenceMode(QelReferenceMode::Direct);
    }
    return true;
}


// ---- coincident points ----

bool QelMesh::FindCoincidentControlPoints(QelArray<int>& map, void*) const
{
    map.Clear();
    const int count = GetControlPointsCount();
    if (count == 0 || !map.Resize(count)) return false;
    std::fill_n(map.GetArray(), count, -1);
    // Point k joins the last earlier point close to it, so only that one is searched for: the
    // points sorted by cell, then index, give each neighbouring cell's candidates below k in
    // descending order, and the first close one of a cell is that cell's answer. Points with a
    // coordinate that is not finite are close to nothing.
    QelArray<QelMeshUtilCellPoint> cells;
    if (!cells.Resize(count)) {
        for (int k = 0; k < count; ++k) map[k] = k;
        return false;
    }
    const QelVector4* points = GetControlPoints();
    int filled = 0;
    for (int i = 0; i < count; ++i) {
        const QelVector4& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        cells[filled++] =
            QelMeshUtilCellPoint{QelMeshUtilCellOf(p.x), QelMeshUtilCellOf(p.y), QelMeshUtilCellOf(p.z), i};
    }
    QelMeshUtilCellPoint* first = cells.GetArray();
    QelMeshUtilCellPoint* last = first + filled;
    std::sort(first, last, QelMeshUtilCellPointLess);

    bool found = false;
    for (int k = 0; k < count; ++k) {
        const QelVector4& p = points[k];
        int closest = -1;
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
            const QelMeshUtilCellPoint home{QelMeshUtilCellOf(p.x), QelMeshUtilCellOf(p.y), QelMeshUtilCellOf(p.z), k};
            int reachX[3], reachY[3], reachZ[3];
            const int countX = QelMeshUtilCellReach(p.x, home.x, reachX);
            const int countY = QelMeshUtilCellReach(p.y, home.y, reachY);
            const int countZ = QelMeshUtilCellReach(p.z, home.z, reachZ);
            for (int ix = 0; ix < countX; ++ix)
                for (int iy = 0; iy < countY; ++iy)
                    for (int iz = 0; iz < countZ; ++iz) {
                        const QelMeshUtilCellPoint key{home.x + reachX[ix], home.y + reachY[iy],
                                                       home.z + reachZ[iz], k};
                        const QelMeshUtilCellPoint* at =
                            std::lower_bound(first, last, key, QelMeshUtilCellPointLess);
                        while (at > first) {
                            --at;
                            if (at->x != key.x || at->y != key.y || at->z != key.z || at->point <= closest) break;
                            if (points[at->point].Distance(p) < kQelMeshUtilCoincidentDistance) {
                                closest = at->point;
                                break;
                            }
                        }
                    }
        }
        if (closest >= 0) {
            map[k] = map[closest];
            found = true;
        } else {
            map[k] = k;
        }
    }
    return found;
}

// ---- merge ----

void QelMesh::MergeControlPoints(const QelArray<int>& map)
{
    QelLayer* layer = GetLayer(0);
    QelLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (!normals) return;
    const int pointCount = GetControlPointsCount();
    const int vertexCount = mPolygonVertices.GetCount();
    // The lookups are snapshots of the topology about to change.
    EndEdgeLookup();
    EndEdgeEndpointCache();

    // target[i]: where point i goes. An entry that is missing, out of range, or names a point that
    // moves itself leaves i in place, so no polygon vertex or index can end on a removed point.
    QelArray<int> target, rank, stamp;
    if (pointCount > 0 && (!target.Resize(pointCount) || !rank.Resize(pointCount))) return;
    auto wanted = [&map, pointCount](int i) {
        const int to = i < map.GetCount() ? map[i] : i;
        return to >= 0 && to < pointCount ? to : i;
    };
    // Only points that map to themselves receive others.
    for (int i = 0; i < pointCount; ++i) {
        const int to = wanted(i);
        target[i] = wanted(to) == to ? to : i;
    }
    int removed = 0;
    for (int i = 0; i < pointCount; ++i) {
        if (target[i] != i) {
            rank[i] = -1;
            ++removed;
        } else {
            rank[i] = i - removed;
        }
    }
    const int newCount = pointCount - removed;
    if (newCount > 0 && !stamp.Resize(newCount)) return;
    std::fill_n(stamp.GetArray(), newCount, -1);

    // Normals and UVs per control point cannot follow points that merge: they move to the
    // polygon vertices, which keep their places.
    int* vertices = mPolygonVertices.GetArray();
    QelMeshUtilToPolygonVertexItems<QelVector4>(normals, vertices, vertexCount, pointCount);
    for (int channel = QelLayer::kFirstChannel; channel <= QelLayer::kLastChannel; ++channel)
        QelMeshUtilToPolygonVertexItems<QelVector2>(layer->GetUVs(channel), vertices, vertexCount, pointCount);

    for (int k = 0; k < vertexCount; ++k)
        if (vertices[k] >= 0 && vertices[k] < pointCount) vertices[k] = target[vertices[k]];

    // Edges: the first edge of each control-point pair stays, later ones name it again.
    const int edgeCount = mEdges.GetCount();
    if (edgeCount > 1) {
        QelArray<uint64_t> keys;
        QelArray<int> order;
        if (keys.Resize(edgeCount) && order.Resize(edgeCount)) {
            int valid = 0;
            for (int e = 0; e < edgeCount; ++e) {
                int a = -1, b = -1;
                GetEdgeEndpoints(e, a, b);
                keys[e] = PairKey(a, b);
                if (a >= 0 && b >= 0 && a < pointCount && b < pointCount) order[valid++] = e;
            }
            std::stable_sort(order.GetArray(), order.GetArray() + valid,
                             [&keys](int x, int y) { return keys[x] < keys[y]; });
            // Edges whose ends name no pair are dropped too; edge 0 always stays.
            QelArray<uint8_t> keep;
            if (keep.Resize(edgeCount)) {
                std::fill_n(keep.GetArray(), edgeCount, uint8_t(0));
                for (int i = 0; i < valid; ++i)
                    if (i == 0 || keys[order[i]] != keys[order[i - 1]]) keep[order[i]] = 1;
                keep[0] = 1;
                int kept = 0;
                for (int e = 0; e < edgeCount; ++e)
                    if (keep[e]) mEdges[kept++] = mEdges[e];
                mEdges.Resize(kept);
            }
        }
    }

    int tag = 0;
    if (QelSkin* skin = QelMeshUtilFirstSkin(*this)) {
        for (int k = 0; k < skin->GetClusterCount(); ++k) {
            QelCluster* cluster = skin->GetCluster(k);
            if (!cluster || cluster->GetIndexCount() == 0) continue;
            const int kept = QelMeshUtilRenumberIndices(cluster->GetIndexes(), cluster->GetWeights(),
                                                        cluster->GetIndexCount(), target, rank, stamp, tag++);
            cluster->SetIndexCount(kept);
        }
    }

    if (removed > 0) {
        QelVector4* points = GetControlPoints();
        for (int i = 0; i < pointCount; ++i)
            if (rank[i] >= 0 && rank[i] != i) points[rank[i]] = points[i];
        SetControlPointCount(newCount);
        for (int k = 0; k < vertexCount; ++k)
            if (vertices[k] >= 0 && vertices[k] < pointCount) vertices[k] = rank[vertices[k]];
    }

    // Targets keep the items of the points that stay, in the same order.
    QelForEachTargetShape(*this, [&](QelShape* shape) {
        QelVector4* points = shape->GetControlPoints();
        const int count = std::min(shape->GetControlPointsCount(), pointCount);
        for (int i = 0; i < count; ++i)
            if (rank[i] >= 0 && rank[i] != i) points[rank[i]] = points[i];
        shape->SetControlPointCount(newCount);
        if (QelLayer* shapeLayer = shape->GetLayer(0)) {
            QelLayerElementNormal* shapeNormals = shapeLayer->GetNormals();
            if (shapeNormals && shapeNormals->GetMappingMode() == QelMappingMode::ByControlPoint &&
                shapeNormals->GetReferenceMode() == QelReferenceMode::Direct)
                QelMeshUtilCompactItems<QelVector4>(shapeNormals->GetDirectArray(), rank, newCount);
            QelLayerElementUV* shapeUVs = shapeLayer->GetUVs(QelLayer::kFirstChannel);
            if (shapeUVs && shapeUVs->GetMappingMode() == QelMappingMode::ByControlPoint &&
                shapeUVs->GetReferenceMode() == QelReferenceMode::Direct)
                QelMeshUtilCompactItems<QelVector2>(shapeUVs->GetDirectArray(), rank, newCount);
        }
        if (shape->GetControlPointIndicesCount() > 0) {
            const int kept = QelMeshUtilRenumberIndices(shape->GetControlPointIndices(), nullptr,
                                                    shape->GetControlPointIndicesCount(), target, rank, stamp, tag++);
            shape->SetControlPointIndicesCount(kept);
        }
    });
}

// ---- test cube and diagnostics ----

QelMesh* QelMesh::CreateTestCube(QelManager* manager)
{
    if (!manager) return nullptr;
    auto* mesh = static_cast<QelMesh*>(manager->CreateObject(ClassId, "TestMesh"));
    if (!mesh) return nullptr;
    mesh->InitControlPoints(8);
    for (const auto& polygon : kQelMeshUtilTestCubePolygons) {
        mesh->BeginPolygon(-1, -1, -1, true);
        for (int c : polygon) mesh->AddPolygon(c, -1);
        mesh->EndPolygon();
    }
    return mesh;
}

bool QelMesh::WalkEdges() const
{
    const int vertexCount = mPolygonVertices.GetCount();
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const QelMeshPolygon polygon = mPolygons[p];
        for (int v = 0; v < polygon.size; ++v) {
            const int64_t pv = int64_t(polygon.start) + v;
            if (pv < 0 || pv >= vertexCount) continue;
            bool reversed = false;
            const int edge = FindEdge(mPolygonVertices[int(pv)], NextVertexOf(p, int(pv)), reversed);
            if (edge < 0 || mEdgeEndCacheActive) continue;
            // The polygon closing at the edge's start, as the end lookup without its cache does.
            const int start = mEdges[edge];
            for (int q = 0; q < mPolygons.GetCount(); ++q)
                if (mPolygons[q].size > 0 && int64_t(mPolygons[q].start) + mPolygons[q].size - 1 == start) break;
        }
    }
    return true;
}

void QelMesh::CompareEdges(const QelMesh* other) const
{
    if (!other) return;
    const int vertexCount = mPolygonVertices.GetCount();
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const QelMeshPolygon polygon = mPolygons[p];
        for (int v = 0; v < polygon.size; ++v) {
            const int64_t pv = int64_t(polygon.start) + v;
            if (pv < 0 || pv >= vertexCount) continue;
            const int a = mPolygonVertices[int(pv)];
            const int b = NextVertexOf(p, int(pv));
            bool reversed = false;
            FindEdge(a, b, reversed);
            other->FindEdge(a, b, reversed);
        }
    }
}

void QelMeshCheckEdgeQueries(QelManager* manager)
{
    QelMesh* cube = QelMeshUtilEdgedCube(manager, false);
    if (!cube) return;
    cube->WalkEdges();
    bool reversed = false;
    cube->FindEdge(3, 6, reversed);
    cube->FindEdge(3, 1, reversed);
    cube->FindEdge(5, 0, reversed);
    cube->Destroy();
}

void QelMeshCheckSplit(QelManager* manager)
{
    QelMesh* cube = QelMeshUtilEdgedCube(manager, true);
    if (!cube) return;
    QelArray<int> edges;
    for (int p = 0; p < cube->GetPolygonCount(); ++p)
        for (int v = 0; v < cube->GetPolygonSize(p); ++v) {
            bool reversed = false;
            const int a = cube->GetPolygonVertex(p, v);
            const int b = cube->GetPolygonVertex(p, v + 1 < cube->GetPolygonSize(p) ? v + 1 : 0);
            edges.Add(cube->FindEdge(a, b, reversed));
        }
    cube->Destroy();
}

void QelMeshCheckMerge(QelManager* manager)
{
    QelMesh* cube = QelMeshUtilEdgedCube(manager, true);
    if (!cube) return;
    cube->GetEdgeOfPolygonVertex(0, 2);
    cube->GetEdgeOfPolygonVertex(1, 0);
    QelArray<int> map;
    cube->FindCoincidentControlPoints(map);
    cube->MergeControlPoints(map);
    cube->Destroy();
}

void QelMeshCheckEdgeSmoothing(QelManager* manager)
{
    QelMesh* cube = QelMeshUtilEdgedCube(manager, false);
    if (!cube) return;
    QelLayer* layer = cube->GetLayer(0);
    if (!layer) layer = cube->GetLayer(cube->CreateLayer());
    if (layer) {
        if (QelLayerElementSmoothing* smoothing = QelLayerElementSmoothing::Create(cube, "")) {
            if (QelLayerElementSmoothing* old = layer->GetSmoothing()) QelMeshUtilDestroyElement(cube, old);
            layer->SetSmoothing(smoothing);
            smoothing->SetMappingMode(QelMappingMode::ByEdge);
            if (QelLayerElementArray* items = smoothing->GetDirectArray()) {
                items->Resize(cube->GetEdgeCount());
                for (int e = 0; e < items->GetCount(); ++e) items->SetAt<int>(e, 0);
            }
        }
    }
    cube->Destroy();
}
