// Geometry converter tests: a scene with its root node, a converter on the test's manager, and
// helpers that put elements, materials, skins and blend shapes on meshes.
#pragma once

#include "QelMeshTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelTime.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <string>
#include <vector>

class ConverterTest : public MeshTest {
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        scene = QelScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
        converter = new QelGeometryConverter(manager);
    }
    void TearDown() override
    {
        delete converter;
        MeshTest::TearDown();
    }

    // A node under the root (or the parent) holding the attribute.
    QelNode* AddNode(const char* name, QelNodeAttribute* attribute, QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        EXPECT_NE(node, nullptr);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        if (attribute) node->AddNodeAttribute(attribute);
        return node;
    }

    // An element of the class on the layer, with its modes, direct values and index entries.
    template <typename Element, typename Item>
    Element* AddElement(QelMesh* mesh, int layerIndex, QelMappingMode mapping, QelReferenceMode reference,
                        const std::vector<Item>& values, const std::vector<int>& indices = {})
    {
        while (mesh->GetLayerCount() <= layerIndex) mesh->CreateLayer();
        Element* element = Element::Create(mesh, "element");
        element->SetMappingMode(mapping);
        element->SetReferenceMode(reference);
        for (const Item& v : values) element->GetDirectArray()->template Add<Item>(v);
        for (int i : indices) element->GetIndexArray()->template Add<int>(i);
        return element;
    }

    // By-polygon material indices (index-to-direct) on layer 0.
    QelLayerElementMaterial* SetPolygonMaterials(QelMesh* mesh, const std::vector<int>& indices)
    {
        while (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        QelLayerElementMaterial* element = QelLayerElementMaterial::Create(mesh, "");
        element->SetMappingMode(QelMappingMode::ByPolygon);
        element->SetReferenceMode(QelReferenceMode::IndexToDirect);
        for (int i : indices) element->GetIndexArray()->Add<int>(i);
        mesh->GetLayer(0)->SetMaterials(element);
        return element;
    }

    // A skin with one cluster per (bone, {point, weight}...) list.
    QelSkin* AddSkin(QelGeometry* geometry, const std::vector<std::pair<QelNode*, std::vector<std::pair<int, double>>>>& clusters)
    {
        QelSkin* skin = QelSkin::Create(manager, "skin");
        geometry->AddDeformer(skin);
        for (const auto& c : clusters) {
            QelCluster* cluster = QelCluster::Create(manager, "cluster");
            cluster->SetLink(c.first);
            for (const auto& iw : c.second) cluster->AddIndexAndWeight(iw.first, iw.second);
            skin->AddCluster(cluster);
        }
        return skin;
    }

    // A blend shape with one channel per target list; each target holds the given points.
    QelBlendShape* AddBlendShape(QelGeometry* geometry, const std::vector<std::vector<std::vector<QelVector4>>>& channels)
    {
        QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
        geometry->AddDeformer(blendShape);
        for (const auto& targets : channels) {
            QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "channel");
            blendShape->AddBlendShapeChannel(channel);
            for (const auto& points : targets) {
                QelShape* shape = QelShape::Create(manager, "target");
                shape->InitControlPoints(int(points.size()));
                for (size_t i = 0; i < points.size(); ++i) shape->SetControlPointAt(points[i], int(i));
                channel->AddTargetShape(shape, 100.0);
            }
        }
        return blendShape;
    }

    // A curve with keys (seconds, value) on the channel's "DeformPercent" in the layer.
    QelAnimCurve* AnimateChannel(QelGeometry* geometry, int blendShape, int channel, QelAnimLayer* layer,
                                 const std::vector<std::pair<int, float>>& keys)
    {
        QelAnimCurve* curve = geometry->GetShapeChannelCurve(blendShape, channel, layer, true);
        EXPECT_NE(curve, nullptr);
        if (!curve) return nullptr;
        for (const auto& k : keys) {
            const int key = curve->KeyAddDefault(QelTime(int64_t(k.first) * QelTime::kTicksPerSecond));
            curve->KeySetValue(key, k.second);
        }
        return curve;
    }

    std::vector<int> Triangles(const QelMesh* mesh) const
    {
        std::vector<int> corners;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v) corners.push_back(mesh->GetPolygonVertex(p, v));
        return corners;
    }

    int Members(const QelClassId& classId) const { return scene->GetRootProperty().GetSourceObjectCount(classId); }

    QelScene* scene = nullptr;
    QelGeometryConverter* converter = nullptr;
};

inline QelVector4 Point(double x, double y, double z) { return QelVector4(x, y, z, 1.0); }

// A clamped cubic knot vector of m entries: 0 four times, 1, 2, ..., the last value four times.
inline void ClampCubicKnots(double* knots, int m)
{
    for (int k = 0; k < m; ++k) knots[k] = k < 4 ? 0 : (k >= m - 4 ? m - 7 : k - 3);
}
