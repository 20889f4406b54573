// One version-7 file holding an animated, skinned and blend-shaped character with a textured
// material, a camera and a light: imported in binary and ASCII, it evaluates to the node and
// vertex positions its records describe.
#include "QelReader7TestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <vector>

using namespace Reader7;

namespace {

using Reader7Scene = Reader7Test;

void Translate(QelNativeFile& f, double x, double y, double z)
{
    P(f, "Lcl Translation", "Lcl Translation", "", "A", x, y, z);
}

std::vector<double> Translation(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

void WriteCharacter(QelNativeFile& f)
{
    Documents(f);
    Definitions(f, {"Model", "NodeAttribute", "Geometry", "Material", "Texture", "Deformer", "AnimationStack",
                    "AnimationLayer", "AnimationCurveNode", "AnimationCurve"});
    Field(f, "Objects", [&] {
        auto model = [&](int64_t id, const char* name, const char* subType, double x, double y, double z) {
            Object(f, "Model", id, name, subType, [&] {
                Entry(f, "Version", 232);
                Properties(f, [&] {
                    Translate(f, x, y, z);
                    P(f, "DefaultAttributeIndex", "int", "Integer", "", 0);
                });
            });
        };
        model(1, "Hips", "LimbNode", 0, 10, 0);
        model(2, "Spine", "LimbNode", 0, 5, 0);
        model(3, "Body", "Mesh", 0, 0, 0);
        model(4, "Cam", "Camera", 0, 0, 50);
        model(5, "Lamp", "Light", 10, 10, 10);
        Object(f, "NodeAttribute", 11, "HipsBone", "Root");
        Object(f, "NodeAttribute", 12, "SpineBone", "LimbNode");
        Object(f, "NodeAttribute", 14, "Lens", "Camera", [&] { Entry(f, "Position", 0.0, 0.0, 50.0); });
        Object(f, "NodeAttribute", 15, "Sun", "Light", [&] {
            Properties(f, [&] { P(f, "Intensity", "Number", "", "A", 80.0); });
        });
        Object(f, "Geometry", 13, "BodyMesh", "Mesh", [&] {
            DoubleArray(f, "Vertices", {-1, 15, 0, 1, 15, 0, 1, 16, 0, -1, 16, 0});
            IntArray(f, "PolygonVertexIndex", {0, 1, 2, -4});
            Field(f, "LayerElementNormal", [&] {
                Entry(f, "MappingInformationType", "ByVertice");
                Entry(f, "ReferenceInformationType", "Direct");
                DoubleArray(f, "Normals", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
            }, 0);
            Field(f, "LayerElementUV", [&] {
                Entry(f, "MappingInformationType", "ByPolygonVertex");
                Entry(f, "ReferenceInformationType", "IndexToDirect");
                DoubleArray(f, "UV", {0, 0, 1, 0, 1, 1, 0, 1});
                IntArray(f, "UVIndex", {0, 1, 2, 3});
            }, 0);
            Field(f, "Layer", [&] {
                Entry(f, "Version", 100);
                Field(f, "LayerElement", [&] { Entry(f, "Type", "LayerElementNormal"); });
                Field(f, "LayerElement", [&] { Entry(f, "Type", "LayerElementUV"); });
            }, 0);
        });
        Object(f, "Geometry", 16, "Smile", "Shape", [&] {
            IntArray(f, "Indexes", {2});
            DoubleArray(f, "Vertices", {0, 1, 0});
        });
        Object(f, "Material", 20, "SkinMaterial", "Phong", [&] {
            Properties(f, [&] { P(f, "DiffuseColor", "Color", "", "A", 0.8, 0.6, 0.5); });
        });
        Object(f, "Texture", 21, "SkinTexture", "TextureVideoClip", [&] {
            Entry(f, "FileName", "skin.png");
            Entry(f, "RelativeFilename", "skin.png");
        });
        Object(f, "Deformer", 30, "Skin", "Skin", [&] { Entry(f, "Version", 101); });
        Object(f, "Deformer", 31, "SpineCluster", "Cluster", [&] {
            IntArray(f, "Indexes", {0, 1, 2, 3});
            DoubleArray(f, "Weights", {1, 1, 1, 1});
            DoubleArray(f, "Transform", Translation(0, -15, 0));
            DoubleArray(f, "TransformLink", Translation(0, 15, 0));
        });
        Object(f, "Deformer", 32, "Face", "BlendShape");
        Object(f, "Deformer", 33, "SmileChannel", "BlendShapeChannel", [&] {
            Properties(f, [&] { P(f, "DeformPercent", "Number", "", "A", 100.0); });
            DoubleArray(f, "FullWeights", {100.0});
        });
        Object(f, "AnimationStack", 40, "Take 001", "");
        Object(f, "AnimationLayer", 41, "BaseLayer", "");
        Object(f, "AnimationCurveNode", 42, "T", "", [&] {
            Properties(f, [&] {
                P(f, "d|X", "Number", "", "A", 0.0);
                P(f, "d|Y", "Number", "", "A", 10.0);
                P(f, "d|Z", "Number", "", "A", 0.0);
            });
        });
        // Linear keys: the hips move from x 0 to x 10 in one second; the smile stays full.
        TwoKeyCurve(f, 43, 0.0f, 10.0f, 0x4);
        Object(f, "AnimationCurveNode", 44, "DeformPercent", "", [&] {
            Properties(f, [&] { P(f, "d|DeformPercent", "Number", "", "A", 100.0); });
        });
        TwoKeyCurve(f, 45, 100.0f, 100.0f, 0x4);
    });
    Field(f, "Connections", [&] {
        const std::vector<std::pair<int64_t, int64_t>> objects = {
            {1, 0},   {2, 1},   {3, 0},   {4, 0},   {5, 0},   {11, 1},  {12, 2},  {13, 3},  {14, 4},
            {15, 5},  {20, 3},  {30, 13}, {31, 30}, {2, 31},  {32, 13}, {33, 32}, {16, 33}, {41, 40},
            {42, 41}, {44, 41},
        };
        for (const auto& [source, destination] : objects) Connection(f, "OO", source, destination);
        Entry(f, "C", "OP", int64_t(21), int64_t(20), "DiffuseColor");
        Entry(f, "C", "OP", int64_t(42), int64_t(1), "Lcl Translation");
        Entry(f, "C", "OP", int64_t(43), int64_t(42), "d|X");
        Entry(f, "C", "OP", int64_t(44), int64_t(33), "DeformPercent");
        Entry(f, "C", "OP", int64_t(45), int64_t(44), "d|DeformPercent");
    });
}

#define EXPECT_POINT_NEAR(p, ex, ey, ez)                                                                             \
    do {                                                                                                             \
        const QelVector4 got_ = (p);                                                                                 \
        EXPECT_NEAR(got_.x, (ex), 1e-6);                                                                             \
        EXPECT_NEAR(got_.y, (ey), 1e-6);                                                                             \
        EXPECT_NEAR(got_.z, (ez), 1e-6);                                                                             \
    } while (0)

} // namespace

TEST_P(Reader7Scene, AnAnimatedSkinnedCharacterEvaluatesWhereItsRecordsPutIt)
{
    Write(WriteCharacter);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();

    QelNode* hips = scene->FindNodeByName("Hips");
    QelNode* spine = scene->FindNodeByName("Spine");
    QelNode* body = scene->FindNodeByName("Body");
    ASSERT_TRUE(hips && spine && body);
    ASSERT_NE(scene->FindNodeByName("Cam"), nullptr);
    ASSERT_NE(scene->FindNodeByName("Cam")->GetCamera(), nullptr);
    ASSERT_NE(scene->FindNodeByName("Lamp")->GetLight(), nullptr);
    EXPECT_DOUBLE_EQ(scene->FindNodeByName("Lamp")->GetLight()->Intensity.Get<double>(), 80.0);

    const QelTime half = QelTime(QelTime::kTicksPerSecond / 2);
    EXPECT_POINT_NEAR(hips->EvaluateGlobalTransform(QelTime(0), 0, false, false).GetTranslation(), 0, 10, 0);
    EXPECT_POINT_NEAR(spine->EvaluateGlobalTransform(half, 0, false, false).GetTranslation(), 5, 15, 0);
    EXPECT_POINT_NEAR(spine->EvaluateGlobalTransform(QelTime(QelTime::kTicksPerSecond), 0, false, false).GetTranslation(),
                      10, 15, 0);
    EXPECT_POINT_NEAR(scene->FindNodeByName("Cam")->EvaluateGlobalTransform(half, 0, false, false).GetTranslation(), 0,
                      0, 50);
    EXPECT_POINT_NEAR(scene->FindNodeByName("Lamp")->EvaluateGlobalTransform(half, 0, false, false).GetTranslation(), 10,
                      10, 10);

    QelMesh* mesh = body->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    ASSERT_NE(mesh->GetLayer(0)->GetUVs(14), nullptr);
    ASSERT_EQ(body->GetMaterialCount(), 1);
    QelSurfaceMaterial* material = QelCast<QelSurfaceMaterial>(body->GetMaterial(0));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->FindProperty("DiffuseColor").GetSourceObjectCount(QelFileTexture::ClassId), 1);

    // The blend shape lifts the third point by one; the spine carries all four points along.
    QelDeformationEvaluator evaluator;
    ASSERT_TRUE(evaluator.Initialize(body, mesh));
    std::vector<QelVector4> points(size_t(mesh->GetControlPointsCount()));
    for (size_t i = 0; i < points.size(); ++i) points[i] = mesh->GetControlPointAt(int(i));
    ASSERT_TRUE(evaluator.ApplyShapes(points.data(), half));
    ASSERT_TRUE(evaluator.ApplySkin(points.data(), half));
    EXPECT_POINT_NEAR(points[0], 4, 15, 0);
    EXPECT_POINT_NEAR(points[1], 6, 15, 0);
    EXPECT_POINT_NEAR(points[2], 6, 17, 0);
    EXPECT_POINT_NEAR(points[3], 4, 16, 0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Scene, ::testing::Values(true, false), Reader7EncodingName);
