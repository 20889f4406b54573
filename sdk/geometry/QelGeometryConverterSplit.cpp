// Splitting a mesh per material: one mesh per used material bucket, holding only that bucket's
// polygons and the control points they use (renumbered densely in order of first use), with the
// element values, skins and blend shapes rebuilt for the smaller point set.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cstdint>
#include <cstdio>

struct QelSplitVertexRecord {
    int polygon;
    int controlPoint;
    int polygonVertex;
    uint8_t existing;
    uint8_t polygonLevel;
};

// One used bucket while it is built: its mesh, the two directions of its control-point map and
// its vertex records. The forward map is a flat array over the source's control points, shared by
// the buckets one after the other (entries are put back to -1 when a bucket is done).
struct QelSplitBucket {
    int index = 0;
    QelMesh* mesh = nullptr;
    QelArray<int>* sourceToNew = nullptr;
    QelArray<int> newToSource;
    QelArray<QelSplitVertexRecord> records;
    bool blendShapeCarried = false;

    int NewIndex(int source) const
    {
        return source >= 0 && source < sourceToNew->GetCount() ? (*sourceToNew)[source] : -1;
    }
};

namespace {

constexpr int kMaterialType = int(QelLayerElementType::Material);
constexpr int kLastSplitChannel = 29;

// An element's value number i: through its index array for index-to-direct reference.
int64_t ValueIndex(QelLayerElement* element, int64_t i)
{
    if (element->GetReferenceMode() != QelReferenceMode::IndexToDirect) return i;
    QelLayerElementArray* indices = element->GetIndexArray();
    if (!indices || i < 0 || i >= indices->GetCount()) return -1;
    return indices->GetAt<int>(int(i));
}

// Appends value i of f to e (zeros when f has no such value) and, for an indexed e, the new value's
// position to e's index array.
bool AppendValue(QelLayerElement* e, QelLayerElement* f, int64_t i)
{
    QelLayerElementArray* to = e->GetDirectArray();
    QelLayerElementArray* from = f->GetDirectArray();
    if (!to || !from || to->GetItemSize() != from->GetItemSize()) return false;
    uint8_t item[64] = {};
    const int64_t at = ValueIndex(f, i);
    if (at >= 0 && at < from->GetCount()) from->GetAt(int(at), item, kQelValueUndefined);
    const int position = to->Add(item, kQelValueUndefined);
    if (position < 0) return false;
    if (e->GetReferenceMode() != QelReferenceMode::Direct)
        if (QelLayerElementArray* indices = e->GetIndexArray()) indices->Add<int>(position);
    return true;
}

// The three rules by which a new element takes a source value for a distributed corner.
bool CopyCornerValue(QelLayerElement* e, QelLayerElement* f, int p, int controlPoint, int polygonVertex,
                     bool existing, bool polygonLevel)
{
    const QelMappingMode to = e->GetMappingMode(), from = f->GetMappingMode();
    if (polygonLevel) return to == QelMappingMode::ByPolygon && from == QelMappingMode::ByPolygon ? AppendValue(e, f, p) : true;
    if (to != from) return true;
    if (to == QelMappingMode::ByControlPoint) return existing || AppendValue(e, f, controlPoint);
    if (to == QelMappingMode::ByPolygonVertex) return AppendValue(e, f, polygonVertex);
    return true;
}

QelLayerElementNormal* FirstLayerNormals(QelGeometryBase* geometry)
{
    QelLayer* layer = geometry ? geometry->GetLayer(0) : nullptr;
    return layer ? layer->GetNormals() : nullptr;
}

template <typename T> T* MakeLike(QelLayerContainer* owner, QelLayerElement* source)
{
    T* element = T::Create(owner, source->GetName());
    if (!element) return nullptr;
    element->SetMappingMode(source->GetMappingMode());
    element->SetReferenceMode(source->GetReferenceMode());
    return element;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Element copies

bool QelGeometryConverter::CopyLayerStructure(QelMesh* newMesh, QelMesh* source)
{
    if (!newMesh || !source) return false;
    for (int l = 0; l < source->GetLayerCount(); ++l) {
        while (newMesh->GetLayerCount() <= l)
            if (newMesh->CreateLayer() < 0) return false;
        const QelLayer* from = source->GetLayer(l);
        QelLayer* to = newMesh->GetLayer(l);
        if (QelLayerElementNormal* f = from->GetNormals()) {
            if (auto* e = MakeLike<QelLayerElementNormal>(newMesh, f)) to->SetNormals(e);
        }
        if (QelLayerElementMaterial* f = from->GetMaterials()) {
            if (auto* e = QelLayerElementMaterial::Create(newMesh, f->GetName())) {
                e->SetMappingMode(QelMappingMode::AllSame);
                e->SetReferenceMode(QelReferenceMode::IndexToDirect);
                to->SetMaterials(e);
            }
        }
        if (QelLayerElementVertexColor* f = from->GetVertexColors()) {
            if (auto* e = MakeLike<QelLayerElementVertexColor>(newMesh, f)) to->SetVertexColors(e);
        }
        if (QelLayerElementUserData* f = from->GetUserData()) {
            QelArray<QelDataType> types;
            QelArray<const char*> names;
            for (int c = 0; c < f->GetColumnCount(); ++c) {
                types.Add(f->GetDataType(c));
                names.Add(f->GetColumnName(c));
            }
            if (auto* e = QelLayerElementUserData::Create(newMesh, f->GetName(), f->GetId(), types, names)) {
                e->SetMappingMode(f->GetMappingMode());
                e->SetReferenceMode(f->GetReferenceMode());
                to->SetUserData(e);
            }
        }
        for (int channel = QelLayer::kFirstChannel; channel <= kLastSplitChannel; ++channel) {
            QelLayerElementUV* f = from->GetUVs(channel);
            if (!f) continue;
            if (auto* e = MakeLike<QelLayerElementUV>(newMesh, f)) to->SetUVs(e, channel);
        }
    }
    return true;
}

int QelGeometryConverter::CopyUserDataItem(QelLayerElementUserData* source, QelLayerElementUserData* destination,
                                           int column, int item)
{
    if (!source || !destination || column < 0 || column >= source->GetColumnCount() ||
        column >= destination->GetColumnCount())
        return -1;
    const QelValueType type = source->GetDataType(column).GetType();
    if (type != kQelValueBool && type != kQelValueInteger && type != kQelValueFloat && type != kQelValueNumber)
        return -1;
    QelLayerElementArray* from = source->GetColumnArray(column);
    QelLayerElementArray* to = destination->GetColumnArray(column);
    if (!from || !to || from->GetValueType() != to->GetValueType()) return -1;
    uint8_t value[8] = {};
    if (item >= 0 && item < from->GetCount()) from->GetAt(item, value, kQelValueUndefined);
    return to->Add(value, kQelValueUndefined);
}

bool QelGeometryConverter::CopyNormalValues(QelGeometryBase* destination, QelGeometryBase* source, int p,
                                            int controlPoint, int polygonVertex, bool existing, bool polygonLevel)
{
    QelLayerElementNormal* e = FirstLayerNormals(destination);
    QelLayerElementNormal* f = FirstLayerNormals(source);
    if (!e || !f) return false;
    return CopyCornerValue(e, f, p, controlPoint, polygonVertex, existing, polygonLevel);
}

bool QelGeometryConverter::CopyPolygonVertexElements(QelMesh* newMesh, QelMesh* source, int p, int position,
                                                     int polygonVertex, bool existing, bool polygonLevel)
{
    (void)position;
    if (!newMesh || !source) return false;
    const int controlPoint =
        polygonLevel ? -1 : (polygonVertex >= 0 && polygonVertex < source->GetPolygonVertexCount()
                                 ? source->GetPolygonVertices()[polygonVertex]
                                 : -1);
    bool ok = true;
    const int layers = newMesh->GetLayerCount() < source->GetLayerCount() ? newMesh->GetLayerCount()
                                                                          : source->GetLayerCount();
    for (int l = 0; l < layers; ++l) {
        const QelLayer* to = newMesh->GetLayer(l);
        const QelLayer* from = source->GetLayer(l);
        if (l == 0) ok = CopyNormalValues(newMesh, source, p, controlPoint, polygonVertex, existing, polygonLevel) && ok;
        if (to->GetVertexColors() && from->GetVertexColors())
            ok = CopyCornerValue(to->GetVertexColors(), from->GetVertexColors(), p, controlPoint, polygonVertex,
                                 existing, polygonLevel) &&
                 ok;
        for (int channel = QelLayer::kFirstChannel; channel <= kLastSplitChannel; ++channel)
            if (to->GetUVs(channel) && from->GetUVs(channel))
                ok = CopyCornerValue(to->GetUVs(channel), from->GetUVs(channel), p, controlPoint, polygonVertex,
                                     existing, polygonLevel) &&
                     ok;
        QelLayerElementUserData* e = to->GetUserData();
        QelLayerElementUserData* f = from->GetUserData();
        if (!e || !f || e->GetMappingMode() != f->GetMappingMode()) continue;
        int64_t item = -1;
        if (polygonLevel) {
            if (f->GetMappingMode() == QelMappingMode::ByPolygon) item = p;
        } else if (f->GetMappingMode() == QelMappingMode::ByControlPoint) {
            if (!existing) item = controlPoint;
        } else if (f->GetMappingMode() == QelMappingMode::ByPolygonVertex) {
            item = polygonVertex;
        }
        if (item < 0) continue;
        item = ValueIndex(f, item);
        int appended = -1;
        for (int c = 0; c < f->GetColumnCount(); ++c) {
            const int at = CopyUserDataItem(f, e, c, int(item < INT32_MAX ? item : -1));
            if (appended < 0) appended = at;
        }
        // One index per appended row, whatever the number of columns.
        if (appended >= 0 && e->GetReferenceMode() != QelReferenceMode::Direct)
            if (QelLayerElementArray* indices = e->GetIndexArray()) indices->Add<int>(appended);
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Deformers of one bucket

void QelGeometryConverter::SplitDeformers(QelMesh* source, QelGeometry* geometry, QelNode* node, QelSplitBucket& bucket)
{
    QelMesh* mesh = bucket.mesh;
    mesh->CopyDeformers(*geometry);
    QelScene* scene = node->GetScene();
    const int deformers = source->GetDeformerCount();
    for (int g = 0; g < deformers; ++g) {
        QelDeformer* h = source->GetDeformer(g);
        QelDeformer* i = mesh->GetDeformer(g);
        if (!h || !i || h->GetDeformerType() != i->GetDeformerType()) continue;
        if (h->GetDeformerType() == kQelDeformerSkin) {
            auto* from = static_cast<QelSkin*>(h);
            auto* to = static_cast<QelSkin*>(i);
            QelArray<int> indices;
            QelArray<double> weights;
            for (int k = 0; k < from->GetControlPointIndicesCount(); ++k) {
                const int mapped = bucket.NewIndex(from->GetControlPointIndices()[k]);
                if (mapped < 0) continue;
                indices.Add(mapped);
                weights.Add(from->GetControlPointBlendWeights()[k]);
            }
            if (to->SetControlPointIWCount(indices.GetCount()))
                for (int k = 0; k < indices.GetCount(); ++k) {
                    to->GetControlPointIndices()[k] = indices[k];
                    to->GetControlPointBlendWeights()[k] = weights[k];
                }
            for (int c = 0; c < from->GetClusterCount() && c < to->GetClusterCount(); ++c) {
                QelCluster* a = from->GetCluster(c);
                QelCluster* b = to->GetCluster(c);
                indices.Clear();
                weights.Clear();
                for (int k = 0; k < a->GetIndexCount(); ++k) {
                    const int mapped = bucket.NewIndex(a->GetIndexes()[k]);
                    if (mapped < 0) continue;
                    indices.Add(mapped);
                    weights.Add(a->GetWeights()[k]);
                }
                if (!b->SetIndexCount(indices.GetCount())) continue;
                for (int k = 0; k < indices.GetCount(); ++k) {
                    b->GetIndexes()[k] = indices[k];
                    b->GetWeights()[k] = weights[k];
                }
            }
        } else if (h->GetDeformerType() == kQelDeformerBlendShape) {
            auto* from = static_cast<QelBlendShape*>(h);
            auto* to = static_cast<QelBlendShape*>(i);
            for (int j = 0; j < from->GetBlendShapeChannelCount() && j < to->GetBlendShapeChannelCount(); ++j) {
                QelBlendShapeChannel* a = from->GetBlendShapeChannel(j);
                QelBlendShapeChannel* b = to->GetBlendShapeChannel(j);
                bucket.blendShapeCarried = true;
                if (scene) {
                    const QelProperty& members = scene->GetRootProperty();
                    for (int s = 0; s < members.GetSourceObjectCount(QelAnimStack::ClassId); ++s) {
                        auto* stack = static_cast<QelAnimStack*>(members.GetSourceObject(QelAnimStack::ClassId, s));
                        for (int l = 0; stack && l < stack->GetLayerCount(); ++l) {
                            QelAnimLayer* layer = stack->GetLayer(l);
                            QelAnimCurveNode* old = a->DeformPercent.GetCurveNode(layer, false);
                            if (!old) continue;
                            QelAnimCurveNode* made = b->DeformPercent.GetCurveNode(layer, true);
                            if (!made) continue;
                            made->Copy(*old);
                            // The curves are shared, not copied.
                            for (int c = 0; c < old->GetChannelsCount(); ++c)
                                for (int k = 0; k < old->GetCurveCount(c); ++k)
                                    if (QelAnimCurve* curve = old->GetCurve(c, k)) made->ConnectToChannel(curve, c);
                        }
                    }
                }
                for (int t = 0; t < a->GetTargetShapeCount() && t < b->GetTargetShapeCount(); ++t) {
                    QelShape* oldShape = a->GetTargetShape(t);
                    QelShape* shape = b->GetTargetShape(t);
                    // The clone already sits at this place of the channel with its full weight.
                    shape->SetControlPointIndicesCount(0);
                    const int count = bucket.newToSource.GetCount();
                    shape->InitControlPoints(count);
                    for (int k = 0; k < count; ++k)
                        shape->SetControlPointAt(oldShape->GetControlPointAt(bucket.newToSource[k]), k);
                    if (QelLayerElementNormal* normals = FirstLayerNormals(shape)) {
                        if (normals->GetDirectArray()) normals->GetDirectArray()->Clear();
                        if (normals->GetReferenceMode() == QelReferenceMode::IndexToDirect && normals->GetIndexArray())
                            normals->GetIndexArray()->Clear();
                        for (int r = 0; r < bucket.records.GetCount(); ++r) {
                            const QelSplitVertexRecord& record = bucket.records[r];
                            CopyNormalValues(shape, oldShape, record.polygon, record.controlPoint, record.polygonVertex,
                                             record.existing != 0, false);
                        }
                    }
                    for (int k = 0; k < oldShape->GetControlPointIndicesCount(); ++k) {
                        const int mapped = bucket.NewIndex(oldShape->GetControlPointIndices()[k]);
                        if (mapped >= 0) shape->AddControlPointIndex(mapped);
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Split

bool QelGeometryConverter::SplitSceneMeshesByMaterial(QelScene* scene, bool replace)
{
    if (!scene) return false;
    const QelProperty& members = scene->GetRootProperty();
    const int count = members.GetSourceObjectCount(QelMesh::ClassId);
    QelArray<QelMesh*> meshes;
    if (count > 0 && !meshes.Resize(count)) return false;
    for (int i = 0; i < count; ++i) meshes[i] = static_cast<QelMesh*>(members.GetSourceObject(QelMesh::ClassId, i));
    bool result = true;
    for (int i = 0; i < count; ++i)
        if (!SplitMeshByMaterial(meshes[i], replace)) result = false;
    return result;
}

bool QelGeometryConverter::SplitMeshByMaterial(QelMesh* source, bool replace)
{
    if (!source) return false;
    QelNode* node = source->GetNode(0);
    if (!node) return false;
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute || !attribute->GetClassId().Is(QelGeometry::ClassId)) return false;
    auto* geometry = static_cast<QelGeometry*>(attribute);
    if (geometry->GetLayerCountOfType(kMaterialType) > 1) return false;
    QelLayer* materialLayer = geometry->GetLayerOfType(0, kMaterialType);
    QelLayerElementMaterial* w = materialLayer ? materialLayer->GetMaterials() : nullptr;
    const int materials = node->GetMaterialCount();
    if (!w || w->GetMappingMode() != QelMappingMode::ByPolygon) return true;

    // Bucket of each polygon: its material, or the one extra bucket past the node's materials for
    // an index that names none (negative ones included).
    const int polygons = source->GetPolygonCount();
    QelArray<int> bucketOf;
    if (polygons > 0 && !bucketOf.Resize(polygons)) return false;
    QelLayerElementArray* indices = w->GetIndexArray();
    const int indexCount = indices ? indices->GetCount() : 0;
    bool extra = false;
    for (int p = 0; p < polygons; ++p) {
        const int k = p < indexCount ? indices->GetAt<int>(p) : -1;
        if (k >= 0 && k < materials) {
            bucketOf[p] = k;
        } else {
            bucketOf[p] = materials;
            extra = true;
        }
    }
    const int bucketCount = materials + (extra ? 1 : 0);
    if (bucketCount <= 1) return true;
    // Every corner must name a control point before anything is made.
    if (!source->ValidatePolygonVertices()) return false;

    // Polygons grouped by bucket, each group in polygon order.
    QelArray<int> first, order;
    if (!first.Resize(bucketCount + 1) || (polygons > 0 && !order.Resize(polygons))) return false;
    for (int p = 0; p < polygons; ++p) ++first[bucketOf[p] + 1];
    for (int k = 0; k < bucketCount; ++k) first[k + 1] += first[k];
    {
        QelArray<int> fill(first);
        for (int p = 0; p < polygons; ++p) order[fill[bucketOf[p]]++] = p;
    }

    const bool tangents = geometry->GetLayer(0) && geometry->GetLayer(0)->GetTangents();
    const int sourcePoints = source->GetControlPointsCount();
    QelArray<int> sourceToNew;
    if (sourcePoints > 0 && !sourceToNew.Resize(sourcePoints)) return false;
    for (int i = 0; i < sourcePoints; ++i) sourceToNew[i] = -1;
    QelArray<QelNode*> nodes;
    for (int i = 0; i < source->GetNodeCount(); ++i) nodes.Add(source->GetNode(i));
    const int* vertices = source->GetPolygonVertices();
    const QelVector4* points = source->GetControlPoints();
    bool carried = false;

    for (int k = 0; k < bucketCount; ++k) {
        if (first[k] == first[k + 1]) continue;
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_Material%d", k);
        QelString name(node->GetName());
        name += suffix;
        QelSplitBucket bucket;
        bucket.index = k;
        bucket.sourceToNew = &sourceToNew;
        bucket.mesh = QelMesh::Create(mManager, name.Buffer());
        if (!bucket.mesh) return false;
        QelMesh* mesh = bucket.mesh;
        for (int i = 0; i < nodes.GetCount(); ++i) nodes[i]->AddNodeAttribute(mesh);
        CopyLayerStructure(mesh, source);
        if (QelLayer* layer = mesh->GetLayerOfType(0, kMaterialType))
            if (QelLayerElementArray* array = layer->GetMaterials()->GetIndexArray()) {
                array->Clear();
                array->Add<int>(k);
            }

        // Points are numbered in order of first use; the records keep the corners in order.
        for (int i = first[k]; i < first[k + 1]; ++i) {
            const int p = order[i];
            const int s = source->GetPolygonStart(p);
            for (int v = 0; v < source->GetPolygonSize(p); ++v) {
                const int j = vertices[s + v];
                const bool existing = sourceToNew[j] >= 0;
                if (!existing) {
                    sourceToNew[j] = bucket.newToSource.GetCount();
                    bucket.newToSource.Add(j);
                }
                bucket.records.Add(QelSplitVertexRecord{p, j, s + v, uint8_t(existing), 0});
            }
        }
        const int count = bucket.newToSource.GetCount();
        mesh->InitControlPoints(count);
        for (int n = 0; n < count; ++n) mesh->SetControlPointAt(points[bucket.newToSource[n]], n);
        int r = 0;
        for (int i = first[k]; i < first[k + 1]; ++i) {
            const int p = order[i];
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int v = 0; v < source->GetPolygonSize(p); ++v, ++r) {
                const QelSplitVertexRecord& record = bucket.records[r];
                mesh->AddPolygon(sourceToNew[record.controlPoint], -1);
                CopyPolygonVertexElements(mesh, source, p, v, record.polygonVertex, record.existing != 0, false);
            }
            mesh->EndPolygon();
            CopyPolygonVertexElements(mesh, source, p, 0, 0, false, true);
        }
        if (tangents) mesh->GenerateTangentsForAllUVSets(false);
        SplitDeformers(source, geometry, node, bucket);
        carried = carried || bucket.blendShapeCarried;
        for (int n = 0; n < count; ++n) sourceToNew[bucket.newToSource[n]] = -1;
    }

    if (replace) {
        for (int i = 0; i < nodes.GetCount(); ++i) {
            nodes[i]->RemoveNodeAttribute(source);
            nodes[i]->SetDefaultNodeAttributeIndex(0);
        }
        // Carried blend shapes share their curves with the new meshes: those must stay.
        RemoveBlendShapes(source, !carried);
        source->Destroy();
    }
    return true;
}
