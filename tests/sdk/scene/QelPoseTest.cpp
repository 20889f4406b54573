#include "QelSceneTestSupport.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

#include <cstring>

namespace {

QelMatrix Translation(double x, double y, double z)
{
    return QelMatrix(QelVector4(x, y, z, 0.0), QelVector4(), QelVector4(1.0, 1.0, 1.0, 1.0));
}

QelAffineMatrix AffineTranslation(double x, double y, double z)
{
    return QelAffineMatrix(QelVector4(x, y, z, 0.0), QelVector4(), QelVector4(1.0, 1.0, 1.0, 1.0));
}

class QelPoseTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
    }

    // A node below the parent (the scene's root node when null), a member of the scene.
    QelNode* MakeNode(const char* name, QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        EXPECT_NE(node, nullptr);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        return node;
    }
    QelPose* MakePose(const char* name, bool bind)
    {
        QelPose* pose = QelPose::Create(scene, name);
        EXPECT_NE(pose, nullptr);
        pose->SetIsBindPose(bind);
        return pose;
    }
    static std::vector<QelObject*> NodeSources(const QelPose* pose)
    {
        std::vector<QelObject*> nodes;
        for (int i = 0; i < pose->Nodes.GetSourceObjectCount(); ++i) nodes.push_back(pose->Nodes.GetSourceObject(i));
        return nodes;
    }

    QelScene* scene = nullptr;
};

TEST_F(QelPoseTest, NewPoseIsAnEmptyRestPoseAndAnswersNeutrallyOutOfRange)
{
    QelPose* pose = QelPose::Create(scene, "Pose");
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(scene->GetPoseCount(), 1);
    EXPECT_TRUE(pose->IsRestPose());
    EXPECT_EQ(pose->GetCount(), 0);
    EXPECT_STREQ(pose->GetTypeName().Buffer(), "RestPose");
    EXPECT_TRUE(pose->Nodes.GetFlag(kQelPropertyFlagNotSavable));
    EXPECT_EQ(pose->SetIsBindPose(true), 'b');
    EXPECT_STREQ(pose->GetTypeName().Buffer(), "BindPose");
    EXPECT_EQ(pose->SetIsBindPose(false), 'r');

    QelNode* node = MakeNode("Hips");
    ASSERT_EQ(pose->Add(node, Translation(1, 2, 3), true), 0);
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(pose->GetMatrix(index), QelMatrix()) << index;
        EXPECT_FALSE(pose->IsLocalMatrix(index)) << index;
        EXPECT_EQ(pose->GetNode(index), nullptr) << index;
        EXPECT_EQ(pose->GetEntry(index), nullptr) << index;
        EXPECT_STREQ(pose->GetNodeName(index).GetCurrentName(), "") << index;
    }
    EXPECT_EQ(pose->GetMatrix(0), Translation(1, 2, 3));
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    EXPECT_EQ(pose->Add(nullptr, QelMatrix()), -1);
    EXPECT_EQ(pose->Find(nullptr), -1);
}

TEST_F(QelPoseTest, AddingANodeTwiceKeepsTheFirstEntry)
{
    struct Case {
        const char* label;
        bool bind;
        QelMatrix second;
        bool multiple;
        int expected;
    };
    const Case cases[] = {
        {"rest, same matrix", false, Translation(1, 0, 0), false, 0},
        {"rest, other matrix", false, Translation(5, 0, 0), false, -1},
        {"rest, other matrix, multiple", false, Translation(5, 0, 0), true, 0},
        {"bind, same matrix", true, Translation(1, 0, 0), false, 0},
        {"bind, other matrix", true, Translation(5, 0, 0), false, -1},
        {"bind, other matrix, multiple", true, Translation(5, 0, 0), true, 0},
    };
    for (const Case& c : cases) {
        QelPose* pose = MakePose(c.label, c.bind);
        QelNode* node = MakeNode(c.label);
        ASSERT_EQ(pose->Add(node, Translation(1, 0, 0), false, false), 0) << c.label;
        EXPECT_EQ(pose->Add(node, c.second, false, c.multiple), c.expected) << c.label;
        EXPECT_EQ(pose->GetCount(), 1) << c.label;
        EXPECT_EQ(pose->GetMatrix(0), Translation(1, 0, 0)) << c.label;
        EXPECT_EQ(NodeSources(pose), std::vector<QelObject*>{node}) << c.label;
    }
}

