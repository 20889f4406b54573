// Mesh layer data by texture channel, creases and holes, and the removal of polygons and edges
// with the layer items that follow them.
#include "sdk/geometry/QelMesh.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector2.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool QelMeshLayerChannel(int channel) { return channel >= QelLayer::kFirstChannel && channel <= QelLayer::kLastChannel; }

QelLayer* QelMeshLayerZero(QelMesh& mesh)
{
    QelLayer* layer = mesh.GetLayer(0);
    return layer ? layer : mesh.GetLayer(mesh.CreateLayer());
}

QelLayerElementUV* QelMeshLayerUVMade(QelMesh& mesh, QelLayer* layer, int channel)
{
    QelLayerElementUV* element = layer->GetUVs(channel);
    if (!element) {
        element = QelLayerElementUV::Create(&mesh, "");
        if (element) layer->SetUVs(element, channel);
    }
    return element;
}

// The element of a crease or hole accessor: the first layer holding one, counted as missing
// unless it has the expected mapping and direct reference.
QelLayerElement* QelMeshLayerDirectElement(const QelMesh& mesh, QelLayerElementType type, QelMappingMode mapping)
{
    const QelLayer* layer = mesh.GetLayerOfType(0, int(type));
    QelLayerElement* element = layer ? layer->GetLayerElementOfType(int(type)) : nullptr;
    if (!element || element->GetMappingMode() != mapping || element->GetReferenceMode() != QelReferenceMode::Direct)
        return nullptr;
    return element->GetDirectArray() ? element : nullptr;
}

template <typename T> T QelMeshLayerDirectGet(const QelMesh& mesh, QelLayerElementType type, QelMappingMode mapping,
                                              int index, int bound)
{
    QelLayerElement* element = QelMeshLayerDirectElement(mesh, type, mapping);
    if (!element || index < 0 || index >= bound) return T{};
    QelLayerElementArray* direct = element->GetDirectArray();
    if (index >= direct->GetCount()) return T{};
    return direct->GetAt<T>(index);
}

bool QelMeshLayerDirectArray(const QelMesh& mesh, QelLayerElementType type, QelMappingMode mapping,
                             QelLayerElementArray** array)
{
    if (!array) return false;
    QelLayerElement* element = QelMeshLayerDirectElement(mesh, type, mapping);
    *array = element ? element->GetDirectArray() : nullptr;
    return *array != nullptr;
}

template <typename T> bool QelMeshLayerDirectSet(const QelMesh& mesh, QelLayerElementType type,
                                                 QelMappingMode mapping, int index, int bound, T value)
{
    QelLayerElement* element = QelMeshLayerDirectElement(mesh, type, mapping);
    if (!element || index < 0 || index >= bound) return false;
    QelLayerElementArray* direct = element->GetDirectArray();
    if (index >= direct->GetCount()) return false;
    T* items = direct->GetLocked<T>(kQelArrayLockReadWrite);
    if (!items) return false;
    items[index] = value;
    direct->Release<T>(&items);
    return true;
}

template <typename T> bool QelMeshLayerDirectSetAll(const QelMesh& mesh, QelLayerElementType type,
                                                    QelMappingMode mapping, const QelArray<T>* values)
{
    QelLayerElement* element = QelMeshLayerDirectElement(mesh, type, mapping);
    if (!values || !element) return false;
    QelLayerElementArray* direct = element->GetDirectArray();
    const int count = direct->GetCount();
    // A shorter source would be read past its end.
    if (count == 0 || values->GetCount() < count) return false;
    T* items = direct->GetLocked<T>(kQelArrayLockReadWrite);
    if (!items) return false;
    for (int i = 0; i < count; ++i) items[i] = (*values)[i];
    direct->Release<T>(&items);
    return true;
}

// ---- removal ----

