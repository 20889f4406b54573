#include "QelNodeTestSupport.h"

#include "sdk/scene/QelLimits.h"

#include <cmath>

namespace {

QelVector4 Xyz(const QelVector4& v) { return QelVector4(v.x, v.y, v.z, 0); }

QelLimits Range(const QelDouble3& lo, const QelDouble3& hi)
{
    QelLimits limits;
    limits.SetMin(lo);
    limits.SetMax(hi);
    return limits;
}

TEST(QelLimits, ApplyBoundsEachActiveSide)
{
    QelLimits limits = Range(QelDouble3(-1, 0, 5), QelDouble3(1, 10, 2));
    const QelVector4 v(-3, 20, 3, 7);
    // Nothing active (bit 0 alone does not count): unchanged.
    limits.SetActive(true);
    EXPECT_EQ(limits.Apply(v), v);

    struct Case {
        bool minX, minY, minZ, maxX, maxY, maxZ;
        QelVector4 expected;
    };
    const Case cases[] = {
        {true, false, false, false, false, false, QelVector4(-1, 20, 3, 7)},
        {false, false, false, false, true, false, QelVector4(-3, 10, 3, 7)},
        {true, true, false, true, true, false, QelVector4(-1, 10, 3, 7)},
        // z: minimum 5 above maximum 2, both active: the maximum wins whatever the input.
        {false, false, true, false, false, true, QelVector4(-3, 20, 2, 7)},
        {false, false, true, false, false, false, QelVector4(-3, 20, 5, 7)},
    };
    for (const Case& c : cases) {
        limits.SetMinActive(c.minX, c.minY, c.minZ);
        limits.SetMaxActive(c.maxX, c.maxY, c.maxZ);
        QelVector4 out;
        limits.Apply(out, v);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(out.w, 7);
    }
    limits.SetMinActive(false, false, true);
    limits.SetMaxActive(false, false, true);
    for (double z : {-100.0, 3.0, 100.0}) EXPECT_EQ(limits.Apply(QelVector4(0, 0, z, 0)).z, 2);
}

TEST(QelLimits, AxisConversionMovesRangesAndFlagsTogether)
{
    QelLimits limits = Range(QelDouble3(-1, 2, 3), QelDouble3(5, 4, 6));
    limits.SetActive(true);
    limits.SetMinXActive(true); // x: only the lower bound is in force
    limits.SetMaxYActive(true); // y: only the upper bound
    // Target x from source y kept, target y from source x mirrored, target z from source z.
    const int from[3] = {1, 0, 2};
    const int sign[3] = {1, -1, 1};
    ASSERT_TRUE(limits.ConvertAxes(from, sign));
    EXPECT_EQ(limits.GetMin(), QelDouble3(2, -5, 3));
    EXPECT_EQ(limits.GetMax(), QelDouble3(4, 1, 6));
    bool x, y, z;
    limits.GetMinActive(x, y, z);
    EXPECT_FALSE(x);
    EXPECT_FALSE(y);
    EXPECT_FALSE(z);
    limits.GetMaxActive(x, y, z);
    EXPECT_TRUE(x);
    // Mirrored: the old lower bound became the upper one and its flag went with it.
    EXPECT_TRUE(y);
    EXPECT_FALSE(z);
    EXPECT_TRUE(limits.GetActive());
    // The bounded values agree with bounding first and converting after.
    EXPECT_EQ(limits.Apply(QelVector4(9, 9, 9, 0)), QelVector4(4, 1, 9, 0));

    const int bad[3] = {0, 3, 1};
    const QelLimits before = limits;
    EXPECT_FALSE(limits.ConvertAxes(bad, sign));
    EXPECT_EQ(limits.GetFlags(), before.GetFlags());
    EXPECT_EQ(limits.GetMin(), before.GetMin());
}

class NodeLimitsTest : public NodeTest {
protected:
    QelNode* Child(QelNode* parent, const char* name, const QelVector4& translation)
    {
        QelNode* node = NewNode(name);
        parent->AddChild(node);
        node->LclTranslation.Set(QelDouble3(translation.x, translation.y, translation.z));
        return node;
    }
};

TEST_F(NodeLimitsTest, KindsReadAndWriteTheNodeRecords)
{
    QelNode* node = NewNode("Joint");
    QelNodeLimits limits(node);
    EXPECT_TRUE(limits.GetAutomatic(0));

    limits.SetEnabled(0, true);
    EXPECT_EQ(node->GetTranslationLimits().GetFlags(), 0x7E);
    node->GetTranslationLimits().SetMinXActive(false);
    limits.SetEnabled(0, true); // already enabled: nothing changes
    EXPECT_EQ(node->GetTranslationLimits().GetFlags(), 0x7C);
    limits.SetEnabled(0, false);
    EXPECT_EQ(node->GetTranslationLimits().GetFlags(), 0);

    limits.SetAutomatic(1, false);
    EXPECT_TRUE(node->GetRotationLimits().GetActive());
    EXPECT_TRUE(node->GetRotationSpaceForLimitOnly(0));
    EXPECT_TRUE(node->GetTransformState().GetRotationSpaceForLimitOnly());
    EXPECT_FALSE(limits.GetAutomatic(1));
    limits.SetAutomatic(2, false);
    EXPECT_TRUE(node->GetScalingLimits().GetActive());

    limits.SetDefault(2, QelVector4(1, 2, 3, 9));
    EXPECT_EQ(limits.GetMin(2), QelVector4(1, 2, 3, 1));
    EXPECT_EQ(limits.GetMax(2), QelVector4(1, 2, 3, 1));
    EXPECT_EQ(limits.GetDefault(2).w, 1);
    limits.SetDefault(1, QelVector4(0, 45, 0, 0));
    EXPECT_EQ(Xyz(node->GetPreRotation(0)), QelVector4(0, 45, 0, 0));
    EXPECT_TRUE(node->GetTransformState().HasPreRotation());
    EXPECT_EQ(Xyz(limits.GetDefault(1)), QelVector4(0, 45, 0, 0));
    limits.SetMax(1, QelVector4(90, 80, 70, 0));
    EXPECT_EQ(node->GetRotationLimits().GetMax(), QelDouble3(90, 80, 70));

    limits.SetRotationType(0);
    EXPECT_EQ(node->GetTransformState().GetRotationOrder(), 6);
    EXPECT_EQ(limits.GetRotationType(), 0);
    EXPECT_EQ(limits.IsRotationSpheric(), 1);
    limits.SetRotationType(3);
    EXPECT_EQ(limits.GetRotationType(), 1);
    limits.SetRotationAxis(QelVector4(0, 0, 20, 0));
    EXPECT_EQ(Xyz(node->GetPostRotation(0)), QelVector4(0, 0, 20, 0));
    EXPECT_EQ(limits.GetAxisLength(), 1.0);

    // Other kinds: neutral answers, nothing stored.
    limits.SetMin(3, QelVector4(1, 1, 1, 1));
    limits.SetEnabled(-1, true);
    EXPECT_TRUE(limits.GetAutomatic(3));
    EXPECT_FALSE(limits.GetEnabled(3));
    EXPECT_EQ(limits.GetMin(3), QelVector4(0, 0, 0, 0));
    EXPECT_EQ(limits.GetDefault(-2), QelVector4(0, 0, 0, 0));
}

TEST_F(NodeLimitsTest, LimitWritesReachTheCachedEvaluation)
{
    QelNode* node = NewNode("Node");
    node->LclTranslation.Set(QelDouble3(5, 0, 0));
    node->TranslationActive.Set(true);
    EXPECT_EQ(node->EvaluateLocalTranslation().x, 5);
    QelNodeLimits limits(node);
    limits.SetEnabled(0, true);
    limits.SetMax(0, QelVector4(2, 2, 2, 1));
    EXPECT_EQ(node->EvaluateLocalTranslation().x, 2);
}

TEST_F(NodeLimitsTest, BoneAxisPrefersTheChildOfTheNodesOwnKind)
{
    QelNode* node = NewNode("Node");
    QelVector4 axis;
    QelNodeLimits::ComputeBoneAxis(axis, node);
    EXPECT_EQ(Xyz(axis), QelVector4(0, 0, 0, 0));

    Child(node, "Near", QelVector4(0, 2, 0, 0));
    Child(node, "SameLength", QelVector4(2, 0, 0, 0)); // equal lengths keep the first
    QelNode* far = Child(node, "Far", QelVector4(0, 0, 9, 0));
    far->SetNodeAttribute(NewAttribute<QelMesh>("Mesh"));
    // A node without attribute takes its longest attribute-less child.
    QelNodeLimits::ComputeBoneAxis(axis, node);
    EXPECT_EQ(Xyz(axis), QelVector4(0, 2, 0, 0));
    // A node with some other attribute takes the longest child of any kind.
    node->SetNodeAttribute(NewAttribute<QelMesh>("Own"));
    QelNodeLimits::ComputeBoneAxis(axis, node);
    EXPECT_EQ(Xyz(axis), QelVector4(0, 0, 9, 0));
}

TEST_F(NodeLimitsTest, FreezeOnARootNodeChangesNothing)
{
    QelNode* node = NewNode("Root");
    node->LclTranslation.Set(QelDouble3(1, 2, 3));
    QelNodeLimits limits(node);
    limits.FreezeToCurrentPose(node);
    limits.FreezeToCurrentPose(nullptr);
    EXPECT_EQ(limits.GetMin(0), QelVector4(0, 0, 0, 1));
    EXPECT_FALSE(node->GetTransformState().HasPreRotation());
    EXPECT_EQ(limits.GetAxisLength(), 1.0);
}

TEST_F(NodeLimitsTest, FreezeAlignsTheRotationFrameWithTheBone)
{
    QelNode* root = NewNode("Root");
    QelNode* joint = Child(root, "Joint", QelVector4(0, 4, 0, 0));
    joint->LclScaling.Set(QelDouble3(2, 2, 2));
    joint->LclRotation.Set(QelDouble3(0, 0, 30));
    Child(joint, "Tip", QelVector4(0, 0, 3, 0));
    const QelAffineMatrix global = joint->EvaluateGlobalTransform();

    QelNodeLimits limits(joint);
    limits.FreezeToCurrentPose(joint);
    EXPECT_EQ(limits.GetMin(0), QelVector4(0, 4, 0, 1));
    EXPECT_EQ(limits.GetMax(0), QelVector4(0, 4, 0, 1));
    EXPECT_EQ(limits.GetMin(2), QelVector4(2, 2, 2, 1));
    EXPECT_DOUBLE_EQ(limits.GetAxisLength(), 3.0);
    EXPECT_EQ(limits.IsRotationSpheric(), 0);
    // The frozen pose is the zero rotation: with rotation limits on, Pre * inverse(Post) is the
    // rotation the node had, so its global transform stays.
    joint->SetRotationActive(true);
    joint->LclRotation.Set(QelDouble3(0, 0, 0));
    EXPECT_EQ(joint->EvaluateGlobalTransform(), global);
    // The frame F = A * Post has its X axis along the bone: the tip's global direction.
    QelAffineMatrix post, a = global;
    post.SetEulerXYZ(joint->GetPostRotation(0));
    for (int row = 0; row < 3; ++row) {
        QelVector4 r = a.GetRow(row);
        r.Normalize();
        a.SetRow(row, QelVector4(r.x, r.y, r.z, 0));
    }
    a.data[12] = a.data[13] = a.data[14] = 0;
    const QelAffineMatrix frame = a * post;
    QelVector4 boneX = frame.GetRow(0), up = frame.GetRow(1), side = frame.GetRow(2);
    QelVector4 tip = a.TransformPoint(QelVector4(0, 0, 3, 0));
    tip.Normalize();
    EXPECT_EQ(Xyz(boneX), Xyz(tip));
    EXPECT_NEAR(boneX.DotProduct(up), 0, 1e-12);
    EXPECT_NEAR(up.DotProduct(side), 0, 1e-12);

    // A leaf joint: no bone axis, so the frame is the node's own and the length 0.
    QelNode* leaf = Child(joint, "Leaf", QelVector4(1, 0, 0, 0));
    QelNodeLimits leafLimits(leaf);
    leafLimits.FreezeToCurrentPose(leaf);
    EXPECT_EQ(leafLimits.GetAxisLength(), 0);
    EXPECT_EQ(Xyz(leaf->GetPostRotation(0)), QelVector4(0, 0, 0, 0));
    EXPECT_EQ(Xyz(leaf->GetPreRotation(0)), QelVector4(0, 0, 0, 0));
}

TEST_F(NodeLimitsTest, FreezeKeepsActiveRecords)
{
    QelNode* root = NewNode("Root");
    QelNode* joint = Child(root, "Joint", QelVector4(1, 2, 3, 0));
    QelNodeLimits limits(joint);
    limits.SetAutomatic(0, false);
    limits.SetAutomatic(1, false);
    limits.SetMin(0, QelVector4(-1, -1, -1, 1));
    limits.FreezeToCurrentPose(joint);
    EXPECT_EQ(limits.GetMin(0), QelVector4(-1, -1, -1, 1));
    EXPECT_FALSE(joint->GetTransformState().HasPostRotation());
    EXPECT_EQ(limits.GetMin(2), QelVector4(1, 1, 1, 1));
}

} // namespace