TEST_F(QelPoseTest, BindPosesOfTheManagerMustAgreeOnANodesMatrix)
{
    QelNode* node = MakeNode("Hips");
    QelPose* first = MakePose("First", true);
    ASSERT_EQ(first->Add(node, Translation(1, 0, 0)), 0);
    // A bind pose in another scene of the same manager sees the first one too.
    QelScene* other = QelScene::Create(manager, "Other");
    ASSERT_NE(other, nullptr);
    QelPose* second = QelPose::Create(other, "Second");
    second->SetIsBindPose(true);

    EXPECT_EQ(second->Add(node, Translation(2, 0, 0), false, false), -1);
    EXPECT_EQ(second->GetCount(), 0);
    EXPECT_EQ(second->Add(node, Translation(1, 0, 0), false, false), 0);
    EXPECT_EQ(second->Add(node, Translation(2, 0, 0), false, true), 0);

    // Rest poses take part in neither direction.
    QelPose* rest = MakePose("Rest", false);
    EXPECT_EQ(rest->Add(node, Translation(9, 0, 0), false, false), 0);
    QelPose* third = MakePose("Third", true);
    QelNode* spine = MakeNode("Spine");
    ASSERT_EQ(rest->Add(spine, Translation(3, 0, 0)), 1);
    EXPECT_EQ(third->Add(spine, Translation(4, 0, 0), false, false), 0);
}

TEST_F(QelPoseTest, RemoveMovesLaterEntriesDownAndReconnectsTheNodes)
{
    QelPose* pose = MakePose("Pose", false);
    QelNode* nodes[] = {MakeNode("A"), MakeNode("B"), MakeNode("C")};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(pose->Add(nodes[i], Translation(i, 0, 0), i == 2), i);

    pose->Remove(-1);
    pose->Remove(3);
    EXPECT_EQ(pose->GetCount(), 3);

    pose->Remove(0);
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetNode(0), nodes[1]);
    EXPECT_EQ(pose->GetMatrix(0), Translation(1, 0, 0));
    EXPECT_EQ(pose->GetNode(1), nodes[2]);
    EXPECT_TRUE(pose->IsLocalMatrix(1));
    EXPECT_EQ(NodeSources(pose), (std::vector<QelObject*>{nodes[1], nodes[2]}));
    EXPECT_EQ(pose->Find(nodes[0]), -1);
    EXPECT_EQ(pose->Find(nodes[2]), 1);
}

TEST_F(QelPoseTest, ACopyNotYetRelinkedKeepsEachNodesMatrixWhenANodeGoes)
{
    QelPose* pose = MakePose("Pose", false);
    QelNode* nodes[] = {MakeNode("A"), MakeNode("B"), MakeNode("C"), MakeNode("D")};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(pose->Add(nodes[i], Translation(i + 1, 0, 0)), i);
    // A copy relinks its entries from "Nodes" on first use; it has not been used yet.
    QelPose* copy = MakePose("Copy", false);
    copy->Copy(*pose);

    nodes[1]->Destroy();
    for (QelPose* p : {pose, copy}) {
        SCOPED_TRACE(p->GetName());
        ASSERT_EQ(p->GetCount(), 3);
        const int expected[] = {0, 2, 3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p->GetNode(i), nodes[expected[i]]) << i;
            EXPECT_EQ(p->GetMatrix(i), Translation(expected[i] + 1, 0, 0)) << i;
        }
        EXPECT_EQ(NodeSources(p), (std::vector<QelObject*>{nodes[0], nodes[2], nodes[3]}));
        EXPECT_EQ(p->Find(nodes[3]), 2);
    }

    // Disconnected by hand from a copy that has not relinked: each entry keeps its own node.
    QelPose* second = MakePose("Second", false);
    second->Copy(*pose);
    second->Nodes.DisconnectSourceObject(nodes[2]);
    ASSERT_EQ(second->GetCount(), 3);
    EXPECT_EQ(second->GetNode(0), nodes[0]);
    EXPECT_EQ(second->GetNode(1), nullptr);
    EXPECT_EQ(second->GetNode(2), nodes[3]);
    EXPECT_EQ(second->GetMatrix(2), Translation(4, 0, 0));
}

