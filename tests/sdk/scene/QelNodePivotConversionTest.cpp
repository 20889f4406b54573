// Pivot folding and the recursive resets: folding keeps where every node's geometry and children
// land in the world, with and without animation, and carries the skin data along; the resets
// clear exactly what they name.
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace {

const QelVector4 kZero(0, 0, 0, 0);

QelVector4 V(double x, double y, double z) { return QelVector4(x, y, z, 0.0); }

void ExpectXyz(const QelVector4& actual, const QelVector4& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

void ExpectMatrixNear(const QelAffineMatrix& actual, const QelAffineMatrix& expected, const char* what)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.data[i], expected.data[i], 1e-8) << what << " element " << i;
}

class NodePivotConversionTest : public AnimLayerSceneTest {
protected:
    QelNode* MakeNode(const char* name, QelNode* parent)
    {
        QelNode* made = QelNode::CreateInContainer(scene, name);
        EXPECT_NE(made, nullptr);
        EXPECT_TRUE(parent->AddChild(made));
        return made;
    }

    // Where the node's geometry sits: its global matrix times its geometric transform (set 0).
    static QelAffineMatrix Placement(QelNode* n, QelTime time)
    {
        const QelAffineMatrix global = n->EvaluateGlobalTransform(time, 0, false, true);
        return global * QelAffineMatrix(n->GetGeometricTranslation(0), n->GetGeometricRotation(0),
                                        n->GetGeometricScaling(0));
    }

    // A node with every pivot term, its child with pivots of its own, and a plain grandchild.
    void BuildTree(int childInheritType, const QelDouble3& scaling = QelDouble3(2, 0.5, 1.5))
    {
        pivoted = MakeNode("pivoted", scene->GetRootNode());
        pivoted->LclTranslation.Set(QelDouble3(1, -2, 3));
        pivoted->LclRotation.Set(QelDouble3(15, -30, 60));
        pivoted->LclScaling.Set(scaling);
        pivoted->SetRotationActive(true);
        pivoted->SetRotationOrder(0, 4);
        pivoted->SetRotationOffset(0, V(0.5, 1, -1));
        pivoted->SetRotationPivot(0, V(2, -1, 0.5));
        pivoted->SetScalingOffset(0, V(-0.25, 3, 1));
        pivoted->SetScalingPivot(0, V(1, 1, -2));
        pivoted->SetPreRotation(0, V(10, 0, -20));
        pivoted->SetPostRotation(0, V(0, 35, 5));
        pivoted->SetGeometricTranslation(0, V(0.1, 0.2, 0.3));
        pivoted->SetGeometricRotation(0, V(0, 0, 45));
        pivoted->SetGeometricScaling(0, V(1, 2, 1));

        child = MakeNode("child", pivoted);
        child->LclTranslation.Set(QelDouble3(4, 0, -1));
        child->LclRotation.Set(QelDouble3(-45, 10, 0));
        child->LclScaling.Set(QelDouble3(1, 3, 0.5));
        child->SetTransformationInheritType(childInheritType);
        child->SetRotationPivot(0, V(-1, 0.5, 2));
        child->SetScalingOffset(0, V(0, 0, 1));
        child->SetScalingPivot(0, V(0.5, 0.5, 0.5));

        grandchild = MakeNode("grandchild", child);
        grandchild->LclTranslation.Set(QelDouble3(0, 1, 0));
        grandchild->LclRotation.Set(QelDouble3(0, 90, 0));
        grandchild->SetTransformationInheritType(childInheritType);
        nodes = {scene->GetRootNode(), pivoted, child, grandchild};
    }

    std::vector<QelAffineMatrix> Placements(QelTime time)
    {
        std::vector<QelAffineMatrix> out;
        for (QelNode* n : nodes) out.push_back(Placement(n, time));
        return out;
    }

    QelNode* pivoted = nullptr;
    QelNode* child = nullptr;
    QelNode* grandchild = nullptr;
    std::vector<QelNode*> nodes;
};

