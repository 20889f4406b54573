#include "sdk/formats/native/QelWriterSceneRecord.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"

#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/object/QelProperty.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <algorithm>
#include <cstring>

QelWriterSceneRecord::QelWriterSceneRecord(QelManager* manager) : mManager(manager) {}

QelWriterSceneRecord::~QelWriterSceneRecord() { DropKeptTransforms(); }

void QelWriterSceneRecord::Remember(QelScene* scene)
{
    mScene = scene;
    mMembers.clear();
    mNames.clear();
    mNodeMaterials.clear();
    mPivotStates.clear();
    mGeometrySlots.clear();
    mMaterialTextures.clear();
    mTriangulated.clear();
    mMade.clear();
    DropKeptTransforms();
    if (!scene) return;
    mNames.emplace_back(scene, scene->GetName());
    const QelProperty& members = scene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
        QelObject* object = members.GetSourceObject(i);
        mMembers.insert(object);
        mNames.emplace_back(object, object->GetName());
        if (QelNode* node = QelCast<QelNode>(object)) {
            std::array<int, 2> states{};
            for (int set = 0; set < 2; ++set) node->GetPivotState(set, states[size_t(set)]);
            mPivotStates.emplace_back(node, states);
            std::vector<QelObject*> materials;
            for (int m = 0; m < node->GetMaterialCount(); ++m) materials.push_back(node->GetMaterial(m));
            mNodeMaterials.emplace_back(node, std::move(materials));
        }
        if (QelGeometry* geometry = QelCast<QelGeometry>(object)) {
            GeometrySlots& slots = mGeometrySlots.emplace_back(GeometrySlots{geometry, {}});
            for (int l = 0; l < geometry->GetLayerCount(); ++l) {
                std::array<QelLayerElement*, 2 * kChannels>& held = slots.layers.emplace_back();
                for (int c = 0; c < kChannels; ++c) {
                    held[size_t(c)] = geometry->GetLayer(l)->GetUVs(QelLayer::kFirstChannel + c);
                    held[size_t(kChannels + c)] = geometry->GetLayer(l)->GetTextures(QelLayer::kFirstChannel + c);
                }
            }
        }
    }
    for (int m = 0; m < scene->GetMaterialCount(); ++m) {
        QelSurfaceMaterial* material = scene->GetMaterial(m);
        if (!material) continue;
        ChannelTextures channels;
        bool any = false;
        for (int c = 0; c < kChannels; ++c) {
            const QelProperty channel = material->FindProperty(QelSurfaceMaterial::ChannelNames[c]);
            for (int t = 0; channel.IsValid() && t < channel.GetSourceObjectCount(QelTexture::ClassId); ++t)
                channels[size_t(c)].push_back(static_cast<QelTexture*>(channel.GetSourceObject(QelTexture::ClassId, t)));
            any = any || !channels[size_t(c)].empty();
        }
        if (any) mMaterialTextures[material] = std::move(channels);
    }
}

QelNodeAttribute* QelWriterSceneRecord::Triangulate(QelNodeAttribute* attribute)
{
    if (!attribute) return nullptr;
    const auto found = mTriangulated.find(attribute);
    if (found != mTriangulated.end()) return found->second.triangles;
    std::vector<std::pair<QelNode*, int>> nodes;
    for (int i = 0; i < attribute->GetNodeCount(); ++i)
        if (QelNode* node = attribute->GetNode(i)) nodes.emplace_back(node, node->GetDefaultNodeAttributeIndex());
    QelGeometryConverter converter(mManager);
    QelNodeAttribute* triangles = converter.Triangulate(attribute, false, false);
    if (triangles && triangles != attribute) mTriangulated[attribute] = Triangulated{triangles, std::move(nodes)};
    return triangles;
}