TEST_F(QelPoseTest, ANodeDestroyedWhileStoredTakesItsEntryAlong)
{
    QelPose* pose = MakePose("Pose", false);
    QelNode* a = MakeNode("A");
    QelNode* b = MakeNode("B");
    QelNode* c = MakeNode("C");
    ASSERT_EQ(pose->Add(a, Translation(1, 0, 0)), 0);
    ASSERT_EQ(pose->Add(b, Translation(2, 0, 0)), 1);
    ASSERT_EQ(pose->Add(c, Translation(3, 0, 0)), 2);
    b->Destroy();
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetNode(0), a);
    EXPECT_EQ(pose->GetNode(1), c);
    EXPECT_EQ(pose->Find(c), 1);
    EXPECT_EQ(pose->GetMatrix(1), Translation(3, 0, 0));
    // The entries still follow the node sources of "Nodes" one for one.
    pose->RelinkNodes();
    EXPECT_EQ(pose->GetNode(0), a);
    EXPECT_EQ(pose->GetNode(1), c);
}

TEST_F(QelPoseTest, ANodeDisconnectedByHandLeavesItsEntryWithoutNode)
{
    QelPose* pose = MakePose("Pose", false);
    QelNode* a = MakeNode("A");
    QelNode* b = MakeNode("B");
    ASSERT_EQ(pose->Add(a, Translation(1, 0, 0)), 0);
    ASSERT_EQ(pose->Add(b, Translation(2, 0, 0)), 1);
    pose->Nodes.DisconnectSourceObject(a);
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetNode(0), nullptr);
    EXPECT_EQ(pose->GetNode(1), b);
    EXPECT_STREQ(pose->GetNodeName(0).GetCurrentName(), "");
}

TEST_F(QelPoseTest, DestroyingAPoseLeavesItsNodes)
{
    QelPose* pose = MakePose("Pose", true);
    QelNode* node = MakeNode("Hips");
    ASSERT_EQ(pose->Add(node, Translation(1, 0, 0)), 0);
    pose->Destroy(true);
    EXPECT_EQ(scene->GetPoseCount(), 0);
    EXPECT_EQ(scene->FindNodeByName("Hips"), node);
    EXPECT_EQ(node->GetParent(), scene->GetRootNode());
}

TEST_F(QelPoseTest, FindByNameComparesTheNamesAfterTheirFirstSeparator)
{
    QelPose* pose = MakePose("Pose", false);
    QelNode* other = MakeNode("Spine");
    QelNode* hips = MakeNode("Hips");
    hips->SetName("Model::Hips");
    ASSERT_EQ(pose->Add(other, QelMatrix()), 0);
    ASSERT_EQ(pose->Add(hips, QelMatrix()), 1);

    struct Case {
        const char* initial;
        const char* current;
        int flags;
        int expected;
    };
    const Case cases[] = {
        {"", "Hips", kQelPoseCompareCurrentName, 1},
        {"", "Character::Hips", kQelPoseCompareCurrentName, 1},
        {"", "hips", kQelPoseCompareCurrentName, -1}, // case-sensitive
        {"", "Hips", kQelPoseCompareInitialName, -1},
        {"X::Hips", "", kQelPoseCompareInitialName, 1}, // the initial name stayed "Hips"
        {"X::Hips", "Nothing", kQelPoseCompareInitialName | kQelPoseCompareCurrentName, 1},
        {"Nothing", "Nothing", kQelPoseCompareInitialName | kQelPoseCompareCurrentName, -1},
        {"", "Hips", 0, -1},
    };
    for (const Case& c : cases) {
        QelObjectName name;
        name.SetInitialName(c.initial);
        name.SetCurrentName(c.current);
        EXPECT_EQ(pose->FindByName(name, c.flags), c.expected) << c.initial << " / " << c.current << " / " << c.flags;
    }
    const QelObjectName record = pose->GetNodeName(1);
    EXPECT_STREQ(record.GetCurrentName(), "Model::Hips");
    EXPECT_STREQ(record.GetInitialName(), hips->GetInitialName());
}

