// Mesh normals, their orientation check, tangents and binormals, and the per-corner normal and
// UV queries they use.
#include "sdk/geometry/QelMesh.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct QelMeshNormalSum {
    QelVector4 sum;
    int count;
};

QelVector4 QelMeshNormalOfSum(const QelMeshNormalSum& record)
{
    if (record.count < 1) return QelVector4(0.0, 0.0, 0.0, 1.0);
    QelVector4 normal = record.sum / double(record.count);
    normal.Normalize();
    return normal;
}

QelVector4 QelMeshCornerNormal(const QelVector4& previous, const QelVector4& corner, const QelVector4& next,
                               bool clockwise)
{
    const QelVector4 toNext = next - corner;
    const QelVector4 toPrevious = previous - corner;
    return clockwise ? toPrevious.CrossProduct(toNext) : toNext.CrossProduct(toPrevious);
}

// Where a per-corner item lands: its polygon vertex, or (an element mapped by control point
// because the counts happen to match) its control point. Null map: polygon-vertex order.
struct QelMeshOutputOrder {
    QelArray<int> byControlPoint;
    int At(int pv) const { return byControlPoint.GetCount() ? byControlPoint[pv] : pv; }
};

// One per corner of a polygon of three or more corners, stored at its polygon vertex. The
// corner's own tangent and binormal wait in the output arrays at that polygon vertex until its
// group is averaged (every group is read before any of its items is overwritten), and its normal
// is an index into the normals. Twelve bytes: a large mesh has millions of them.
struct QelMeshTangentRecord {
    int uvIndex;
    int normalIndex;  // -1: no normal resolved, read as zero
    int group : 31;
    unsigned live : 1;
};

// Working storage that is written before it is read: no zero fill (the tangent records of a
// large mesh run to hundreds of megabytes).
template <typename T> struct QelMeshRawBuffer {
    T* items = nullptr;
    QelMeshRawBuffer() = default;
    QelMeshRawBuffer(const QelMeshRawBuffer&) = delete;
    QelMeshRawBuffer& operator=(const QelMeshRawBuffer&) = delete;
    ~QelMeshRawBuffer() { QelFree(items); }
    bool Allocate(int count)
    {
        if (count <= 0) return true;
        items = static_cast<T*>(QelMalloc(size_t(count) * sizeof(T)));
        return items != nullptr;
    }
    T& operator[](int index) { return items[index]; }
};

// A locked element resolved per corner without repeated layer look-ups.
struct QelMeshElementReader {
    QelLayerElement* element = nullptr;
    QelMappingMode mapping = QelMappingMode::None;
    bool indexed = false;
    int* indices = nullptr;
    int indexCount = 0;

    bool Open(QelLayerElement* e)
    {
        element = e;
        if (!e) return false;
        mapping = e->GetMappingMode();
        indexed = e->GetReferenceMode() != QelReferenceMode::Direct;
        if (indexed) {
            QelLayerElementArray* array = e->GetIndexArray();
            indexCount = array ? array->GetCount() : 0;
            indices = indexCount > 0 ? array->GetLocked<int>(kQelArrayLockRead) : nullptr;
            if (!indices) indexCount = 0;
        }
        return true;
    }
    void Close()
    {
        if (indices) element->GetIndexArray()->Release<int>(&indices);
    }
    // The same rules as QelMesh::ResolveElementIndex, for a corner known to be valid.
    bool Resolve(int p, int pv, int cp, int& index) const
    {
        index = -1;
        int entry;
        switch (mapping) {
        case QelMappingMode::ByControlPoint: entry = cp; break;
        case QelMappingMode::ByPolygonVertex: entry = pv; break;
        case QelMappingMode::ByPolygon: entry = p; break;
        default: return false;
        }
        if (indexed) {
            if (entry < 0 || entry >= indexCount) return false;
            entry = indices[entry];
        }
        index = entry;
        return true;
    }
};

} // namespace

// ---- triangle frame ----