void QelWriterSceneRecord::RememberTransforms()
{
    DropKeptTransforms();
    if (!mScene) return;
    mTransformsKept = true;
    const QelProperty& members = mScene->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
        QelObject* object = members.GetSourceObject(i);
        if (QelNode* node = QelCast<QelNode>(object)) {
            KeptNode& kept = mKeptNodes.emplace_back(KeptNode{node, QelNode::Create(mManager, ""), {0, 0}});
            if (kept.copy) kept.copy->Copy(*node);
            for (int set = 0; set < 2; ++set) node->GetPivotState(set, kept.states[set]);
        } else if (QelGeometryBase* geometry = QelCast<QelGeometryBase>(object)) {
            KeptPoints& kept = mKeptPoints.emplace_back(KeptPoints{geometry, {}, {}, QelAffineMatrix()});
            const QelVector4* points = geometry->GetControlPoints();
            if (points) kept.points.assign(points, points + geometry->GetControlPointsCount());
            if (QelGeometry* full = QelCast<QelGeometry>(geometry)) full->GetPivot(kept.pivot);
            QelLayerElementArray* normals = nullptr;
            if (geometry->GetNormals(&normals) && normals)
                for (int n = 0, count = normals->GetCount(); n < count; ++n)
                    kept.normals.push_back(normals->GetAt<QelVector4>(n));
        } else if (QelAnimCurveNode* curveNode = QelCast<QelAnimCurveNode>(object)) {
            KeptCurveNode& kept = mKeptCurveNodes.emplace_back(KeptCurveNode{curveNode, {}, {}});
            for (int c = 0; c < curveNode->GetChannelsCount(); ++c) {
                kept.values.push_back(curveNode->GetChannelValue(c, 0.0f));
                std::vector<QelAnimCurve*>& curves = kept.curves.emplace_back();
                for (int k = 0; k < curveNode->GetCurveCount(c); ++k) curves.push_back(curveNode->GetCurve(c, k));
            }
        } else if (QelAnimCurve* curve = QelCast<QelAnimCurve>(object)) {
            QelAnimCurve* copy = QelAnimCurveZFCurve::Create(mManager, "");
            if (copy) copy->CopyFrom(*curve, true);
            mKeptCurves.emplace_back(curve, copy);
        }
    }
}

void QelWriterSceneRecord::DropKeptTransforms()
{
    for (const KeptNode& kept : mKeptNodes)
        if (kept.copy) kept.copy->Destroy();
    for (const auto& [curve, copy] : mKeptCurves)
        if (copy) copy->Destroy();
    mKeptNodes.clear();
    mKeptCurveNodes.clear();
    mKeptCurves.clear();
    mKeptPoints.clear();
    mTransformsKept = false;
}

void QelWriterSceneRecord::RestoreTransforms(const std::set<const QelObject*>& members)
{
    if (!mTransformsKept) return;
    // Curve nodes and curves the bake made go first, so no node property keeps one.
    std::vector<QelObject*> made;
    const QelProperty& objects = mScene->GetRootProperty();
    for (int i = 0; i < objects.GetSourceObjectCount(); ++i) {
        QelObject* object = objects.GetSourceObject(i);
        if (!mMembers.count(object) && (QelCast<QelAnimCurveNode>(object) || QelCast<QelAnimCurve>(object)))
            made.push_back(object);
    }
    for (QelObject* object : made) object->Destroy();
    for (const KeptCurveNode& kept : mKeptCurveNodes) {
        if (!members.count(kept.node)) continue;
        for (int c = 0; c < int(kept.values.size()) && c < kept.node->GetChannelsCount(); ++c) {
            kept.node->SetChannelValue(c, double(kept.values[size_t(c)]));
            const std::vector<QelAnimCurve*>& curves = kept.curves[size_t(c)];
            std::vector<QelAnimCurve*> now;
            for (int k = 0; k < kept.node->GetCurveCount(c); ++k) now.push_back(kept.node->GetCurve(c, k));
            if (now == curves) continue;
            for (QelAnimCurve* curve : now) kept.node->DisconnectFromChannel(curve, c);
            for (QelAnimCurve* curve : curves)
                if (members.count(curve)) kept.node->ConnectToChannel(curve, c);
        }
    }
    for (const auto& [curve, copy] : mKeptCurves)
        if (copy && members.count(curve)) curve->CopyFrom(*copy, true);
    for (const KeptPoints& kept : mKeptPoints) {
        if (!members.count(kept.geometry)) continue;
        QelGeometryBase* geometry = kept.geometry;
        if (geometry->GetControlPointsCount() == int(kept.points.size()))
            std::copy(kept.points.begin(), kept.points.end(), geometry->GetControlPoints());
        QelGeometry* full = QelCast<QelGeometry>(geometry);
        QelAffineMatrix pivot;
        if (full && std::memcmp(&full->GetPivot(pivot), &kept.pivot, sizeof pivot) != 0) full->SetPivot(kept.pivot);
        QelLayerElementArray* normals = nullptr;
        if (kept.normals.empty() || !geometry->GetNormals(&normals) || !normals ||
            normals->GetCount() != int(kept.normals.size()))
            continue;
        for (int n = 0; n < int(kept.normals.size()); ++n) normals->SetAt(n, kept.normals[size_t(n)]);
    }
    for (const KeptNode& kept : mKeptNodes) {
        if (!members.count(kept.node)) continue;
        if (kept.copy) kept.node->Copy(*kept.copy);
        for (int set = 0; set < 2; ++set) kept.node->SetPivotState(set, kept.states[set]);
    }
    DropKeptTransforms();
}