// Drops the items whose mask byte is set (items past the mask stay) in one pass.
void QelMeshLayerCompact(QelLayerElementArray* array, const uint8_t* removed, int maskCount)
{
    if (!array) return;
    const int count = array->GetCount();
    const int checked = count < maskCount ? count : maskCount;
    int first = 0;
    while (first < checked && !removed[first]) ++first;
    if (first == checked) return;
    const QelValueType type = array->GetValueType();
    auto* items = static_cast<uint8_t*>(array->GetLocked(kQelArrayLockReadWrite, type));
    if (!items) return;
    const size_t size = size_t(array->GetItemSize());
    int kept = first;
    for (int i = first; i < count; ++i) {
        if (i < checked && removed[i]) continue;
        if (kept != i) std::memmove(items + size_t(kept) * size, items + size_t(i) * size, size);
        ++kept;
    }
    void* pointer = items;
    array->Release(&pointer, type);
    array->SetCount(kept);
}

// What removal does to an element of one kind, per mapping.
enum QelMeshRemovalRule : uint8_t {
    kQelMeshKeep,       // unchanged
    kQelMeshNormal,     // index or index-to-direct: index items; direct: direct items
    kQelMeshIndexOnly,  // index or index-to-direct: index items
    kQelMeshEdgeItems,  // index-to-direct: index items; direct: direct items
};

struct QelMeshRemovalRow {
    QelLayerElementType type;  // textures and UVs stand for every channel
    QelMeshRemovalRule byPolygon;
    QelMeshRemovalRule byPolygonVertex;
    QelMeshRemovalRule byEdge;
};

constexpr QelMeshRemovalRow kQelMeshRemovalRows[] = {
    {QelLayerElementType::Normal, kQelMeshNormal, kQelMeshNormal, kQelMeshKeep},
    {QelLayerElementType::Tangent, kQelMeshNormal, kQelMeshNormal, kQelMeshKeep},
    {QelLayerElementType::Binormal, kQelMeshNormal, kQelMeshNormal, kQelMeshKeep},
    {QelLayerElementType::VertexColor, kQelMeshNormal, kQelMeshNormal, kQelMeshKeep},
    {QelLayerElementType::Material, kQelMeshIndexOnly, kQelMeshIndexOnly, kQelMeshKeep},
    {QelLayerElementType::TextureDiffuse, kQelMeshNormal, kQelMeshNormal, kQelMeshKeep},
    {QelLayerElementType::UV, kQelMeshNormal, kQelMeshNormal, kQelMeshKeep},
    {QelLayerElementType::PolygonGroup, kQelMeshNormal, kQelMeshNormal, kQelMeshKeep},
    {QelLayerElementType::Smoothing, kQelMeshNormal, kQelMeshKeep, kQelMeshEdgeItems},
    {QelLayerElementType::Hole, kQelMeshNormal, kQelMeshKeep, kQelMeshKeep},
    {QelLayerElementType::UserData, kQelMeshIndexOnly, kQelMeshIndexOnly, kQelMeshEdgeItems},
    {QelLayerElementType::Visibility, kQelMeshNormal, kQelMeshNormal, kQelMeshEdgeItems},
    {QelLayerElementType::EdgeCrease, kQelMeshKeep, kQelMeshKeep, kQelMeshEdgeItems},
};

struct QelMeshRemovalMasks {
    const uint8_t* polygons;
    int polygonCount;
    const uint8_t* vertices;
    int vertexCount;
    const uint8_t* edges;
    int edgeCount;
};

void QelMeshRemoveElementItems(QelLayerElement* element, const QelMeshRemovalRow& row, const QelMeshRemovalMasks& masks)
{
    QelMeshRemovalRule rule;
    const uint8_t* mask;
    int maskCount;
    switch (element->GetMappingMode()) {
    case QelMappingMode::ByPolygon: rule = row.byPolygon; mask = masks.polygons; maskCount = masks.polygonCount; break;
    case QelMappingMode::ByPolygonVertex: rule = row.byPolygonVertex; mask = masks.vertices; maskCount = masks.vertexCount; break;
    case QelMappingMode::ByEdge: rule = row.byEdge; mask = masks.edges; maskCount = masks.edgeCount; break;
    default: return;
    }
    if (rule == kQelMeshKeep || !mask) return;
    const QelReferenceMode reference = element->GetReferenceMode();
    const bool direct = reference == QelReferenceMode::Direct;
    bool indexItems = !direct;
    bool directItems = direct;
    if (rule == kQelMeshIndexOnly) directItems = false;
    if (rule == kQelMeshEdgeItems) indexItems = reference == QelReferenceMode::IndexToDirect;
    // User data: by polygon or polygon vertex its direct items are column items too.
    const bool userData = row.type == QelLayerElementType::UserData;
    if (userData && direct) directItems = true;
    if (indexItems) QelMeshLayerCompact(element->GetIndexArray(), mask, maskCount);
    if (!directItems) return;
    if (userData) {
        auto* data = static_cast<QelLayerElementUserData*>(element);
        for (int c = 0; c < data->GetColumnCount(); ++c) {
            QelLayerElementArray* column = data->GetColumnArray(c);
            const QelValueType type = column ? column->GetValueType() : kQelValueUndefined;
            if (type == kQelValueBool || type == kQelValueInteger || type == kQelValueFloat || type == kQelValueNumber)
                QelMeshLayerCompact(column, mask, maskCount);
        }
        return;
    }
    QelMeshLayerCompact(element->GetDirectArray(), mask, maskCount);
}

