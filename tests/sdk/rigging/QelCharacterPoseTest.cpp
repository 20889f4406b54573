// Character poses: the pose scene and its "PoseCharacter", the link queries, copy and clone, the
// scene's character, plug and pose rows, and teardown by the pose, the scene and the manager.
#include "../object/QelObjectTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

namespace {

class CharacterPoseTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->CreateCharacterPose("Pose"), 0);
        pose = scene->GetCharacterPose(0);
        ASSERT_NE(pose, nullptr);
    }

    // A node of the pose scene at a translation, linked to the pose character at the id.
    QelNode* PoseNode(int nodeId, const char* name, double x)
    {
        QelNode* node = QelNode::CreateInContainer(pose->GetPoseScene(), name);
        pose->GetRootNode()->AddChild(node);
        node->LclTranslation.Set(QelDouble3(x, 0.0, 0.0));
        QelCharacterLink link;
        link.mNode = node;
        pose->GetCharacter()->SetCharacterLink(nodeId, link);
        return node;
    }

    QelScene* scene = nullptr;
    QelCharacterPose* pose = nullptr;
};

TEST_F(CharacterPoseTest, ANewPoseOwnsASceneWithItsCharacter)
{
    QelScene* poseScene = pose->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    EXPECT_NE(poseScene, scene);
    EXPECT_EQ(poseScene->GetDocument(), nullptr); // in no document
    ASSERT_NE(pose->GetCharacter(), nullptr);
    EXPECT_STREQ(pose->GetCharacter()->GetName(), "PoseCharacter");
    EXPECT_EQ(pose->GetRootNode(), poseScene->GetRootNode());
    EXPECT_NE(pose->GetRootNode(), nullptr);
    EXPECT_EQ(pose->GetTypePrefix(), QelString("Pose::"));
    EXPECT_EQ(manager->FindClassByFileType("Pose", "CharacterPose"), QelCharacterPose::ClassId);
    EXPECT_NE(manager->FindClassByFileType("Pose", nullptr), QelCharacterPose::ClassId);
    EXPECT_EQ(QelCast<QelCharacterPose>(static_cast<QelObject*>(pose)), pose);
    EXPECT_EQ(QelCast<QelCharacterPose>(static_cast<QelObject*>(scene)), nullptr);

    pose->Reset();
    EXPECT_EQ(pose->GetPoseScene(), poseScene);
    EXPECT_EQ(poseScene->GetCharacterCount(), 1);
    EXPECT_STREQ(pose->GetCharacter()->GetName(), "PoseCharacter");
}

TEST_F(CharacterPoseTest, LinkQueries)
{
    QelCharacterLink templateOnly;
    templateOnly.mTemplateName = "Spine";
    pose->GetCharacter()->SetCharacterLink(9, templateOnly);
    QelAffineMatrix offset;
    offset.SetTRS(QelVector4(5, 5, 5, 1), QelVector4(), QelVector4(1, 1, 1, 1));
    ASSERT_TRUE(pose->GetOffset(9, offset));
    EXPECT_EQ(offset, QelAffineMatrix());
    QelVector4 t(9, 9, 9, 9), r, s;
    EXPECT_FALSE(pose->GetLocalPosition(9, t, r, s));
    EXPECT_EQ(t, QelVector4(9, 9, 9, 9));
    EXPECT_FALSE(pose->GetOffset(201, offset));
    EXPECT_FALSE(pose->GetOffset(10, offset)); // empty

    QelNode* hips = PoseNode(0, "Hips", 2.0);
    QelNode* spine = PoseNode(9, "Spine", 3.0);
    pose->GetRootNode()->RemoveChild(spine);
    hips->AddChild(spine);
    QelCharacterLink* stored = pose->GetCharacter()->GetCharacterLink(9);
    stored->mOffsetT = QelVector4(1, 0, 0, 1);
    stored->mOffsetR = QelVector4(0, 0, 90, 1);
    ASSERT_TRUE(pose->GetOffset(9, offset));
    EXPECT_EQ(offset, QelAffineMatrix(QelVector4(1, 0, 0, 1), QelVector4(0, 0, 90, 1), QelVector4(1, 1, 1, 1)));
    ASSERT_TRUE(pose->GetLocalPosition(9, t, r, s));
    EXPECT_EQ(t, QelVector4(3, 0, 0, 0));
    EXPECT_EQ(s, QelVector4(1, 1, 1, 0));
    QelAffineMatrix global;
    ASSERT_TRUE(pose->GetGlobalPosition(9, global));
    EXPECT_NEAR(global.GetTranslation().x, 5.0, 1e-12);
}