void QelWriterSceneRecord::Made(QelObject* object)
{
    if (object) mMade.push_back(object);
}

const QelWriterSceneRecord::ChannelTextures* QelWriterSceneRecord::TexturesBefore(const QelObject* material) const
{
    const auto found = mMaterialTextures.find(material);
    return found != mMaterialTextures.end() ? &found->second : nullptr;
}

void QelWriterSceneRecord::Restore()
{
    if (!mScene) return;
    RestoreAttributes();
    std::set<const QelObject*> members{mScene};
    const QelProperty& objects = mScene->GetRootProperty();
    for (int i = 0; i < objects.GetSourceObjectCount(); ++i) members.insert(objects.GetSourceObject(i));
    // Before the names: a node's copy brings back the name it had when noted.
    RestoreTransforms(members);
    RestorePivotStates(members);
    members = {mScene};
    for (int i = 0; i < objects.GetSourceObjectCount(); ++i) members.insert(objects.GetSourceObject(i));
    for (const auto& [object, name] : mNames)
        if (members.count(object) && QelString(object->GetName()) != name) object->SetName(name);
    mNames.clear();
    RestoreTextureConnections(members);
    RestoreLayers(members);
    RestoreNodeMaterials(members);
    for (auto made = mMade.rbegin(); made != mMade.rend(); ++made) (*made)->Destroy();
    mMade.clear();
    mMembers.clear();
    mScene = nullptr;
}

void QelWriterSceneRecord::RestoreAttributes()
{
    QelGeometryConverter converter(mManager);
    for (auto& [attribute, made] : mTriangulated) {
        for (const auto& [node, index] : made.nodes) {
            node->RemoveNodeAttribute(made.triangles);
            node->SetDefaultNodeAttributeIndex(index);
        }
        // The copy's deformers (and the blend-shape curves carried to it) are its own.
        if (QelGeometry* geometry = QelCast<QelGeometry>(made.triangles)) {
            converter.RemoveBlendShapes(geometry, true);
            for (int left = geometry->GetDeformerCount(); left > 0; --left) {
                QelDeformer* deformer = geometry->GetDeformer(0);
                if (!deformer) break;
                geometry->GetRootProperty().DisconnectSourceObject(deformer);
                deformer->Destroy(false);
            }
        }
        made.triangles->Destroy();
    }
    mTriangulated.clear();
}

void QelWriterSceneRecord::RestoreTextureConnections(const std::set<const QelObject*>& members)
{
    for (const auto& [material, channels] : mMaterialTextures)
        for (int c = 0; members.count(material) && c < kChannels; ++c) {
            QelProperty channel = const_cast<QelObject*>(material)->FindProperty(QelSurfaceMaterial::ChannelNames[c]);
            if (!channel.IsValid()) continue;
            std::vector<QelTexture*> now;
            for (int t = 0; t < channel.GetSourceObjectCount(QelTexture::ClassId); ++t)
                now.push_back(static_cast<QelTexture*>(channel.GetSourceObject(QelTexture::ClassId, t)));
            if (now == channels[size_t(c)]) continue;
            channel.DisconnectAllSourceObjects(QelTexture::ClassId);
            for (QelTexture* texture : channels[size_t(c)])
                if (members.count(texture)) channel.ConnectSourceObject(texture);
        }
    mMaterialTextures.clear();
}

