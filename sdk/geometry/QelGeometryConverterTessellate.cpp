// NURBS and patch tessellation: the surface sampled on a regular grid becomes a triangle mesh with
// per-point normals and per-cell UVs; blend-shape targets are sampled on the same grid and skins
// are carried through the weighted mapping of the evaluation. The deformer transfer through a
// mapping serves every conversion that replaces a geometry by a mesh.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometryTargets.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsEvaluator.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelSurfaceEvaluator.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultFullWeight = 100.0;

// The geometry's blend shape i and channel j as the source has them, made (named like the
// source's) when the geometry lacks them.
QelBlendShapeChannel* MatchingChannel(QelManager* manager, QelGeometry* geometry, QelBlendShape* sourceBlendShape,
                                      int i, QelBlendShapeChannel* sourceChannel, int j)
{
    auto* blendShape = static_cast<QelBlendShape*>(geometry->GetDeformer(i, kQelDeformerBlendShape));
    if (!blendShape) {
        blendShape = QelBlendShape::Create(manager, sourceBlendShape->GetName());
        if (!blendShape || geometry->AddDeformer(blendShape) < 0) return nullptr;
    }
    QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(j);
    if (!channel) {
        channel = QelBlendShapeChannel::Create(manager, sourceChannel->GetName());
        if (!channel || !blendShape->AddBlendShapeChannel(channel)) return nullptr;
    }
    return channel;
}

double FullWeight(const QelBlendShapeChannel* channel, int k)
{
    return k < channel->GetFullWeightCount() ? channel->GetTargetShapeFullWeights()[k] : kDefaultFullWeight;
}

// A shape made ready to receive count points and their normals: the clone of the target with
// weights and normal weights at 1.
QelShape* PrepareTargetClone(QelGeometryConverter& converter, QelShape* target, int count)
{
    auto* clone = static_cast<QelShape*>(target->Clone(0));
    if (!clone) return nullptr;
    if (!clone->InitControlPoints(count)) {
        clone->Destroy();
        return nullptr;
    }
    clone->InitNormals(0);
    converter.ResetControlPointWeights(clone);
    converter.ResetNormalWeights(clone);
    return clone;
}

