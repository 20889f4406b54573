// One character scene in three files: version 6 and version 5 (5.8 layout), written here record by
// record, and version 7, built with the SDK and written by the version-7 writer. A skinned,
// blend-shaped, textured mesh on two bones, the knee animated, with a camera and a light: each file
// imports and deforms to the same world positions.
#include "QelReader6TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <functional>
#include <string>
#include <vector>

using namespace Reader6;

namespace {

QelTime At(double seconds)
{
    QelTime time;
    time.SetSeconds(seconds);
    return time;
}

constexpr double kPoints[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {0, 3, 0}};

void Values(QelNativeFile& f, const char* name, const std::vector<double>& values)
{
    f.BeginWriteField(name);
    for (double value : values) f.WriteDouble(value);
    f.EndWriteField();
}

void Ints(QelNativeFile& f, const char* name, const std::vector<int>& values)
{
    f.BeginWriteField(name);
    for (int value : values) f.WriteInt(value);
    f.EndWriteField();
}

std::vector<double> Translation(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

class Reader6CharacterScene : public Reader6Test {
protected:
    void TearDown() override
    {
        if (tree) ZFCurveNode::Destroy(tree);
        if (weight) ZFCurveNode::Destroy(weight);
        Reader6Test::TearDown();
    }

    // The records of the scene in the layout of versions 6 and 5.8; they differ in their property
    // blocks (version 5 has none in this form) and where the bones' translations live.
    void WriteOlder(QelNativeFile& f, bool v6)
    {
        Definitions(f, {"Model", "Material", "Texture", "Deformer"});
        auto bone = [&](const char* name, const char* word, double y) {
            Object(f, "Model", name, word, [&] {
                if (!v6) Entry(f, "Type", word);
                if (v6)
                    Properties60(f, [&] { Property60(f, "Lcl Translation", "Lcl Translation", "A+", 0.0, y, 0.0); });
                else
                    Field(f, "Channel", [&] {
                        Field(f, "Channel", [&] { Entry(f, "Default", y); }, "Y");
                    }, "Lcl Translation");
            });
        };
        Field(f, "Objects", [&] {
            bone("Hip", "Root", 0.0);
            bone("Knee", "LimbNode", 2.0);
            Object(f, "Model", "Body", v6 ? "Mesh" : "", [&] {
                if (v6) Properties60(f, [&] { Property60(f, "Up", "Number", "A+", 50.0); });
                Values(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 3, 0, 0, 3, 0});
                Ints(f, "PolygonVertexIndex", {0, 1, -3, 2, 3, -1});
                Field(f, "Shape", [&] {
                    Ints(f, "Indexes", {3});
                    Values(f, "Vertices", {0, 0, 1});
                }, "Shape::Up");
            });
            // Version 5 names the attribute in the record, version 6 in the object line.
            Object(f, "Model", "Eye", "Camera", [&] {
                if (!v6) Entry(f, "Type", "Camera");
                Entry(f, "Position", 0.0, 1.0, 10.0);
            });
            Object(f, "Model", "Lamp", "Light", [&] {
                if (!v6) Entry(f, "Type", "Light");
                Entry(f, "LightType", 1);
            });
            Object(f, "Material", "Paint", "Phong", [&] { Entry(f, "Version", 102); });
            Object(f, "Texture", "Skin", "", [&] { Entry(f, "FileName", "skin.png"); });
            Object(f, "Deformer", "BodySkin", "Skin", [&] { Entry(f, "Version", 100); });
            auto cluster = [&](const char* name, std::vector<int> indexes, double y) {
                Object(f, "Deformer", name, "Cluster", [&] {
                    Ints(f, "Indexes", indexes);
                    Values(f, "Weights", {1, 1});
                    // These files keep the mesh's bind matrix relative to the link's.
                    Values(f, "Transform", Translation(0, -y, 0));
                    Values(f, "TransformLink", Translation(0, y, 0));
                });
            };
            cluster("HipCluster", {0, 1}, 0.0);
            cluster("KneeCluster", {2, 3}, 2.0);
        });
        Field(f, "Connections", [&] {
            Connect(f, "OO", "Model::Hip", "Model::Scene");
            Connect(f, "OO", "Model::Knee", "Model::Hip");
            for (const char* n : {"Model::Body", "Model::Eye", "Model::Lamp"}) Connect(f, "OO", n, "Model::Scene");
            Connect(f, "OO", "Material::Paint", "Model::Body");
            Connect(f, "OO", "Texture::Skin", "Model::Body");
            Connect(f, "OO", "Deformer::BodySkin", "Model::Body");
            Connect(f, "OO", "Deformer::HipCluster", "Deformer::BodySkin");
            Connect(f, "OO", "Deformer::KneeCluster", "Deformer::BodySkin");
            Connect(f, "OO", "Model::Hip", "Deformer::HipCluster");
            Connect(f, "OO", "Model::Knee", "Deformer::KneeCluster");
        });
        // The knee moves one unit along X over the first second.
        tree = ZFCurveNode::CreateForType(kZFTypeLclTranslation, "Lcl Translation");
        tree->CreateCurves();
        tree->Get(0)->GetCurve()->AppendKey(At(0), 0.0f);
        tree->Get(0)->GetCurve()->AppendKey(At(1), 1.0f);
        tree->Get(1)->GetCurve()->SetDefaultValue(2.0f);
        // The shape's weight goes from 0 to 100 over the same second.
        weight = ZFCurveNode::CreateForType(kZFTypeNumber, "Up");
        weight->CreateCurves();
        ZFCurve* curve = weight->GetCount() > 0 ? weight->Get(0)->GetCurve() : weight->GetCurve();
        curve->AppendKey(At(0), 0.0f);
        curve->AppendKey(At(1), 100.0f);
        Field(f, "Takes", [&] {
            Entry(f, "Current", "Walk");
            Field(f, "Take", [&] {
                // Version 6 keeps a node's transform channels under "Transform", version 5 names the
                // property; the 5.8 layout has no channel for a shape's weight.
                Field(f, "Model", [&] {
                    if (v6)
                        Field(f, "Channel", [&] {
                            tree->WriteRecord(&f, false, true, true, "Channel", true, ZFCurve::kKeyFormatAutoValues);
                        }, "Transform");
                    else
                        tree->WriteRecord(&f, false, false, true, "Channel", true, ZFCurve::kKeyFormatAutoValues);
                }, "Model::Knee");
                if (v6)
                    Field(f, "Model", [&] {
                        weight->WriteRecord(&f, false, true, true, "Channel", true, ZFCurve::kKeyFormatAutoValues);
                    }, "Model::Body");
            }, "Walk");
        });
    }

    // The same scene built with the SDK and written as version 7.
    bool WriteNewest()
    {
        QelScene* built = QelScene::Create(manager, "Built");
        auto node = [&](QelNode* parent, const char* name, QelNodeAttribute* attribute) {
            QelNode* made = QelNode::Create(manager, name);
            (parent ? parent : built->GetRootNode())->AddChild(made);
            made->SetNodeAttribute(attribute);
            return made;
        };
        QelSkeleton* root = QelSkeleton::Create(manager, "HipShape");
        root->SetSkeletonType(kQelSkeletonRoot);
        QelSkeleton* limb = QelSkeleton::Create(manager, "KneeShape");
        limb->SetSkeletonType(kQelSkeletonLimbNode);
        QelNode* hip = node(nullptr, "Hip", root);
        QelNode* knee = node(hip, "Knee", limb);
        knee->LclTranslation.Set(QelDouble3(0, 2, 0));
        QelMesh* mesh = QelMesh::Create(manager, "BodyShape");
        mesh->InitControlPoints(4);
        for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(QelVector4(kPoints[i][0], kPoints[i][1], kPoints[i][2], 0), i);
        for (const std::vector<int>& polygon : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 3, 0}}) {
            mesh->BeginPolygon();
            for (int v : polygon) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        QelNode* body = node(nullptr, "Body", mesh);
        QelSurfacePhong* paint = QelSurfacePhong::Create(manager, "Paint");
        QelFileTexture* texture = QelFileTexture::Create(manager, "Skin");
        texture->SetFileName("skin.png");
        paint->DiffuseColor.ConnectSourceObject(texture);
        body->AddMaterial(paint);
        QelSkin* skin = QelSkin::Create(manager, "BodySkin");
        mesh->AddDeformer(skin);
        int index = 0;
        for (QelNode* link : {hip, knee}) {
            QelCluster* cluster = QelCluster::Create(manager, index ? "KneeCluster" : "HipCluster");
            skin->AddCluster(cluster);
            cluster->SetLink(link);
            for (int i = 0; i < 2; ++i) cluster->AddIndexAndWeight(2 * index + i, 1.0);
            QelAffineMatrix linkMatrix;
            linkMatrix.data[13] = 2.0 * index;
            cluster->SetTransformLinkMatrix(linkMatrix);
            ++index;
        }
        QelBlendShape* blend = QelBlendShape::Create(manager, "");
        mesh->AddDeformer(blend);
        QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "Up");
        blend->AddBlendShapeChannel(channel);
        QelShape* shape = QelShape::Create(manager, "Up");
        shape->InitControlPoints(4);
        for (int i = 0; i < 4; ++i)
            shape->SetControlPointAt(QelVector4(kPoints[i][0], kPoints[i][1], kPoints[i][2] + (i == 3 ? 1 : 0), 0), i);
        channel->AddTargetShape(shape, 100.0);
        channel->DeformPercent.Set(0.0);
        QelCamera* camera = QelCamera::Create(manager, "EyeShape");
        camera->Position.Set(QelDouble3(0, 1, 10));
        node(nullptr, "Eye", camera);
        QelLight* light = QelLight::Create(manager, "LampShape");
        light->LightType.Set(1);
        node(nullptr, "Lamp", light);
        built->CreateAnimStack("Walk");
        QelAnimStack* walk = built->FindAnimStack("Walk");
        QelAnimCurve* x = knee->LclTranslation.GetCurve(walk->GetLayer(0), "Lcl Translation", "X", true);
        for (double second : {0.0, 1.0}) x->KeyAdd(At(second), QelAnimCurveKey(At(second), float(second)));
        QelAnimCurve* percent = mesh->GetShapeChannelCurve(0, 0, walk->GetLayer(0), true);
        for (double second : {0.0, 1.0})
            percent->KeyAdd(At(second), QelAnimCurveKey(At(second), float(100.0 * second)));
        QelNativeWriter7 writer(manager, nullptr, 1, 0, &status);
        writer.SetIOSettings(settings);
        const bool result = writer.CreateOutputFile(path.c_str()) && writer.Write(built);
        writer.CloseOutputFile();
        built->Destroy();
        return result;
    }

    // The body's deformed points at the time, in scene coordinates.
    std::vector<QelVector4> Deformed(double seconds)
    {
        scene->SetCurrentAnimationStack(scene->FindAnimStack("Walk"));
        QelNode* body = scene->FindNodeByName("Body");
        QelMesh* mesh = body ? body->GetMesh() : nullptr;
        if (!mesh) return {};
        std::vector<QelVector4> points(mesh->GetControlPoints(), mesh->GetControlPoints() + mesh->GetControlPointsCount());
        QelDeformationEvaluator evaluator;
        if (!evaluator.Initialize(body, mesh)) return {};
        evaluator.ApplyShapes(points.data(), At(seconds));
        evaluator.ApplySkin(points.data(), At(seconds));
        return points;
    }

    ZFCurveNode* tree = nullptr;
    ZFCurveNode* weight = nullptr;
};

} // namespace

