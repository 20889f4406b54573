// Mesh edges: generation, lookups, editing and the edge/polygon maps.
#include "sdk/geometry/QelMesh.h"

#include "sdk/core/QelMemory.h"

#include <algorithm>
#include <cstdint>

namespace {

struct QelMeshEdgesKeyed {
    uint64_t key;
    int edge;
};

} // namespace

// ---- generation ----

template <typename Record> bool QelMesh::GenerateEdges(Record record) const
{
    // Per control point, a chain of the edges that start there: head, then next per edge. The
    // chains replace an ordered multimap; only membership is asked of them.
    if (!ValidatePolygonVertices()) return false;
    const int vertexCount = mPolygonVertices.GetCount();
    const int controlPoints = GetControlPointsCount();
    QelArray<int> head, next, endVertex;
    if (controlPoints > 0 && !head.Resize(controlPoints)) return false;
    if (vertexCount > 0 && (!next.Resize(vertexCount) || !endVertex.Resize(vertexCount))) return false;
    std::fill_n(head.GetArray(), controlPoints, -1);
    const int* pv = mPolygonVertices.GetArray();
    int edges = 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const int s = mPolygons[p].start;
        const int n = mPolygons[p].size;
        for (int j = 0; j < n; ++j) {
            const int a = pv[s + j];
            const int end = s + (j + 1 == n ? 0 : j + 1);
            const int b = pv[end];
            bool exists = false;
            for (int k = head[a]; k >= 0 && !exists; k = next[k]) exists = pv[endVertex[k]] == b;
            for (int k = head[b]; k >= 0 && !exists; k = next[k]) exists = pv[endVertex[k]] == a;
            if (exists) continue;
            record(s + j, edges);
            next[edges] = head[a];
            endVertex[edges] = end;
            head[a] = edges;
            ++edges;
        }
    }
    return true;
}

bool QelMesh::BuildEdges()
{
    mEdges.Clear();
    const int vertexCount = mPolygonVertices.GetCount();
    // No mesh has more edges than corners: size once, trim after.
    if (vertexCount == 0) return ValidatePolygonVertices();
    if (!mEdges.Resize(vertexCount)) return false;
    int count = 0;
    int* items = mEdges.GetArray();
    if (!GenerateEdges([&](int start, int) { items[count++] = start; })) {
        mEdges.Clear();
        return false;
    }
    mEdges.Resize(count);
    return true;
}

// ---- array access ----

int QelMesh::GetEdgePolygon(int edge) const
{
    if (edge < 0 || edge >= mEdges.GetCount()) return -1;
    return PolygonOfVertex(mEdges[edge]);
}

void QelMesh::SetEdgeCount(int count)
{
    if (count < 0) return;
    mEdges.Resize(count);
}

int QelMesh::GetEdgeStart(int edge) const { return edge >= 0 && edge < mEdges.GetCount() ? mEdges[edge] : -1; }

void QelMesh::SetEdgeStart(int edge, int polygonVertex)
{
    if (edge >= 0 && edge < mEdges.GetCount()) mEdges[edge] = polygonVertex;
}

// ---- queries ----

int QelMesh::FindEdge(int a, int b, bool& reversed, int limit) const
{
    const int controlPoints = GetControlPointsCount();
    if (a < 0 || b < 0 || a >= controlPoints || b >= controlPoints) return -1;
    const int edgeCount = mEdges.GetCount();
    if (limit > edgeCount) return -1;
    const int last = limit == -1 ? edgeCount : limit;
    const int vertexCount = mPolygonVertices.GetCount();
    for (int i = 0; i < last; ++i) {
        const int start = mEdges[i];
        if (start < 0 || start >= vertexCount) continue;
        const int s = mPolygonVertices[start];
        if (s != a && s != b) continue;
        const int p = PolygonOfVertex(start);
        if (p < 0) continue;
        const int e = NextVertexOf(p, start);
        if (s == a && e == b) {
            reversed = false;
            return i;
        }
        if (s == b && e == a) {
            reversed = true;
            return i;
        }
    }
    return -1;
}

