// Mesh triangulation: every polygon becomes triangles that keep its winding, and every element
// value mapped by polygon vertex or by polygon follows the corner or polygon it came from.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelConversionTraits.h"
#include "sdk/geometry/QelConverterElements.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelPoint.h"
#include "sdk/geometry/QelPolygonTriangulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kAxisEpsilon = 2.220446049250313e-16;

// A polygon's slice of the polygon-vertex array; false for a record that leaves the array.
bool PolygonRange(const QelMesh* mesh, int p, int& start, int& size)
{
    start = mesh->GetPolygonStart(p);
    size = mesh->GetPolygonSize(p);
    return start >= 0 && size >= 0 && int64_t(start) + size <= mesh->GetPolygonVertexCount();
}

QelVector4 PointAt(const QelVector4* points, int count, int index)
{
    return index >= 0 && index < count ? points[index] : QelVector4();
}

// The polygon's corners projected on the plane of its dominant normal axis so that a polygon
// winding counter-clockwise about its normal stays counter-clockwise in 2D.
void ProjectPolygon(const QelVector4* points, int pointCount, const int* corners, int n, QelPoint2d* out)
{
    double nx = 0, ny = 0, nz = 0;
    for (int j = 0; j < n; ++j) {
        const QelVector4 a = PointAt(points, pointCount, corners[j]);
        const QelVector4 b = PointAt(points, pointCount, corners[j + 1 == n ? 0 : j + 1]);
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    const double e = kAxisEpsilon;
    char axis;
    if (az - ay > e && az - ax > e)
        axis = 'z';
    else if (ay - ax > e && ay - az > e)
        axis = 'y';
    else if (ax - ay > e && ax - az > e)
        axis = 'x';
    else if (az - ay > e)
        axis = 'z';
    else if (ax - az > e)
        axis = 'x';
    else
        axis = 'y';
    for (int j = 0; j < n; ++j) {
        const QelVector4 c = PointAt(points, pointCount, corners[j]);
        QelPoint2d& q = out[j];
        if (axis == 'z' && nz > e)
            q = QelPoint2d(c.x, c.y);
        else if (axis == 'z' && -nz > e)
            q = QelPoint2d(c.x, -c.y);
        else if (axis == 'y' && ny > e)
            q = QelPoint2d(-c.x, c.z);
        else if (axis == 'y' && -ny > e)
            q = QelPoint2d(c.x, c.z);
        else if (axis == 'x' && nx > e)
            q = QelPoint2d(c.y, c.z);
        else if (axis == 'x' && -nx > e)
            q = QelPoint2d(-c.y, c.z);
        else
            q = QelPoint2d(-c.x, c.z);
    }
}

// For every local corner, the first local corner of the polygon with the same control point: the
// corner a value search from the polygon's start finds first.
class FirstCornerFinder {
public:
    explicit FirstCornerFinder(int controlPointCount)
    {
        if (controlPointCount > 0 && mSeen.Resize(controlPointCount))
            for (int i = 0; i < controlPointCount; ++i) mSeen[i] = -1;
    }

    bool Find(const int* corners, int n, QelArray<int>& first)
    {
        if (first.GetCount() < n && !first.Resize(n)) return false;
        const int seenCount = mSeen.GetCount();
        for (int j = 0; j < n; ++j) {
            const int c = corners[j];
            if (c >= 0 && c < seenCount) {
                if (mSeen[c] < 0) mSeen[c] = j;
                first[j] = mSeen[c];
            } else {
                // A corner naming no control point (a damaged mesh) stands for itself: a scan
                // for its first twin would make a long damaged polygon quadratic.
                first[j] = j;
            }
        }
        for (int j = 0; j < n; ++j)
            if (corners[j] >= 0 && corners[j] < seenCount) mSeen[corners[j]] = -1;
        return true;
    }

private:
    QelArray<int> mSeen;
};

// Whether the triangulator's triples are a triangulation of the polygon: at most n - 2 triangles,
// every index a corner of the polygon, none turned over, and together the polygon's area on its
// best plane (across its Newell normal). Polygons that visit a corner twice, fold or twist can come
// back with triangles missing or overlapping; those take the strip order instead. An empty answer
// stands only for a polygon whose corners lie on one line. Areas are taken about the first corner,
// so that a polygon far from the origin keeps its precision.
bool CoversPolygon(const QelVector4* points, int pointCount, const int* corners, int n, const int32_t* triples, int t)
{
    if (t > n - 2) return false;
    const QelVector4 o = PointAt(points, pointCount, corners[0]);
    auto at = [&](int j) {
        const QelVector4 p = PointAt(points, pointCount, corners[j]);
        return QelVector4(p.x - o.x, p.y - o.y, p.z - o.z, 0);
    };
    QelVector4 normal(0, 0, 0, 0), low(0, 0, 0, 0), high(0, 0, 0, 0);
    double fan = 0;
    for (int j = 0; j < n; ++j) {
        const QelVector4 a = at(j), b = at(j + 1 == n ? 0 : j + 1);
        const QelVector4 cross = a.CrossProduct(b);
        normal += cross;
        fan += cross.Length();
        low = QelVector4(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z), 0);
        high = QelVector4(std::max(high.x, a.x), std::max(high.y, a.y), std::max(high.z, a.z), 0);
    }
    const QelVector4 size = high - low;
    const double side = std::max(size.x, std::max(size.y, size.z));
    const double flat = 1e-9 * side * side;
    const double polygon = normal.Length();
    if (t == 0) return fan <= flat * n;
    if (polygon <= flat) return false;
    const QelVector4 unit(normal.x / polygon, normal.y / polygon, normal.z / polygon, 0);
    double covered = 0, magnitude = 0;
    for (int i = 0; i < 3 * t; i += 3) {
        for (int k = 0; k < 3; ++k)
            if (triples[i + k] < 0 || triples[i + k] >= n) return false;
        const QelVector4 a = at(triples[i]);
        const double twice = (at(triples[i + 1]) - a).CrossProduct(at(triples[i + 2]) - a).DotProduct(unit);
        covered += twice;
        magnitude += std::fabs(twice);
    }
    // Turned-over triangles would cancel area they do not cover.
    if (covered < magnitude * (1 - 1e-9)) return false;
    return std::fabs(covered - polygon) <= 1e-7 * std::max(polygon, magnitude) + flat;
}

} // namespace