// Every layer's elements, each distinct element once (a shared element would otherwise lose its
// items twice).
void QelMeshRemoveLayerItems(QelMesh& mesh, const QelMeshRemovalMasks& masks, int onlyLayer)
{
    QelArray<QelLayerElement*> done;
    auto apply = [&](QelLayerElement* element, const QelMeshRemovalRow& row) {
        if (!element || done.Find(element) >= 0) return;
        done.Add(element);
        QelMeshRemoveElementItems(element, row, masks);
    };
    for (int i = 0; i < mesh.GetLayerCount(); ++i) {
        if (onlyLayer >= 0 && i != onlyLayer) continue;
        const QelLayer* layer = mesh.GetLayer(i);
        for (const QelMeshRemovalRow& row : kQelMeshRemovalRows) {
            if (row.type == QelLayerElementType::TextureDiffuse || row.type == QelLayerElementType::UV) {
                const bool uv = row.type == QelLayerElementType::UV;
                for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t)
                    apply(layer->GetLayerElementOfType(t, uv), row);
            } else {
                apply(layer->GetLayerElementOfType(int(row.type)), row);
            }
        }
    }
}

struct QelMeshLayerPairSlot {
    uint64_t key;
    int replacement;  // polygon vertex (old numbering) of the first surviving corner, or -1
};

} // namespace

// ---- materials, textures, UVs ----

void QelMesh::InitMaterialIndices(int mapping)
{
    QelLayer* layer = QelMeshLayerZero(*this);
    if (!layer) return;
    QelLayerElementMaterial* element = layer->GetMaterials();
    if (!element) {
        element = QelLayerElementMaterial::Create(this, "");
        if (!element) return;
        layer->SetMaterials(element);
    }
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!indices) return;
    indices->Clear();
    if (mapping == 1) {
        if (GetControlPointsCount() == 0) return;
        element->SetMappingMode(QelMappingMode::ByControlPoint);
        indices->SetCount(GetControlPointsCount());
    } else if (mapping == 3) {
        element->SetMappingMode(QelMappingMode::ByPolygon);
        indices->SetCount(GetPolygonCount());
    } else {
        element->SetMappingMode(QelMappingMode::AllSame);
        indices->SetCount(1);
    }
}

void QelMesh::InitElementIndices(QelLayerElement* element, int mapping)
{
    if (!element) return;
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!indices) return;
    indices->Clear();
    if (mapping == 3) {
        element->SetMappingMode(QelMappingMode::ByPolygon);
        indices->SetCount(GetPolygonCount());
    } else {
        element->SetMappingMode(QelMappingMode::AllSame);
        indices->SetCount(1);
    }
}

void QelMesh::InitTextureIndices(int mapping, int channel)
{
    if (!QelMeshLayerChannel(channel)) return;
    QelLayer* layer = QelMeshLayerZero(*this);
    if (!layer) return;
    QelLayerElementTexture* element = layer->GetTextures(channel);
    if (!element) {
        element = QelLayerElementTexture::Create(this, "");
        if (!element) return;
        layer->SetTextures(channel, element);
    }
    InitElementIndices(element, mapping);
}

