// Splitting a mesh per material: one mesh per used material bucket, holding only that bucket's
// polygons and the control points they use (renumbered densely in order of first use), with the
// element values, skins and blend shapes rebuilt for the smaller point set.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelConverterElements.h"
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
#include <cstring>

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
    const int* polygons = nullptr; // the source polygons of the bucket, in order
    int polygonCount = 0;
    bool blendShapeCarried = false;

    int NewIndex(int source) const
    {
        return source >= 0 && source < sourceToNew->GetCount() ? (*sourceToNew)[source] : -1;
    }
};

// The elements a bucket mesh (or one of its target shapes) fills while polygons are distributed,
// each paired with its source element. Every value the split appends goes to the next place of
// its kind (corner, new point, polygon), so the arrays are sized once and written in place; an
// indexed element refers to each of its values once, at its own position.
struct QelSplitElementPlan {
    struct Pair {
        QelMappingMode mapping;
        QelLayerElementArray* to;
        QelLayerElementArray* from;
        QelLayerElementArray* fromIndex; // read through for an index-to-direct source
        uint8_t* toItems;
        uint8_t* fromItems;
        uint8_t* fromIndexItems;
        int toCount, fromCount, fromIndexCount, itemSize;

        void Copy(int64_t target, int64_t value) const
        {
            if (target < 0 || target >= toCount) return;
            if (fromIndexItems) {
                int at = -1;
                if (value >= 0 && value < fromIndexCount) std::memcpy(&at, fromIndexItems + value * 4, 4);
                value = at;
            }
            QelConverterCopyItem(toItems + target * itemSize, fromItems, fromCount, value, itemSize);
        }
    };
    struct UserData {
        QelLayerElementUserData* to;
        QelLayerElementUserData* from;
    };

    QelArray<Pair> pairs;
    QelArray<UserData> userData;

    QelSplitElementPlan() = default;
    QelSplitElementPlan(const QelSplitElementPlan&) = delete;
    QelSplitElementPlan& operator=(const QelSplitElementPlan&) = delete;
    ~QelSplitElementPlan()
    {
        for (int i = 0; i < pairs.GetCount(); ++i) {
            QelConverterUnlockItems(pairs[i].to, pairs[i].toItems);
            QelConverterUnlockItems(pairs[i].from, pairs[i].fromItems);
            QelConverterUnlockItems(pairs[i].fromIndex, pairs[i].fromIndexItems);
        }
    }

    // Sizes and locks the target element for values of its mapping (corners, points, polygons).
    void Add(QelLayerElement* e, QelLayerElement* f, int corners, int points, int polygons)
    {
        if (!e || !f || e->GetMappingMode() != f->GetMappingMode()) return;
        const QelMappingMode mapping = e->GetMappingMode();
        int count;
        if (mapping == QelMappingMode::ByPolygonVertex)
            count = corners;
        else if (mapping == QelMappingMode::ByControlPoint)
            count = points;
        else if (mapping == QelMappingMode::ByPolygon)
            count = polygons;
        else
            return;
        QelLayerElementArray* to = e->GetDirectArray();
        QelLayerElementArray* from = f->GetDirectArray();
        if (!to || !from || to->GetItemSize() != from->GetItemSize()) return;
        to->Clear();
        to->Resize(count);
        if (e->GetReferenceMode() != QelReferenceMode::Direct) QelConverterFillCounting(e->GetIndexArray(), count);
        Pair pair{mapping, to, from, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, to->GetItemSize()};
        if (f->GetReferenceMode() == QelReferenceMode::IndexToDirect) {
            pair.fromIndex = f->GetIndexArray();
            pair.fromIndexItems = QelConverterLockItems(pair.fromIndex, kQelArrayLockRead, pair.fromIndexCount);
        }
        pair.toItems = QelConverterLockItems(to, kQelArrayLockReadWrite, pair.toCount);
        pair.fromItems = QelConverterLockItems(from, kQelArrayLockRead, pair.fromCount);
        if (pairs.Add(pair) < 0) {
            QelConverterUnlockItems(pair.to, pair.toItems);
            QelConverterUnlockItems(pair.from, pair.fromItems);
            QelConverterUnlockItems(pair.fromIndex, pair.fromIndexItems);
        }
    }
};