// The normals of layer 0 locked for writing for the length of one evaluation.
class NormalStorage {
public:
    explicit NormalStorage(QelGeometryBase* geometry)
    {
        const QelLayer* layer = geometry->GetLayer(0);
        QelLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        mArray = normals ? normals->GetDirectArray() : nullptr;
        if (mArray) mItems = mArray->GetLocked<QelVector4>(kQelArrayLockReadWrite);
    }
    ~NormalStorage()
    {
        if (mItems) mArray->Release(&mItems);
    }
    QelVector4* Items() const { return mItems; }

private:
    QelLayerElementArray* mArray = nullptr;
    QelVector4* mItems = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Small helpers

QelMesh* QelGeometryConverter::CreateMeshLike(QelGeometry* geometry)
{
    if (!geometry) return nullptr;
    QelMesh* mesh = QelMesh::Create(mManager, "");
    if (!mesh) return nullptr;
    mesh->CopyLayers(*geometry);
    mesh->CopyPivot(*geometry);
    return mesh;
}

void QelGeometryConverter::ResetControlPointWeights(QelGeometryBase* geometry)
{
    QelVector4* points = geometry ? geometry->GetControlPoints() : nullptr;
    for (int i = 0; points && i < geometry->GetControlPointsCount(); ++i) points[i].w = 1.0;
}

void QelGeometryConverter::ResetNormalWeights(QelGeometryBase* geometry)
{
    QelLayerElementNormal* normals = QelFirstLayerNormals(geometry);
    QelLayerElementArray* array = normals ? normals->GetDirectArray() : nullptr;
    if (!array) return;
    const int count = array->GetCount();
    if (QelVector4* items = array->GetLocked<QelVector4>(kQelArrayLockReadWrite)) {
        for (int i = 0; i < count; ++i) items[i].w = 1.0;
        array->Release(&items);
    }
}

// ---------------------------------------------------------------------------------------------
// Evaluation

QelSurfaceEvaluator* QelGeometryConverter::CreateSurfaceEvaluator(QelGeometry* source, int multiplier,
                                                                  QelArray<double>& weights)
{
    QelSurfaceEvaluator* evaluator = nullptr;
    int uStep = 0, vStep = 0, uCount = 0, vCount = 0;
    if (source->GetAttributeType() == QelAttributeType::Patch) {
        auto* patch = static_cast<QelPatch*>(source);
        evaluator = QelSurfaceEvaluator::CreateForPatch(patch->GetPatchUType(), patch->GetPatchVType());
        if (!evaluator) return nullptr;
        evaluator->SetUClosed(patch->GetUClosed());
        evaluator->SetVClosed(patch->GetVClosed());
        uStep = patch->GetUStep();
        vStep = patch->GetVStep();
        uCount = patch->GetUCount();
        vCount = patch->GetVCount();
    } else if (source->GetAttributeType() == QelAttributeType::Nurbs) {
        auto* nurbs = static_cast<QelNurbs*>(source);
        evaluator = QelNurbsEvaluator::Create(nurbs->GetUOrder(), nurbs->GetVOrder());
        if (!evaluator) return nullptr;
        // Periodic and closed forms both wrap.
        evaluator->SetUClosed(nurbs->GetUForm() != kQelNurbsOpen);
        evaluator->SetVClosed(nurbs->GetVForm() != kQelNurbsOpen);
        uStep = nurbs->GetUStep();
        vStep = nurbs->GetVStep();
        uCount = nurbs->GetUCount();
        vCount = nurbs->GetVCount();
    } else {
        return nullptr;
    }
    // A step that would overflow is no step.
    const int64_t u = int64_t(uStep) * multiplier, v = int64_t(vStep) * multiplier;
    evaluator->SetUStep(u > INT32_MAX ? 0 : int(u));
    evaluator->SetVStep(v > INT32_MAX ? 0 : int(v));
    // The grid must lie inside the control points the geometry holds.
    if (int64_t(uCount) * vCount > source->GetControlPointsCount()) uCount = vCount = 0;
    evaluator->SetControlPoints(source->GetControlPoints(), uCount, vCount);
    if (source->GetAttributeType() == QelAttributeType::Nurbs) {
        auto* nurbs = static_cast<QelNurbs*>(source);
        evaluator->SetArray(1, nurbs->GetUKnotVector(), nurbs->GetUKnotCount());
        evaluator->SetArray(2, nurbs->GetVKnotVector(), nurbs->GetVKnotCount());
        const int count = source->GetControlPointsCount();
        if (count > 0 && weights.Resize(count))
            for (int i = 0; i < count; ++i) weights[i] = source->GetControlPoints()[i].w;
        evaluator->SetArray(0, weights.GetArray(), weights.GetCount());
    }
    return evaluator;
}

QelMesh* QelGeometryConverter::EvaluateSurface(QelSurfaceEvaluator* evaluator, QelMesh* mesh,
                                               QelWeightedMapping*& mapping, int sourceCount)
{
    mapping = nullptr;
    const int columns = evaluator->GetUSampleCount(), rows = evaluator->GetVSampleCount();
    if (!mesh || columns == 0 || rows == 0 || !mesh->InitControlPoints(columns * rows)) return nullptr;
    mesh->InitNormals(0);
    ResetControlPointWeights(mesh);
    ResetNormalWeights(mesh);
    mapping = QelNew<QelWeightedMapping>(sourceCount, columns * rows);
    if (!mapping) return nullptr;
    NormalStorage normals(mesh);
    if (!normals.Items()) return nullptr;
    evaluator->SetPositionBuffer(mesh->GetControlPoints());
    evaluator->SetNormalBuffer(normals.Items());
    evaluator->Evaluate(mapping);
    return mesh;
}

QelMesh* QelGeometryConverter::TessellateGeometry(QelGeometry* source)
{
    if (!source) return nullptr;
    QelArray<double> weights;
    QelSurfaceEvaluator* evaluator = CreateSurfaceEvaluator(source, 1, weights);
    if (!evaluator) return nullptr;
    QelMesh* mesh = QelMesh::Create(mManager, "");
    if (mesh) {
        mesh->CopyLayers(*source);
        mesh->CopyPivot(*source);
    }
    QelWeightedMapping* mapping = nullptr;
    if (EvaluateSurface(evaluator, mesh, mapping, source->GetControlPointsCount())) {
        int uCount = 0, vCount = 0;
        if (source->GetAttributeType() == QelAttributeType::Patch) {
            uCount = static_cast<QelPatch*>(source)->GetUCount();
            vCount = static_cast<QelPatch*>(source)->GetVCount();
        } else {
            uCount = static_cast<QelNurbs*>(source)->GetUCount();
            vCount = static_cast<QelNurbs*>(source)->GetVCount();
        }
        TessellateBlendShapes(source, mesh, evaluator, uCount, vCount);
        MapSkin(source, mesh, mapping);
        BuildGridTriangles(mesh, evaluator, evaluator->GetUSampleCount(), evaluator->GetVSampleCount(), false);
    } else if (mesh) {
        // The surface cannot be sampled (too few points, no steps, an order the evaluator lacks,
        // or a grid past its limit): no mesh.
        mesh->Destroy();
        mesh = nullptr;
    }
    QelSurfaceEvaluator::Destroy(evaluator);
    QelDelete(mapping);
    return mesh;
}

QelMesh* QelGeometryConverter::TessellatePatch(QelPatch* patch) { return TessellateGeometry(patch); }

QelMesh* QelGeometryConverter::TessellateNurbs(QelNurbs* nurbs) { return TessellateGeometry(nurbs); }

// ---------------------------------------------------------------------------------------------
// Grid triangles

void QelGeometryConverter::BuildGridTriangles(QelMesh* mesh, QelSurfaceEvaluator* evaluator, int columns, int rows,
                                              bool reverse)
{
    if (!mesh || !evaluator || columns < 1 || rows < 1) return;
    QelLayerElementUV* uvs = nullptr;
    for (int l = 0; l < mesh->GetLayerCount() && !uvs; ++l)
        if (mesh->GetLayer(l)->GetUVSetCount() > 0) {
            uvs = mesh->GetLayer(l)->GetUVs(QelLayer::kFirstChannel);
            break;
        }
    if (!uvs) {
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        uvs = QelLayerElementUV::Create(mesh, "");
        if (!uvs || !mesh->GetLayer(0)) return;
        mesh->GetLayer(0)->SetUVs(uvs, QelLayer::kFirstChannel);
    }
    uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
    uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);