void QelMesh::InitTextureUV(int mapping, int channel)
{
    if (!QelMeshLayerChannel(channel)) return;
    QelLayer* layer = QelMeshLayerZero(*this);
    QelLayerElementUV* element = layer ? QelMeshLayerUVMade(*this, layer, channel) : nullptr;
    if (!element) return;
    element->Clear();
    QelMappingMode mode = QelMappingMode::None;
    QelReferenceMode reference = QelReferenceMode::Direct;
    if (mapping == 1) mode = QelMappingMode::ByControlPoint;
    else if (mapping == 2) mode = QelMappingMode::ByPolygonVertex, reference = QelReferenceMode::IndexToDirect;
    else if (mapping == 5) mode = QelMappingMode::AllSame;
    element->SetMappingMode(mode);
    element->SetReferenceMode(reference);
}

void QelMesh::InitTextureUVCount(int count, int channel)
{
    if (!QelMeshLayerChannel(channel)) return;
    QelLayer* layer = QelMeshLayerZero(*this);
    QelLayerElementUV* element = layer ? QelMeshLayerUVMade(*this, layer, channel) : nullptr;
    QelLayerElementArray* direct = element ? element->GetDirectArray() : nullptr;
    if (!direct) return;
    direct->Clear();
    direct->SetCount(count);
}

void QelMesh::AddTextureUV(const QelVector2& uv, int channel)
{
    const QelLayer* layer = GetLayer(0);
    QelLayerElementUV* element = layer ? layer->GetUVs(channel) : nullptr;
    if (element && element->GetDirectArray()) element->GetDirectArray()->Add<QelVector2>(uv);
}

int QelMesh::GetTextureUVCount(int channel) const
{
    const QelLayer* layer = GetLayer(0);
    QelLayerElementUV* element = layer ? layer->GetUVs(channel) : nullptr;
    return element ? element->GetDirectCount() : 0;
}

int QelMesh::GetTextureUVIndex(int p, int v, int channel) const
{
    const QelLayer* layer = GetLayer(0);
    QelLayerElementUV* element = layer ? layer->GetUVs(channel) : nullptr;
    if (!element || element->GetMappingMode() != QelMappingMode::ByPolygonVertex ||
        element->GetReferenceMode() != QelReferenceMode::IndexToDirect)
        return -1;
    if (p < 0 || p >= mPolygons.GetCount() || v < 0 || v >= mPolygons[p].size) return -1;
    QelLayerElementArray* indices = element->GetIndexArray();
    const int64_t at = int64_t(mPolygons[p].start) + v;
    if (!indices || at < 0 || at >= indices->GetCount()) return -1;
    return indices->GetAt<int>(int(at));
}

void QelMesh::SetTextureUVIndex(int p, int v, int uvIndex, int channel)
{
    const QelLayer* layer = GetLayer(0);
    QelLayerElementUV* element = layer ? layer->GetUVs(channel) : nullptr;
    if (!element || element->GetMappingMode() != QelMappingMode::ByPolygonVertex ||
        element->GetReferenceMode() != QelReferenceMode::IndexToDirect)
        return;
    if (p < 0 || p >= mPolygons.GetCount() || v < 0 || v >= mPolygons[p].size) return;
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!indices) return;
    if (indices->GetCount() < mPolygonVertices.GetCount()) indices->SetCount(mPolygonVertices.GetCount());
    const int64_t at = int64_t(mPolygons[p].start) + v;
    if (at >= 0 && at < indices->GetCount()) indices->SetAt<int>(int(at), uvIndex);
}

bool QelMesh::GetTextureUV(QelLayerElementArray** array, int channel) const
{
    if (!array) return false;
    *array = nullptr;
    const QelLayer* layer = GetLayer(0);
    QelLayerElementUV* element = layer ? layer->GetUVs(channel) : nullptr;
    if (!element) return false;
    *array = element->GetDirectArray();
    return *array != nullptr;
}

bool QelMesh::GetMaterialIndices(QelLayerElementArray** array) const
{
    if (!array) return false;
    *array = nullptr;
    const QelLayer* layer = GetLayer(0);
    QelLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    if (!element || element->GetReferenceMode() == QelReferenceMode::Direct) return false;
    *array = element->GetIndexArray();
    return *array != nullptr;
}

