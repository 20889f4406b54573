#include "QelSceneTestSupport.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

namespace {

class QelSceneMembersTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
    }
    QelScene* scene = nullptr;
};

TEST_F(QelSceneMembersTest, PosesAreCountedListedAndRemovedInMemberOrder)
{
    EXPECT_EQ(scene->GetPoseCount(), 0);
    QelPose* first = QelPose::Create(scene, "First");
    QelNode::CreateInContainer(scene, "NotAPose");
    QelPose* loose = QelPose::Create(manager, "Loose");
    EXPECT_TRUE(scene->AddPose(loose));
    EXPECT_FALSE(scene->AddPose(nullptr));
    ASSERT_EQ(scene->GetPoseCount(), 2);
    EXPECT_EQ(scene->GetPose(0), first);
    EXPECT_EQ(scene->GetPose(1), loose);
    EXPECT_EQ(scene->GetPose(2), nullptr);
    EXPECT_EQ(scene->GetPose(-1), nullptr);

    QelArray<QelPose*> poses;
    poses.Add(nullptr); // whatever the array held goes
    scene->FillPoseArray(poses);
    ASSERT_EQ(poses.GetCount(), 2);
    EXPECT_EQ(poses[0], first);
    EXPECT_EQ(poses[1], loose);

    EXPECT_FALSE(scene->RemovePoseAt(2));
    EXPECT_FALSE(scene->RemovePoseAt(-1));
    EXPECT_TRUE(scene->RemovePoseAt(0));
    EXPECT_EQ(scene->GetPoseCount(), 1);
    EXPECT_EQ(scene->GetPose(0), loose);
    // Disconnected, not destroyed.
    EXPECT_STREQ(first->GetName(), "First");
    EXPECT_TRUE(scene->RemovePose(loose));
    EXPECT_EQ(scene->GetPoseCount(), 0);
    scene->FillPoseArray(poses);
    EXPECT_EQ(poses.GetCount(), 0);
}

TEST_F(QelSceneMembersTest, GenericNodesAreFoundByIndexAndName)
{
    QelGenericNode* a = QelGenericNode::CreateInContainer(scene, "Extra");
    QelNode::CreateInContainer(scene, "Extra2");
    QelGenericNode* b = QelGenericNode::Create(manager, "Extra2");
    EXPECT_TRUE(scene->AddGenericNode(b));
    ASSERT_EQ(scene->GetGenericNodeCount(), 2);
    EXPECT_EQ(scene->GetGenericNode(0), a);
    EXPECT_EQ(scene->GetGenericNode(1), b);
    EXPECT_EQ(scene->GetGenericNode(2), nullptr);
    // The node of the same name is not a generic node.
    EXPECT_EQ(scene->GetGenericNodeByName("Extra2"), b);
    EXPECT_EQ(scene->GetGenericNodeByName("extra"), nullptr);
    EXPECT_EQ(scene->GetGenericNodeByName(nullptr), nullptr);

    EXPECT_TRUE(scene->RemoveGenericNode(a));
    EXPECT_EQ(scene->GetGenericNodeCount(), 1);
    EXPECT_EQ(scene->GetGenericNodeByName("Extra"), nullptr);
}

} // namespace