    const bool uClosed = evaluator->IsUClosed(), vClosed = evaluator->IsVClosed();
    const double uDivisor = uClosed ? columns : columns - 1;
    const double vDivisor = vClosed ? rows : rows - 1;
    const int cellColumns = uClosed ? columns : columns - 1;
    const int cellRows = vClosed ? rows : rows - 1;
    const int64_t cells = int64_t(cellColumns) * cellRows;
    QelLayerElementArray* values = uvs->GetDirectArray();
    QelLayerElementArray* indices = uvs->GetIndexArray();
    if (cells <= 0 || !values || !indices) return;
    const int first = values->GetCount();
    values->Resize(int(first + 4 * cells));
    indices->Clear();
    indices->Resize(int(6 * cells));
    auto* uv = values->GetLocked<QelVector2>(kQelArrayLockReadWrite);
    int* corner = indices->GetLocked<int>(kQelArrayLockReadWrite);
    if (!uv || !corner) {
        if (uv) values->Release(&uv);
        if (corner) indices->Release(&corner);
        return;
    }
    auto point = [&](int r, int c) { return (r % rows) * columns + c % columns; };
    int cell = 0;
    for (int r = 0; r < cellRows; ++r)
        for (int c = 0; c < cellColumns; ++c, ++cell) {
            const int base = first + 4 * cell;
            uv[base] = QelVector2(c / uDivisor, r / vDivisor);
            uv[base + 1] = QelVector2((c + 1) / uDivisor, r / vDivisor);
            uv[base + 2] = QelVector2(c / uDivisor, (r + 1) / vDivisor);
            uv[base + 3] = QelVector2((c + 1) / uDivisor, (r + 1) / vDivisor);
            // Corners as (point, UV number): 0 (r, c), 1 (r, c + 1), 2 (r + 1, c), 3 (r + 1, c + 1).
            static constexpr int kForward[6] = {0, 2, 1, 1, 2, 3};
            static constexpr int kReverse[6] = {0, 1, 2, 1, 3, 2};
            const int* order = reverse ? kReverse : kForward;
            for (int t = 0; t < 2; ++t) {
                mesh->BeginPolygon(-1, -1, -1, true);
                for (int k = 0; k < 3; ++k) {
                    const int q = order[3 * t + k];
                    mesh->AddPolygon(point(r + q / 2, c + q % 2), -1);
                    corner[6 * cell + 3 * t + k] = base + q;
                }
                mesh->EndPolygon();
            }
        }
    values->Release(&uv);
    indices->Release(&corner);
}

