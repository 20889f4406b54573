#include "sdk/geometry/QelMesh.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelManager.h"

#include <cstring>
#include <new>

namespace {

// The layer-0 index array of an element that takes one index per polygon (or per corner) while
// polygons are built: grown to count, its items from first on set to value.
void QelMeshStoreBuildIndices(QelLayerElement* element, QelMappingMode mapping, bool indexToDirectOnly, int first,
                              int count, int value)
{
    if (!element || element->GetMappingMode() != mapping) return;
    const QelReferenceMode reference = element->GetReferenceMode();
    if (reference == QelReferenceMode::Direct) return;
    if (indexToDirectOnly && reference != QelReferenceMode::IndexToDirect) return;
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!indices || count <= 0) return;
    if (indices->GetCount() != count) indices->SetCount(count);
    if (indices->GetCount() != count) return;
    for (int i = first < 0 ? 0 : first; i < count; ++i) indices->SetAt<int>(i, value);
}

void QelMeshStoreBuildIndex(QelLayerElement* element, QelMappingMode mapping, bool indexToDirectOnly, int count,
                            int value)
{
    QelMeshStoreBuildIndices(element, mapping, indexToDirectOnly, count - 1, count, value);
}

} // namespace

QelClassId QelMesh::ClassId;

QelMesh* QelMesh::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelMesh*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelMesh* QelMesh::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelMesh*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelMesh::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelMesh));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelMesh(manager, name), source);
}

QelMesh::~QelMesh()
{
    ReleaseSourceTopology();
    ReleaseEdgeLookup();
    QelDelete(mEdgeTables);
}

// ---- object interface ----

QelObject& QelMesh::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelGeometry::Copy(other);
    const QelMesh& source = static_cast<const QelMesh&>(other);
    mPolygons = source.mPolygons;
    mPolygonVertices = source.mPolygonVertices;
    mEdges = source.mEdges;
    mSmoothness = source.mSmoothness;
    mPreviewDivisionLevels = source.mPreviewDivisionLevels;
    mRenderDivisionLevels = source.mRenderDivisionLevels;
    mDisplaySubdivisions = source.mDisplaySubdivisions;
    mBoundaryRule = source.mBoundaryRule;
    mPreserveBorders = source.mPreserveBorders;
    mPreserveHardEdges = source.mPreserveHardEdges;
    mPropagateEdgeHardness = source.mPropagateEdgeHardness;
    return *this;
}

void QelMesh::Compact()
{
    mPolygons.Resize(mPolygons.GetCount());
    mPolygonVertices.Resize(mPolygonVertices.GetCount());
    mEdges.Resize(mEdges.GetCount());
    if (EdgeTables* tables = mEdgeTables) {
        tables->endpointSets.Resize(tables->endpointSets.GetCount());
        tables->polygonVertexEdgeMap.Resize(tables->polygonVertexEdgeMap.GetCount());
        tables->edgeEndCache.Resize(tables->edgeEndCache.GetCount());
    }
    QelGeometryBase::Compact();
}

void QelMesh::Construct(const QelObject* source)
{
    QelGeometry::Construct(source);
    mSourcePolygons = nullptr;
    mSourcePolygonVertices = nullptr;
    mSourceControlPointCount = 0;
    Reset();
}

void QelMesh::Destruct(bool recursive)
{
    Reset();
    QelGeometry::Destruct(recursive);
}

void QelMesh::ContentClear()
{
    ReleaseSourceTopology();
    QelGeometryBase::ContentClear();
}

void QelMesh::ReleaseSourceTopology()
{
    QelDeleteAndClear(mSourcePolygons);
    QelDeleteAndClear(mSourcePolygonVertices);
    mSourceControlPointCount = 0;
}

void QelMesh::SetSourceTopology(const QelArray<QelMeshPolygon>* polygons, const QelArray<int>* vertices,
                                int controlPointCount)
{
    ReleaseSourceTopology();
    if (polygons) mSourcePolygons = QelNew<QelArray<QelMeshPolygon>>(*polygons);
    if (vertices) mSourcePolygonVertices = QelNew<QelArray<int>>(*vertices);
    mSourceControlPointCount = controlPointCount;
}

