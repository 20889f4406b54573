// Smoothing in its two forms: per-edge flags (non-zero smooth) and per-polygon group masks (two
// polygons smooth across an edge when their masks share a bit). Groups are grown as regions of
// polygons joined by smooth edges; a region takes the lowest bit that none of its neighbours
// across hard edges uses.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"

#include <cstdint>

namespace {

constexpr int kSmoothingType = int(QelLayerElementType::Smoothing);

// The layer-th smoothing element with the mapping and a direct reference; null otherwise.
QelLayerElementSmoothing* SmoothingElement(QelMesh* mesh, int layer, QelMappingMode mapping)
{
    if (!mesh) return nullptr;
    QelLayer* found = mesh->GetLayerOfType(layer, kSmoothingType);
    QelLayerElementSmoothing* element = found ? found->GetSmoothing() : nullptr;
    if (!element || element->GetMappingMode() != mapping ||
        element->GetReferenceMode() != QelReferenceMode::Direct || !element->GetDirectArray())
        return nullptr;
    return element;
}

// Edge/polygon adjacency of a mesh, its edges built first when it has none.
struct Adjacency {
    QelMeshComponentMap edgeToPolygons;
    QelMeshComponentMap polygonToEdges;

    bool Build(QelMesh* mesh)
    {
        if (mesh->GetEdgeCount() == 0 && !mesh->BuildEdges()) return false;
        mesh->BuildEdgePolygonMaps(edgeToPolygons, polygonToEdges);
        const int polygons = mesh->GetPolygonCount();
        const int edges = mesh->GetEdgeCount();
        return polygonToEdges.offsets.GetCount() == polygons + 1 && edgeToPolygons.offsets.GetCount() == edges + 1;
    }
    int EdgeBegin(int p) const { return polygonToEdges.offsets[p]; }
    int EdgeEnd(int p) const { return polygonToEdges.offsets[p + 1]; }
    int Edge(int k) const { return polygonToEdges.items[k]; }
    int PolygonBegin(int e) const { return edgeToPolygons.offsets[e]; }
    int PolygonEnd(int e) const { return edgeToPolygons.offsets[e + 1]; }
    int Polygon(int k) const { return edgeToPolygons.items[k]; }
};

// Gives q the bit unless a polygon across one of q's hard edges already has it.
bool QelSmoothingBitAssign(int bit, QelArray<int>& masks, int q, const Adjacency& adjacency, const QelArray<int>& flags)
{
    const int value = int(1u << bit);
    if (masks[q] & value) return true;
    for (int k = adjacency.EdgeBegin(q); k < adjacency.EdgeEnd(q); ++k) {
        const int e = adjacency.Edge(k);
        if (flags.GetAt(e) != 0) continue;
        for (int i = adjacency.PolygonBegin(e); i < adjacency.PolygonEnd(e); ++i) {
            const int other = adjacency.Polygon(i);
            if (other != q && (masks[other] & value)) return false;
        }
    }
    masks[q] |= value;
    return true;
}

// The element's values as ints, count items (zeros past the element's own count).
bool ReadValues(QelLayerElementSmoothing* element, int count, QelArray<int>& values)
{
    if (count > 0 && !values.Resize(count)) return false;
    QelLayerElementArray* array = element->GetDirectArray();
    const int have = array->GetCount();
    for (int i = 0; i < count; ++i) values[i] = i < have ? array->GetAt<int>(i) : 0;
    return true;
}

bool StoreValues(QelLayerElementSmoothing* element, QelMappingMode mapping, const QelArray<int>& values, int count)
{
    QelLayerElementArray* array = element->GetDirectArray();
    element->SetMappingMode(mapping);
    array->Clear();
    array->Resize(count);
    if (count == 0) return true;
    int* items = array->GetLocked<int>(kQelArrayLockReadWrite);
    if (!items) return false;
    for (int i = 0; i < count; ++i) items[i] = values[i];
    array->Release(&items);
    return true;
}

} // namespace