void QelComputeTriangleTangents(const QelVector4 positions[3], const QelVector4 normals[3], const QelVector2 uvs[3],
                                QelVector4 tangents[3], QelVector4 binormals[3])
{
    QelVector4 t, s;
    double* tAxis = t.Buffer();
    double* sAxis = s.Buffer();
    for (int a = 0; a < 3; ++a) {
        const QelVector4 e1(positions[1].Buffer()[a] - positions[0].Buffer()[a], uvs[1].x - uvs[0].x, uvs[1].y - uvs[0].y, 0.0);
        const QelVector4 e2(positions[2].Buffer()[a] - positions[0].Buffer()[a], uvs[2].x - uvs[0].x, uvs[2].y - uvs[0].y, 0.0);
        QelVector4 c = e1.CrossProduct(e2);
        c.Normalize();
        if (std::fabs(c.x) <= 1e-6) c.x = 1.0;
        tAxis[a] = -c.y / c.x;
        sAxis[a] = -c.z / c.x;
    }
    t.w = s.w = 0.0;
    double h = 0.0;
    for (int i = 0; i < 3; ++i) {
        tangents[i] = t - normals[i] * normals[i].DotProduct(t);
        tangents[i].Normalize();
        h += tangents[i].CrossProduct(s).DotProduct(normals[i]);
    }
    for (int i = 0; i < 3; ++i) {
        tangents[i].w = h >= 0.0 ? 1.0 : -1.0;
        binormals[i] = normals[i].CrossProduct(tangents[i]);
        binormals[i].Normalize();
        if (h < 0.0) {
            binormals[i].x = -binormals[i].x;
            binormals[i].y = -binormals[i].y;
            binormals[i].z = -binormals[i].z;
        }
    }
}

// ---- helpers shared by the generators ----

namespace {

// One record per control point with the corner cross products of every polygon added up.
bool QelMeshControlPointSums(const QelMesh& mesh, bool clockwise, QelArray<QelMeshNormalSum>& sums)
{
    const int count = mesh.GetControlPointsCount();
    sums.Clear();
    if (count > 0 && !sums.Resize(count)) return false;
    const QelVector4* points = mesh.GetControlPoints();
    const int* pv = mesh.GetPolygonVertices();
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        const int start = mesh.GetPolygonStart(p);
        const int size = mesh.GetPolygonSize(p);
        for (int j = 0; j < size; ++j) {
            const int c = pv[start + j];
            const int previous = pv[start + (j == 0 ? size - 1 : j - 1)];
            const int next = pv[start + (j + 1 == size ? 0 : j + 1)];
            QelMeshNormalSum& record = sums[c];
            record.sum += QelMeshCornerNormal(points[previous], points[c], points[next], clockwise);
            ++record.count;
        }
    }
    return true;
}

// Items of a per-corner element whose Init chose "by control point" (the polygon-vertex count
// equals the control-point count) must land at their control point. That is only possible when
// each control point is used by exactly one corner; otherwise the element is switched to
// by-polygon-vertex so every corner keeps its own item.
bool QelMeshPrepareOutputOrder(const QelMesh& mesh, QelLayerElement* element, QelMeshOutputOrder& order)
{
    order.byControlPoint.Clear();
    if (!element || element->GetMappingMode() != QelMappingMode::ByControlPoint) return true;
    const int count = mesh.GetPolygonVertexCount();
    if (count == 0) return true;
    QelArray<uint8_t> used;
    if (!used.Resize(count) || !order.byControlPoint.Resize(count)) return false;
    const int* pv = mesh.GetPolygonVertices();
    for (int k = 0; k < count; ++k) {
        const int c = pv[k];
        if (unsigned(c) >= unsigned(count) || used[c]) {
            order.byControlPoint.Clear();
            element->SetMappingMode(QelMappingMode::ByPolygonVertex);
            return true;
        }
        used[c] = 1;
        order.byControlPoint[k] = c;
    }
    return true;
}

} // namespace

// ---- normals ----