namespace {

constexpr int kMaterialType = int(QelLayerElementType::Material);
constexpr int kLastSplitChannel = 29;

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

void QelGeometryConverter::PlanSplitElements(QelSplitElementPlan& plan, QelGeometryBase* destination,
                                             QelGeometryBase* source, bool normalsOnly, int corners, int points,
                                             int polygons)
{
    const int layers = destination->GetLayerCount() < source->GetLayerCount() ? destination->GetLayerCount()
                                                                              : source->GetLayerCount();
    for (int l = 0; l < layers; ++l) {
        const QelLayer* to = destination->GetLayer(l);
        const QelLayer* from = source->GetLayer(l);
        if (l == 0) plan.Add(to->GetNormals(), from->GetNormals(), corners, points, polygons);
        if (normalsOnly) continue;
        plan.Add(to->GetVertexColors(), from->GetVertexColors(), corners, points, polygons);
        for (int channel = QelLayer::kFirstChannel; channel <= kLastSplitChannel; ++channel)
            plan.Add(to->GetUVs(channel), from->GetUVs(channel), corners, points, polygons);
        QelLayerElementUserData* e = to->GetUserData();
        QelLayerElementUserData* f = from->GetUserData();
        if (e && f && e->GetMappingMode() == f->GetMappingMode()) plan.userData.Add(QelSplitElementPlan::UserData{e, f});
    }
}

void QelGeometryConverter::CopyNormalValues(QelGeometryBase* destination, QelGeometryBase* source, QelMesh* mesh,
                                            const QelSplitBucket& bucket)
{
    QelSplitElementPlan plan;
    PlanSplitElements(plan, destination, source, true, bucket.records.GetCount(), bucket.newToSource.GetCount(),
                      bucket.polygonCount);
    int r = 0;
    for (int i = 0; i < bucket.polygonCount; ++i) {
        const int size = mesh->GetPolygonSize(bucket.polygons[i]);
        for (int v = 0; v < size; ++v, ++r) {
            const QelSplitVertexRecord& record = bucket.records[r];
            CopyPolygonVertexElements(plan, record, r, bucket.NewIndex(record.controlPoint), i, false);
        }
        const QelSplitVertexRecord polygonRecord{bucket.polygons[i], -1, -1, 0, 1};
        CopyPolygonVertexElements(plan, polygonRecord, r, -1, i, true);
    }
}

void QelGeometryConverter::CopyPolygonVertexElements(const QelSplitElementPlan& plan,
                                                     const QelSplitVertexRecord& record, int corner, int point,
                                                     int polygon, bool polygonLevel)
{
    for (int i = 0; i < plan.pairs.GetCount(); ++i) {
        const QelSplitElementPlan::Pair& pair = plan.pairs[i];
        if (polygonLevel) {
            if (pair.mapping == QelMappingMode::ByPolygon) pair.Copy(polygon, record.polygon);
        } else if (pair.mapping == QelMappingMode::ByControlPoint) {
            if (!record.existing) pair.Copy(point, record.controlPoint);
        } else if (pair.mapping == QelMappingMode::ByPolygonVertex) {
            pair.Copy(corner, record.polygonVertex);
        }
    }
    for (int i = 0; i < plan.userData.GetCount(); ++i) {
        QelLayerElementUserData* e = plan.userData[i].to;
        QelLayerElementUserData* f = plan.userData[i].from;
        int64_t item = -1;
        if (polygonLevel) {
            if (f->GetMappingMode() == QelMappingMode::ByPolygon) item = record.polygon;
        } else if (f->GetMappingMode() == QelMappingMode::ByControlPoint) {
            if (!record.existing) item = record.controlPoint;
        } else if (f->GetMappingMode() == QelMappingMode::ByPolygonVertex) {
            item = record.polygonVertex;
        }
        if (item < 0) continue;
        if (f->GetReferenceMode() == QelReferenceMode::IndexToDirect) {
            QelLayerElementArray* indices = f->GetIndexArray();
            item = indices && item < indices->GetCount() ? indices->GetAt<int>(int(item)) : -1;
        }
        int appended = -1;
        for (int c = 0; c < f->GetColumnCount(); ++c) {
            const int at = CopyUserDataItem(f, e, c, int(item));
            if (appended < 0) appended = at;
        }
        // One index per appended row, whatever the number of columns.
        if (appended >= 0 && e->GetReferenceMode() != QelReferenceMode::Direct)
            if (QelLayerElementArray* indices = e->GetIndexArray()) indices->Add<int>(appended);
    }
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
                    // Shape normals follow the corners, points and polygons as the mesh's do.
                    CopyNormalValues(shape, oldShape, source, bucket);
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
        bucket.polygons = order.GetArray() + first[k];
        bucket.polygonCount = first[k + 1] - first[k];
        mesh->InitControlPoints(count);
        for (int n = 0; n < count; ++n) mesh->SetControlPointAt(points[bucket.newToSource[n]], n);
        {
            QelSplitElementPlan plan;
            PlanSplitElements(plan, mesh, source, false, bucket.records.GetCount(), count, bucket.polygonCount);
            int r = 0;
            for (int i = 0; i < bucket.polygonCount; ++i) {
                const int p = bucket.polygons[i];
                mesh->BeginPolygon(-1, -1, -1, false);
                for (int v = 0; v < source->GetPolygonSize(p); ++v, ++r) {
                    const QelSplitVertexRecord& record = bucket.records[r];
                    const int point = sourceToNew[record.controlPoint];
                    mesh->AddPolygon(point, -1);
                    CopyPolygonVertexElements(plan, record, r, point, i, false);
                }
                mesh->EndPolygon();
                const QelSplitVertexRecord polygonRecord{p, -1, -1, 0, 1};
                CopyPolygonVertexElements(plan, polygonRecord, r, -1, i, true);
            }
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