bool QelMesh::GetTextureIndices(QelLayerElementArray** array, int channel) const
{
    if (!array) return false;
    *array = nullptr;
    const QelLayer* layer = GetLayer(0);
    QelLayerElementTexture* element = layer ? layer->GetTextures(channel) : nullptr;
    if (!element || element->GetReferenceMode() == QelReferenceMode::Direct) return false;
    *array = element->GetIndexArray();
    return *array != nullptr;
}

int QelMesh::GetUVLayerCount() const
{
    int count = 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (GetLayer(i)->GetUVSetCount() > 0) ++count;
    return count;
}

QelArray<int>& QelMesh::GetUVChannels(QelArray<int>& channels, int layerIndex) const
{
    const QelLayer* layer = GetLayer(layerIndex);
    if (layer)
        channels = layer->GetUVSetChannels();
    else
        channels.Clear();
    return channels;
}

int QelMesh::GetSmoothingIndexCount() const
{
    const QelLayer* layer = GetLayer(0);
    QelLayerElementSmoothing* element = layer ? layer->GetSmoothing() : nullptr;
    return element ? element->GetIndexCount() : 0;
}

// ---- creases and holes ----

double QelMesh::GetEdgeCrease(int edge) const
{
    return QelMeshLayerDirectGet<double>(*this, QelLayerElementType::EdgeCrease, QelMappingMode::ByEdge, edge,
                                         GetEdgeCount());
}

bool QelMesh::GetEdgeCreases(QelLayerElementArray** array) const
{
    return QelMeshLayerDirectArray(*this, QelLayerElementType::EdgeCrease, QelMappingMode::ByEdge, array);
}

bool QelMesh::SetEdgeCrease(int edge, double value)
{
    return QelMeshLayerDirectSet<double>(*this, QelLayerElementType::EdgeCrease, QelMappingMode::ByEdge, edge,
                                         GetEdgeCount(), value);
}

bool QelMesh::SetEdgeCreases(const QelArray<double>* values)
{
    return QelMeshLayerDirectSetAll<double>(*this, QelLayerElementType::EdgeCrease, QelMappingMode::ByEdge, values);
}

double QelMesh::GetVertexCrease(int controlPoint) const
{
    return QelMeshLayerDirectGet<double>(*this, QelLayerElementType::VertexCrease, QelMappingMode::ByControlPoint,
                                         controlPoint, GetControlPointsCount());
}

bool QelMesh::GetVertexCreases(QelLayerElementArray** array) const
{
    return QelMeshLayerDirectArray(*this, QelLayerElementType::VertexCrease, QelMappingMode::ByControlPoint, array);
}

bool QelMesh::SetVertexCrease(int controlPoint, double value)
{
    return QelMeshLayerDirectSet<double>(*this, QelLayerElementType::VertexCrease, QelMappingMode::ByControlPoint,
                                         controlPoint, GetControlPointsCount(), value);
}

bool QelMesh::SetVertexCreases(const QelArray<double>* values)
{
    return QelMeshLayerDirectSetAll<double>(*this, QelLayerElementType::VertexCrease, QelMappingMode::ByControlPoint,
                                            values);
}

bool QelMesh::GetPolygonHole(int p) const
{
    return QelMeshLayerDirectGet<bool>(*this, QelLayerElementType::Hole, QelMappingMode::ByPolygon, p,
                                       GetPolygonCount());
}

bool QelMesh::GetPolygonHoles(QelLayerElementArray** array) const
{
    return QelMeshLayerDirectArray(*this, QelLayerElementType::Hole, QelMappingMode::ByPolygon, array);
}

bool QelMesh::SetPolygonHole(int p, bool hole)
{
    return QelMeshLayerDirectSet<bool>(*this, QelLayerElementType::Hole, QelMappingMode::ByPolygon, p,
                                       GetPolygonCount(), hole);
}

bool QelMesh::SetPolygonHoles(const QelArray<bool>* values)
{
    return QelMeshLayerDirectSetAll<bool>(*this, QelLayerElementType::Hole, QelMappingMode::ByPolygon, values);
}

// ---- removal ----