int QelMesh::LookupEdgeStart(int a, int b, bool& fromB) const
{
    const EdgeTables& tables = Tables();
    if (a < 0 || a >= tables.cornerCounts.GetCount()) return -1;
    const int vertexCount = mPolygonVertices.GetCount();
    const int from = tables.cornerOffsets[a];
    const int to = from + tables.cornerCounts[a];
    for (int i = from; i < to; ++i) {
        const CornerPair& corner = tables.cornerPairs[i];
        if (corner.polygon >= mPolygons.GetCount()) continue;
        const QelMeshPolygon& polygon = mPolygons[corner.polygon];
        const int w = corner.corner;
        const int prev = polygon.start + (w == 0 ? polygon.size - 1 : w - 1);
        const int next = polygon.start + (w + 1 == polygon.size ? 0 : w + 1);
        if (prev < 0 || prev >= vertexCount || next < 0 || next >= vertexCount) continue;
        if (mPolygonVertices[prev] == b) {
            fromB = true;
            return prev;
        }
        if (mPolygonVertices[next] == b) {
            fromB = false;
            return polygon.start + w;
        }
    }
    return -1;
}

int QelMesh::GetEdgeOfPolygonVertex(int p, int v) const
{
    if (p < 0 || p >= mPolygons.GetCount()) return -1;
    const QelMeshPolygon& polygon = mPolygons[p];
    if (v < 0 || v >= polygon.size) return -1;
    const int a = GetPolygonVertex(p, v);
    const int b = NextVertexOf(p, polygon.start + v);
    const QelArray<int>& map = Tables().polygonVertexEdgeMap;
    if (mEdgeLookupActive && map.GetCount() != 0) {
        bool fromB = false;
        const int start = LookupEdgeStart(a, b, fromB);
        return start >= 0 && start < map.GetCount() ? map[start] : -1;
    }
    bool reversed = false;
    return FindEdge(a, b, reversed, -1);
}

void QelMesh::GetEdgeEndpoints(int edge, int& start, int& end) const
{
    start = end = -1;
    if (edge < 0 || edge >= mEdges.GetCount()) return;
    const int pv = mEdges[edge];
    const int vertexCount = mPolygonVertices.GetCount();
    // An edge start read from a file may point anywhere; it names no corner then.
    if (pv < 0 || pv >= vertexCount) return;
    start = mPolygonVertices[pv];
    const QelArray<int>& cache = Tables().edgeEndCache;
    if (mEdgeEndCacheActive && cache.GetCount() == vertexCount) {
        const int cached = cache[pv];
        end = cached != -1 ? cached : (pv + 1 < vertexCount ? mPolygonVertices[pv + 1] : -1);
        return;
    }
    end = NextVertexOf(PolygonOfVertex(pv), pv);
}

// ---- auxiliary structures ----

QelMesh::EdgeTables* QelMesh::MakeEdgeTables()
{
    if (!mEdgeTables) mEdgeTables = QelNew<EdgeTables>();
    return mEdgeTables;
}

const QelMesh::EdgeTables& QelMesh::Tables() const
{
    static const EdgeTables kNone;
    return mEdgeTables ? *mEdgeTables : kNone;
}

void QelMesh::BeginEdgeEndpointCache()
{
    if (mEdgeEndCacheActive) return;
    EdgeTables* tables = MakeEdgeTables();
    if (!tables) return;
    QelArray<int>& cache = tables->edgeEndCache;
    const int vertexCount = mPolygonVertices.GetCount();
    if (!cache.Resize(vertexCount)) return;
    std::fill_n(cache.GetArray(), vertexCount, -1);
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const QelMeshPolygon& polygon = mPolygons[p];
        const int64_t last = int64_t(polygon.start) + polygon.size - 1;
        if (polygon.size <= 0 || polygon.start < 0 || last >= vertexCount) continue;
        cache[int(last)] = mPolygonVertices[polygon.start];
    }
    mEdgeEndCacheActive = true;
}