TEST_F(QelPoseTest, FindPosesWithNodeListsPosesAndIndicesByKind)
{
    QelNode* node = MakeNode("Hips");
    QelNode* spare = MakeNode("Spare");
    QelPose* bind = MakePose("Bind", true);
    QelPose* rest = MakePose("Rest", false);
    QelPose* unrelated = MakePose("Unrelated", false);
    ASSERT_EQ(bind->Add(node, QelMatrix()), 0);
    ASSERT_EQ(rest->Add(spare, QelMatrix()), 0);
    ASSERT_EQ(rest->Add(node, QelMatrix()), 1);
    ASSERT_EQ(unrelated->Add(spare, QelMatrix()), 0);

    QelArray<QelPose*> poses;
    QelArray<int> indices;
    EXPECT_TRUE(QelPose::FindPosesWithNode(scene, node, poses, indices));
    ASSERT_EQ(poses.GetCount(), 2);
    EXPECT_EQ(poses[0], bind);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(poses[1], rest);
    EXPECT_EQ(indices[1], 1);

    QelArray<QelPose*> bindPoses;
    QelArray<int> bindIndices;
    EXPECT_TRUE(QelPose::FindBindPosesWithNode(manager, node, bindPoses, bindIndices));
    ASSERT_EQ(bindPoses.GetCount(), 1);
    EXPECT_EQ(bindPoses[0], bind);

    QelArray<QelPose*> restPoses;
    QelArray<int> restIndices;
    EXPECT_TRUE(QelPose::FindRestPosesWithNode(scene, node, restPoses, restIndices));
    ASSERT_EQ(restPoses.GetCount(), 1);
    EXPECT_EQ(restIndices[0], 1);

    QelArray<QelPose*> none;
    QelArray<int> noIndices;
    EXPECT_FALSE(QelPose::FindBindPosesWithNode(scene, spare, none, noIndices));
    EXPECT_FALSE(QelPose::FindPosesWithNode(scene, nullptr, none, noIndices));
    EXPECT_FALSE(QelPose::FindPosesWithNode(static_cast<const QelScene*>(nullptr), node, none, noIndices));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(QelPoseTest, CopyTakesTypeAndEntriesAndRelinksTheNodes)
{
    QelPose* source = MakePose("Source", true);
    QelNode* a = MakeNode("A");
    QelNode* b = MakeNode("B");
    ASSERT_EQ(source->Add(a, Translation(1, 0, 0), true), 0);
    ASSERT_EQ(source->Add(b, Translation(2, 0, 0)), 1);

    QelPose* copy = MakePose("Copy", false);
    copy->Copy(*source);
    EXPECT_TRUE(copy->IsBindPose());
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(copy->GetNode(0), a);
    EXPECT_EQ(copy->GetNode(1), b);
    EXPECT_EQ(copy->GetMatrix(1), Translation(2, 0, 0));
    EXPECT_TRUE(copy->IsLocalMatrix(0));
    EXPECT_EQ(NodeSources(copy), (std::vector<QelObject*>{a, b}));
}

TEST_F(QelPoseTest, ValidationRefusesRestPosesAndNullRoots)
{
    QelPose* rest = MakePose("Rest", false);
    QelStatus status(5);
    EXPECT_FALSE(rest->ValidateBindPose(scene->GetRootNode(), 0.0001, &status));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "Invalid bind pose object");

    QelPose* bind = MakePose("Bind", true);
    EXPECT_FALSE(bind->ValidateBindPose(nullptr, 0.0001, &status));
    EXPECT_EQ(status.GetCode(), 3);

    // An empty bind pose has nothing missing.
    EXPECT_TRUE(bind->ValidateBindPose(scene->GetRootNode(), 0.0001, &status));
    EXPECT_TRUE(status.IsSuccess());
}