TEST_F(NodePivotConversionTest, FoldingKeepsWorldPlacementWithoutAnimation)
{
    // A child's pivots sit in its parent's full frame, its axes only in what its inherit type
    // keeps of it: the fold is exact where those agree, so the parent's scaling is chosen to match.
    struct Case {
        int inheritType;
        QelDouble3 parentScaling;
    };
    const Case cases[] = {{0, QelDouble3(2, 2, 2)}, {1, QelDouble3(2, 0.5, 1.5)}, {2, QelDouble3(1, 1, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inheritType);
        BuildTree(c.inheritType, c.parentScaling);
        const std::vector<QelAffineMatrix> before = Placements(QelTime(0));
        scene->GetRootNode()->FoldPivotsRecursive(kZero);

        const std::vector<QelAffineMatrix> after = Placements(QelTime(0));
        for (size_t i = 0; i < nodes.size(); ++i) ExpectMatrixNear(after[i], before[i], nodes[i]->GetName());
        // What folding leaves: no rotation pivot or scaling offset anywhere, in the set and the state.
        for (QelNode* n : {pivoted, child}) {
            ExpectXyz(n->GetRotationPivot(0), kZero, "rotation pivot");
            ExpectXyz(n->GetScalingOffset(0), kZero, "scaling offset");
            EXPECT_FALSE(n->GetTransformState().HasRotationPivot());
            EXPECT_FALSE(n->GetTransformState().HasScalingOffset());
        }
    }
}

TEST_F(NodePivotConversionTest, FoldingKeepsWorldPlacementUnderAnimation)
{
    BuildTree(1);
    Animate(base, pivoted->LclRotation, {15, -30, 60}, {20, -5, 3});
    Animate(base, pivoted->LclScaling, {2, 0.5, 1.5}, {0.01, 0.02, -0.01});
    Animate(base, child->LclTranslation, {4, 0, -1}, {-0.5, 0.25, 0});
    Animate(base, child->LclRotation, {-45, 10, 0}, {0, 7, 11});
    const QelTime times[] = {QelTime(0), QelTime(3 * QelTime::kTicksPerSecond / 2),
                             QelTime(40 * QelTime::kTicksPerSecond)};
    std::vector<std::vector<QelAffineMatrix>> before;
    for (QelTime time : times) before.push_back(Placements(time));
    // The animation moves things, so the comparison below means something.
    EXPECT_GT(std::fabs(before[2][3].data[12] - before[0][3].data[12]), 1e-3);

    scene->GetRootNode()->FoldPivotsRecursive(kZero);
    for (size_t t = 0; t < std::size(times); ++t) {
        SCOPED_TRACE(t);
        const std::vector<QelAffineMatrix> after = Placements(times[t]);
        for (size_t i = 0; i < nodes.size(); ++i) ExpectMatrixNear(after[i], before[t][i], nodes[i]->GetName());
    }
}

TEST_F(NodePivotConversionTest, FoldingMovesThePivotIntoTheOffsetsAndHandsTheShiftToChildren)
{
    QelNode* root = QelNode::Create(manager, "root");
    QelNode* middle = QelNode::Create(manager, "middle");
    QelNode* leaf = QelNode::Create(manager, "leaf");
    ASSERT_TRUE(root->AddChild(middle) && middle->AddChild(leaf));
    root->SetRotationPivot(0, V(5, 0, 0));
    middle->SetRotationOffset(0, V(0, 2, 0));
    middle->SetRotationPivot(0, V(1, 0, 0));
    middle->SetScalingPivot(0, V(3, 3, 3));
    middle->SetGeometricTranslation(0, V(0, 0, 1));

    root->FoldPivotsRecursive(kZero);
    // A root stays as it was.
    ExpectXyz(root->GetRotationPivot(0), V(5, 0, 0), "root pivot");
    ExpectXyz(root->GetRotationOffset(0), kZero, "root offset");
    ExpectXyz(middle->GetRotationOffset(0), V(1, 2, 0), "rotation offset");
    ExpectXyz(middle->GetRotationPivot(0), kZero, "rotation pivot");
    ExpectXyz(middle->GetScalingPivot(0), V(2, 3, 3), "scaling pivot");
    ExpectXyz(middle->GetGeometricTranslation(0), V(-1, 0, 1), "geometric translation");
    ExpectXyz(middle->GetTransformState().GetRotationOffset(), V(1, 2, 0), "state offset");
    ExpectXyz(middle->GetTransformState().GetScalingPivot(), V(2, 3, 3), "state scaling pivot");
    // The child takes the shift back in its offset; it had no pivots of its own.
    ExpectXyz(leaf->GetRotationOffset(0), V(-1, 0, 0), "leaf offset");
    ExpectXyz(leaf->GetScalingPivot(0), kZero, "leaf scaling pivot");
    ExpectXyz(leaf->GetGeometricTranslation(0), kZero, "leaf geometric translation");

    // Once folded there is nothing left to move.
    root->FoldPivotsRecursive(kZero);
    ExpectXyz(middle->GetRotationOffset(0), V(1, 2, 0), "second fold");
    ExpectXyz(leaf->GetRotationOffset(0), V(-1, 0, 0), "leaf second fold");
    ExpectXyz(middle->GetScalingPivot(0), V(2, 3, 3), "second fold scaling pivot");
}

TEST_F(NodePivotConversionTest, FoldingCarriesClustersAndBindPoseAlongWithTheNode)
{
    BuildTree(0);
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "mesh");
    QelSkin* skin = QelSkin::CreateInContainer(scene, "skin");
    QelCluster* cluster = QelCluster::CreateInContainer(scene, "cluster");
    ASSERT_TRUE(mesh && skin && cluster);
    pivoted->SetNodeAttribute(mesh);
    ASSERT_GE(mesh->AddDeformer(skin), 0);
    ASSERT_TRUE(skin->AddCluster(cluster));
    cluster->SetLink(pivoted);
    const QelAffineMatrix bound = pivoted->EvaluateGlobalTransform(QelTime(0), 0, false, true);
    cluster->SetTransformMatrix(bound);
    cluster->SetTransformLinkMatrix(bound);
    QelPose* pose = QelPose::Create(scene, "bind");
    ASSERT_NE(pose, nullptr);
    pose->SetIsBindPose(true);
    ASSERT_EQ(pose->Add(pivoted, QelMatrix(bound)), 0);

    scene->GetRootNode()->FoldPivotsRecursive(kZero);
    const QelAffineMatrix folded = pivoted->EvaluateGlobalTransform(QelTime(0), 0, false, true);
    EXPECT_TRUE(folded != bound); // the node's own frame moved by the pivot
    ExpectMatrixNear(cluster->GetTransformLinkMatrix(), folded, "link");
    ExpectMatrixNear(cluster->GetTransformMatrix(), folded, "transform");
    const int index = pose->Find(pivoted);
    ASSERT_GE(index, 0);
    EXPECT_FALSE(pose->IsLocalMatrix(index));
    EXPECT_EQ(pose->GetMatrix(index).Compare(folded, 1e-8), 0);
}