// ---------------------------------------------------------------------------------------------
// Deformers

void QelGeometryConverter::TessellateBlendShapes(QelGeometry* source, QelMesh* mesh, QelSurfaceEvaluator* evaluator,
                                                 int uCount, int vCount)
{
    const int count = mesh->GetControlPointsCount();
    QelForEachTarget(*source, [&](QelBlendShape* blendShape, int i, QelBlendShapeChannel* channel, int j, QelShape* target,
                              int k) {
        if (!MatchingChannel(mManager, mesh, blendShape, i, channel, j)) return;
        // A target with fewer points than the grid it claims is not sampled.
        if (int64_t(uCount) * vCount > target->GetControlPointsCount()) return;
        QelShape* clone = PrepareTargetClone(*this, target, count);
        if (!clone) return;
        {
            NormalStorage normals(clone);
            evaluator->SetControlPoints(target->GetControlPoints(), uCount, vCount);
            evaluator->SetPositionBuffer(clone->GetControlPoints());
            evaluator->SetNormalBuffer(normals.Items());
            evaluator->Evaluate(nullptr);
        }
        // A refused target stays with the manager, unattached.
        mesh->AddShape(i, j, clone, FullWeight(channel, k));
    });
}

void QelGeometryConverter::MapSkin(QelGeometry* source, QelGeometry* destination, QelWeightedMapping* mapping)
{
    if (!source || !destination || !mapping) return;
    auto* skin = static_cast<QelSkin*>(source->GetDeformer(0, kQelDeformerSkin));
    QelArray<QelCluster*> clusters;
    for (int c = 0; skin && c < skin->GetClusterCount(); ++c)
        if (QelCluster* cluster = skin->GetCluster(c)) clusters.Add(cluster);
    for (int guard = destination->GetDeformerCount(kQelDeformerSkin); guard > 0; --guard)
        if (QelDeformer* old = destination->GetDeformer(0, kQelDeformerSkin)) old->Destroy();
    if (!skin) return;
    QelArray<QelCluster*> made;
    MapClusters(clusters, source->GetControlPointsCount(), destination->GetControlPointsCount(), mapping, made);
    auto* clone = static_cast<QelSkin*>(skin->Clone(0));
    if (!clone) {
        for (int c = 0; c < made.GetCount(); ++c) made[c]->Destroy();
        return;
    }
    // The clone's own copies of the old clusters give way to the mapped ones.
    while (QelCluster* old = clone->GetCluster(0)) {
        clone->RemoveCluster(old);
        old->Destroy();
    }
    for (int c = 0; c < made.GetCount(); ++c) clone->AddCluster(made[c]);
    destination->AddDeformer(clone);
}

