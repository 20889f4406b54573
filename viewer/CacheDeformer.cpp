#include "viewer/CacheDeformer.h"

#include "sdk/formats/cache/QelCache.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "viewer/Mesh.h"
#include "viewer/MeshTriangles.h"
#include "viewer/VertexBuffer.h"
#include "viewer/Viewport.h"
#include "viewer/render/Renderer.h"

#include <cstring>

namespace Tessarin {

namespace {

constexpr VertexElement kChannelElements[] = {
    {kSemanticPosition, 0, kFormatFloat3}, {kSemanticNormal, 0, kFormatFloat3}, {kSemanticTexCoord, 0, kFormatFloat2},
    {kSemanticTangent, 0, kFormatFloat3},  {kSemanticBinormal, 0, kFormatFloat3},
};

// Whether the mesh stores the element per control point (positions always).
bool StoredPerControlPoint(const QelMesh* mesh, const VertexElement& element)
{
    if (!mesh || element.semantic == kSemanticPosition) return true;
    int type = 0;
    switch (element.semantic) {
    case kSemanticNormal: type = int(QelLayerElementType::Normal); break;
    case kSemanticTexCoord: type = int(QelLayerElementType::UV); break;
    case kSemanticTangent: type = int(QelLayerElementType::Tangent); break;
    case kSemanticBinormal: type = int(QelLayerElementType::Binormal); break;
    default: return true;
    }
    const QelLayer* layer = mesh->GetLayerOfType(element.semanticIndex, type);
    const QelLayerElement* stored = layer ? layer->GetLayerElementOfType(type) : nullptr;
    return !stored || stored->GetMappingMode() == QelMappingMode::ByControlPoint;
}

} // namespace

CacheDeformer::CacheDeformer(QelObject* object, Viewport* owner) : Drawable(object, owner)
{
    QelVertexCacheDeformer* deformer = GetDeformer();
    if (!deformer) return;
    QelMesh* mesh = deformer->GetDestinationObject<QelMesh>(0);
    Renderer* renderer = GetRenderer();
    meshDrawable = renderer && mesh ? dynamic_cast<Mesh*>(renderer->GetDrawObject(mesh)) : nullptr;
    element = ElementOf(GetChannelType());
    QelCache* cache = GetCache();
    if (cache) channelIndex = cache->GetChannelIndex(deformer->ChannelName.Get<QelString>());
    perControlPoint = StoredPerControlPoint(mesh, element);
    if (GetChannelType() != 0 && mesh) {
        // Only positions are replayed on meshes the scene preparation triangulated: their other
        // channels no longer line up with the cache's points.
        if (mesh->GetSourceControlPointCount() != 0) {
            deformer->Active.Set(false);
            return;
        }
        unsigned count = 0;
        if (!cache || !cache->GetFloatSample(nullptr, &count, QelTime(0), channelIndex)) {
            valid = false;
            return;
        }
        // A channel that does not fit the mesh is switched off rather than drawn wrong.
        const int64_t expected = 3 * int64_t(perControlPoint ? mesh->GetControlPointsCount() : mesh->GetPolygonVertexCount());
        if (int64_t(count) != expected) {
            deformer->Active.Set(false);
            return;
        }
    }
    if (!perControlPoint && mesh) {
        // The untriangulated polygons when the triangulation kept them.
        const QelArray<QelMeshPolygon>* source = mesh->GetSourcePolygons();
        QelArray<int> starts, sizes;
        for (int p = 0; p < (source ? source->GetCount() : mesh->GetPolygonCount()); ++p) {
            starts.Add(source ? (*source)[p].start : mesh->GetPolygonStart(p));
            sizes.Add(source ? (*source)[p].size : mesh->GetPolygonSize(p));
        }
        cornerToPoint = BuildCornerMap(starts.GetArray(), sizes.GetArray(), starts.GetCount());
    }
}

QelVertexCacheDeformer* CacheDeformer::GetDeformer() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelVertexCacheDeformer::ClassId)
               ? static_cast<QelVertexCacheDeformer*>(sdkObject)
               : nullptr;
}

QelCache* CacheDeformer::GetCache() const
{
    const QelVertexCacheDeformer* deformer = GetDeformer();
    QelObject* cache = deformer ? deformer->GetCache() : nullptr;
    return cache && cache->GetClassId().Is(QelCache::ClassId) ? static_cast<QelCache*>(cache) : nullptr;
}

bool CacheDeformer::CanPlay(const QelVertexCacheDeformer* deformer)
{
    QelObject* object = deformer ? deformer->GetCache() : nullptr;
    if (!object || !object->GetClassId().Is(QelCache::ClassId)) return false;
    return static_cast<QelCache*>(object)->OpenFileForRead();
}

bool CacheDeformer::IsActive() const
{
    const QelVertexCacheDeformer* deformer = GetDeformer();
    return deformer && deformer->Active.Get<bool>();
}

int CacheDeformer::GetChannelType() const
{
    const QelVertexCacheDeformer* deformer = GetDeformer();
    return deformer ? deformer->ChannelType.Get<int>() : 0;
}

VertexElement CacheDeformer::ElementOf(int channelType)
{
    return channelType >= 0 && channelType < 5 ? kChannelElements[channelType] : kChannelElements[0];
}

QelArray<int> CacheDeformer::BuildCornerMap(const int* starts, const int* sizes, int polygons)
{
    QelArray<int> map;
    for (int p = 0; p < polygons; ++p) {
        const int triangles = sizes[p] - 2;
        for (int i = 0; i < 3 * triangles; ++i) map.Add(starts[p] + (i % 3 == 0 ? 0 : i / 3 + i % 3));
    }
    return map;
}

bool CacheDeformer::Evaluate(const QelTime& time)
{
    QelCache* cache = GetCache();
    float* values = nullptr;
    unsigned count = 0;
    if (!cache || !cache->GetFloatSample(&values, &count, time, channelIndex)) return false;
    return count <= unsigned(INT32_MAX) && ApplyValues(values, int(count));
}

bool CacheDeformer::ApplyValues(const float* values, int count)
{
    const QelMesh* mesh = meshDrawable ? meshDrawable->GetMesh() : nullptr;
    if (!targetBuffer || !mesh || !values) return false;
    int offset = 0;
    if (!targetBuffer->GetLayout().FindElement(element.semantic, element.semanticIndex, &offset)) return false;
    const int size = VertexLayout::GetComponentCount(element.format);
    int k = 0;
    MeshTriangle t;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        if (!GetMeshTriangle(mesh, p, &t)) continue;
        for (int c = 0; c < 3; ++c, ++k) {
            const int g = perControlPoint ? t.points[c] : cornerToPoint.GetAt(k);
            if (g < 0 || int64_t(3) * g + size - 1 >= count) return false;
            uint32_t* vertex = targetBuffer->GetVertex(meshDrawable->IsIndexed() ? t.points[c] : k);
            if (!vertex) return false;
            std::memcpy(vertex + offset, values + int64_t(3) * g, size_t(size) * 4);
        }
    }
    return true;
}

} // namespace Tessarin
