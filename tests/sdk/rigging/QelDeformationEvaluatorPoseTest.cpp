// Where the skinning sees a node under a pose: bind entries as they stand, rest-pose local entries
// chained through the parents (or put on a given parent matrix), the evaluated transform where the
// pose has no entry, and a skin evaluated against a bind pose rather than the current posture.
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelPose.h"

#include <gtest/gtest.h>

namespace {

QelAffineMatrix Placement(double tx, double ty, double tz, double rx, double ry, double rz)
{
    return QelAffineMatrix(QelVector4(tx, ty, tz, 0), QelVector4(rx, ry, rz, 0), QelVector4(1, 1, 1, 1));
}

#define EXPECT_MATRIX_NEAR(got, expected)                                                                            \
    do {                                                                                                             \
        const QelAffineMatrix gotMatrix_ = (got);                                                                    \
        const QelAffineMatrix expectedMatrix_ = (expected);                                                          \
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(gotMatrix_.data[e], expectedMatrix_.data[e], 1e-9) << "element " << e; \
    } while (0)

// grand -> parent -> child, each placed by its local translation and rotation.
class PoseGlobalTest : public AnimLayerSceneTest {
protected:
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        grand = MakeNode("grand", QelDouble3(1, 0, 0), QelDouble3(0, 0, 90));
        parent = MakeNode("parent", QelDouble3(0, 2, 0), QelDouble3(30, 0, 0));
        child = MakeNode("child", QelDouble3(0, 0, 3), QelDouble3(0, 45, 0));
        ASSERT_TRUE(grand && parent && child && grand->AddChild(parent) && parent->AddChild(child));
        pose = QelPose::Create(scene, "pose");
        ASSERT_NE(pose, nullptr);
    }

    QelNode* MakeNode(const char* name, const QelDouble3& translation, const QelDouble3& rotation)
    {
        QelNode* made = QelNode::Create(manager, name);
        if (!made || !scene->AddNode(made)) return nullptr;
        made->LclTranslation.Set(translation);
        made->LclRotation.Set(rotation);
        return made;
    }

    QelAffineMatrix Evaluated(QelNode* of) { return of->EvaluateGlobalTransform(QelTime(0), 0, false, false); }
    QelAffineMatrix Global(QelNode* of, const QelAffineMatrix* parentGlobal = nullptr)
    {
        return QelDeformationEvaluator::GetGlobalPosition(of, QelTime(0), pose, parentGlobal);
    }

    QelNode* grand = nullptr;
    QelNode* parent = nullptr;
    QelNode* child = nullptr;
    QelPose* pose = nullptr;
    // Stored placements, none of them a node's evaluated one.
    const QelAffineMatrix G = Placement(7, 0, 1, 10, 20, 30);
    const QelAffineMatrix P = Placement(0, -4, 2, 0, 60, 0);
    const QelAffineMatrix C = Placement(1, 1, 0, 90, 0, 15);
};

TEST_F(PoseGlobalTest, PoseMatrixCopiesTheEntryAndIsIdentityOutsideIt)
{
    ASSERT_EQ(pose->Add(parent, QelMatrix(P)), 0);
    ASSERT_EQ(pose->Add(child, QelMatrix(C), true), 1);
    EXPECT_MATRIX_NEAR(QelDeformationEvaluator::GetPoseMatrix(pose, 0), P);
    EXPECT_MATRIX_NEAR(QelDeformationEvaluator::GetPoseMatrix(pose, 1), C);
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_MATRIX_NEAR(QelDeformationEvaluator::GetPoseMatrix(pose, index), QelAffineMatrix());
    }
    EXPECT_MATRIX_NEAR(QelDeformationEvaluator::GetPoseMatrix(nullptr, 0), QelAffineMatrix());
}

TEST_F(PoseGlobalTest, WithoutAnEntryTheNodeIsEvaluated)
{
    const QelAffineMatrix evaluated = Evaluated(child);
    // The chain is really there: the child's global is not its local placement.
    EXPECT_NE(evaluated, Placement(0, 0, 3, 0, 45, 0));
    ASSERT_EQ(pose->Add(parent, QelMatrix(P)), 0);
    const QelAffineMatrix other = Placement(9, 9, 9, 0, 0, 0);
    EXPECT_MATRIX_NEAR(QelDeformationEvaluator::GetGlobalPosition(child, QelTime(0)), evaluated);
    EXPECT_MATRIX_NEAR(QelDeformationEvaluator::GetGlobalPosition(child, QelTime(0), nullptr, &other), evaluated);
    EXPECT_MATRIX_NEAR(Global(child), evaluated);
    EXPECT_MATRIX_NEAR(Global(child, &other), evaluated);
    EXPECT_MATRIX_NEAR(QelDeformationEvaluator::GetGlobalPosition(nullptr, QelTime(0), pose), QelAffineMatrix());
}

TEST_F(PoseGlobalTest, BindPoseEntriesStandAsStored)
{
    pose->SetIsBindPose(true);
    ASSERT_EQ(pose->Add(grand, QelMatrix(G)), 0);
    ASSERT_EQ(pose->Add(parent, QelMatrix(P), true), 1);
    ASSERT_EQ(pose->Add(child, QelMatrix(C), true), 2);
    const QelAffineMatrix other = Placement(9, 9, 9, 0, 0, 0);
    EXPECT_MATRIX_NEAR(Global(child), C);
    EXPECT_MATRIX_NEAR(Global(child, &other), C);
    EXPECT_MATRIX_NEAR(Global(parent), P);
    EXPECT_MATRIX_NEAR(Global(grand), G);
}