void QelGeometryConverter::MapClusters(const QelArray<QelCluster*>& clusters, int sourceCount, int destinationCount,
                                       QelWeightedMapping* mapping, QelArray<QelCluster*>& output)
{
    if (clusters.GetCount() == 0 || !mapping) return;
    const int mode = clusters[0]->GetMode();
    mapping->Normalize(QelWeightedMapping::kDestination, true);
    QelWeightedMapping clusterMapping(clusters.GetCount(), sourceCount);
    for (int c = 0; c < clusters.GetCount(); ++c)
        for (int k = 0; k < clusters[c]->GetIndexCount(); ++k)
            clusterMapping.Add(c, clusters[c]->GetIndexes()[k], clusters[c]->GetWeights()[k]);
    if (mode == kQelClusterNormalize) clusterMapping.Normalize(QelWeightedMapping::kDestination, true);
    for (int c = 0; c < clusters.GetCount(); ++c) {
        const QelCluster* old = clusters[c];
        QelCluster* cluster = QelCluster::Create(mManager, "");
        if (!cluster) continue;
        cluster->SetLink(old->GetLink());
        cluster->SetAssociateModel(old->GetAssociateModel());
        cluster->SetUserData(old->GetUserDataId(), old->GetUserData());
        cluster->SetMode(mode == kQelClusterNormalize ? kQelClusterTotalOne : mode);
        cluster->SetTransformMatrix(old->GetTransformMatrix());
        cluster->SetTransformLinkMatrix(old->GetTransformLinkMatrix());
        cluster->SetTransformAssociateModelMatrix(old->GetTransformAssociateModelMatrix());
        MapClusterWeights(c, clusterMapping, *mapping, cluster, destinationCount);
        output.Add(cluster);
    }
}

void QelGeometryConverter::MapClusterWeights(int cluster, const QelWeightedMapping& clusterMapping,
                                             const QelWeightedMapping& pointMapping, QelCluster* newCluster,
                                             int destinationCount)
{
    QelArray<double> sums;
    QelArray<int> touched;
    if (destinationCount <= 0 || !sums.Resize(destinationCount)) return;
    const int entries = clusterMapping.GetRelationCount(QelWeightedMapping::kSource, cluster);
    for (int i = 0; i < entries; ++i) {
        const QelWeightedMapping::Element* e = clusterMapping.GetRelation(QelWeightedMapping::kSource, cluster, i);
        const int links = pointMapping.GetRelationCount(QelWeightedMapping::kSource, e->mIndex);
        for (int j = 0; j < links; ++j) {
            const QelWeightedMapping::Element* f = pointMapping.GetRelation(QelWeightedMapping::kSource, e->mIndex, j);
            if (f->mIndex < 0 || f->mIndex >= destinationCount) continue;
            if (sums[f->mIndex] == 0) touched.Add(f->mIndex);
            sums[f->mIndex] += std::fabs(e->mWeight * f->mWeight);
        }
    }
    std::sort(touched.GetArray(), touched.GetArray() + touched.GetCount());
    for (int i = 0; i < touched.GetCount(); ++i) {
        const int k = touched[i];
        if (i > 0 && touched[i - 1] == k) continue;
        if (sums[k] != 0) newCluster->AddIndexAndWeight(k, sums[k]);
    }
}