bool QelGeometryConverter::EdgeSmoothingToSmoothingGroups(QelMesh* mesh, int layer)
{
    QelLayerElementSmoothing* element = SmoothingElement(mesh, layer, QelMappingMode::ByEdge);
    if (!element) return false;
    Adjacency adjacency;
    if (!adjacency.Build(mesh)) return false;
    const int polygons = mesh->GetPolygonCount();
    const int edges = mesh->GetEdgeCount();
    QelArray<int> flags, masks, regionOf, region, stack, queuedList;
    QelArray<uint8_t> visited, queued;
    struct Pair {
        int earlier;
        int member;
    };
    QelArray<Pair> pairs;
    if (!ReadValues(element, edges, flags)) return false;
    if (polygons > 0 && (!masks.Resize(polygons) || !regionOf.Resize(polygons) || !visited.Resize(polygons) ||
                         !queued.Resize(polygons)))
        return false;
    for (int p = 0; p < polygons; ++p) regionOf[p] = -1;

    for (int r = 0; r < polygons; ++r) {
        if (visited[r]) continue;
        // Membership of the region is a per-polygon stamp rather than a scan of the region list.
        region.Clear();
        pairs.Clear();
        queuedList.Clear();
        stack.Clear();
        int forbidden = 0;
        bool isolated = true;
        stack.Add(r);
        while (stack.GetCount() > 0) {
            const int d = stack.RemoveLast();
            region.Add(d);
            visited[d] = 1;
            regionOf[d] = r;
            bool conflict = false;
            int privateUnion = 0;
            for (int k = adjacency.EdgeBegin(d); k < adjacency.EdgeEnd(d); ++k) {
                const int e = adjacency.Edge(k);
                if (flags[e] != 0) {
                    isolated = false;
                    continue;
                }
                for (int i = adjacency.PolygonBegin(e); i < adjacency.PolygonEnd(e); ++i) {
                    const int q = adjacency.Polygon(i);
                    if (q == d || !visited[q]) continue;
                    if (regionOf[q] == r) conflict = true;
                    privateUnion |= masks[q];
                }
            }
            if (conflict) {
                // Hard against its own region: it seeds a region of its own later.
                region.RemoveLast();
                visited[d] = 0;
                regionOf[d] = -1;
                continue;
            }
            forbidden |= privateUnion;
            for (int k = adjacency.EdgeBegin(d); k < adjacency.EdgeEnd(d); ++k) {
                const int e = adjacency.Edge(k);
                if (flags[e] == 0) continue;
                for (int i = adjacency.PolygonBegin(e); i < adjacency.PolygonEnd(e); ++i) {
                    const int q = adjacency.Polygon(i);
                    if (queued[q]) continue;
                    if (visited[q]) {
                        pairs.Add(Pair{q, d});
                    } else {
                        stack.Add(q);
                        queued[q] = 1;
                        queuedList.Add(q);
                    }
                }
            }
        }
        for (int i = 0; i < queuedList.GetCount(); ++i) queued[queuedList[i]] = 0;
        for (int i = 0; i < region.GetCount(); ++i) regionOf[region[i]] = -1;
        if (isolated) continue;

        int bit = 0;
        while (bit < 32 && (forbidden & int(1u << bit))) ++bit;
        if (bit == 32) return false;
        for (int i = 0; i < region.GetCount(); ++i) masks[region[i]] = int(1u << bit);
        for (int i = 0; i < pairs.GetCount(); ++i) {
            bool assigned = false;
            for (int b = 0; b < 32 && !assigned; ++b) {
                if (forbidden & int(1u << b)) continue;
                if (QelSmoothingBitAssign(b, masks, pairs[i].earlier, adjacency, flags)) {
                    masks[pairs[i].member] |= int(1u << b);
                    assigned = true;
                }
            }
            if (!assigned) return false;
        }
    }
    return StoreValues(element, QelMappingMode::ByPolygon, masks, polygons);
}

bool QelGeometryConverter::SmoothingGroupsToEdgeSmoothing(QelMesh* mesh, int layer)
{
    QelLayerElementSmoothing* element = SmoothingElement(mesh, layer, QelMappingMode::ByPolygon);
    if (!element) return false;
    Adjacency adjacency;
    if (!adjacency.Build(mesh)) return false;
    const int polygons = mesh->GetPolygonCount();
    const int edges = mesh->GetEdgeCount();
    QelArray<int> masks, values;
    if (!ReadValues(element, polygons, masks) || (edges > 0 && !values.Resize(edges))) return false;
    for (int e = 0; e < edges; ++e) {
        const int begin = adjacency.PolygonBegin(e), end = adjacency.PolygonEnd(e);
        if (begin == end) {
            values[e] = 1;
            continue;
        }
        int common = -1;
        for (int i = begin; i < end; ++i) common &= masks[adjacency.Polygon(i)];
        values[e] = common != 0 ? 1 : 0;
    }
    return StoreValues(element, QelMappingMode::ByEdge, values, edges);
}