int QelMesh::RemovePolygon(int p)
{
    if (p < 0 || p >= mPolygons.GetCount()) return -1;
    QelArray<int> one;
    if (one.Add(p) < 0) return -1;
    return RemovePolygons(one) == 1 ? p : -1;
}

int QelMesh::RemovePolygons(const QelArray<int>& polygons)
{
    const int polygonCount = mPolygons.GetCount();
    const int vertexCount = mPolygonVertices.GetCount();
    const int edgeCount = mEdges.GetCount();
    QelArray<uint8_t> polygonGone, vertexGone, edgeGone;
    if (polygonCount == 0 || !polygonGone.Resize(polygonCount)) return 0;
    int removed = 0;
    for (int i = 0; i < polygons.GetCount(); ++i) {
        const int p = polygons[i];
        if (p < 0 || p >= polygonCount || polygonGone[p]) continue;
        polygonGone[p] = 1;
        ++removed;
    }
    if (removed == 0) return 0;
    if ((vertexCount > 0 && !vertexGone.Resize(vertexCount)) || (edgeCount > 0 && !edgeGone.Resize(edgeCount)))
        return 0;
    for (int p = 0; p < polygonCount; ++p) {
        if (!polygonGone[p]) continue;
        const QelMeshPolygon& polygon = mPolygons[p];
        for (int w = 0; w < polygon.size; ++w) {
            const int64_t at = int64_t(polygon.start) + w;
            if (at >= 0 && at < vertexCount) vertexGone[int(at)] = 1;
        }
    }

    // Material assignments are removed item by item, so direct ones become indexed first.
    for (int i = 0; i < GetLayerCount(); ++i) ConvertMaterialsToIndexed(i);

    // Edges starting in a removed polygon move to the first surviving corner, in polygon order
    // and then corner order, that carries the same pair; without one they go. One pass over
    // the surviving corners answers every such edge.
    QelArray<QelMeshLayerPairSlot> slots;
    QelArray<int> slotOfEdge;
    if (edgeCount > 0 && !slotOfEdge.Resize(edgeCount)) return 0;
    for (int k = 0; k < edgeCount; ++k) {
        slotOfEdge[k] = -1;
        const int start = mEdges[k];
        if (start < 0 || start >= vertexCount || !vertexGone[start]) continue;
        const int q = PolygonOfVertex(start);
        if (q < 0) continue;
        slotOfEdge[k] = slots.Add(QelMeshLayerPairSlot{PairKey(mPolygonVertices[start], NextVertexOf(q, start)), -1});
        if (slotOfEdge[k] < 0) return 0;
    }
    if (slots.GetCount() > 0) {
        QelArray<QelMeshLayerPairSlot> sorted(slots);
        if (sorted.GetCount() != slots.GetCount()) return 0;
        auto byKey = [](const QelMeshLayerPairSlot& x, const QelMeshLayerPairSlot& y) { return x.key < y.key; };
        QelMeshLayerPairSlot* first = sorted.GetArray();
        QelMeshLayerPairSlot* last = first + sorted.GetCount();
        std::sort(first, last, byKey);
        last = std::unique(first, last, [](const QelMeshLayerPairSlot& x, const QelMeshLayerPairSlot& y) { return x.key == y.key; });
        for (int p = 0; p < polygonCount; ++p) {
            if (polygonGone[p]) continue;
            const QelMeshPolygon& polygon = mPolygons[p];
            for (int w = 0; w < polygon.size; ++w) {
                const int at = polygon.start + w;
                const QelMeshLayerPairSlot probe{PairKey(mPolygonVertices[at], NextVertexOf(p, at)), -1};
                QelMeshLayerPairSlot* found = std::lower_bound(first, last, probe, byKey);
                if (found != last && found->key == probe.key && found->replacement < 0) found->replacement = at;
            }
        }
        for (int k = 0; k < edgeCount; ++k) {
            if (slotOfEdge[k] < 0) continue;
            const QelMeshLayerPairSlot probe = slots[slotOfEdge[k]];
            const QelMeshLayerPairSlot* found = std::lower_bound(first, last, probe, byKey);
            if (found->replacement >= 0)
                mEdges[k] = found->replacement;
            else
                edgeGone[k] = 1;
        }
    }

    const QelMeshRemovalMasks masks{polygonGone.GetArray(), polygonCount, vertexGone.GetArray(), vertexCount,
                                    edgeGone.GetArray(), edgeCount};
    QelMeshRemoveLayerItems(*this, masks, -1);

    // Corners, polygons and edge starts, renumbered over the surviving corners.
    QelArray<int> removedBefore;
    if (!removedBefore.Resize(vertexCount + 1)) return 0;
    int gone = 0;
    int kept = 0;
    for (int k = 0; k < vertexCount; ++k) {
        removedBefore[k] = gone;
        if (vertexGone[k]) {
            ++gone;
            continue;
        }
        mPolygonVertices[kept++] = mPolygonVertices[k];
    }
    removedBefore[vertexCount] = gone;
    mPolygonVertices.Resize(kept);
    int keptPolygons = 0;
    for (int p = 0; p < polygonCount; ++p) {
        if (polygonGone[p]) continue;
        QelMeshPolygon polygon = mPolygons[p];
        if (polygon.start >= 0 && polygon.start <= vertexCount) polygon.start -= removedBefore[polygon.start];
        mPolygons[keptPolygons++] = polygon;
    }
    mPolygons.Resize(keptPolygons);
    int keptEdges = 0;
    for (int k = 0; k < edgeCount; ++k) {
        if (edgeGone[k]) continue;
        int start = mEdges[k];
        if (start >= 0) start -= start < vertexCount ? removedBefore[start] : gone;
        mEdges[keptEdges++] = start;
    }
    mEdges.Resize(keptEdges);
    return removed;
}