void QelGeometryConverter::MapBlendShapes(QelGeometry* source, QelGeometry* destination,
                                          const QelWeightedMapping* mapping)
{
    if (!source || !destination || !mapping) return;
    const int count = destination->GetControlPointsCount();
    QelForEachTarget(*source, [&](QelBlendShape* blendShape, int i, QelBlendShapeChannel* channel, int j, QelShape* target,
                              int k) {
        if (!MatchingChannel(mManager, destination, blendShape, i, channel, j)) return;
        QelShape* clone = PrepareTargetClone(*this, target, count);
        if (!clone) return;
        QelVector4* points = clone->GetControlPoints();
        const int targetCount = target->GetControlPointsCount();
        const QelVector4* from = target->GetControlPoints();
        for (int l = 0; l < count; ++l) {
            QelVector4 sum;
            for (int e = 0; e < mapping->GetRelationCount(QelWeightedMapping::kDestination, l); ++e) {
                const QelWeightedMapping::Element* entry = mapping->GetRelation(QelWeightedMapping::kDestination, l, e);
                if (entry->mIndex < 0 || entry->mIndex >= targetCount) continue;
                const QelVector4& p = from[entry->mIndex];
                sum += QelVector4(entry->mWeight * p.x, entry->mWeight * p.y, entry->mWeight * p.z, 0);
            }
            points[l].x = sum.x;
            points[l].y = sum.y;
            points[l].z = sum.z;
        }
        destination->AddShape(i, j, clone, FullWeight(channel, k));
    });
}

// ---------------------------------------------------------------------------------------------
// A finer tessellation beside the source

bool QelGeometryConverter::AddTessellatedMesh(QelNode* node, int multiplier)
{
    if (!node || multiplier < 1) return false;
    QelNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute || (attribute->GetAttributeType() != QelAttributeType::Nurbs &&
                       attribute->GetAttributeType() != QelAttributeType::Patch))
        return false;
    auto* source = static_cast<QelGeometry*>(attribute);
    QelArray<double> weights;
    QelSurfaceEvaluator* evaluator = CreateSurfaceEvaluator(source, multiplier, weights);
    if (!evaluator) return false;
    QelMesh* mesh = CreateMeshLike(source);
    QelWeightedMapping* mapping = nullptr;
    bool result = false;
    if (EvaluateSurface(evaluator, mesh, mapping, source->GetControlPointsCount())) {
        BuildGridTriangles(mesh, evaluator, evaluator->GetUSampleCount(), evaluator->GetVSampleCount(), false);
        result = AttachTessellation(node, source, mesh, mapping, true);
    } else if (mesh) {
        mesh->Destroy();
    }
    QelSurfaceEvaluator::Destroy(evaluator);
    QelDelete(mapping);
    return result;
}

bool QelGeometryConverter::AttachTessellation(QelNode* node, QelGeometry* source, QelMesh* mesh,
                                              const QelWeightedMapping* mapping, bool transfer)
{
    if (!node || !source || !mesh) return false;
    if (node->GetNodeAttributeIndex(source) < 0 || node->GetNodeAttributeIndex(mesh) >= 0) return false;
    if (!node->AddNodeAttribute(mesh)) return false;
    if (!mapping) return true;
    QelGeometryWeightedMap* map = QelGeometryWeightedMap::Create(mManager, "");
    if (!map) return false;
    map->SetValues(mapping);
    QelProperty& root = map->GetRootProperty();
    bool result = root.ConnectSourceObject(source) && root.ConnectDestinationObject(mesh);
    if (transfer) result = TransferDeformersThroughMap(node, source, mesh) && result;
    return result;
}

bool QelGeometryConverter::TransferDeformersThroughMap(QelNode* node, QelGeometry* source, QelGeometry* destination)
{
    if (!node || !source || !destination) return false;
    if (node->GetNodeAttributeIndex(source) < 0 || node->GetNodeAttributeIndex(destination) < 0) return false;
    QelGeometryWeightedMap* map = destination->GetSourceGeometryWeightedMap();
    if (!map || map->GetSourceGeometry() != source || !map->GetValues()) return false;
    MapSkin(source, destination, map->GetValues());
    MapBlendShapes(source, destination, map->GetValues());
    TransferBlendShapeAnimation(node->GetScene(), source, destination);
    return true;
}