bool QelMesh::GenerateNormals(bool overwrite, bool byControlPoint, bool clockwise)
{
    QelLayer* layer = GetLayer(0);
    if (!layer) return false;
    QelLayerElementNormal* existing = layer->GetNormals();
    if (existing && !overwrite) return true;
    // The corners index the point and sum arrays: a mesh naming points it lacks gets no normals.
    if (!ValidatePolygonVertices()) return false;
    if (existing) existing->Clear();

    if (byControlPoint) {
        QelArray<QelMeshNormalSum> sums;
        if (!QelMeshControlPointSums(*this, clockwise, sums)) return false;
        InitNormals(0);
        QelLayerElementArray* direct = nullptr;
        if (!GetNormals(&direct)) return true;
        // Counts are read before the lock: a locked array refuses reads.
        const int count = direct->GetCount() < sums.GetCount() ? direct->GetCount() : sums.GetCount();
        // Every item is written, so the lock need not clear them first.
        QelVector4* items = direct->GetLocked<QelVector4>(kQelArrayLockReadWrite);
        if (!items) return true;
        for (int i = 0; i < count; ++i) items[i] = QelMeshNormalOfSum(sums[i]);
        direct->Release<QelVector4>(&items);
        return true;
    }

    // Smoothing first marks the smooth corners and their control-point normals.
    const int vertexCount = mPolygonVertices.GetCount();
    const int* pv = mPolygonVertices.GetArray();
    QelArray<QelMeshNormalSum> sums;
    QelArray<uint8_t> smooth;
    if (GetElementSmoothingCount() > 0) {
        if (!QelMeshControlPointSums(*this, clockwise, sums)) return false;
        if (vertexCount > 0 && !smooth.Resize(vertexCount)) return false;
        bool edgeStructures = false;
        const int smoothingCount = GetElementSmoothingCount();
        for (int f = 0; f < smoothingCount; ++f) {
            QelLayerElement* element = GetElementSmoothing(f);
            if (!element) continue;
            const QelMappingMode mapping = element->GetMappingMode();
            if (mapping != QelMappingMode::ByPolygon && mapping != QelMappingMode::ByEdge) continue;
            QelLayerElementArray* direct = element->GetDirectArray();
            const int directCount = direct ? direct->GetCount() : 0;
            int* values = directCount > 0 ? direct->GetLocked<int>(kQelArrayLockRead) : nullptr;
            if (!values) continue;
            if (mapping == QelMappingMode::ByPolygon) {
                QelMeshElementReader indices;
                indices.Open(element);
                for (int i = 0; i < mPolygons.GetCount(); ++i) {
                    int entry = i;
                    if (indices.indexed) entry = i < indices.indexCount ? indices.indices[i] : -1;
                    if (entry < 0 || entry >= directCount || values[entry] <= 0) continue;
                    std::memset(smooth.GetArray() + mPolygons[i].start, 1, size_t(mPolygons[i].size));
                }
                indices.Close();
            } else {
                if (!edgeStructures) {
                    BeginPolygonVertexEdgeMap();
                    BeginEdgeEndpointCache();
                    edgeStructures = true;
                }
                for (int i = 0; i < mPolygons.GetCount(); ++i) {
                    const int start = mPolygons[i].start;
                    const int size = mPolygons[i].size;
                    for (int k = 0; k < size; ++k) {
                        const int edge = GetEdgeOfPolygonVertex(i, k);
                        if (edge < 0 || edge >= directCount || values[edge] <= 0) continue;
                        int s = -1, t = -1;
                        GetEdgeEndpoints(edge, s, t);
                        for (int m = 0; m < size; ++m)
                            if (pv[start + m] == s || pv[start + m] == t) smooth[start + m] = 1;
                    }
                }
            }
            direct->Release<int>(&values);
        }
        for (int c = 0; c < sums.GetCount(); ++c) {
            sums[c].sum = QelMeshNormalOfSum(sums[c]);
            sums[c].count = 1;
        }
        // Released whether or not they were active before the call.
        EndEdgeEndpointCache();
        EndPolygonVertexEdgeMap();
    }

    InitNormals(vertexCount);
    QelMeshOutputOrder order;
    if (!QelMeshPrepareOutputOrder(*this, GetLayer(0) ? GetLayer(0)->GetNormals() : nullptr, order)) return false;
    QelLayerElementArray* direct = nullptr;
    if (!GetNormals(&direct) || direct->GetCount() < vertexCount) return true;
    QelVector4* items = direct->GetLocked<QelVector4>(kQelArrayLockReadWrite);
    if (!items) return true;
    const QelVector4* points = GetControlPoints();
    const bool smoothing = smooth.GetCount() > 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const int start = mPolygons[p].start;
        const int size = mPolygons[p].size;
        for (int j = 0; j < size; ++j) {
            const int k = start + j;
            const int c = pv[k];
            QelVector4 normal;
            if (smoothing && smooth[k]) {
                normal = sums[c].sum;
            } else {
                const int previous = pv[start + (j == 0 ? size - 1 : j - 1)];
                const int next = pv[start + (j + 1 == size ? 0 : j + 1)];
                // A unit corner normal is its own average; a degenerate corner gives (0, 0, 0, 1).
                normal = QelMeshCornerNormal(points[previous], points[c], points[next], clockwise);
                normal.Normalize();
            }
            normal.w = 1.0;
            items[order.At(k)] = normal;
        }
    }
    direct->Release<QelVector4>(&items);
    return true;
}