int QelMesh::RemoveEdges(const QelArray<int>& edges)
{
    const int listed = edges.GetCount();
    if (listed == 0) return 0;
    const int edgeCount = mEdges.GetCount();
    if (edges[listed - 1] >= edgeCount) return -1;
    QelArray<uint8_t> gone;
    if (!gone.Resize(edgeCount)) return -1;
    for (int i = 0; i < listed; ++i)
        if (edges[i] >= 0 && edges[i] < edgeCount) gone[edges[i]] = 1;
    int kept = 0;
    for (int k = 0; k < edgeCount; ++k)
        if (!gone[k]) mEdges[kept++] = mEdges[k];
    mEdges.Resize(kept);
    if (!GetLayer(0)) return -1;
    const QelMeshRemovalMasks masks{nullptr, 0, nullptr, 0, gone.GetArray(), edgeCount};
    QelMeshRemoveLayerItems(*this, masks, 0);
    return listed;
}

bool QelMesh::FindBadPolygons(QelArray<int>& polygons, bool stopAtFirst) const
{
    const int* pv = mPolygonVertices.GetArray();
    const int vertexCount = mPolygonVertices.GetCount();
    QelArray<int> scratch;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        const QelMeshPolygon& polygon = mPolygons[p];
        if (polygon.start < 0 || polygon.size < 2 || int64_t(polygon.start) + polygon.size > vertexCount) continue;
        const int* corners = pv + polygon.start;
        bool bad = false;
        if (polygon.size <= 16) {
            for (int i = 0; i < polygon.size && !bad; ++i)
                for (int j = i + 1; j < polygon.size && !bad; ++j) bad = corners[i] == corners[j];
        } else {
            if (!scratch.Resize(polygon.size)) return polygons.GetCount() > 0;
            std::memcpy(scratch.GetArray(), corners, size_t(polygon.size) * sizeof(int));
            std::sort(scratch.GetArray(), scratch.GetArray() + polygon.size);
            bad = std::adjacent_find(scratch.GetArray(), scratch.GetArray() + polygon.size) !=
                  scratch.GetArray() + polygon.size;
        }
        if (!bad) continue;
        if (stopAtFirst) return true;
        polygons.Add(p);
    }
    return polygons.GetCount() > 0;
}

bool QelMesh::HasBadPolygons() const
{
    QelArray<int> found;
    return FindBadPolygons(found, true);
}

int QelMesh::RemoveBadPolygons()
{
    QelArray<int> found;
    FindBadPolygons(found, false);
    // One batch gives what removing them one by one, last to first, would.
    RemovePolygons(found);
    return found.GetCount();
}