int QelStripTriangleIndices(int* out, int n)
{
    if (!out || n < 3) return 0;
    const int total = 3 * (n - 2);
    int written = 0;
    out[written++] = 0;
    out[written++] = 1;
    out[written++] = 2;
    int a = 2, b = 3, g = 0, h = n - 1;
    while (b <= h && written < total) {
        out[written++] = a;
        out[written++] = b;
        out[written++] = g;
        if (written >= total) break;
        out[written++] = g;
        out[written++] = b;
        out[written++] = h;
        a = b;
        g = h;
        ++b;
        --h;
    }
    return written;
}

// ---------------------------------------------------------------------------------------------
// Material indices

QelLayerElement* QelGeometryConverter::PrepareMaterialIndices(QelMesh* mesh)
{
    if (!mesh) return nullptr;
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        QelLayerElementMaterial* element = mesh->GetLayer(l)->GetMaterials();
        if (!element || element->GetReferenceMode() != QelReferenceMode::Direct) continue;
        int m = 0;
        switch (element->GetMappingMode()) {
        case QelMappingMode::ByControlPoint: m = mesh->GetControlPointsCount(); break;
        case QelMappingMode::ByPolygonVertex: m = mesh->GetPolygonVertexCount(); break;
        case QelMappingMode::ByPolygon: m = mesh->GetPolygonCount(); break;
        case QelMappingMode::ByEdge: m = mesh->GetEdgeCount(); break;
        case QelMappingMode::AllSame: m = 1; break;
        default: m = 0; break;
        }
        element->SetReferenceMode(QelReferenceMode::IndexToDirect);
        QelConverterFillCounting(element->GetIndexArray(), m);
        return element;
    }
    return nullptr;
}

void QelGeometryConverter::RestoreMaterialIndices(QelLayerElement* element)
{
    if (!element) return;
    element->SetReferenceMode(QelReferenceMode::Direct);
    if (QelLayerElementArray* indices = element->GetIndexArray()) indices->Clear();
}

// ---------------------------------------------------------------------------------------------
// Elements