void QelMesh::EndEdgeEndpointCache()
{
    if (mEdgeTables) mEdgeTables->edgeEndCache.Clear();
    mEdgeEndCacheActive = false;
}

void QelMesh::ReleaseEdgeLookup()
{
    if (EdgeTables* tables = mEdgeTables) {
        tables->cornerPairs.Clear();
        tables->cornerOffsets.Clear();
        tables->cornerCounts.Clear();
        tables->endpointSets.DestroyItemsAndClear();
        tables->endpointSetsBuilt = false;
        tables->polygonVertexEdgeMap.Clear();
    }
    mEdgeLookupActive = false;
}

void QelMesh::EndEdgeLookup() { ReleaseEdgeLookup(); }

void QelMesh::BeginEdgeLookup()
{
    if (mEdgeLookupActive) return;
    EndEdgeLookup();
    // Begin always leaves the end cache released.
    EndEdgeEndpointCache();
    if (!ValidatePolygonVertices()) return;
    EdgeTables* tables = MakeEdgeTables();
    if (!tables) return;
    QelArray<CornerPair>& cornerPairs = tables->cornerPairs;
    QelArray<int>& cornerOffsets = tables->cornerOffsets;
    QelArray<int>& cornerCounts = tables->cornerCounts;
    const int controlPoints = GetControlPointsCount();
    const int vertexCount = mPolygonVertices.GetCount();
    bool sized = cornerCounts.Resize(controlPoints) && cornerOffsets.Resize(controlPoints + 1) &&
                 cornerPairs.Resize(vertexCount) && tables->endpointSets.Resize(controlPoints);
    QelArray<int> filled;
    sized = sized && filled.Resize(controlPoints);
    if (!sized) {
        ReleaseEdgeLookup();
        return;
    }
    const int* pv = mPolygonVertices.GetArray();
    std::fill_n(cornerCounts.GetArray(), controlPoints, 0);
    for (int k = 0; k < vertexCount; ++k) ++cornerCounts[pv[k]];
    cornerOffsets[0] = 0;
    for (int c = 0; c < controlPoints; ++c) cornerOffsets[c + 1] = cornerOffsets[c] + cornerCounts[c];
    std::fill_n(filled.GetArray(), controlPoints, 0);
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const QelMeshPolygon& polygon = mPolygons[p];
        for (int w = 0; w < polygon.size; ++w) {
            const int c = pv[polygon.start + w];
            cornerPairs[cornerOffsets[c] + filled[c]++] = CornerPair{p, w};
        }
    }
    // The end-point sets start empty (null slots) and are filled from the edges when first needed.
    std::fill_n(tables->endpointSets.GetArray(), controlPoints, nullptr);
    tables->endpointSetsBuilt = false;
    mEdgeLookupActive = true;
}

bool QelMesh::InsertEndpoint(int from, int to)
{
    if (!mEdgeTables || from < 0 || from >= mEdgeTables->endpointSets.GetCount()) return false;
    EndpointSet*& set = mEdgeTables->endpointSets[from];
    if (!set) set = QelNew<EndpointSet>();
    return set && set->Insert(to).node != nullptr;
}

bool QelMesh::EndpointSetHas(int from, int to) const
{
    const QelArray<EndpointSet*>& sets = Tables().endpointSets;
    if (from < 0 || from >= sets.GetCount()) return false;
    const EndpointSet* set = sets[from];
    return set && set->Find(to) != nullptr;
}

bool QelMesh::EnsureEndpointSets()
{
    // An active lookup has its tables.
    if (!mEdgeLookupActive || !mEdgeTables) return false;
    if (mEdgeTables->endpointSetsBuilt) return true;
    for (int i = 0; i < mEdges.GetCount(); ++i) {
        int start = -1, end = -1;
        GetEdgeEndpoints(i, start, end);
        if (start >= 0 && end >= 0 && !InsertEndpoint(start, end)) return false;
    }
    mEdgeTables->endpointSetsBuilt = true;
    return true;
}

