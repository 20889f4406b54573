// The objects and connections sections of version-6 files, the class resolution of unknown object
// types, the constraint and cache records, and the fix-ups after the read; binary and ASCII.
#include "QelReader6TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelConstraintParent.h"
#include "sdk/rigging/QelConstraintPosition.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <string>

using namespace Reader6;

namespace {

using Reader6Objects = Reader6Test;

// A model whose first attribute is its default one, as the files store it; with an attribute name
// the model shares that attribute record instead of making one of its own.
void AttributeModel(QelNativeFile& f, const char* name, const char* subType, const char* attribute = nullptr)
{
    Object(f, "Model", name, subType, [&] {
        if (attribute) Entry(f, "NodeAttributeName", std::string("NodeAttribute::") + attribute);
        Properties60(f, [&] { Property60(f, "DefaultAttributeIndex", "int", "", 0); });
    });
}

} // namespace

TEST_P(Reader6Objects, DispatchByTypeAndSubType)
{
    Write6([&](QelNativeFile& f) {
        // "Geometry" is listed twice and "Widget" not at all: its records are never read.
        Definitions(f, {"Model", "Geometry", "Material", "Texture", "Deformer", "Pose", "Constraint", "Collection",
                        "AnimationStack", "Gadget", "Geometry"});
        Field(f, "Objects", [&] {
            Object(f, "Model", "Camera Switcher", "");
            Object(f, "Model", "Body", "Mesh");
            Object(f, "Geometry", "BodyShape", "Mesh");
            Object(f, "Geometry", "FirstBlob", "Blob");
            Object(f, "Geometry", "SecondBlob", "Blob");
            Object(f, "Material", "Shiny", "Phong");
            Object(f, "Material", "Shiny", "Lambert");
            Object(f, "Material", "Matte", "lambert");
            Object(f, "Texture", "Wood", "");
            Object(f, "Deformer", "BodySkin", "Skin");
            Object(f, "Pose", "Bind", "BindPose");
            Object(f, "Pose", "Odd", "OtherPose");
            Object(f, "Constraint", "Hero", "Character");
            Object(f, "Constraint", "Follow", "Position From Positions");
            Object(f, "Collection", "Picked", "SelectionSet");
            Object(f, "AnimationStack", "Take 001", "");
            Object(f, "Gadget", "Thing", "Sprocket", [&] {
                Properties60(f, [&] { Property60(f, "Teeth", "int", "", 12); });
            });
            Object(f, "Widget", "Never", "");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_NE(scene->FindNodeByName("Camera Switcher"), nullptr);
    EXPECT_NE(scene->FindNodeByName("Body"), nullptr);
    EXPECT_EQ(CountMembers<QelMesh>(), 2) << "the mesh model's own mesh and the geometry record's";
    EXPECT_NE(QelCast<QelSurfacePhong>(Member("Shiny")), nullptr) << "the second record of a name is skipped";
    EXPECT_EQ(CountMembers<QelSurfaceMaterial>(), 2);
    EXPECT_NE(QelCast<QelSurfaceLambert>(Member("Matte")), nullptr);
    EXPECT_NE(QelCast<QelFileTexture>(Member("Wood")), nullptr);
    EXPECT_NE(QelCast<QelSkin>(Member("BodySkin")), nullptr);
    ASSERT_EQ(scene->GetPoseCount(), 1);
    EXPECT_TRUE(scene->GetPose(0)->IsBindPose());
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    EXPECT_STREQ(scene->GetCharacter(0)->GetName(), "Hero");
    EXPECT_NE(QelCast<QelConstraintPosition>(Member("Follow")), nullptr);
    EXPECT_NE(QelCast<QelSelectionSet>(Member("Picked")), nullptr);

    // Unknown pairs get one runtime class each, found again by file types.
    const QelClassId blob = manager->FindClassByFileType("Geometry", "Blob");
    ASSERT_TRUE(blob.IsValid());
    EXPECT_STREQ(blob.GetName(), "Geometry_Blob");
    EXPECT_TRUE(Member("FirstBlob")->GetRuntimeClassId().Is(blob));
    EXPECT_TRUE(Member("SecondBlob")->GetRuntimeClassId().Is(blob));
    EXPECT_TRUE(blob.Is(QelGeometry::ClassId));
    QelObject* thing = Member("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->FindProperty("Teeth").Get<int>(), 12);
    EXPECT_EQ(Member("Never"), nullptr);
}

TEST_P(Reader6Objects, ConnectionsOfEveryKind)
{
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Model", "NodeAttribute", "Geometry", "Deformer", "Texture"});
        Field(f, "Objects", [&] {
            Object(f, "Model", "Body", "Mesh", [&] {
                Properties60(f, [&] {
                    Property60(f, "Source", "Number", "U", 1.0, 0.0, 2.0);
                    Property60(f, "Target", "Number", "U", 0.0, 0.0, 2.0);
                });
            });
            Object(f, "Geometry", "BodyShape", "Mesh");
            Object(f, "Deformer", "BodySkin", "Skin");
            AttributeModel(f, "Eye", "Camera");
            Object(f, "NodeAttribute", "EyeShape", "Camera");
            Object(f, "Texture", "Backdrop", "");
            Object(f, "Texture", "Decal", "");
        });
        Field(f, "Connections", [&] {
            Connect(f, "OO", "Model::Body", "Model::Scene");
            Connect(f, "OD", "Model::Eye", "Model::Scene");
            Connect(f, "OO", "Geometry::BodyShape", "Model::Body");
            Connect(f, "OO", "NodeAttribute::EyeShape", "Model::Eye");
            Connect(f, "OO", "Deformer::BodySkin", "Model::Body");
            Connect(f, "OO", "Deformer::BodySkin", "Model::Body");
            Connect(f, "OO", "Texture::Decal", "Model::Eye");
            Connect(f, "OO", "Texture::Decal", "Model::Body");
            Connect(f, "OP", "Texture::Backdrop", "Model::Eye", "Background Texture");
            Connect(f, "PP", "Model::Body", "Source", "Model::Body", "Target");
            Connect(f, "PO", "Model::Body", "Source", "Texture::Decal");
            Connect(f, "EP", "", "Model::Body", "Target");
            Connect(f, "OOO", "Texture::Backdrop", "Model::Body");
            Connect(f, "OO", "Texture::Missing", "Model::Body");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* body = scene->FindNodeByName("Body");
    QelNode* eye = scene->FindNodeByName("Eye");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(eye, nullptr);
    QelMesh* mesh = body->GetMesh();
    ASSERT_NE(mesh, nullptr);
    QelSkin* skin = QelCast<QelSkin>(Member("BodySkin"));
    ASSERT_NE(skin, nullptr);
    // A deformer on a node reaches the node's geometry, once however often the file links it.
    EXPECT_EQ(mesh->GetDeformerCount(), 1);
    EXPECT_EQ(body->GetRootProperty().GetSourceObjectCount(QelSkin::ClassId), 0);
    QelCamera* camera = eye->GetCamera();
    ASSERT_NE(camera, nullptr);
    QelObject* decal = Member("Decal");
    EXPECT_TRUE(camera->GetRootProperty().IsConnectedSourceObject(decal)) << "a texture on a camera node";
    EXPECT_TRUE(body->GetRootProperty().IsConnectedSourceObject(decal)) << "a texture on a mesh node stays";
    EXPECT_TRUE(camera->BackgroundTexture.IsConnectedSourceObject(Member("Backdrop")));
    EXPECT_FALSE(body->GetRootProperty().IsConnectedSourceObject(Member("Backdrop"))) << "three letters are no kind";
    const QelProperty target = body->FindProperty("Target");
    EXPECT_TRUE(target.IsConnectedSourceProperty(body->FindProperty("Source")));
    EXPECT_TRUE(target.IsConnectedSourceObject(scene)) << "EP links the document itself";
    EXPECT_TRUE(decal->GetRootProperty().IsConnectedSourceProperty(body->FindProperty("Source")));
}

TEST_P(Reader6Objects, ParentConstraintOffsetsAndLinksTurnedRound)
{
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Model", "Constraint"});
        Field(f, "Objects", [&] {
            Object(f, "Model", "Arm", "Null");
            Object(f, "Constraint", "Hold", "Parent-Child", [&] {
                Properties60(f, [&] {
                    Property60(f, "Hand.Offset R", "Vector3D", "", 0.0, 0.0, 0.0);
                    Property60(f, "Hand.Offset T", "Vector3D", "", 0.0, 0.0, 0.0);
                    Property60(f, "Other.Offset Rx", "Vector3D", "", 9.0, 9.0, 9.0);
                });
                Entry(f, "Version", 101);
                Entry(f, "Offset", 10.0, 20.0, 30.0, 1.0, 2.0, 3.0);
            });
            Object(f, "Constraint", "Follow", "Position From Positions");
        });
        Field(f, "Connections", [&] {
            Connect(f, "OO", "Model::Arm", "Model::Scene");
            Connect(f, "OP", "Model::Arm", "Constraint::Follow", "Constrained Object");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelConstraint* hold = QelCast<QelConstraint>(Member("Hold"));
    ASSERT_NE(hold, nullptr);
    const QelDouble3 rotation = hold->FindProperty("Hand.Offset R").Get<QelDouble3>();
    const QelDouble3 translation = hold->FindProperty("Hand.Offset T").Get<QelDouble3>();
    EXPECT_DOUBLE_EQ(rotation[2], 30.0);
    EXPECT_DOUBLE_EQ(translation[0], 1.0);
    EXPECT_DOUBLE_EQ(hold->FindProperty("Other.Offset Rx").Get<QelDouble3>()[0], 9.0)
        << "the name must end with the offset word";

    // The file linked the constrained node as a destination; it ends as the property's source.
    QelConstraint* follow = QelCast<QelConstraint>(Member("Follow"));
    ASSERT_NE(follow, nullptr);
    const QelProperty constrained = follow->FindProperty("Constrained Object");
    EXPECT_EQ(constrained.GetSourceObject(0), scene->FindNodeByName("Arm"));
    EXPECT_EQ(constrained.GetDestinationObjectCount(), 0);

    // Without the constraint option no constraint is imported.
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Constraint", false);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(CountMembers<QelConstraint>(), 0);
}

TEST_P(Reader6Objects, FixUpsOfCamerasLightsAndLayeredTextures)
{
    Write6([&](QelNativeFile& f) {
        // The attribute records come first, so that their models share them by name.
        Definitions(f, {"NodeAttribute", "Model", "Texture", "LayeredTexture"});
        Field(f, "Objects", [&] {
            AttributeModel(f, "Producer Top", "Camera", "TopShape");
            Object(f, "NodeAttribute", "TopShape", "Camera", [&] {
                Properties60(f, [&] { Property60(f, "OrthoZoom", "Number", "", 3.5); });
            });
            AttributeModel(f, "Switch A", "CameraSwitcher", "SwitchA");
            Object(f, "NodeAttribute", "SwitchA", "CameraSwitcher");
            AttributeModel(f, "Switch B", "CameraSwitcher", "SwitchB");
            Object(f, "NodeAttribute", "SwitchB", "CameraSwitcher");
            AttributeModel(f, "Lamp", "Light", "LampShape");
            Object(f, "NodeAttribute", "LampShape", "Light", [&] {
                Properties60(f, [&] { Property60(f, "HotSpot", "Number", "", 12.0); });
            });
            Object(f, "Texture", "Base", "", [&] {
                Properties60(f, [&] { Property60(f, "Texture alpha", "Number", "", 0.25); });
            });
            Object(f, "Texture", "Over", "", [&] {
                Properties60(f, [&] { Property60(f, "Texture alpha", "Number", "", 1.5); });
            });
            Object(f, "LayeredTexture", "Stack", "");
        });
        Field(f, "Connections", [&] {
            for (const char* node : {"Model::Producer Top", "Model::Switch A", "Model::Switch B", "Model::Lamp"})
                Connect(f, "OO", node, "Model::Scene");
            Connect(f, "OO", "NodeAttribute::TopShape", "Model::Producer Top");
            Connect(f, "OO", "NodeAttribute::SwitchA", "Model::Switch A");
            Connect(f, "OO", "NodeAttribute::SwitchB", "Model::Switch B");
            Connect(f, "OO", "NodeAttribute::LampShape", "Model::Lamp");
            Connect(f, "OO", "Texture::Base", "LayeredTexture::Stack");
            Connect(f, "OO", "Texture::Over", "LayeredTexture::Stack");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    const QelGlobalCameraSettings& cameras = scene->GetGlobalCameraSettings();
    EXPECT_EQ(scene->FindNodeByName("Producer Top"), nullptr) << "a producer node leaves the scene";
    ASSERT_NE(cameras.GetCameraProducerTop(), nullptr);
    EXPECT_DOUBLE_EQ(cameras.GetCameraProducerTop()->FindProperty("OrthoZoom").Get<double>(), 3.5);
    EXPECT_EQ(scene->FindNodeByName("Switch A"), nullptr) << "the first switcher is superseded";
    ASSERT_NE(cameras.GetCameraSwitcher(), nullptr);
    EXPECT_STREQ(cameras.GetCameraSwitcher()->GetNode(0)->GetName(), "Switch B");

    QelLight* light = scene->FindNodeByName("Lamp")->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_DOUBLE_EQ(light->InnerAngle.Get<double>(), 12.0);

    QelLayeredTexture* layered = QelCast<QelLayeredTexture>(Member("Stack"));
    ASSERT_NE(layered, nullptr);
    double alpha = 0.0;
    ASSERT_TRUE(layered->GetTextureAlpha(0, alpha));
    EXPECT_DOUBLE_EQ(alpha, 0.25);
    ASSERT_TRUE(layered->GetTextureAlpha(1, alpha));
    EXPECT_DOUBLE_EQ(alpha, 1.0) << "an alpha of 1.5 is refused";
}

TEST_P(Reader6Objects, CharactersComeInTheOlderRollConvention)
{
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Constraint"});
        Field(f, "Objects", [&] {
            Object(f, "Constraint", "Hero", "Character", [&] {
                Properties60(f, [&] { Property60(f, "LeftLegRoll", "Number", "A", 30.0); });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    ASSERT_EQ(scene->GetCharacterCount(), 1);
    QelCharacter* hero = scene->GetCharacter(0);
    EXPECT_DOUBLE_EQ(hero->FindProperty("LeftLegRoll").Get<double>(), 70.0) << "version-6 rolls hold 100 minus the value";
    EXPECT_FALSE(hero->HasLegacyRolls());
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6Objects, ::testing::Bool(), Reader7EncodingName);