TEST_F(QelPoseTest, ValidationReportsStoredNodesWhoseAncestorsAreMissing)
{
    // Root -> Hips -> Spine -> Chest -> Arm; the pose lacks Spine and Chest.
    QelNode* hips = MakeNode("Hips");
    QelNode* spine = MakeNode("Spine", hips);
    QelNode* chest = MakeNode("Chest", spine);
    QelNode* arm = MakeNode("Arm", chest);
    QelPose* pose = MakePose("Bind", true);
    ASSERT_EQ(pose->Add(hips, QelMatrix()), 0);
    ASSERT_EQ(pose->Add(arm, QelMatrix()), 1);

    QelStatus status;
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), 0.0001, &status));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "Not all the parents are stored in this BindPose");

    QelArray<QelNode*> missing;
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), &missing, nullptr, nullptr, nullptr, 0.0001, &status));
    ASSERT_EQ(missing.GetCount(), 2);
    EXPECT_EQ(missing[0], chest);
    EXPECT_EQ(missing[1], spine);

    // Validating from Hips down: a plain group right below a plain root is not asked for.
    QelPose* below = MakePose("Below", true);
    ASSERT_EQ(below->Add(chest, QelMatrix()), 0);
    QelArray<QelNode*> belowMissing;
    EXPECT_TRUE(below->ValidateBindPose(hips, &belowMissing, nullptr, nullptr, nullptr, 0.0001, &status));
    EXPECT_EQ(belowMissing.GetCount(), 0);

    ASSERT_EQ(pose->Add(spine, QelMatrix()), 2);
    ASSERT_EQ(pose->Add(chest, QelMatrix()), 3);
    EXPECT_TRUE(pose->ValidateBindPose(scene->GetRootNode(), 0.0001, &status));
    EXPECT_TRUE(status.IsSuccess());
}

// A mesh node skinned to two bones, with the matrices taken at bind time.
class QelPoseSkinTest : public QelPoseTest {
protected:
    void SetUp() override
    {
        QelPoseTest::SetUp();
        hips = MakeNode("Hips");
        arm = MakeNode("Arm", hips);
        body = MakeNode("Body");
        QelMesh* mesh = QelMesh::Create(manager, "BodyMesh");
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(body->AddNodeAttribute(mesh));
        QelSkin* skin = QelSkin::Create(manager, "Skin");
        ASSERT_GE(mesh->AddDeformer(skin), 0);
        for (QelNode* bone : {hips, arm}) {
            QelCluster* cluster = QelCluster::Create(manager, bone->GetName());
            cluster->SetLink(bone);
            cluster->SetTransformMatrix(AffineTranslation(0, 1, 0));
            cluster->SetTransformLinkMatrix(bone == hips ? AffineTranslation(0, 10, 0) : AffineTranslation(5, 10, 0));
            ASSERT_TRUE(skin->AddCluster(cluster));
        }
        pose = MakePose("BindPose", true);
        ASSERT_EQ(pose->Add(body, Translation(0, 1, 0)), 0);
        ASSERT_EQ(pose->Add(hips, Translation(0, 10, 0)), 1);
    }

    // One problem of each kind: Arm stored with a wrong matrix; a stored bone Hand whose parent
    // Group is missing; an unstored bone Finger whose parent Knuckle is missing too.
    void AddOneProblemOfEachKind()
    {
        ASSERT_EQ(pose->Add(arm, Translation(7, 10, 0)), 2);
        group = MakeNode("Group", hips);
        hand = MakeNode("Hand", group);
        knuckle = MakeNode("Knuckle", hips);
        finger = MakeNode("Finger", knuckle);
        auto* skin = static_cast<QelSkin*>(body->GetGeometry<QelGeometry>()->GetDeformer(0, kQelDeformerSkin));
        ASSERT_NE(skin, nullptr);
        for (QelNode* bone : {hand, finger}) {
            QelCluster* cluster = QelCluster::Create(manager, bone->GetName());
            cluster->SetLink(bone);
            cluster->SetTransformMatrix(AffineTranslation(0, 1, 0));
            ASSERT_TRUE(skin->AddCluster(cluster));
        }
        ASSERT_EQ(pose->Add(hand, QelMatrix()), 3);
    }

    QelNode* hips = nullptr;
    QelNode* arm = nullptr;
    QelNode* body = nullptr;
    QelPose* pose = nullptr;
    QelNode* group = nullptr;
    QelNode* hand = nullptr;
    QelNode* knuckle = nullptr;
    QelNode* finger = nullptr;
};

TEST_F(QelPoseSkinTest, BindTimeMatricesValidate)
{
    ASSERT_EQ(pose->Add(arm, Translation(5, 10, 0)), 2);
    QelStatus status;
    EXPECT_TRUE(pose->ValidateBindPose(scene->GetRootNode(), 0.0001, &status));
    EXPECT_TRUE(status.IsSuccess()) << status.GetErrorString();
}