bool QelMesh::CheckCounterClockwiseNormals()
{
    const QelLayer* layer = GetLayer(0);
    QelLayerElementNormal* element = layer ? layer->GetNormals() : nullptr;
    if (!element) return false;
    QelLayerElementArray* direct = element->GetDirectArray();
    const int directCount = direct ? direct->GetCount() : 0;
    if (directCount == 0) return false;
    const int controlPoints = GetControlPointsCount();
    const bool indexed = element->GetReferenceMode() != QelReferenceMode::Direct;
    QelLayerElementArray* indexArray = element->GetIndexArray();
    if (indexed && (!indexArray || indexArray->GetCount() != controlPoints)) return false;
    if (!ValidatePolygonVertices()) return false;
    QelArray<QelMeshNormalSum> sums;
    if (!QelMeshControlPointSums(*this, false, sums)) return false;

    QelVector4* stored = direct->GetLocked<QelVector4>(kQelArrayLockRead);
    if (!stored) return false;
    int* indices = nullptr;
    if (indexed) {
        indices = indexArray->GetLocked<int>(kQelArrayLockRead);
        if (!indices && controlPoints > 0) {
            direct->Release<QelVector4>(&stored);
            return false;
        }
    }
    bool matched = false;
    for (int i = 0; i < controlPoints && !matched; ++i) {
        const int at = indices ? indices[i] : i;
        if (at < 0 || at >= directCount) continue;
        const QelVector4 computed = QelMeshNormalOfSum(sums[i]);
        const QelVector4 difference = stored[at] - computed;
        matched = difference.Length() < 0.01;
    }
    if (indices) indexArray->Release<int>(&indices);
    direct->Release<QelVector4>(&stored);
    return matched;
}

// ---- per-corner queries ----

bool QelMesh::ResolveElementIndex(QelLayerElement* element, int p, int v, int& index) const
{
    index = -1;
    if (!element || p < 0 || p >= mPolygons.GetCount() || v < 0 || v >= mPolygons[p].size) return false;
    const int64_t pv = int64_t(mPolygons[p].start) + v;
    int entry;
    switch (element->GetMappingMode()) {
    case QelMappingMode::ByControlPoint:
        if (pv < 0 || pv >= mPolygonVertices.GetCount()) return false;
        entry = mPolygonVertices[int(pv)];
        break;
    case QelMappingMode::ByPolygonVertex: entry = int(pv); break;
    case QelMappingMode::ByPolygon: entry = p; break;
    default: return false;
    }
    if (element->GetReferenceMode() != QelReferenceMode::Direct) {
        QelLayerElementArray* indices = element->GetIndexArray();
        if (!indices || entry < 0 || entry >= indices->GetCount()) return false;
        entry = indices->GetAt<int>(entry);
    }
    index = entry;
    return true;
}

bool QelMesh::GetPolygonVertexNormal(int p, int v, QelVector4& normal) const
{
    QelLayerElement* element = GetElementNormal(0);
    int index = -1;
    if (!element || !ResolveElementIndex(element, p, v, index)) return false;
    QelLayerElementArray* direct = element->GetDirectArray();
    if (!direct || index < 0 || index >= direct->GetCount()) return false;
    normal = direct->GetAt<QelVector4>(index);
    return true;
}