void QelMesh::BeginPolygonVertexEdgeMap()
{
    BeginEdgeLookup();
    if (!mEdgeLookupActive || !mEdgeTables) return;
    QelArray<int>& edgeMap = mEdgeTables->polygonVertexEdgeMap;
    const int vertexCount = mPolygonVertices.GetCount();
    if (edgeMap.GetCount() < vertexCount && !edgeMap.Resize(vertexCount)) return;
    int* map = edgeMap.GetArray();
    GenerateEdges([&](int start, int number) { map[start] = number; });
}

void QelMesh::EndPolygonVertexEdgeMap()
{
    if (mEdgeTables) mEdgeTables->polygonVertexEdgeMap.Clear();
    EndEdgeLookup();
}

// ---- editing ----

int QelMesh::SetEdge(int edge, int a, int b, bool checkExisting, int limit)
{
    const int controlPoints = GetControlPointsCount();
    if (a < 0 || b < 0 || a >= controlPoints || b >= controlPoints) return -1;
    if (edge < 0 || edge >= mEdges.GetCount()) return -1;
    const bool lookup = mEdgeLookupActive && EnsureEndpointSets();
    if (checkExisting) {
        if (lookup) {
            if (EndpointSetHas(a, b) || EndpointSetHas(b, a)) return -2;
        } else {
            bool reversed = false;
            if (FindEdge(a, b, reversed, limit) >= 0) return -2;
        }
    }
    if (lookup) {
        bool fromB = false;
        const int start = LookupEdgeStart(a, b, fromB);
        if (start < 0) return -1;
        mEdges[edge] = start;
        if (fromB)
            InsertEndpoint(b, a);
        else
            InsertEndpoint(a, b);
        return edge;
    }
    const int* pv = mPolygonVertices.GetArray();
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const QelMeshPolygon& polygon = mPolygons[p];
        for (int w = 0; w < polygon.size; ++w) {
            const int j = polygon.start + w;
            const int k = w + 1 == polygon.size ? polygon.start : j + 1;
            if (j < 0 || j >= mPolygonVertices.GetCount() || k < 0 || k >= mPolygonVertices.GetCount()) continue;
            if ((pv[j] == a && pv[k] == b) || (pv[j] == b && pv[k] == a)) {
                mEdges[edge] = j;
                return edge;
            }
        }
    }
    return -1;
}

int QelMesh::AppendEdge(int a, int b, bool checkExisting)
{
    bool reversed = false;
    if (checkExisting && FindEdge(a, b, reversed, -1) >= 0) return -1;
    const int index = mEdges.Add(0);
    if (index < 0) return -1;
    const int result = SetEdge(index, a, b, false, -1);
    if (result < 0) {
        mEdges.RemoveLast();
        return result;
    }
    return index;
}

int QelMesh::AppendEdgeOfPolygonVertex(int p, int v)
{
    if (p < 0 || p >= mPolygons.GetCount() || v < 0 || v >= mPolygons[p].size) return -1;
    const int a = GetPolygonVertex(p, v);
    const int b = NextVertexOf(p, mPolygons[p].start + v);
    bool reversed = false;
    if (FindEdge(a, b, reversed, -1) >= 0) return -1;
    return AppendEdge(a, b, false);
}

bool QelMesh::SetEdgeOfPolygonVertex(int edge, int p, int v)
{
    if (edge < 0 || edge >= mEdges.GetCount()) return false;
    if (p < 0 || p >= mPolygons.GetCount() || v < 0 || v >= mPolygons[p].size) return false;
    const int a = GetPolygonVertex(p, v);
    const int b = NextVertexOf(p, mPolygons[p].start + v);
    bool reversed = false;
    if (FindEdge(a, b, reversed, -1) >= 0) return false;
    mEdges[edge] = mPolygons[p].start + v;
    return true;
}

// ---- edge / polygon maps ----