TEST_F(QelPoseSkinTest, AMissingLinkIsReported)
{
    QelStatus status;
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), 0.0001, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not all the deformers are stored in this BindPose");

    QelArray<QelNode*> links;
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), nullptr, &links, nullptr, nullptr, 0.0001, &status));
    ASSERT_EQ(links.GetCount(), 1);
    EXPECT_EQ(links[0], arm);
}

TEST_F(QelPoseSkinTest, ADisplacedLinkMatrixIsReportedUnlessWithinTheTolerance)
{
    ASSERT_EQ(pose->Add(arm, Translation(5, 10.01, 0)), 2);
    QelStatus status;
    QelArray<QelNode*> mismatched;
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), nullptr, nullptr, nullptr, &mismatched, 0.0001, &status));
    EXPECT_STREQ(status.GetErrorString(), "The relative matrices do not match");
    ASSERT_EQ(mismatched.GetCount(), 1);
    EXPECT_EQ(mismatched[0], arm);
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), 0.0001, &status));

    EXPECT_TRUE(pose->ValidateBindPose(scene->GetRootNode(), 0.1, &status));
}

TEST_F(QelPoseSkinTest, WithListsEveryProblemIsCollected)
{
    AddOneProblemOfEachKind();

    QelArray<QelNode*> missing, links, ancestors, mismatched;
    QelStatus status;
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), &missing, &links, &ancestors, &mismatched, 0.0001,
                                        &status));
    ASSERT_EQ(missing.GetCount(), 1);
    EXPECT_EQ(missing[0], group);
    ASSERT_EQ(links.GetCount(), 1);
    EXPECT_EQ(links[0], finger);
    ASSERT_EQ(ancestors.GetCount(), 1);
    EXPECT_EQ(ancestors[0], knuckle);
    ASSERT_EQ(mismatched.GetCount(), 1);
    EXPECT_EQ(mismatched[0], arm);
    // The status holds the last problem found: Finger's missing parent comes after Arm's matrices.
    EXPECT_STREQ(status.GetErrorString(), "Not all the deformers parents are stored in this BindPose");

    // Without lists the first problem ends the validation.
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), 0.0001, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not all the parents are stored in this BindPose");
}

TEST_F(QelPoseSkinTest, NotificationsNameEveryProblemNode)
{
    AddOneProblemOfEachKind();

    // Without a collector only the result comes back.
    EXPECT_FALSE(pose->ValidateBindPoseWithNotification(scene->GetRootNode(), nullptr));

    QelUserNotification* notification = QelUserNotification::GetOrCreate(manager, "", "");
    QelStatus status;
    EXPECT_FALSE(pose->ValidateBindPoseWithNotification(scene->GetRootNode(), notification, 0.0001, &status));
    struct Expected {
        int entry;
        const char* detail;
    };
    const Expected expected[] = {{kQelNotificationPoseMissingParents, "Group"},
                                 {kQelNotificationPoseMissingLinks, "Finger"},
                                 {kQelNotificationPoseMissingLinkParents, "Knuckle"},
                                 {kQelNotificationPoseMatrixMismatch, "Arm"}};
    for (const Expected& e : expected) {
        const QelNotificationEntry* entry = notification->GetEntry(e.entry);
        ASSERT_EQ(entry->GetDetailCount(), 1) << e.entry;
        EXPECT_STREQ(entry->GetDetail(0)->Buffer(), e.detail);
    }
    EXPECT_TRUE(notification->GetEntry(kQelNotificationPoseNotBindPose)->IsSilent());

    // A rest pose is named in entry 0, a null root gives entry 1 an empty detail.
    QelPose* rest = MakePose("RestPose", false);
    EXPECT_FALSE(rest->ValidateBindPoseWithNotification(scene->GetRootNode(), notification, 0.0001, &status));
    EXPECT_STREQ(notification->GetEntry(kQelNotificationPoseNotBindPose)->GetDetail(0)->Buffer(), "RestPose");
    EXPECT_FALSE(pose->ValidateBindPoseWithNotification(nullptr, notification, 0.0001, &status));
    const QelNotificationEntry* nullRoot = notification->GetEntry(kQelNotificationPoseNullRoot);
    EXPECT_FALSE(nullRoot->IsSilent());
    EXPECT_EQ(nullRoot->GetDetailCount(), 0);
}

} // namespace