bool QelMesh::GetPolygonVertexNormals(QelArray<QelVector4>& normals) const
{
    normals.Clear();
    const int count = mPolygonVertices.GetCount();
    if (count > 0 && !normals.Resize(count)) return false;
    int k = 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p)
        for (int v = 0; v < mPolygons[p].size; ++v, ++k)
            if (k >= count || !GetPolygonVertexNormal(p, v, normals[k])) {
                normals.Clear();
                return false;
            }
    return true;
}

bool QelMesh::GetPolygonVertexUV(int p, int v, const char* uvSetName, QelVector2& uv, bool& unmapped) const
{
    QelLayerElementUV* element = GetElementUV(uvSetName);
    int index = -1;
    if (!element || !ResolveElementIndex(element, p, v, index)) return false;
    unmapped = index == -1;
    if (unmapped) return true;
    QelLayerElementArray* direct = element->GetDirectArray();
    if (!direct || index < 0 || index >= direct->GetCount()) return false;
    uv = direct->GetAt<QelVector2>(index);
    return true;
}

bool QelMesh::GetPolygonVertexUVs(const char* uvSetName, QelArray<QelVector2>& uvs,
                                  QelArray<int>* unmappedPolygonVertices) const
{
    uvs.Clear();
    const int count = mPolygonVertices.GetCount();
    if (count > 0 && !uvs.Resize(count)) return false;
    if (unmappedPolygonVertices) unmappedPolygonVertices->Clear();
    QelLayerElementUV* element = GetElementUV(uvSetName);
    QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
    if (!direct) {
        uvs.Clear();
        return false;
    }
    const int directCount = direct->GetCount();
    int k = 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        for (int v = 0; v < mPolygons[p].size; ++v, ++k) {
            int index = -1;
            if (k >= count || !ResolveElementIndex(element, p, v, index) || index < -1 || index >= directCount) {
                uvs.Clear();
                return false;
            }
            if (index == -1) {
                uvs[k] = QelVector2(0.0, 0.0);
                if (unmappedPolygonVertices) unmappedPolygonVertices->Add(k);
            } else {
                uvs[k] = direct->GetAt<QelVector2>(index);
            }
        }
    }
    return true;
}

// ---- tangents ----

bool QelMesh::GenerateTangents(const char* uvSetName, bool overwrite)
{
    if (!uvSetName) return false;
    for (int i = 0; i < GetLayerCount(); ++i)
        for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t)
            if (QelLayerElementUV* uv = GetLayer(i)->GetUVs(t); uv && std::strcmp(uv->GetName(), uvSetName) == 0)
                return GenerateTangentsForElement(uv, i, overwrite);
    return false;
}

bool QelMesh::GenerateTangents(int uvLayerIndex, bool overwrite)
{
    const QelLayer* layer = GetLayer(uvLayerIndex);
    QelLayerElementUV* uv = layer ? layer->GetUVs(QelLayer::kFirstChannel) : nullptr;
    return uv && GenerateTangentsForElement(uv, uvLayerIndex, overwrite);
}

bool QelMesh::GenerateTangentsForAllUVSets(bool overwrite)
{
    if (GetLayerCount() == 0) return false;
    bool result = true;
    for (int i = 0; i < GetLayerCount(); ++i)
        for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t) {
            QelLayerElementUV* uv = GetLayer(i)->GetUVs(t);
            if (!uv) continue;
            result = GenerateTangentsForElement(uv, i, overwrite);
            if (!result) break;
        }
    return result;
}

bool QelMesh::GenerateTangentsForElement(QelLayerElementUV* uvElement, int layerIndex, bool overwrite)
{
    const QelLayer* layer = GetLayer(0);
    if (!uvElement || !layer || !layer->GetNormals() || layerIndex < 0) return false;
    if (!overwrite && layer->GetTangents()) return true;
    if (!ValidatePolygonVertices()) return false;
    return GenerateTangentsInto(uvElement, layerIndex);
}