TEST_F(NodePivotConversionTest, ClearingAPivotSetKeepsRotationsServingMoreThanLimits)
{
    BuildTree(0);
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "mesh");
    ASSERT_NE(mesh, nullptr);
    child->SetNodeAttribute(mesh);
    QelAffineMatrix moved;
    moved.SetTranslationOnly(V(1, 1, 1));
    ASSERT_TRUE(mesh->SetPivot(moved));
    for (QelNode* n : {pivoted, child}) {
        n->SetRotationPivot(1, V(1, 2, 3));
        n->SetPreRotation(1, V(0, 0, 30));
        n->SetPostRotation(1, V(5, 0, 0));
        n->SetRotationOrder(1, 2);
        n->SetQuaternionInterpolation(1, 3);
        n->SetGeometricScaling(1, V(2, 2, 2));
    }
    pivoted->SetRotationSpaceForLimitOnly(1, true);

    scene->GetRootNode()->ClearPivotSetRecursive(1);
    for (QelNode* n : {pivoted, child}) {
        ExpectXyz(n->GetRotationPivot(1), kZero, "pivot");
        ExpectXyz(n->GetGeometricScaling(1), V(1, 1, 1), "geometric scaling");
        int order = -1;
        n->GetRotationOrder(1, order);
        EXPECT_EQ(order, 0);
        EXPECT_EQ(n->GetQuaternionInterpolation(1), 0);
    }
    ExpectXyz(pivoted->GetPreRotation(1), V(0, 0, 30), "kept pre-rotation");
    ExpectXyz(pivoted->GetPostRotation(1), V(5, 0, 0), "kept post-rotation");
    ExpectXyz(child->GetPreRotation(1), kZero, "cleared pre-rotation");
    ExpectXyz(child->GetPostRotation(1), kZero, "cleared post-rotation");
    QelAffineMatrix pivot;
    EXPECT_EQ(mesh->GetPivot(pivot), QelAffineMatrix());
    // The source set was left alone by that.
    ExpectXyz(pivoted->GetRotationPivot(0), V(2, -1, 0.5), "source set");

    scene->GetRootNode()->ClearPivotSetRecursive(0);
    const QelTransformState& state = pivoted->GetTransformState();
    EXPECT_FALSE(state.HasRotationOffset() || state.HasRotationPivot() || state.HasScalingOffset() ||
                 state.HasScalingPivot() || state.HasPreRotation() || state.HasPostRotation());
    EXPECT_EQ(state.GetRotationOrder().GetOrder(), 0);
    ExpectXyz(pivoted->GetGeometricTranslation(0), kZero, "geometric translation");
    EXPECT_EQ(pivoted->QuaternionInterpolate.Get<int>(), 0);
}

TEST_F(NodePivotConversionTest, PivotStateWalkOnlyEverActivates)
{
    BuildTree(0);
    QelNode* root = scene->GetRootNode();
    root->SetPivotStateRecursive(0, 1);
    for (QelNode* n : nodes) {
        int state = -1;
        n->GetPivotState(0, state);
        EXPECT_EQ(state, 1) << n->GetName();
    }
    root->SetPivotStateRecursive(0, 0);
    root->SetPivotStateRecursive(0, 1);
    for (QelNode* n : nodes) {
        int state = -1;
        n->GetPivotState(0, state);
        EXPECT_EQ(state, 0) << n->GetName();
        n->GetPivotState(1, state);
        EXPECT_EQ(state, 1) << n->GetName();
    }
}

