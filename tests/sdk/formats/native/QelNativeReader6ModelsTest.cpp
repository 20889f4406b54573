// Model records of version-6 files and the node attributes they carry: the model's own fields, the
// attribute made from the class word or shared by name, the fields of nulls, markers, skeletons,
// cameras and lights, and the producer cameras; binary and ASCII.
#include "QelReader6TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"

#include <functional>
#include <optional>
#include <string>

using namespace Reader6;

namespace {

using Reader6Models = Reader6Test;

// One model record "Model::<name>" of the sub-type, its fields written by body, under the root.
void ModelScene(QelNativeFile& f, const char* name, const char* subType, const std::function<void()>& body,
                std::initializer_list<const char*> types = {"Model"}, const std::function<void()>& before = [] {})
{
    Definitions(f, types);
    Field(f, "Objects", [&] {
        before();
        Object(f, "Model", name, subType, body);
    });
    Field(f, "Connections", [&] { Connect(f, "OO", (std::string("Model::") + name).c_str(), "Model::Scene"); });
}

QelDouble3 Vector(const QelProperty& property) { return property.Get<QelDouble3>(); }

} // namespace

TEST_P(Reader6Models, ModelFields)
{
    struct Row {
        int version;
        char shading; // 0: no field
        const char* culling;
        bool older;
        int shadingMode;
        int cullingMode;
    };
    const Row rows[] = {
        {231, 'W', "CullingOff", true, 1, 0},   {232, 'F', "CullingOnCCW", false, 2, 1},
        {300, 'Y', "CullingOnCW", false, 3, 2}, {300, 'T', "", false, 4, 0},
        {300, 'U', "Culling", false, 5, 0},     {300, 'w', nullptr, false, 0, 0},
        {300, 0, "cullingoncw", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "version " << row.version << " shading " << int(row.shading));
        Write6([&](QelNativeFile& f) {
            ModelScene(f, "Box", "Null", [&] {
                Entry(f, "Version", row.version);
                Entry(f, "Hidden", "True");
                if (row.shading) f.WriteCharField("Shading", row.shading);
                if (row.culling) Entry(f, "Culling", row.culling);
                Entry(f, "PostTargetRotation", 1.0, 2.0, 3.0);
                Entry(f, "UpTargetRotation", 4.0, 5.0);
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNode* node = scene->FindNodeByName("Box");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetOlderFileFlag(), row.older);
        EXPECT_EQ(node->GetShadingMode(), row.shadingMode);
        EXPECT_EQ(node->GetCullingMode(), row.cullingMode);
        EXPECT_TRUE(node->GetVisibility()) << "version 6 ignores Hidden";
        EXPECT_DOUBLE_EQ(node->GetPostTargetRotation().z, 3.0);
        EXPECT_DOUBLE_EQ(node->GetTargetUpVector().y, 5.0);
        EXPECT_DOUBLE_EQ(node->GetTargetUpVector().z, 0.0) << "a missing value reads as 0";
    }
}

TEST_P(Reader6Models, ClassWordsMakeTheirAttributes)
{
    struct Row {
        const char* word;
        std::optional<QelAttributeType> type;
        int subType; // marker or skeleton type, -1 for neither
    };
    const Row rows[] = {
        {"LodGroup", QelAttributeType::LODGroup, -1},
        {"Null", QelAttributeType::Null, -1},
        {"Marker", QelAttributeType::Marker, 0},
        {"OpticalMarker", QelAttributeType::Marker, 1},
        {"FKEffector", QelAttributeType::Marker, 2},
        {"IKEffector", QelAttributeType::Marker, 3},
        {"Root", QelAttributeType::Skeleton, 0},
        {"Limb", QelAttributeType::Skeleton, 1},
        {"LimbNode", QelAttributeType::Skeleton, 2},
        {"Effector", QelAttributeType::Skeleton, 3},
        {"Nurb", QelAttributeType::Nurbs, -1},
        {"Patch", QelAttributeType::Patch, -1},
        {"Mesh", QelAttributeType::Mesh, -1},
        {"Light", QelAttributeType::Light, -1},
        {"Camera", QelAttributeType::Camera, -1},
        {"CameraStereo", QelAttributeType::CameraStereo, -1},
        {"CameraSwitcher", QelAttributeType::CameraSwitcher, -1},
        {"Optical", QelAttributeType::OpticalReference, -1},
        {"NurbsSurface", std::nullopt, -1},
        {"Subdiv", std::nullopt, -1},
        {"null", std::nullopt, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        Write6([&](QelNativeFile& f) { ModelScene(f, "Thing", row.word, [] {}); });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNode* node = scene->FindNodeByName("Thing");
        ASSERT_NE(node, nullptr);
        QelNodeAttribute* attribute = node->GetNodeAttribute();
        if (!row.type) {
            EXPECT_EQ(attribute, nullptr);
            continue;
        }
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->GetAttributeType(), *row.type);
        EXPECT_TRUE(scene->GetRootProperty().IsConnectedSourceObject(attribute)) << "the attribute joins the scene";
        if (auto* marker = QelCast<QelMarker>(attribute)) EXPECT_EQ(marker->GetType(), row.subType);
        if (auto* skeleton = QelCast<QelSkeleton>(attribute)) EXPECT_EQ(skeleton->GetSkeletonType(), row.subType);
    }
}

TEST_P(Reader6Models, SkeletonAndNullFields)
{
    struct Row {
        const char* word;
        bool properties; // the values inside a "Properties" block, else at record level
        double size;
        double limbLength;
        bool coloured;
    };
    const Row rows[] = {
        {"LimbNode", false, 30.0, 1.0, false}, // a record-level size counts in hundredths
        {"LimbNode", true, 0.3, 1.0, true},
        {"Limb", true, 0.3, 2.5, true},
        {"Root", true, 0.3, 1.0, false},       // a root takes no colour
        {"Effector", true, 100.0, 1.0, false}, // an effector reads nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.word << (row.properties ? " in Properties" : " at record level"));
        Write6([&](QelNativeFile& f) {
            ModelScene(f, "Bone", row.word, [&] {
                Entry(f, "LimbLength", 2.5);
                if (row.properties) {
                    Field(f, "Properties", [&] {
                        Entry(f, "Size", 0.3);
                        Entry(f, "Color", 0.1, 0.2, 0.3);
                    });
                } else {
                    Entry(f, "Size", 0.3);
                }
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelSkeleton* skeleton = QelCast<QelSkeleton>(scene->FindNodeByName("Bone")->GetNodeAttribute());
        ASSERT_NE(skeleton, nullptr);
        EXPECT_NEAR(skeleton->Size.Get<double>(), row.size, 1e-9);
        EXPECT_DOUBLE_EQ(skeleton->LimbLength.Get<double>(), row.limbLength);
        EXPECT_EQ(skeleton->Color.Get<QelDouble3>()[0] == 0.1, row.coloured);
    }

    Write6([&](QelNativeFile& f) {
        ModelScene(f, "Point", "Null", [&] { Field(f, "Properties", [&] { Entry(f, "Size", 12.5); }); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNull* null = QelCast<QelNull>(scene->FindNodeByName("Point")->GetNodeAttribute());
    ASSERT_NE(null, nullptr);
    EXPECT_DOUBLE_EQ(null->Size.Get<double>(), 12.5);
}

TEST_P(Reader6Models, MarkerColoursAndEffectorReach)
{
    // Without "Properties" the "Color" channel's defaults colour the marker, one axis at a time.
    Write6([&](QelNativeFile& f) {
        ModelScene(f, "Dot", "Marker", [&] {
            Field(f, "Channel", [&] { Entry(f, "Default", 9.0); }, "Size");
            Field(f, "Channel", [&] {
                Field(f, "Channel", [&] { Entry(f, "Default", 0.5); }, "X");
                Field(f, "Channel", [&] { Entry(f, "Default", 0.7); }, "W");
            }, "Color");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelMarker* marker = QelCast<QelMarker>(scene->FindNodeByName("Dot")->GetNodeAttribute());
    ASSERT_NE(marker, nullptr);
    const QelDouble3 color = Vector(marker->Color);
    EXPECT_DOUBLE_EQ(color[0], 0.5);
    EXPECT_DOUBLE_EQ(color[1], 0.8) << "the other axes keep the class colour";
    EXPECT_DOUBLE_EQ(color[2], 0.8);

    Write6([&](QelNativeFile& f) {
        ModelScene(f, "Hand", "IKEffector", [&] {
            Field(f, "Properties", [&] {
                Entry(f, "Look", 2);
                Entry(f, "Size", 4.0);
                Entry(f, "Color", 0.0, 1.0, 0.0);
                Entry(f, "ShowLabel", 1);
            });
            Entry(f, "IKReachTranslation", 40.0);
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    marker = QelCast<QelMarker>(scene->FindNodeByName("Hand")->GetNodeAttribute());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Look.Get<int>(), 2);
    EXPECT_DOUBLE_EQ(marker->Size.Get<double>(), 4.0);
    EXPECT_DOUBLE_EQ(Vector(marker->Color)[1], 1.0);
    EXPECT_TRUE(marker->ShowLabel.Get<bool>());
    ASSERT_TRUE(marker->FindProperty("IK Reach Translation").IsValid());
    ASSERT_TRUE(marker->FindProperty("IK Reach Rotation").IsValid()) << "made even when the file names no value";
    EXPECT_DOUBLE_EQ(marker->FindProperty("IK Reach Translation").Get<double>(), 40.0);
    EXPECT_DOUBLE_EQ(marker->FindProperty("IK Reach Rotation").Get<double>(), 0.0);
}

TEST_P(Reader6Models, SharedAttributeTakesTheNodesProperties)
{
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"NodeAttribute", "Model"});
        Field(f, "Objects", [&] {
            Object(f, "NodeAttribute", "LampShape", "Light", [&] {
                Properties60(f, [&] { Property60(f, "Intensity", "Number", "", 20.0); });
            });
            for (const char* name : {"Lamp", "Twin"})
                Object(f, "Model", name, "Light", [&] {
                    Entry(f, "NodeAttributeName", "NodeAttribute::LampShape");
                    Properties60(f, [&] {
                        Property60(f, "OuterAngle", "Number", "", 33.0);
                        // An attribute line of a model that shares its attribute is skipped.
                        Property60(f, "Fog", "Number", "N", 7.0);
                    });
                });
            Object(f, "Model", "Other", "Light", [&] { Entry(f, "NodeAttributeName", "Model::Lamp"); });
        });
        Field(f, "Connections", [&] {
            for (const char* name : {"Model::Lamp", "Model::Twin", "Model::Other"}) Connect(f, "OO", name, "Model::Scene");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelLight* lamp = scene->FindNodeByName("Lamp")->GetLight();
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(scene->FindNodeByName("Twin")->GetLight(), lamp) << "both models share the record";
    EXPECT_STREQ(lamp->GetName(), "LampShape");
    EXPECT_DOUBLE_EQ(lamp->Intensity.Get<double>(), 20.0);
    EXPECT_DOUBLE_EQ(lamp->OuterAngle.Get<double>(), 33.0) << "the node's same-named property is copied over";
    EXPECT_DOUBLE_EQ(lamp->Fog.Get<double>(), 50.0);
    EXPECT_EQ(scene->FindNodeByName("Other")->GetNodeAttribute(), nullptr) << "a name that is no attribute";
}

TEST_P(Reader6Models, ProducerCamerasKeepTheirRecordsVectors)
{
    struct Row {
        const char* name;
        bool producer;
    };
    for (const Row& row : {Row{"Producer Top", true}, Row{"Producer top", false}}) {
        SCOPED_TRACE(row.name);
        Write6([&](QelNativeFile& f) {
            ModelScene(f, row.name, "Camera", [&] {
                Entry(f, "Position", 1.0, 2.0, 3.0);
                Entry(f, "Up", 0.0, 0.0, 1.0);
                Entry(f, "LookAt", 7.0, 8.0, 9.0);
                Properties60(f, [&] {
                    Property60(f, "Position", "Vector", "", 5.0, 5.0, 5.0);
                    Property60(f, "InterestPosition", "Vector", "", 6.0, 6.0, 6.0);
                });
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        const QelCamera* camera = nullptr;
        if (row.producer) {
            camera = scene->GetGlobalCameraSettings().GetCameraProducerTop();
        } else {
            QelNode* node = scene->FindNodeByName(row.name);
            ASSERT_NE(node, nullptr);
            camera = node->GetCamera();
        }
        ASSERT_NE(camera, nullptr);
        const double expected = row.producer ? 1.0 : 5.0;
        EXPECT_DOUBLE_EQ(Vector(camera->Position)[0], expected);
        EXPECT_DOUBLE_EQ(Vector(camera->InterestPosition)[2], row.producer ? 9.0 : 6.0);
        EXPECT_DOUBLE_EQ(Vector(camera->UpVector)[2], 1.0);
    }
}

TEST_P(Reader6Models, CameraAndLightRecords)
{
    Write6([&](QelNativeFile& f) {
        ModelScene(f, "Eye", "Camera", [&] { Entry(f, "ShowAudio", 1); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelCamera* camera = scene->FindNodeByName("Eye")->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_DOUBLE_EQ(Vector(camera->AudioColor)[1], 1.0) << "green without the field";
    EXPECT_DOUBLE_EQ(camera->OrthoZoom.Get<double>(), 1.0);
    EXPECT_TRUE(camera->ShowAudio.Get<bool>());

    struct Row {
        int typeVersion; // 0: no field
        bool withIntensity;
        double intensity;
        double outer;
        int lightType;
        bool cast;
    };
    const Row rows[] = {
        {0, true, 100.0, 45.0, 0, true},     // class defaults kept
        {201, true, 100.0, 45.0, 2, false},
        {202, false, 0.0, 30.0, 1, true},    // written whether the fields exist or not
        {202, true, 250.0, 30.0, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "LightTypeVersion " << row.typeVersion);
        Write6([&](QelNativeFile& f) {
            ModelScene(f, "Lamp", "Light", [&] {
                if (row.typeVersion) Entry(f, "LightTypeVersion", row.typeVersion);
                if (row.withIntensity) Entry(f, "Intensity", 250.0);
                Entry(f, "ConeAngle", 30.0);
                Entry(f, "Color", 0.5, 0.25, 0.125);
                if (row.lightType) Entry(f, "LightType", row.lightType);
                if (!row.cast) Entry(f, "CastLight", 0);
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelLight* light = scene->FindNodeByName("Lamp")->GetLight();
        ASSERT_NE(light, nullptr);
        EXPECT_DOUBLE_EQ(light->Intensity.Get<double>(), row.intensity);
        EXPECT_DOUBLE_EQ(light->OuterAngle.Get<double>(), row.outer);
        EXPECT_EQ(light->LightType.Get<int>(), row.lightType);
        EXPECT_EQ(light->CastLightOnObject.Get<bool>(), row.cast);
        EXPECT_DOUBLE_EQ(Vector(light->Color)[0], row.typeVersion > 201 ? 0.5 : 1.0);
    }
}

TEST_P(Reader6Models, SwitcherRecordListsItsCameras)
{
    Write6([&](QelNativeFile& f) {
        ModelScene(f, "Camera Switcher", "", [&] {
            Entry(f, "CameraId", 2);
            Entry(f, "CameraIndexName", "Model::A", "B");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    const QelCameraSwitcher* switcher = scene->GetGlobalCameraSettings().GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr) << "an empty sub-type under the switcher's name makes a switcher";
    ASSERT_EQ(switcher->GetCameraNameCount(), 2);
    EXPECT_STREQ(switcher->GetCameraName(0), "A");
    EXPECT_STREQ(switcher->GetCameraName(1), "B");
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6Models, ::testing::Bool(), Reader7EncodingName);
