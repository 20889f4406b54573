// Node attribute and model records of version-7 files: the classes by sub-type, the legacy fields
// read before the property block, models, and the camera switcher's index remapping.
#include "QelReader7TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"

#include <cstring>

using namespace Reader7;

namespace {

using Reader7NodeAttributes = Reader7Test;

void Attribute(QelNativeFile& f, int64_t id, const char* name, const char* subType,
               const std::function<void()>& body = [] {})
{
    Object(f, "NodeAttribute", id, name, subType, body);
}

} // namespace

TEST_P(Reader7NodeAttributes, SubTypesMakeTheirClassesAndReadTheirLegacyFields)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"NodeAttribute"});
        Field(f, "Objects", [&] {
            Attribute(f, 0, "NoId", "Null");
            Attribute(f, 1, "Null", "Null", [&] { Field(f, "Properties", [&] { Entry(f, "Size", 42.0); }); });
            Attribute(f, 2, "LimbNode", "LimbNode", [&] { Entry(f, "Size", 0.5); });
            Attribute(f, 3, "Limb", "Limb", [&] {
                Entry(f, "LimbLength", 3.5);
                Field(f, "Properties", [&] {
                    Entry(f, "Size", 7.0);
                    Entry(f, "Color", 0.25, 0.5, 0.75);
                });
            });
            Attribute(f, 4, "Root", "Root");
            Attribute(f, 5, "Effector", "Effector");
            Attribute(f, 6, "Camera", "Camera", [&] {
                Entry(f, "Position", 1.0, 2.0, 3.0);
                Entry(f, "ShowAudio", true);
            });
            Attribute(f, 7, "ZoomedCamera", "Camera", [&] {
                Properties(f, [&] { P(f, "OrthoZoom", "Number", "", "", 2.5); });
            });
            Attribute(f, 8, "Effect", "IKEffector", [&] {
                Entry(f, "IKPull", 0.75);
                Field(f, "Properties", [&] {
                    Entry(f, "Size", 12.0);
                    Entry(f, "Color", 2.0, 0.5, -1.0);
                });
            });
            Attribute(f, 9, "Optical", "OpticalMarker", [&] {
                Field(f, "Channel", [&] {
                    Field(f, "Channel", [&] { Field(f, "Default", nullptr, 0.1); }, "X");
                    Field(f, "Channel", [&] { Field(f, "Default", nullptr, 0.2); }, "Y");
                    Field(f, "Channel", [&] { Field(f, "Default", nullptr, 0.3); }, "W");
                }, "Channel::Color");
            });
            Attribute(f, 10, "Lamp", "Light");
            Attribute(f, 11, "Nobody", "NoSuchAttribute");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(Member("NoId"), nullptr);
    EXPECT_EQ(Member("Nobody"), nullptr);

    QelNull* null = Member<QelNull>("Null");
    ASSERT_NE(null, nullptr);
    EXPECT_DOUBLE_EQ(null->Size.Get<double>(), 42.0);

    struct Bone {
        const char* name;
        int type;
    };
    for (const Bone bone : {Bone{"LimbNode", 2}, Bone{"Limb", 1}, Bone{"Root", 0}, Bone{"Effector", 3}}) {
        QelSkeleton* skeleton = Member<QelSkeleton>(bone.name);
        ASSERT_NE(skeleton, nullptr) << bone.name;
        EXPECT_EQ(skeleton->GetSkeletonType(), bone.type) << bone.name;
    }
    EXPECT_DOUBLE_EQ(Member<QelSkeleton>("LimbNode")->Size.Get<double>(), 50.0);
    QelSkeleton* limb = Member<QelSkeleton>("Limb");
    EXPECT_DOUBLE_EQ(limb->LimbLength.Get<double>(), 3.5);
    EXPECT_DOUBLE_EQ(limb->Size.Get<double>(), 7.0);
    EXPECT_DOUBLE_EQ(limb->GetLimbNodeColor().GetBlue(), 0.75);

    QelCamera* camera = Member<QelCamera>("Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Position.Get<QelDouble3>(), QelDouble3(1.0, 2.0, 3.0));
    EXPECT_TRUE(camera->ShowAudio.Get<bool>());
    EXPECT_TRUE(camera->ShowInfoOnMoving.Get<bool>());
    EXPECT_EQ(camera->AudioColor.Get<QelDouble3>(), QelDouble3(0.0, 1.0, 0.0));
    EXPECT_DOUBLE_EQ(camera->OrthoZoom.Get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(Member<QelCamera>("ZoomedCamera")->OrthoZoom.Get<double>(), 2.5);

    QelMarker* effector = Member<QelMarker>("Effect");
    ASSERT_NE(effector, nullptr);
    EXPECT_EQ(effector->GetType(), 3);
    EXPECT_DOUBLE_EQ(effector->Size.Get<double>(), 12.0);
    EXPECT_EQ(effector->Color.Get<QelDouble3>(), QelDouble3(2.0, 0.5, -1.0));
    const QelProperty pull = effector->FindProperty("IK Pull");
    ASSERT_TRUE(pull.IsValid());
    EXPECT_TRUE(pull.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_DOUBLE_EQ(pull.Get<double>(), 0.75);
    QelMarker* optical = Member<QelMarker>("Optical");
    ASSERT_NE(optical, nullptr);
    EXPECT_EQ(optical->GetType(), 1);
    const QelDouble3 color = optical->Color.Get<QelDouble3>();
    EXPECT_DOUBLE_EQ(color[0], 0.1);
    EXPECT_DOUBLE_EQ(color[1], 0.2);
    // The "W" channel is no colour: blue keeps a new marker's value.
    QelMarker* fresh = QelMarker::Create(manager, "Fresh");
    EXPECT_DOUBLE_EQ(color[2], fresh->Color.Get<QelDouble3>()[2]);
    EXPECT_NE(Member<QelLight>("Lamp"), nullptr);
}

TEST_P(Reader7NodeAttributes, ModelsReadShadingCullingTargetsAndTheirVersion)
{
    struct Case {
        const char* name;
        int version;
        char shading;
        const char* culling;
        int expectedShading;
        int expectedCulling;
    };
    const Case cases[] = {{"A", 231, 'Y', "CullingOnCW", 3, 2},
                          {"B", 232, 'Q', "cullingoncw", 0, 0},
                          {"C", 300, 'W', "CullingOnCCW", 1, 1}};
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] {
            for (const Case& c : cases)
                Object(f, "Model", 1 + (&c - cases), c.name, "Mesh", [&] {
                    Entry(f, "Version", c.version);
                    f.WriteCharField("Shading", c.shading);
                    Entry(f, "Culling", c.culling);
                    Entry(f, "PostTargetRotation", 0.0, 90.0, 0.0);
                    Properties(f, [&] { P(f, "Lcl Translation", "Lcl Translation", "", "A", 1.0, 2.0, 3.0); });
                });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    for (const Case& c : cases) {
        QelNode* node = scene->FindNodeByName(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(node->GetShadingMode(), c.expectedShading) << c.name;
        EXPECT_EQ(node->GetCullingMode(), c.expectedCulling) << c.name;
        EXPECT_EQ(node->GetOlderFileFlag(), c.version < 232) << c.name;
        EXPECT_DOUBLE_EQ(node->GetPostTargetRotation().y, 90.0) << c.name;
        EXPECT_EQ(node->LclTranslation.Get<QelDouble3>(), QelDouble3(1.0, 2.0, 3.0));
    }
}

TEST_P(Reader7NodeAttributes, SwitcherCameraIndicesFollowTheNamesToTheScenesCameras)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model", "NodeAttribute", "AnimationStack", "AnimationLayer", "AnimationCurveNode",
                        "AnimationCurve"});
        Field(f, "Objects", [&] {
            auto model = [&](int64_t id, const char* name) {
                Object(f, "Model", id, name, "Camera", [&] {
                    Properties(f, [&] { P(f, "DefaultAttributeIndex", "int", "Integer", "", 0); });
                });
            };
            model(1, "NodeB");
            model(2, "NodeA");
            model(3, "Switcher");
            Attribute(f, 11, "B", "Camera");
            Attribute(f, 12, "A", "Camera");
            Attribute(f, 13, "Switch", "CameraSwitcher", [&] {
                Entry(f, "CameraId", 1);
                Entry(f, "CameraIndexName", "Camera::A", "Camera::B");
            });
            Object(f, "AnimationStack", 20, "Take", "");
            Object(f, "AnimationLayer", 21, "Base", "");
            Object(f, "AnimationCurveNode", 22, "Camera Index", "", [&] {
                Properties(f, [&] { P(f, "d|Camera Index", "int", "Integer", "A", 1); });
            });
            TwoKeyCurve(f, 23, 1.0f, 2.0f, 0x2);
        });
        Field(f, "Connections", [&] {
            for (int i = 0; i < 3; ++i) {
                Connection(f, "OO", 11 + i, 1 + i);
                Connection(f, "OO", 1 + i, 0);
            }
            Connection(f, "OO", 21, 20);
            Connection(f, "OO", 22, 21);
            Entry(f, "C", "OP", int64_t(22), int64_t(13), "Camera Index");
            Entry(f, "C", "OP", int64_t(23), int64_t(22), "d|Camera Index");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelCameraSwitcher* switcher = scene->GetGlobalCameraSettings().GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    ASSERT_EQ(switcher->GetCameraNameCount(), 2);
    EXPECT_STREQ(switcher->GetCameraName(0), "A");
    // The scene's cameras are B then A: name 1 (A) is camera 2, name 2 (B) camera 1.
    QelAnimStack* stack = FirstMember<QelAnimStack>();
    ASSERT_NE(stack, nullptr);
    QelAnimCurveNode* curveNode = switcher->CameraIndex.GetCurveNode(stack->GetLayer(0), false);
    ASSERT_NE(curveNode, nullptr);
    EXPECT_FLOAT_EQ(curveNode->GetChannelValue(0, 0.0f), 2.0f);
    QelAnimCurve* curve = curveNode->GetCurve(0, 0);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 2.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7NodeAttributes, ::testing::Values(true, false), Reader7EncodingName);