TEST_F(CharacterPoseTest, CopyDropsTheSceneAndCloneGivesAnOwnOne)
{
    PoseNode(0, "Hips", 4.0);
    QelCharacterPose* copy = QelCharacterPose::Create(manager, "Copy");
    copy->Copy(*pose);
    EXPECT_EQ(copy->GetPoseScene(), nullptr);
    EXPECT_EQ(copy->GetCharacter(), nullptr);
    EXPECT_EQ(copy->GetRootNode(), nullptr);
    QelAffineMatrix m;
    QelVector4 t, r, s;
    EXPECT_FALSE(copy->GetOffset(0, m));
    EXPECT_FALSE(copy->GetLocalPosition(0, t, r, s));
    EXPECT_FALSE(copy->GetGlobalPosition(0, m));
    copy->Reset(); // nothing to reset
    EXPECT_EQ(copy->GetPoseScene(), nullptr);

    auto* clone = QelCast<QelCharacterPose>(pose->Clone(0, scene));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->GetPoseScene(), nullptr);
    EXPECT_NE(clone->GetPoseScene(), pose->GetPoseScene());
    ASSERT_NE(clone->GetCharacter(), nullptr);
    EXPECT_NE(clone->GetCharacter(), pose->GetCharacter());
    EXPECT_STREQ(clone->GetCharacter()->GetName(), "PoseCharacter");
    // The cloned character is linked to the cloned node, in the clone's scene.
    ASSERT_TRUE(clone->GetLocalPosition(0, t, r, s));
    EXPECT_EQ(t, QelVector4(4, 0, 0, 0));
    QelCharacterLink link;
    ASSERT_TRUE(clone->GetCharacter()->GetCharacterLink(0, &link));
    EXPECT_EQ(link.mNode->GetScene(), clone->GetPoseScene());
    EXPECT_EQ(scene->GetCharacterPoseCount(), 2);

    // The clone stands alone once the pattern is gone.
    scene->DestroyCharacterPose(0);
    EXPECT_EQ(scene->GetCharacterPoseCount(), 1);
    ASSERT_TRUE(clone->GetLocalPosition(0, t, r, s));
    EXPECT_EQ(t, QelVector4(4, 0, 0, 0));
}

TEST_F(CharacterPoseTest, SceneRowsCreateListAndDestroy)
{
    EXPECT_EQ(scene->CreateCharacter("A"), 0);
    EXPECT_EQ(scene->CreateCharacter("B"), 1);
    EXPECT_EQ(scene->CreateCharacter("C"), 2);
    EXPECT_EQ(scene->GetCharacterCount(), 3);
    EXPECT_STREQ(scene->GetCharacter(2)->GetName(), "C");
    EXPECT_EQ(scene->GetCharacter(3), nullptr);
    EXPECT_EQ(scene->GetCharacter(-1), nullptr);
    EXPECT_EQ(scene->CreateControlSetPlug("P"), 0);
    EXPECT_EQ(scene->GetControlSetPlugCount(), 1);
    EXPECT_STREQ(scene->GetControlSetPlug(0)->GetName(), "P");
    EXPECT_EQ(scene->CreateCharacterPose("Second"), 1);
    EXPECT_EQ(scene->GetCharacterPoseCount(), 2);
    // The pose character of a pose is a member of the pose's scene, not of this one.
    EXPECT_EQ(scene->GetCharacterCount(), 3);
    scene->DestroyCharacter(1);
    scene->DestroyCharacter(7);
    scene->DestroyControlSetPlug(0);
    scene->DestroyCharacterPose(1);
    EXPECT_EQ(scene->GetCharacterCount(), 2);
    EXPECT_STREQ(scene->GetCharacter(1)->GetName(), "C");
    EXPECT_EQ(scene->GetControlSetPlugCount(), 0);
    EXPECT_EQ(scene->GetCharacterPoseCount(), 1);
}

TEST_F(CharacterPoseTest, DestroyingThePoseTakesItsSceneAlong)
{
    PoseNode(0, "Hips", 1.0);
    const int documents = manager->GetDocumentCount();
    const int characters = QelCharacter::ClassId.GetInstanceCount();
    scene->DestroyCharacterPose(0);
    EXPECT_EQ(manager->GetDocumentCount(), documents - 1);
    EXPECT_EQ(QelCharacter::ClassId.GetInstanceCount(), characters - 1);
}

TEST_F(CharacterPoseTest, TeardownsLeaveNothingBehind)
{
    // A second pose outside any scene, and the first one in the scene: the manager's teardown
    // (documents first, then objects) and a bulk scene teardown must each free every pose scene
    // exactly once; the sanitizer build checks it.
    PoseNode(0, "Hips", 1.0);
    QelCharacterPose* loose = QelCharacterPose::Create(manager, "Loose");
    ASSERT_NE(loose->GetPoseScene(), nullptr);
    QelScene* other = QelScene::Create(manager, "Other");
    ASSERT_EQ(other->CreateCharacterPose("Inner"), 0);
    const int documents = manager->GetDocumentCount();
    other->DestroyAll();
    EXPECT_EQ(manager->GetDocumentCount(), documents - 2);
    // A pose made before the scene that then takes it: the manager destroys the pose's own scene
    // (listed first) before that scene destroys the pose, which must not reach for it again.
    QelScene* later = QelScene::Create(manager, "Later");
    ASSERT_TRUE(later->GetRootProperty().ConnectSourceObject(loose));
    EXPECT_EQ(later->GetCharacterPoseCount(), 1);
}

TEST_F(CharacterPoseTest, APoseOutlivingItsSceneForgetsIt)
{
    QelScene* poseScene = pose->GetPoseScene();
    poseScene->Destroy();
    EXPECT_EQ(pose->GetPoseScene(), nullptr);
    EXPECT_EQ(pose->GetCharacter(), nullptr);
    QelAffineMatrix m;
    EXPECT_FALSE(pose->GetOffset(0, m));
    scene->DestroyCharacterPose(0);
    EXPECT_EQ(scene->GetCharacterPoseCount(), 0);
}

} // namespace