void QelGeometryConverter::ResizeTriangulatedElements(QelMesh* mesh, int polygonVertexCount, int polygonCount,
                                                      bool clear)
{
    if (!mesh) return;
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        const QelLayer* layer = mesh->GetLayer(l);
        for (int k = 0; k < kQelTriangulationSlotCount; ++k) {
            const QelConverterSlot& slot = kQelTriangulationSlots[k];
            QelLayerElement* element = layer->GetLayerElementOfType(slot.type, slot.uv);
            if (!element) continue;
            int count;
            if (element->GetMappingMode() == QelMappingMode::ByPolygonVertex)
                count = polygonVertexCount;
            else if (element->GetMappingMode() == QelMappingMode::ByPolygon)
                count = polygonCount;
            else
                continue;
            const QelReferenceMode reference = element->GetReferenceMode();
            if (reference != QelReferenceMode::Direct && reference != QelReferenceMode::Index &&
                reference != QelReferenceMode::IndexToDirect)
                continue;
            QelLayerElementArray* array = QelConverterValueArray(element);
            if (!array) continue;
            if (clear) array->Clear();
            array->Resize(count);
        }
    }
}

void QelGeometryConverter::RemapTriangleElements(const QelConverterElementPairs& pairs, const QelMesh* source, int p,
                                                 const int* localCorners, int c0, int d0, int t)
{
    int s, n;
    if (!PolygonRange(source, p, s, n) || n < 3 || t <= 0) return;
    for (int i = 0; i < pairs.items.GetCount(); ++i) {
        const QelConverterElementPair& pair = pairs.items[i];
        if (pair.mapping == int(QelMappingMode::ByPolygonVertex)) {
            if (t == 1) {
                for (int k = 0; k < 3; ++k) pair.Copy(int64_t(c0) + k, int64_t(s) + k);
            } else {
                // localCorners already hold the first corner with each control point.
                for (int q = 0; q < 3 * t; ++q) pair.Copy(int64_t(c0) + q, int64_t(s) + localCorners[q]);
            }
        } else {
            for (int q = 0; q < t; ++q) pair.Copy(int64_t(d0) + q, p);
        }
    }
}