TEST_P(Reader6CharacterScene, EveryVersionDeformsAlike)
{
    // Expected: point 3 rising to its target as the weight grows, the knee's points following the
    // knee.
    const std::vector<std::vector<double>> expected[2] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {0, 3, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 3, 0}, {1, 3, 1}},
    };
    struct Version {
        const char* name;
        std::function<void()> write;
        bool weightAnimated;
        bool skinFollows; // the skin reaches the mesh and its bones
    };
    const Version versions[] = {
        {"version 7", [&] { ASSERT_TRUE(WriteNewest()) << status.GetErrorString(); }, true, true},
        {"version 6", [&] { Write6([&](QelNativeFile& f) { WriteOlder(f, true); }); }, true, true},
        // The 5.8 layout links a deformer object to the node, not to its mesh: the mesh is not
        // skinned there, and the comparison keeps to what the file does carry.
        {"version 5", [&] { Write6([&](QelNativeFile& f) { WriteOlder(f, false); }, nullptr, std::string(), 5800); },
         false, false},
    };
    for (const Version& version : versions) {
        SCOPED_TRACE(version.name);
        version.write();
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNode* eye = scene->FindNodeByName("Eye");
        ASSERT_NE(eye, nullptr);
        ASSERT_NE(eye->GetCamera(), nullptr);
        EXPECT_DOUBLE_EQ(eye->GetCamera()->Position.Get<QelDouble3>()[2], 10.0);
        ASSERT_NE(scene->FindNodeByName("Lamp")->GetLight(), nullptr);
        EXPECT_EQ(scene->FindNodeByName("Lamp")->GetLight()->LightType.Get<int>(), 1);
        // The knee moves by its take in every version.
        const QelAffineMatrix knee = QelDeformationEvaluator::GetGlobalPosition(scene->FindNodeByName("Knee"), At(1));
        EXPECT_NEAR(knee.Get(3, 0), 1.0, 1e-9);
        EXPECT_NEAR(knee.Get(3, 1), 2.0, 1e-9);
        for (int t = 0; t < (version.skinFollows ? 2 : 1); ++t) {
            const std::vector<QelVector4> points = Deformed(t);
            ASSERT_EQ(points.size(), 4u) << "at " << t << " s";
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(points[size_t(i)].x, expected[t][size_t(i)][0], 1e-9) << "point " << i << " at " << t;
                EXPECT_NEAR(points[size_t(i)].y, expected[t][size_t(i)][1], 1e-9) << "point " << i << " at " << t;
                const double z = version.weightAnimated ? expected[t][size_t(i)][2] : 0.0;
                EXPECT_NEAR(points[size_t(i)].z, z, 1e-9) << "point " << i << " at " << t;
            }
        }
        for (ZFCurveNode** made : {&tree, &weight}) {
            if (*made) ZFCurveNode::Destroy(*made);
            *made = nullptr;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6CharacterScene, ::testing::Bool(), Reader7EncodingName);