void QelMesh::BuildEdgePolygonMaps(QelMeshComponentMap& edgeToPolygons, QelMeshComponentMap& polygonToEdges)
{
    edgeToPolygons.items.Clear();
    edgeToPolygons.offsets.Clear();
    polygonToEdges.items.Clear();
    polygonToEdges.offsets.Clear();
    if (!mEdgeLookupActive) BeginEdgeLookup();
    if (!mEdgeLookupActive) return;

    const int polygonCount = mPolygons.GetCount();
    const int vertexCount = mPolygonVertices.GetCount();
    const int edgeCount = mEdges.GetCount();
    QelArray<int> fill;
    QelArray<QelMeshEdgesKeyed> keyed;
    bool sized = polygonToEdges.items.Resize(vertexCount) && polygonToEdges.offsets.Resize(polygonCount + 1) &&
                 edgeToPolygons.offsets.Resize(edgeCount + 1) && edgeToPolygons.items.Resize(3 * edgeCount) &&
                 fill.Resize(polygonCount) && keyed.Resize(edgeCount);
    if (!sized) {
        edgeToPolygons.items.Clear();
        edgeToPolygons.offsets.Clear();
        polygonToEdges.items.Clear();
        polygonToEdges.offsets.Clear();
        EndEdgeLookup();
        return;
    }
    polygonToEdges.offsets[0] = 0;
    for (int i = 0; i < polygonCount; ++i) polygonToEdges.offsets[i + 1] = polygonToEdges.offsets[i] + mPolygons[i].size;
    edgeToPolygons.offsets[0] = 0;

    // Edge data from files may name a pair twice, in either direction, or start nowhere: only the
    // first edge of each pair gets polygons, so no polygon is handed more edges than it has room.
    int valid = 0;
    for (int e = 0; e < edgeCount; ++e) {
        int s = -1, t = -1;
        GetEdgeEndpoints(e, s, t);
        if (s >= 0 && t >= 0) keyed[valid++] = QelMeshEdgesKeyed{PairKey(s, t), e};
    }
    std::stable_sort(keyed.GetArray(), keyed.GetArray() + valid,
                     [](const QelMeshEdgesKeyed& x, const QelMeshEdgesKeyed& y) { return x.key < y.key; });
    QelArray<uint8_t> first;
    if (edgeCount > 0 && !first.Resize(edgeCount)) {
        EndEdgeLookup();
        return;
    }
    for (int i = 0; i < valid; ++i)
        if (i == 0 || keyed[i].key != keyed[i - 1].key) first[keyed[i].edge] = 1;
    keyed.Clear();

    const EdgeTables& tables = Tables();
    const int* pv = mPolygonVertices.GetArray();
    int appended = 0;
    for (int e = 0; e < edgeCount; ++e) {
        int s = -1, t = -1;
        if (first[e]) GetEdgeEndpoints(e, s, t);
        if (s >= 0 && s < tables.cornerCounts.GetCount()) {
            const int from = tables.cornerOffsets[s];
            const int to = from + tables.cornerCounts[s];
            for (int i = from; i < to; ++i) {
                const CornerPair corner = tables.cornerPairs[i];
                if (corner.polygon >= polygonCount) continue;
                const QelMeshPolygon& polygon = mPolygons[corner.polygon];
                const int w = corner.corner;
                const int prev = polygon.start + (w == 0 ? polygon.size - 1 : w - 1);
                const int next = polygon.start + (w + 1 == polygon.size ? 0 : w + 1);
                if (prev < 0 || prev >= vertexCount || next < 0 || next >= vertexCount) continue;
                if (pv[next] != t && pv[prev] != t) continue;
                if (appended == edgeToPolygons.items.GetCount()) {
                    const int grown = appended > 0 ? appended * 2 : 1;
                    if (grown <= appended || !edgeToPolygons.items.Resize(grown)) break;
                }
                edgeToPolygons.items[appended++] = corner.polygon;
                int& filled = fill[corner.polygon];
                if (filled < polygon.size) polygonToEdges.items[polygonToEdges.offsets[corner.polygon] + filled++] = e;
            }
        }
        edgeToPolygons.offsets[e + 1] = appended;
    }
    EndEdgeLookup();
}