void QelMesh::Reset()
{
    ReleaseSourceTopology();
    mPolygons.Clear();
    mPolygonVertices.Clear();
    mEdges.Clear();
    InitControlPoints(0);
    ClearLayers();
    EndEdgeLookup();
    EndEdgeEndpointCache();
    mSmoothness = 0;
    mPreviewDivisionLevels = 0;
    mRenderDivisionLevels = 0;
    mDisplaySubdivisions = false;
    mBoundaryRule = 0;
    mPreserveBorders = false;
    mPreserveHardEdges = false;
    mPropagateEdgeHardness = false;
}

// ---- polygon building ----

void QelMesh::BeginPolygon(int material, int texture, int group, bool legacy)
{
    if (mPolygons.Add(QelMeshPolygon{mPolygonVertices.GetCount(), 0, group}) < 0) return;
    IndexNewPolygons(mPolygons.GetCount() - 1, material, texture, legacy);
}

void QelMesh::IndexNewPolygons(int first, int material, int texture, bool legacy)
{
    QelLayer* layer = GetLayer(0);
    if (!layer) layer = GetLayer(CreateLayer());
    if (!layer) return;
    const int count = mPolygons.GetCount();
    // Only the first polygon makes the element; its mapping is none until the indices are set up.
    if (!layer->GetMaterials() && first == 0 && material != -1)
        if (QelLayerElementMaterial* made = QelLayerElementMaterial::Create(this, "")) layer->SetMaterials(made);
    QelMeshStoreBuildIndices(layer->GetMaterials(), QelMappingMode::ByPolygon, false, first, count, material);
    if (!legacy) return;
    const int channel = QelLayer::kFirstChannel;
    if (!layer->GetTextures(channel) && first == 0 && texture != -1)
        if (QelLayerElementTexture* made = QelLayerElementTexture::Create(this, "")) layer->SetTextures(channel, made);
    QelMeshStoreBuildIndices(layer->GetTextures(channel), QelMappingMode::ByPolygon, false, first, count, texture);
}

bool QelMesh::AppendPolygons(const int* sizes, int polygonCount, const int* corners, int material)
{
    if (polygonCount == 0) return true;
    if (!sizes || polygonCount < 0) return false;
    int64_t cornerCount = 0;
    for (int i = 0; i < polygonCount; ++i) {
        if (sizes[i] < 0) return false;
        cornerCount += sizes[i];
    }
    if (cornerCount > 0 && !corners) return false;
    const int firstPolygon = mPolygons.GetCount();
    int start = mPolygonVertices.GetCount();
    if (cornerCount > int64_t(INT32_MAX) - start) return false;
    QelMeshPolygon* polygons = mPolygons.Extend(polygonCount);
    if (!polygons) return false;
    int* vertices = mPolygonVertices.Extend(int(cornerCount));
    if (!vertices && cornerCount > 0) {
        while (mPolygons.GetCount() > firstPolygon) mPolygons.RemoveLast();
        return false;
    }
    for (int i = 0; i < polygonCount; ++i) {
        polygons[i] = QelMeshPolygon{start, sizes[i], -1};
        start += sizes[i];
    }
    if (cornerCount > 0) std::memcpy(vertices, corners, size_t(cornerCount) * sizeof(int));
    IndexNewPolygons(firstPolygon, material, -1, true);
    return true;
}

void QelMesh::BeginPolygonExt(int material, const int* textures)
{
    BeginPolygon(material, -1, -1, false);
    QelLayer* layer = GetLayer(0);
    if (!layer || !textures) return;
    const int count = mPolygons.GetCount();
    for (int t = QelLayer::kFirstChannel; t <= QelLayer::kLastChannel; ++t) {
        if (!layer->GetTextures(t) && count == 1 && textures[t] != -1)
            if (QelLayerElementTexture* made = QelLayerElementTexture::Create(this, "")) layer->SetTextures(t, made);
        QelMeshStoreBuildIndex(layer->GetTextures(t), QelMappingMode::ByPolygon, false, count, textures[t]);
    }
}