void QelWriterSceneRecord::RestoreLayers(const std::set<const QelObject*>& members)
{
    for (const GeometrySlots& slots : mGeometrySlots) {
        QelGeometry* geometry = slots.geometry;
        if (!members.count(geometry)) continue;
        std::set<const QelLayerElement*> held;
        for (const auto& layer : slots.layers) held.insert(layer.begin(), layer.end());
        // The texture pass's own elements (texture elements, copies of UV sets) go.
        for (int l = 0; l < geometry->GetLayerCount(); ++l)
            for (int c = QelLayer::kFirstChannel; c <= QelLayer::kLastChannel; ++c)
                for (const bool uv : {true, false}) {
                    QelLayerElement* element = geometry->GetLayer(l)->GetLayerElementOfType(c, uv);
                    if (!element || held.count(element) || element->GetOwner() != geometry) continue;
                    geometry->ForgetElement(element);
                    element->Clear();
                    element->Destroy();
                }
        const int layers = int(slots.layers.size());
        for (int l = 0; l < layers && l < geometry->GetLayerCount(); ++l) {
            QelLayer* layer = geometry->GetLayer(l);
            for (int c = 0; c < kChannels; ++c) {
                const int channel = QelLayer::kFirstChannel + c;
                QelLayerElement* uvs = slots.layers[size_t(l)][size_t(c)];
                QelLayerElement* textures = slots.layers[size_t(l)][size_t(kChannels + c)];
                if (layer->GetUVs(channel) != uvs) layer->SetUVs(static_cast<QelLayerElementUV*>(uvs), channel);
                if (layer->GetTextures(channel) != textures)
                    layer->SetTextures(channel, static_cast<QelLayerElementTexture*>(textures));
            }
        }
        geometry->RemoveLayersFrom(layers);
    }
    mGeometrySlots.clear();
}

void QelWriterSceneRecord::RestorePivotStates(const std::set<const QelObject*>& members)
{
    // A set the write switched on goes back off only through a reset of both sets, which a copy of
    // the node's values, its orders and its limit spaces then fill again.
    for (const auto& [node, states] : mPivotStates) {
        if (!members.count(node)) continue;
        int now[2] = {0, 0};
        for (int set = 0; set < 2; ++set) node->GetPivotState(set, now[set]);
        if (now[0] == states[0] && now[1] == states[1]) continue;
        QelNode* values = QelNode::Create(mManager, "");
        if (!values) continue;
        values->Copy(*node);
        int orders[2] = {0, 0};
        bool limitSpaces[2] = {false, false};
        for (int set = 0; set < 2; ++set) {
            node->GetRotationOrder(set, orders[set]);
            limitSpaces[set] = node->GetRotationSpaceForLimitOnly(set);
        }
        node->ResetPivotSets();
        for (int set = 0; set < 2; ++set) {
            node->SetRotationOrder(set, orders[set]);
            node->SetRotationSpaceForLimitOnly(set, limitSpaces[set]);
        }
        node->Copy(*values);
        values->Destroy();
        for (int set = 0; set < 2; ++set) node->SetPivotState(set, states[size_t(set)]);
    }
    mPivotStates.clear();
}

void QelWriterSceneRecord::RestoreNodeMaterials(const std::set<const QelObject*>& members)
{
    // A material the write gave a node goes with it, once no node holds it.
    for (const auto& [node, materials] : mNodeMaterials)
        for (int m = members.count(node) ? node->GetMaterialCount() : 0; m-- > 0;) {
            QelObject* material = node->GetMaterial(m);
            if (std::find(materials.begin(), materials.end(), material) != materials.end()) continue;
            node->RemoveMaterial(material);
            if (!mMembers.count(material) && material->GetDestinationObjectCount<QelNode>() == 0) material->Destroy();
        }
    mNodeMaterials.clear();
}