TEST_F(PoseGlobalTest, RestPoseLocalEntriesChainThroughTheParents)
{
    ASSERT_TRUE(pose->IsRestPose());
    ASSERT_EQ(pose->Add(grand, QelMatrix(G)), 0);
    ASSERT_EQ(pose->Add(parent, QelMatrix(P), true), 1);
    ASSERT_EQ(pose->Add(child, QelMatrix(C), true), 2);
    EXPECT_MATRIX_NEAR(Global(child), G * P * C);
    EXPECT_MATRIX_NEAR(Global(parent), G * P);
    EXPECT_MATRIX_NEAR(Global(grand), G);
    // A given parent matrix replaces everything above the node asked about.
    const QelAffineMatrix other = Placement(9, 0, 0, 0, 0, 45);
    EXPECT_MATRIX_NEAR(Global(child, &other), other * C);
    // A global entry ignores it.
    EXPECT_MATRIX_NEAR(Global(grand, &other), G);
}

TEST_F(PoseGlobalTest, RestPoseChainEndsAtANodeOutsideThePoseOrAtTheTop)
{
    // The parent has no entry: its evaluated global carries the child's local entry.
    ASSERT_EQ(pose->Add(child, QelMatrix(C), true), 0);
    EXPECT_MATRIX_NEAR(Global(child), Evaluated(parent) * C);

    // Local all the way up: above the topmost stored node stands its evaluated parent, if any.
    ASSERT_EQ(pose->Add(parent, QelMatrix(P), true), 1);
    ASSERT_EQ(pose->Add(grand, QelMatrix(G), true), 2);
    QelNode* top = grand->GetParent();
    const QelAffineMatrix above = top ? Evaluated(top) : QelAffineMatrix();
    EXPECT_MATRIX_NEAR(Global(child), above * G * P * C);
}

// A mesh point bound to a bone that has moved since the bind.
class PoseSkinTest : public PoseGlobalTest {
protected:
    void SetUp() override
    {
        PoseGlobalTest::SetUp();
        mesh = QelMesh::Create(manager, "mesh");
        QelSkin* skin = QelSkin::Create(manager, "skin");
        QelCluster* cluster = QelCluster::Create(manager, "cluster");
        ASSERT_TRUE(mesh && skin && cluster && scene->AddNode(node));
        ASSERT_TRUE(mesh->InitControlPoints(1));
        mesh->SetControlPointAt(QelVector4(1, 0, 0, 1), 0);
        ASSERT_TRUE(node->AddNodeAttribute(mesh));
        ASSERT_EQ(mesh->AddDeformer(skin), 0);
        skin->SetSkinningType(kQelSkinningLinear);
        cluster->SetLink(child);
        cluster->SetMode(kQelClusterNormalize);
        cluster->AddIndexAndWeight(0, 1.0);
        // Bound with the bone at bind, the mesh at the origin.
        cluster->SetTransformLinkMatrix(bind);
        skin->AddCluster(cluster);
    }

    QelVector4 Skinned(const QelPose* with)
    {
        QelVector4 point(1, 0, 0, 1);
        QelDeformationEvaluator evaluator;
        EXPECT_TRUE(evaluator.Initialize(node, mesh));
        EXPECT_TRUE(evaluator.ApplySkin(&point, QelTime(0), nullptr, with));
        return point;
    }

    QelMesh* mesh = nullptr;
    const QelAffineMatrix bind = Placement(0, 5, 0, 0, 0, 90);
};

TEST_F(PoseSkinTest, BindPoseHoldsThePointsWhereTheyWereBound)
{
    // The bone's current placement moves the point.
    const QelVector4 moved = (Evaluated(child) * bind.Inverse()).TransformPoint(QelVector4(1, 0, 0, 1));
    EXPECT_XYZ_NEAR(Skinned(nullptr), moved.x, moved.y, moved.z);

    pose->SetIsBindPose(true);
    ASSERT_EQ(pose->Add(child, QelMatrix(bind)), 0);
    EXPECT_XYZ_NEAR(Skinned(pose), 1, 0, 0);
}

TEST_F(PoseSkinTest, RestPoseMovesTheBoneThroughItsParentsEntries)
{
    // The bone rests at bind, reached as the parent's global times its local entry.
    const QelAffineMatrix parentGlobal = Placement(0, 0, 2, 0, 0, 0);
    ASSERT_EQ(pose->Add(parent, QelMatrix(parentGlobal)), 0);
    ASSERT_EQ(pose->Add(child, QelMatrix(parentGlobal.Inverse() * bind), true), 1);
    EXPECT_XYZ_NEAR(Skinned(pose), 1, 0, 0);

    // A rest posture one unit up carries the point with it.
    QelPose* raised = QelPose::Create(scene, "raised");
    ASSERT_NE(raised, nullptr);
    ASSERT_EQ(raised->Add(parent, QelMatrix(Placement(0, 1, 2, 0, 0, 0))), 0);
    ASSERT_EQ(raised->Add(child, QelMatrix(parentGlobal.Inverse() * bind), true), 1);
    EXPECT_XYZ_NEAR(Skinned(raised), 1, 1, 0);
}

} // namespace