void QelMesh::AddPolygon(int controlPoint, int uv)
{
    // A corner needs an open polygon; without one the call is dropped so polygons stay contiguous.
    if (mPolygons.GetCount() == 0) return;
    if (mPolygonVertices.Add(controlPoint) < 0) return;
    if (uv != -1) {
        QelLayer* layer = GetLayer(0);
        if (!layer) layer = GetLayer(CreateLayer());
        if (layer) {
            QelLayerElementUV* element = layer->GetUVs(QelLayer::kFirstChannel);
            if (!element) {
                element = QelLayerElementUV::Create(this, "");
                if (element) layer->SetUVs(element, QelLayer::kFirstChannel);
            }
            QelMeshStoreBuildIndex(element, QelMappingMode::ByPolygonVertex, true, mPolygonVertices.GetCount(), uv);
        }
    }
    ++mPolygons[mPolygons.GetCount() - 1].size;
}

bool QelMesh::ReservePolygons(int polygonCount, int polygonVertexCount)
{
    return mPolygons.Reserve(polygonCount) && mPolygonVertices.Reserve(polygonVertexCount);
}

void QelMesh::ClearPolygons()
{
    EndEdgeLookup();
    EndEdgeEndpointCache();
    EndPolygonVertexEdgeMap();
    mPolygons.Clear();
    mPolygonVertices.Clear();
}

// ---- polygon queries ----

int QelMesh::GetPolygonSize(int p) const { return p >= 0 && p < mPolygons.GetCount() ? mPolygons[p].size : -1; }

int QelMesh::GetPolygonVertex(int p, int v) const
{
    if (p < 0 || p >= mPolygons.GetCount()) return -1;
    const QelMeshPolygon& polygon = mPolygons[p];
    if (v < 0 || v >= polygon.size) return -1;
    const int64_t at = int64_t(polygon.start) + v;
    return at >= 0 && at < mPolygonVertices.GetCount() ? mPolygonVertices[int(at)] : -1;
}

int QelMesh::GetPolygonStart(int p) const { return p >= 0 && p < mPolygons.GetCount() ? mPolygons[p].start : -1; }

int QelMesh::GetPolygonGroup(int p) const { return p >= 0 && p < mPolygons.GetCount() ? mPolygons[p].group : -1; }

int* QelMesh::GetPolygonVertices() const { return const_cast<int*>(mPolygonVertices.GetArray()); }

bool QelMesh::IsTriangleMesh() const
{
    for (int i = 0; i < mPolygons.GetCount(); ++i)
        if (mPolygons[i].size != 3) return false;
    return true;
}

bool QelMesh::ValidatePolygonVertices(int* firstBad) const
{
    if (firstBad) *firstBad = -1;
    const int vertexCount = mPolygonVertices.GetCount();
    int64_t expected = 0;
    for (int i = 0; i < mPolygons.GetCount(); ++i) {
        const QelMeshPolygon& polygon = mPolygons[i];
        if (polygon.start != expected || polygon.size < 0) {
            if (firstBad) *firstBad = vertexCount;
            return false;
        }
        expected += polygon.size;
    }
    if (expected != vertexCount) {
        if (firstBad) *firstBad = vertexCount;
        return false;
    }
    const unsigned controlPoints = unsigned(GetControlPointsCount());
    const int* values = mPolygonVertices.GetArray();
    for (int k = 0; k < vertexCount; ++k) {
        // One unsigned compare rejects negatives too.
        if (unsigned(values[k]) >= controlPoints) {
            if (firstBad) *firstBad = k;
            return false;
        }
    }
    return true;
}

int QelMesh::PolygonOfVertex(int pv) const
{
    int low = 0, high = mPolygons.GetCount() - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const QelMeshPolygon& polygon = mPolygons[middle];
        if (pv < polygon.start)
            high = middle - 1;
        else if (int64_t(pv) >= int64_t(polygon.start) + polygon.size)
            low = middle + 1;
        else
            return middle;
    }
    return -1;
}

int QelMesh::NextVertexOf(int p, int pv) const
{
    if (p < 0 || p >= mPolygons.GetCount()) return -1;
    const QelMeshPolygon& polygon = mPolygons[p];
    const int next = pv + 1 >= polygon.start + polygon.size ? polygon.start : pv + 1;
    return next >= 0 && next < mPolygonVertices.GetCount() ? mPolygonVertices[next] : -1;
}