TEST_F(NodePivotConversionTest, ClearingLimitsResetsPropertiesAndRecordsOfTheSubtree)
{
    BuildTree(0);
    const bool on = true;
    const QelDouble3 five(5, 5, 5);
    child->TranslationActive.Set(&on, kQelValueBool, false);
    child->TranslationMaxX.Set(&on, kQelValueBool, false);
    child->TranslationMax.Set(&five, kQelValueVector, false);
    child->ScalingMinZ.Set(&on, kQelValueBool, false);
    child->ScalingMin.Set(&five, kQelValueVector, false);
    child->RotationMin.Set(&five, kQelValueVector, false);
    child->ApplyPropertiesToPivots();
    ASSERT_TRUE(child->GetTranslationLimits().GetActive());

    QelNode::ClearLimitsRecursive(pivoted);
    QelNode::ClearLimitsRecursive(nullptr);
    EXPECT_FALSE(child->TranslationActive.Get<bool>());
    EXPECT_FALSE(child->TranslationMaxX.Get<bool>());
    EXPECT_FALSE(child->ScalingMinZ.Get<bool>());
    EXPECT_EQ(child->TranslationMax.Get<QelDouble3>()[0], 0.0);
    EXPECT_EQ(child->RotationMin.Get<QelDouble3>()[1], 0.0);
    EXPECT_EQ(child->ScalingMin.Get<QelDouble3>()[2], 1.0);
    EXPECT_EQ(child->ScalingMax.Get<QelDouble3>()[0], 1.0);
    EXPECT_FALSE(child->GetTranslationLimits().GetActive());
    bool x = true, y = true, z = true;
    child->GetTranslationLimits().GetMaxActive(x, y, z);
    EXPECT_FALSE(x || y || z);
    EXPECT_EQ(child->GetScalingLimits().GetMin()[2], 1.0);
    // Rotation limits were on for the pre/post-rotation of the parent; they are off now too.
    EXPECT_FALSE(pivoted->GetRotationLimits().GetActive());
}

TEST_F(NodePivotConversionTest, SharedGeometryIsMovedOncePerRun)
{
    QelNode* first = MakeNode("first", scene->GetRootNode());
    QelNode* second = MakeNode("second", scene->GetRootNode());
    QelNode* alone = MakeNode("alone", scene->GetRootNode());
    QelMesh* shared = QelMesh::CreateInContainer(scene, "shared");
    QelMesh* single = QelMesh::CreateInContainer(scene, "single");
    ASSERT_TRUE(shared && single);
    for (QelMesh* mesh : {shared, single}) {
        ASSERT_TRUE(mesh->InitControlPoints(2));
        mesh->SetControlPointAt(QelVector4(0, 0, 0, 1), 0);
        mesh->SetControlPointAt(QelVector4(1, 0, 0, 1), 1);
    }
    first->SetNodeAttribute(shared);
    second->SetNodeAttribute(shared);
    alone->SetNodeAttribute(single);
    for (QelNode* n : {first, second, alone}) {
        n->SetGeometricTranslation(0, V(0, 2, 0));
        n->SetPivotState(0, 0);
        n->SetPivotState(1, 0);
    }

    QelNode::GeometrySet geometries;
    int from = 0, to = 1;
    first->ConvertGeometryPivot(from, to, geometries);
    second->ConvertGeometryPivot(from, to, geometries);
    alone->ConvertGeometryPivot(from, to, geometries);
    EXPECT_EQ(geometries.GetCount(), 1);
    EXPECT_NE(geometries.Find(shared), nullptr);
    for (QelMesh* mesh : {shared, single}) {
        ExpectXyz(mesh->GetControlPointAt(0), V(0, 2, 0), mesh->GetName());
        ExpectXyz(mesh->GetControlPointAt(1), V(1, 2, 0), mesh->GetName());
    }
    QelAffineMatrix pivot;
    EXPECT_EQ(shared->GetPivot(pivot).GetTranslation().y, 2.0);

    // Without a geometry nothing happens and nothing is recorded.
    QelNode* bare = MakeNode("bare", scene->GetRootNode());
    bare->SetPivotState(0, 0);
    bare->SetGeometricTranslation(0, V(0, 2, 0));
    QelNode::GeometrySet untouched;
    bare->ConvertGeometryPivot(from, to, untouched);
    EXPECT_EQ(untouched.GetCount(), 0);
}

} // namespace