void QelGeometryConverter::RemapStripElements(const QelConverterElementPairs& pairs, const QelMesh* source, int p,
                                              const int* localCorners, int c0, int d0)
{
    int s, n;
    if (!PolygonRange(source, p, s, n) || n < 3) return;
    for (int i = 0; i < pairs.items.GetCount(); ++i) {
        const QelConverterElementPair& pair = pairs.items[i];
        if (pair.mapping == int(QelMappingMode::ByPolygonVertex)) {
            for (int q = 0; q < 3 * (n - 2); ++q) pair.Copy(int64_t(c0) + q, int64_t(s) + localCorners[q]);
        } else {
            for (int q = 0; q < n - 2; ++q) pair.Copy(int64_t(d0) + q, p);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The two routines

QelMesh* QelGeometryConverter::BeginTriangulation(QelMesh* source, QelLayerElement*& switched)
{
    switched = nullptr;
    if (!source) return nullptr;
    QelMesh* mesh = QelMesh::Create(mManager, "");
    if (!mesh) return nullptr;
    switched = PrepareMaterialIndices(source);
    mesh->Copy(*source);
    // Per-polygon groups survive the split of a polygon; edge flags would not.
    const int smoothingLayers = mesh->GetLayerCountOfType(int(QelLayerElementType::Smoothing));
    for (int i = 0; i < smoothingLayers; ++i) EdgeSmoothingToSmoothingGroups(mesh, i);
    return mesh;
}

QelMesh* QelGeometryConverter::AbandonTriangulation(QelMesh* mesh, QelLayerElement* switched)
{
    mesh->Destroy();
    RestoreMaterialIndices(switched);
    return nullptr;
}

namespace {

// The per-polygon material index of layer 0's by-polygon indexed material element; -1 without one.
class PolygonMaterials {
public:
    explicit PolygonMaterials(QelMesh* mesh)
    {
        const QelLayer* layer = mesh->GetLayer(0);
        const QelLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
        if (!element || element->GetMappingMode() != QelMappingMode::ByPolygon ||
            element->GetReferenceMode() == QelReferenceMode::Direct)
            return;
        mArray = element->GetIndexArray();
        const int count = mArray ? mArray->GetCount() : 0;
        if (mArray) mItems = mArray->GetLocked<int>(kQelArrayLockRead);
        if (mItems) mCount = count;
    }
    ~PolygonMaterials()
    {
        if (mItems) mArray->Release(&mItems);
    }
    int At(int p) const { return p >= 0 && p < mCount ? mItems[p] : -1; }

private:
    QelLayerElementArray* mArray = nullptr;
    int* mItems = nullptr;
    int mCount = 0;
};

// The smoothing groups made from the source's edge flags on the working copy, kept before the
// copy's polygons are replaced: the triangles take their groups from here, not from the source,
// whose element still holds one flag per edge.
class ConvertedSmoothing {
public:
    ConvertedSmoothing(QelMesh* mesh, const QelMesh* source)
    {
        const int layers = std::min(mesh->GetLayerCount(), source->GetLayerCount());
        for (int l = 0; l < layers; ++l) {
            const QelLayerElement* made = mesh->GetLayer(l)->GetSmoothing();
            const QelLayerElement* given = source->GetLayer(l)->GetSmoothing();
            if (!made || !given || made->GetMappingMode() != QelMappingMode::ByPolygon ||
                made->GetReferenceMode() != QelReferenceMode::Direct ||
                given->GetMappingMode() != QelMappingMode::ByEdge)
                continue;
            QelLayerElementArray* array = made->GetDirectArray();
            const int count = array ? array->GetCount() : 0;
            int* items = count > 0 ? array->GetLocked<int>(kQelArrayLockRead) : nullptr;
            const int offset = mGroups.GetCount();
            const bool kept = items && mGroups.Resize(offset + count);
            if (kept) std::copy(items, items + count, mGroups.GetArray() + offset);
            if (items) array->Release(&items);
            if (!kept) continue;
            mTargets.Add(made);
            mOffsets.Add(offset);
            mCounts.Add(count);
        }
    }

    // Points the pairs of the converted elements at the kept groups.
    void Apply(QelConverterElementPairs& pairs)
    {
        for (int i = 0; i < pairs.items.GetCount(); ++i) {
            QelConverterElementPair& pair = pairs.items[i];
            for (int k = 0; k < mTargets.GetCount(); ++k) {
                if (pair.target != mTargets[k] || pair.itemSize != int(sizeof(int))) continue;
                QelConverterUnlockItems(pair.sourceArray, pair.sourceItems);
                pair.sourceArray = nullptr;
                pair.sourceItems = reinterpret_cast<uint8_t*>(mGroups.GetArray() + mOffsets[k]);
                pair.sourceCount = mCounts[k];
            }
        }
    }

private:
    QelArray<const QelLayerElement*> mTargets;
    QelArray<int> mOffsets, mCounts, mGroups;
};

} // namespace

QelMesh* QelGeometryConverter::TriangulateMesh(QelMesh* source, int* skippedPolygons)
{
    QelLayerElement* switched = nullptr;
    QelMesh* mesh = BeginTriangulation(source, switched);
    if (!mesh) return nullptr;

    ConvertedSmoothing smoothing(mesh, source);
    // The copy's polygons, edges and corner and polygon values are all made again from the
    // source: let them go before the new ones are built rather than beside them.
    mesh->ClearPolygons();
    mesh->SetEdgeCount(0);
    ResizeTriangulatedElements(mesh, 0, 0, true);
    const int polygonCount = source->GetPolygonCount();
    const int* vertices = source->GetPolygonVertices();
    const QelVector4* points = source->GetControlPoints();
    const int pointCount = source->GetControlPointsCount();

    // Local corners, three per triangle, for the whole mesh; sized once from the polygon sizes.
    int64_t total = 0;
    for (int p = 0; p < polygonCount; ++p) {
        int s, n;
        if (PolygonRange(source, p, s, n) && n >= 3) total += 3 * int64_t(n - 2);
    }
    QelArray<int> corners, triangles;
    if (total > INT32_MAX || !corners.Resize(int(total)) || !triangles.Resize(polygonCount))
        return AbandonTriangulation(mesh, switched);

    // One triangulator and its pools serve every polygon; each run resets them.
    QelPolygonTriangulator triangulator;
    QelTypedArray projected, result;
    projected.Init(&QelPoint2dTraits);
    result.Init(&QelIntTraits);
    QelArray<uint32_t> contour;
    QelArray<int> first;
    FirstCornerFinder finder(pointCount);
    int used = 0, skipped = 0;
    for (int p = 0; p < polygonCount; ++p) {
        int s, n;
        if (!PolygonRange(source, p, s, n) || n < 3) {
            ++skipped;
            continue;
        }
        const int* c = vertices + s;
        int t = 0;
        int* out = corners.GetArray() + used;
        if (n == 3) {
            out[0] = 0;
            out[1] = 1;
            out[2] = 2;
            t = 1;
        } else {
            bool ok = projected.Resize(n, nullptr) && (contour.GetCount() >= n + 1 || contour.Resize(n + 1));
            if (ok) {
                // The one closed contour 0, 1, ..., n - 1, 0; entries past it are left from larger
                // polygons, the length says where it stops.
                for (int j = 0; j < n; ++j) contour[j] = uint32_t(j);
                contour[n] = 0;
                ProjectPolygon(points, pointCount, c, n, projected.Items<QelPoint2d>());
                QelTypedArrayView view;
                view.InitView(projected.data, n);
                const int32_t length = n + 1;
                ok = triangulator.Triangulate(view, n, contour.GetArray(), &length, 1, true, result);
            }
            // The buffer holds n - 2 triangles for this polygon: a larger answer is no triangulation.
            if (ok) ok = CoversPolygon(points, pointCount, c, n, result.Items<int32_t>(), result.count / 3);
            if (ok) {
                t = result.count / 3;
                const int32_t* r = result.Items<int32_t>();
                for (int q = 0; q < 3 * t; ++q) out[q] = r[q];
            } else {
                t = QelStripTriangleIndices(out, n) / 3;
                ++skipped;
            }
            if (t >= 2 && finder.Find(c, n, first))
                for (int q = 0; q < 3 * t; ++q) out[q] = first[out[q]];
        }
        triangles[p] = t;
        used += 3 * t;
    }
    projected.Free();
    result.Free();

    mesh->ClearPolygons();
    ResizeTriangulatedElements(mesh, used, used / 3, true);
    {
        const PolygonMaterials materials(source);
        int at = 0;
        for (int p = 0; p < polygonCount; ++p) {
            int s, n;
            if (!PolygonRange(source, p, s, n)) continue;
            const int material = materials.At(p);
            for (int i = 0; i < triangles[p]; ++i, at += 3) {
                mesh->BeginPolygon(material, -1, -1, false);
                for (int k = 0; k < 3; ++k) mesh->AddPolygon(vertices[s + corners[at + k]], -1);
                mesh->EndPolygon();
            }
        }
    }
    {
        QelConverterElementPairs pairs;
        pairs.Collect(*mesh, *source, kQelTriangulationSlots, kQelTriangulationSlotCount);
        smoothing.Apply(pairs);
        int c0 = 0, d0 = 0;
        for (int p = 0; p < polygonCount; ++p) {
            const int t = triangles[p];
            RemapTriangleElements(pairs, source, p, corners.GetArray() + c0, c0, d0, t);
            c0 += 3 * t;
            d0 += t;
        }
    }
    // Edges made for the smoothing conversion of a source without edges would name old corners.
    if (source->GetEdgeCount() > 0)
        mesh->BuildEdges();
    else
        mesh->SetEdgeCount(0);
    RestoreMaterialIndices(switched);
    if (skippedPolygons) *skippedPolygons += skipped;
    return mesh;
}

QelMesh* QelGeometryConverter::TriangulateMeshByStrip(QelMesh* source, int* skippedPolygons)
{
    QelLayerElement* switched = nullptr;
    QelMesh* mesh = BeginTriangulation(source, switched);
    if (!mesh) return nullptr;

    ConvertedSmoothing smoothing(mesh, source);
    // The copy's corner and polygon values are made again from the source (its edges are kept:
    // they are remapped below).
    ResizeTriangulatedElements(mesh, 0, 0, true);
    const int polygonCount = source->GetPolygonCount();
    const int* vertices = source->GetPolygonVertices();
    int64_t cornerTotal = 0, triangleTotal = 0;
    for (int p = 0; p < polygonCount; ++p) {
        int s, n;
        if (!PolygonRange(source, p, s, n) || n < 3) continue;
        cornerTotal += 3 * int64_t(n) - 6;
        triangleTotal += n - 2;
    }
    const int sourceEdges = source->GetEdgeCount();
    const int sourceVertexCount = source->GetPolygonVertexCount();
    // Source polygon vertex -> the new polygon vertex that starts the same boundary edge; -1 for
    // the corners of dropped polygons, whose edges are dropped with them.
    QelArray<int> edgeMap;
    if (cornerTotal > INT32_MAX ||
        (sourceEdges > 0 && sourceVertexCount > 0 && !edgeMap.Resize(sourceVertexCount)))
        return AbandonTriangulation(mesh, switched);
    for (int i = 0; i < edgeMap.GetCount(); ++i) edgeMap[i] = -1;

    mesh->ClearPolygons();
    ResizeTriangulatedElements(mesh, int(cornerTotal), int(triangleTotal), true);

    // Lists of up to 511 entries stay in the fixed buffer; longer ones get a block of their own.
    int fixed[512];
    QelArray<int> large;
    QelArray<int> diagonals;
    int skipped = 0;
    {
        const PolygonMaterials materials(source);
        for (int p = 0; p < polygonCount; ++p) {
            int s, n;
            if (!PolygonRange(source, p, s, n) || n < 3) {
                ++skipped;
                continue;
            }
            const int F = mesh->GetPolygonVertexCount();
            const int entries = 3 * (n - 2);
            int* list = fixed;
            if (entries > 511) {
                if (!large.Resize(entries)) continue;
                list = large.GetArray();
            }
            QelStripTriangleIndices(list, n);
            const int material = materials.At(p);
            for (int q = 0; q < entries; q += 3) {
                mesh->BeginPolygon(material, -1, -1, false);
                for (int k = 0; k < 3; ++k) mesh->AddPolygon(vertices[s + list[q + k]], -1);
                mesh->EndPolygon();
            }
            if (edgeMap.GetCount() > 0) {
                if (n >= 4) {
                    diagonals.Add(F + 2);
                    for (int j = 1; j <= n - 4; ++j) diagonals.Add(F + 3 * j + 1);
                }
                // Each boundary edge (k, k + 1) starts at the strip corner of k whose next corner
                // in its triangle is k + 1.
                for (int q = 0; q < entries; ++q) {
                    const int from = list[q];
                    const int to = list[q % 3 == 2 ? q - 2 : q + 1];
                    if (to == (from + 1) % n) edgeMap[s + from] = F + q;
                }
            }
            large.Clear();
        }
    }
    {
        QelConverterElementPairs pairs;
        pairs.Collect(*mesh, *source, kQelTriangulationSlots, kQelTriangulationSlotCount);
        smoothing.Apply(pairs);
        int c0 = 0, d0 = 0;
        int scratch[512];
        for (int p = 0; p < polygonCount; ++p) {
            int s, n;
            if (!PolygonRange(source, p, s, n) || n < 3) continue;
            const int entries = 3 * (n - 2);
            int* list = scratch;
            if (entries > 511) {
                if (!large.Resize(entries)) {
                    c0 += entries;
                    d0 += n - 2;
                    continue;
                }
                list = large.GetArray();
            }
            QelStripTriangleIndices(list, n);
            RemapStripElements(pairs, source, p, list, c0, d0);
            c0 += entries;
            d0 += n - 2;
            large.Clear();
        }
    }

    if (edgeMap.GetCount() > 0) {
        // The copied source edges become their new polygon vertices, then the diagonals follow.
        QelArray<int> edges;
        for (int e = 0; e < sourceEdges; ++e) {
            const int start = mesh->GetEdgeStart(e);
            const int mapped = start >= 0 && start < edgeMap.GetCount() ? edgeMap[start] : -1;
            if (mapped >= 0) edges.Add(mapped);
        }
        for (int i = 0; i < diagonals.GetCount(); ++i) edges.Add(diagonals[i]);
        mesh->SetEdgeCount(edges.GetCount());
        for (int e = 0; e < edges.GetCount(); ++e) mesh->SetEdgeStart(e, edges[e]);
    } else {
        mesh->SetEdgeCount(0);
    }
    RestoreMaterialIndices(switched);
    if (skippedPolygons) *skippedPolygons += skipped;
    return mesh;
}