bool QelMesh::GenerateTangentsInto(QelLayerElementUV* uvElement, int layerIndex)
{
    const int vertexCount = mPolygonVertices.GetCount();
    const int controlPoints = GetControlPointsCount();
    const int* pv = mPolygonVertices.GetArray();
    const QelVector4* points = GetControlPoints();

    QelMeshRawBuffer<QelMeshTangentRecord> records;
    QelMeshRawBuffer<int> bucket;
    QelArray<int> bucketStart;
    if (!records.Allocate(vertexCount) || !bucket.Allocate(vertexCount)) return false;
    if (!bucketStart.Resize(controlPoints + 1)) return false;

    // The outputs: zero items, one per corner (or per point when the counts match and each
    // point has one corner; see QelMeshPrepareOutputOrder).
    InitTangents(vertexCount, layerIndex, uvElement->GetName());
    InitBinormals(vertexCount, layerIndex, uvElement->GetName());
    const QelLayer* target = GetLayer(layerIndex);
    QelMeshOutputOrder tangentOrder, binormalOrder;
    if (!target || !QelMeshPrepareOutputOrder(*this, target->GetTangents(), tangentOrder) ||
        !QelMeshPrepareOutputOrder(*this, target->GetBinormals(), binormalOrder))
        return true;
    QelLayerElementArray* tangentArray = nullptr;
    QelLayerElementArray* binormalArray = nullptr;
    GetTangents(&tangentArray, layerIndex);
    GetBinormals(&binormalArray, layerIndex);
    if (!tangentArray || !binormalArray || tangentArray->GetCount() < vertexCount ||
        binormalArray->GetCount() < vertexCount)
        return true;
    QelVector4* tangents = tangentArray->GetLocked<QelVector4>(kQelArrayLockReadWrite);
    QelVector4* binormals = tangents ? binormalArray->GetLocked<QelVector4>(kQelArrayLockReadWrite) : nullptr;
    if (!binormals) {
        if (tangents) tangentArray->Release<QelVector4>(&tangents);
        return true;
    }

    // Corner inputs: the first normal element and the named UV set, read once and resolved per corner.
    QelLayerElement* normalElement = GetElementNormal(0);
    QelLayerElementUV* namedUV = GetElementUV(uvElement->GetName());
    QelMeshElementReader normalReader, uvIndexReader, namedReader;
    normalReader.Open(normalElement);
    uvIndexReader.Open(uvElement);
    namedReader.Open(namedUV);
    QelLayerElementArray* normalArray = normalElement ? normalElement->GetDirectArray() : nullptr;
    QelLayerElementArray* uvArray = namedUV ? namedUV->GetDirectArray() : nullptr;
    const int normalCount = normalArray ? normalArray->GetCount() : 0;
    const int uvCount = uvArray ? uvArray->GetCount() : 0;
    QelVector4* normals = normalCount > 0 ? normalArray->GetLocked<QelVector4>(kQelArrayLockRead) : nullptr;
    QelVector2* uvs = uvCount > 0 ? uvArray->GetLocked<QelVector2>(kQelArrayLockRead) : nullptr;
    const QelVector4 zero;
    auto normalOf = [&](int index) -> const QelVector4& { return index >= 0 ? normals[index] : zero; };

    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const int start = mPolygons[p].start;
        const int n = mPolygons[p].size;
        if (n < 3) continue;
        for (int f = 0; f + 2 < n; ++f) {
            const int corner[3] = {0, f + 1, f + 2};
            QelVector4 positions[3], triangleNormals[3];
            QelVector2 triangleUVs[3];
            int uvIndices[3], normalIndices[3];
            for (int i = 0; i < 3; ++i) {
                const int at = start + corner[i];
                const int c = pv[at];
                positions[i] = points[c];
                int index = -1;
                // A corner whose normal cannot be resolved contributes a zero normal.
                normalIndices[i] = normals && normalReader.Resolve(p, at, c, index) && index >= 0 && index < normalCount
                                       ? index
                                       : -1;
                triangleNormals[i] = normalOf(normalIndices[i]);
                uvIndexReader.Resolve(p, at, c, uvIndices[i]);
                triangleUVs[i] = QelVector2(0.0, 0.0);
                if (uvs && namedReader.Resolve(p, at, c, index) && index >= 0 && index < uvCount)
                    triangleUVs[i] = uvs[index];
            }
            QelVector4 frameTangents[3], frameBinormals[3];
            QelComputeTriangleTangents(positions, triangleNormals, triangleUVs, frameTangents, frameBinormals);
            // Corners 0 and 1 take triangle 0's frame, corner f + 2 that of triangle f.
            for (int i = f == 0 ? 0 : 2; i < 3; ++i) {
                const int at = start + corner[i];
                tangents[tangentOrder.At(at)] = frameTangents[i];
                binormals[binormalOrder.At(at)] = frameBinormals[i];
                records[at] = QelMeshTangentRecord{uvIndices[i], normalIndices[i], -1, 1};
            }
        }
    }

    // Each control point's corners, in the order their records were made (polygon-vertex order).
    auto eachCorner = [&](auto visit) {
        for (int p = 0; p < mPolygons.GetCount(); ++p)
            if (mPolygons[p].size >= 3)
                for (int at = mPolygons[p].start, end = at + mPolygons[p].size; at < end; ++at) visit(at);
    };
    eachCorner([&](int at) { ++bucketStart[pv[at] + 1]; });
    for (int c = 0; c < controlPoints; ++c) bucketStart[c + 1] += bucketStart[c];
    // Filling advances each start to the next one's; shifting them back restores the starts.
    eachCorner([&](int at) { bucket[bucketStart[pv[at]]++] = at; });
    for (int c = controlPoints; c > 0; --c) bucketStart[c] = bucketStart[c - 1];
    bucketStart[0] = 0;

    for (int c = 0; c < controlPoints; ++c) {
        QelMeshTangentRecord* r = records.items;
        const int* list = bucket.items + bucketStart[c];
        const int m = bucketStart[c + 1] - bucketStart[c];
        int g = 0;
        for (int j = 0; j < m; ++j) {
            QelMeshTangentRecord& first = r[list[j]];
            if (first.group == -1) first.group = g;
            const QelVector4& firstNormal = normalOf(first.normalIndex);
            const double firstSide = tangents[tangentOrder.At(list[j])].w;
            for (int k = j + 1; k < m; ++k) {
                QelMeshTangentRecord& other = r[list[k]];
                const QelVector4& otherNormal = normalOf(other.normalIndex);
                const bool match = std::fabs(otherNormal.x - firstNormal.x) <= 1e-6 &&
                                   std::fabs(otherNormal.y - firstNormal.y) <= 1e-6 &&
                                   std::fabs(otherNormal.z - firstNormal.z) <= 1e-6 &&
                                   std::fabs(otherNormal.w - firstNormal.w) <= 1e-6 &&
                                   other.uvIndex == first.uvIndex &&
                                   tangents[tangentOrder.At(list[k])].w == firstSide;
                if (match) other.group = first.group;
                if (other.group == -1) other.group = ++g;
            }
        }
        for (int j = 0; j < m; ++j) {
            QelMeshTangentRecord& first = r[list[j]];
            if (!first.live) continue;
            QelVector4 t = tangents[tangentOrder.At(list[j])];
            QelVector4 b = binormals[binormalOrder.At(list[j])];
            for (int k = j + 1; k < m; ++k) {
                QelMeshTangentRecord& other = r[list[k]];
                if (other.group != first.group) continue;
                t += tangents[tangentOrder.At(list[k])];
                b += binormals[binormalOrder.At(list[k])];
                other.live = 0;
            }
            t.Normalize();
            b.Normalize();
            t.w = t.w >= 0.0 ? 1.0 : -1.0;
            b.w = b.w >= 0.0 ? 1.0 : -1.0;
            for (int k = j; k < m; ++k) {
                const QelMeshTangentRecord& other = r[list[k]];
                if (k != j && other.group != first.group) continue;
                tangents[tangentOrder.At(list[k])] = t;
                binormals[binormalOrder.At(list[k])] = b;
            }
        }
    }

    normalReader.Close();
    uvIndexReader.Close();
    namedReader.Close();
    if (normals) normalArray->Release<QelVector4>(&normals);
    if (uvs) uvArray->Release<QelVector2>(&uvs);
    tangentArray->Release<QelVector4>(&tangents);
    binormalArray->Release<QelVector4>(&binormals);
    return true;
}
