// Skinned and blend-shaped control points against hand results: the bind pose, the three link
// modes under linear and dual-quaternion skinning, the hemisphere flip, the associate model, the
// blended type, blend-shape target selection, and indices a file may get wrong.
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace {

#define EXPECT_POINT_NEAR(p, ex, ey, ez)                                                                             \
    do {                                                                                                             \
        const QelVector4 got_ = (p);                                                                                 \
        EXPECT_NEAR(got_.x, (ex), 1e-9);                                                                             \
        EXPECT_NEAR(got_.y, (ey), 1e-9);                                                                             \
        EXPECT_NEAR(got_.z, (ez), 1e-9);                                                                             \
    } while (0)

const QelVector4 kPoints[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};

class DeformationTest : public AnimLayerSceneTest {
protected:
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        mesh = QelMesh::Create(manager, "mesh");
        skin = QelSkin::Create(manager, "skin");
        ASSERT_TRUE(mesh && skin && scene->AddNode(node));
        ASSERT_TRUE(mesh->InitControlPoints(4));
        for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(kPoints[i], i);
        ASSERT_TRUE(node->AddNodeAttribute(mesh));
        ASSERT_EQ(mesh->AddDeformer(skin), 0);
    }

    // A bone at the translation and Euler rotation, bound at the origin, driving the points.
    QelCluster* AddBone(const QelVector4& translation, const QelVector4& rotation,
                        std::initializer_list<std::pair<int, double>> influences, int mode = kQelClusterNormalize)
    {
        QelNode* bone = QelNode::Create(manager, "bone");
        QelCluster* cluster = QelCluster::Create(manager, "cluster");
        if (!bone || !cluster || !scene->AddNode(bone)) return nullptr;
        bone->LclTranslation.Set(QelDouble3(translation.x, translation.y, translation.z));
        bone->LclRotation.Set(QelDouble3(rotation.x, rotation.y, rotation.z));
        cluster->SetLink(bone);
        cluster->SetMode(mode);
        for (const auto& [index, weight] : influences) cluster->AddIndexAndWeight(index, weight);
        skin->AddCluster(cluster);
        return cluster;
    }

    // The mesh's points skinned with the type, from the given input (the mesh's own by default).
    std::vector<QelVector4> Skin(int type, const std::vector<QelVector4>& input = {})
    {
        skin->SetSkinningType(type);
        std::vector<QelVector4> points = input.empty() ? std::vector<QelVector4>(kPoints, kPoints + 4) : input;
        QelDeformationEvaluator evaluator;
        EXPECT_TRUE(evaluator.Initialize(node, mesh));
        EXPECT_TRUE(evaluator.ApplySkin(points.data(), QelTime(0)));
        return points;
    }

    static QelVector4 Rotated(double degreesZ, const QelVector4& p)
    {
        return QelAffineMatrix(QelVector4(), QelVector4(0, 0, degreesZ, 0), QelVector4(1, 1, 1, 1)).TransformPoint(p);
    }

    QelMesh* mesh = nullptr;
    QelSkin* skin = nullptr;
};

TEST_F(DeformationTest, InitializeAndApplyRefuseWhatTheyCannotEvaluate)
{
    QelDeformationEvaluator evaluator;
    QelVector4 points[4] = {kPoints[0], kPoints[1], kPoints[2], kPoints[3]};
    EXPECT_FALSE(evaluator.ApplySkin(points, QelTime(0)));
    EXPECT_FALSE(evaluator.ApplyShapes(points, QelTime(0)));
    EXPECT_FALSE(evaluator.Initialize(nullptr, mesh));
    EXPECT_FALSE(evaluator.Initialize(node, nullptr));
    QelMesh* loose = QelMesh::Create(manager, "loose");
    EXPECT_FALSE(evaluator.Initialize(node, loose)); // not held by the node
    QelNode* outside = QelNode::Create(manager, "outside");
    ASSERT_TRUE(outside->AddNodeAttribute(loose));
    EXPECT_FALSE(evaluator.Initialize(outside, loose)); // in no scene
    EXPECT_FALSE(evaluator.IsValid());

    ASSERT_TRUE(evaluator.Initialize(node, mesh));
    EXPECT_EQ(evaluator.GetControlPointCount(), 4);
    EXPECT_FALSE(evaluator.ApplySkin(nullptr, QelTime(0)));
    // A skin without clusters moves nothing.
    EXPECT_TRUE(evaluator.ApplySkin(points, QelTime(0)));
    EXPECT_EQ(points[3], kPoints[3]);

    QelNode* plain = QelNode::Create(manager, "plain");
    QelMesh* unskinned = QelMesh::Create(manager, "unskinned");
    ASSERT_TRUE(scene->AddNode(plain) && plain->AddNodeAttribute(unskinned));
    QelDeformationEvaluator other;
    ASSERT_TRUE(other.Initialize(plain, unskinned));
    EXPECT_FALSE(other.ApplySkin(points, QelTime(0)));
    EXPECT_TRUE(other.ApplyShapes(points, QelTime(0))); // no targets: nothing to add
}

TEST_F(DeformationTest, BoundClusterPlacesPointsByTheBindMatrixAndGeometricTransform)
{
    const QelVector4 boneTranslation(3, -1, 2, 0), boneRotation(0, 45, 30, 0);
    QelCluster* cluster = AddBone(boneTranslation, boneRotation, {{0, 1.0}, {3, 1.0}});
    ASSERT_NE(cluster, nullptr);
    // The link matrix at bind equals the bone's current placement.
    cluster->SetTransformLinkMatrix(QelAffineMatrix(boneTranslation, boneRotation, QelVector4(1, 1, 1, 1)));
    const QelAffineMatrix bind(QelVector4(0, 4, 0, 0), QelVector4(90, 0, 0, 0), QelVector4(2, 2, 2, 1));
    cluster->SetTransformMatrix(bind);
    node->SetGeometricTranslation(0, QelVector4(0, 0, 5, 0));
    const QelAffineMatrix R = bind * QelAffineMatrix(QelVector4(0, 0, 5, 0), QelVector4(), QelVector4(1, 1, 1, 1));

    for (int type : {kQelSkinningRigid, kQelSkinningLinear, kQelSkinningDualQuaternion}) {
        SCOPED_TRACE(type);
        if (type == kQelSkinningDualQuaternion) {
            // Dual quaternions carry no scaling: bind without it.
            cluster->SetTransformMatrix(QelAffineMatrix(QelVector4(0, 4, 0, 0), QelVector4(90, 0, 0, 0),
                                                        QelVector4(1, 1, 1, 1)));
        }
        const QelAffineMatrix placement =
            type == kQelSkinningDualQuaternion
                ? cluster->GetTransformMatrix() *
                      QelAffineMatrix(QelVector4(0, 0, 5, 0), QelVector4(), QelVector4(1, 1, 1, 1))
                : R;
        const std::vector<QelVector4> points = Skin(type);
        const QelVector4 p0 = placement.TransformPoint(kPoints[0]);
        const QelVector4 p3 = placement.TransformPoint(kPoints[3]);
        EXPECT_POINT_NEAR(points[0], p0.x, p0.y, p0.z);
        EXPECT_POINT_NEAR(points[3], p3.x, p3.y, p3.z);
        EXPECT_EQ(points[1], kPoints[1]);
    }
}

// Two bones moving (10, 0, 0) and (0, 20, 0), each with weight 0.3 on point 0; point 1 only has
// a zero weight, points 2 and 3 no influence at all.
TEST_F(DeformationTest, LinkModesWithPartialWeightsUnderLinearAndDualQuaternion)
{
    QelCluster* first = AddBone(QelVector4(10, 0, 0, 0), QelVector4(), {{0, 0.3}, {1, 0.0}});
    QelCluster* second = AddBone(QelVector4(0, 20, 0, 0), QelVector4(), {{0, 0.3}});
    ASSERT_TRUE(first && second);
    struct Case {
        int type, mode;
        double x, y;
    };
    const Case cases[] = {
        // Normalised: the average of the two moved points.
        {kQelSkinningLinear, kQelClusterNormalize, 6, 10},
        {kQelSkinningDualQuaternion, kQelClusterNormalize, 6, 10},
        // Total 1: 0.3 of each moved point plus 0.4 of the point at rest.
        {kQelSkinningLinear, kQelClusterTotalOne, 4, 6},
        {kQelSkinningDualQuaternion, kQelClusterTotalOne, 4, 6},
        // Additive: each influence blended with identity and composed.
        {kQelSkinningLinear, kQelClusterAdditive, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
        first->SetMode(c.mode);
        // Only the first cluster's mode counts.
        second->SetMode(c.mode == kQelClusterNormalize ? kQelClusterTotalOne : kQelClusterNormalize);
        const std::vector<QelVector4> points = Skin(c.type);
        EXPECT_POINT_NEAR(points[0], c.x, c.y, 0);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(points[i], kPoints[i]) << i;
    }
    // Additive dual quaternions: the later influence replaces the earlier one.
    first->SetMode(kQelClusterAdditive);
    EXPECT_POINT_NEAR(Skin(kQelSkinningDualQuaternion)[0], 1, 20, 0);
}

TEST_F(DeformationTest, DualQuaternionBlendTakesTheShorterArc)
{
    // 90 and 260 degrees about z: their quaternions as taken from the matrices have a negative dot
    // product; blended half and half the point turns 175 degrees, not -5.
    ASSERT_TRUE(AddBone(QelVector4(), QelVector4(0, 0, 90, 0), {{0, 0.5}}));
    ASSERT_TRUE(AddBone(QelVector4(), QelVector4(0, 0, 260, 0), {{0, 0.5}}));
    const QelVector4 expected = Rotated(175, kPoints[0]);
    EXPECT_POINT_NEAR(Skin(kQelSkinningDualQuaternion)[0], expected.x, expected.y, expected.z);
    // Linear blending of the same pair collapses towards the axis.
    EXPECT_LT(Skin(kQelSkinningLinear)[0].Length(), 0.2);
}

TEST_F(DeformationTest, SingleRigidInfluenceIsTheSameUnderEveryType)
{
    ASSERT_TRUE(AddBone(QelVector4(1, 2, 3, 0), QelVector4(20, -35, 70, 0), {{0, 1.0}, {1, 1.0}, {3, 1.0}}));
    const std::vector<QelVector4> linear = Skin(kQelSkinningLinear);
    const std::vector<QelVector4> dual = Skin(kQelSkinningDualQuaternion);
    for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(dual[i], linear[i].x, linear[i].y, linear[i].z);
    EXPECT_NE(linear[0], kPoints[0]);
}

TEST_F(DeformationTest, AdditiveModeComposesTheAssociateModel)
{
    QelCluster* cluster = AddBone(QelVector4(10, 0, 0, 0), QelVector4(), {{2, 1.0}}, kQelClusterAdditive);
    ASSERT_NE(cluster, nullptr);
    QelNode* model = QelNode::Create(manager, "model");
    ASSERT_TRUE(scene->AddNode(model));
    model->LclTranslation.Set(QelDouble3(0, 5, 0));
    cluster->SetAssociateModel(model);
    EXPECT_POINT_NEAR(Skin(kQelSkinningLinear)[2], 10, -5, 1);
    EXPECT_POINT_NEAR(Skin(kQelSkinningDualQuaternion)[2], 10, -5, 1);
    // In the other modes the associate model takes no part.
    cluster->SetMode(kQelClusterNormalize);
    EXPECT_POINT_NEAR(Skin(kQelSkinningLinear)[2], 10, 0, 1);
}

TEST_F(DeformationTest, BlendTypeMixesBothSkinningsOfTheGeometrysOwnPoints)
{
    ASSERT_TRUE(AddBone(QelVector4(), QelVector4(0, 0, 0, 0), {{0, 0.5}, {1, 0.5}, {2, 0.5}}));
    ASSERT_TRUE(AddBone(QelVector4(), QelVector4(0, 0, 120, 0), {{0, 0.5}, {1, 0.5}, {2, 0.5}}));
    const std::vector<QelVector4> linear = Skin(kQelSkinningLinear);
    const std::vector<QelVector4> dual = Skin(kQelSkinningDualQuaternion);
    ASSERT_GT(linear[0].Distance(dual[0]), 0.1);

    skin->AddControlPointIndex(0, 0.0);
    skin->AddControlPointIndex(1, 1.0);
    skin->AddControlPointIndex(2, 0.25);
    // Blend-shaped input is replaced: the mix starts from the mesh's own points.
    std::vector<QelVector4> input(kPoints, kPoints + 4);
    for (QelVector4& p : input) p += QelVector4(100, 0, 0, 0);
    const std::vector<QelVector4> blended = Skin(kQelSkinningBlend, input);
    EXPECT_POINT_NEAR(blended[0], linear[0].x, linear[0].y, linear[0].z);
    EXPECT_POINT_NEAR(blended[1], dual[1].x, dual[1].y, dual[1].z);
    const QelVector4 mix = linear[2] * 0.75 + dual[2] * 0.25;
    EXPECT_POINT_NEAR(blended[2], mix.x, mix.y, mix.z);
    EXPECT_EQ(blended[3], input[3]); // past the blend list
}

TEST_F(DeformationTest, IndicesOutsideTheGeometryAreSkipped)
{
    QelCluster* cluster = AddBone(QelVector4(10, 0, 0, 0), QelVector4(), {});
    ASSERT_NE(cluster, nullptr);
    // As a reader fills them straight from a file.
    const int indexes[] = {-7, 4, 1000000, INT_MAX, INT_MIN, 1};
    ASSERT_TRUE(cluster->SetIndexCount(6));
    for (int i = 0; i < 6; ++i) {
        cluster->GetIndexes()[i] = indexes[i];
        cluster->GetWeights()[i] = 1.0;
    }
    // A blend list longer than the points.
    for (int i = 0; i < 40; ++i) skin->AddControlPointIndex(i, 0.5);
    for (int type : {kQelSkinningLinear, kQelSkinningDualQuaternion, kQelSkinningBlend}) {
        SCOPED_TRACE(type);
        const std::vector<QelVector4> points = Skin(type);
        EXPECT_POINT_NEAR(points[1], 10, 1, 0);
        EXPECT_EQ(points[0], kPoints[0]);
        EXPECT_EQ(points[3], kPoints[3]);
    }

    // The mesh loses points after Initialize: the blended type reads only those left.
    skin->SetSkinningType(kQelSkinningBlend);
    QelDeformationEvaluator evaluator;
    ASSERT_TRUE(evaluator.Initialize(node, mesh));
    ASSERT_TRUE(mesh->InitControlPoints(1));
    mesh->SetControlPointAt(QelVector4(5, 5, 5, 1), 0);
    std::vector<QelVector4> points(kPoints, kPoints + 4);
    ASSERT_TRUE(evaluator.ApplySkin(points.data(), QelTime(0)));
    EXPECT_POINT_NEAR(points[0], 5, 5, 5);
    EXPECT_POINT_NEAR(points[1], 10, 1, 0);
}

class ShapeTargetTest : public DeformationTest {
protected:
    void SetUp() override
    {
        DeformationTest::SetUp();
        blendShape = QelBlendShape::Create(manager, "blend");
        channel = QelBlendShapeChannel::Create(manager, "channel");
        ASSERT_TRUE(blendShape && channel && blendShape->AddBlendShapeChannel(channel));
        ASSERT_GE(mesh->AddDeformer(blendShape), 0);
        // Target 0 moves every point by +x, target 1 by +y.
        for (int t = 0; t < 2; ++t) {
            QelShape* shape = QelShape::Create(manager, "target");
            ASSERT_TRUE(shape && shape->InitControlPoints(4));
            for (int i = 0; i < 4; ++i)
                shape->SetControlPointAt(kPoints[i] + (t == 0 ? QelVector4(1, 0, 0, 0) : QelVector4(0, 1, 0, 0)), i);
            ASSERT_TRUE(channel->AddTargetShape(shape, t == 0 ? 50.0 : 100.0));
        }
    }
    QelBlendShape* blendShape = nullptr;
    QelBlendShapeChannel* channel = nullptr;
};

TEST_F(ShapeTargetTest, TheWeightSelectsOneTargetAppliedAtThatWeight)
{
    struct Case {
        double weight, dx, dy;
    };
    const Case cases[] = {{30, 0.3, 0}, {50, 0.5, 0}, {75, 0, 0.75}, {100, 0, 1.0}, {120, 0, 0}, {0, 0, 0}, {-20, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        std::vector<QelVector4> buffer(kPoints, kPoints + 4);
        const bool applied =
            QelDeformationEvaluator::ApplyChannelTarget(buffer.data(), kPoints, 4, channel, c.weight);
        EXPECT_EQ(applied, c.dx != 0 || c.dy != 0);
        EXPECT_POINT_NEAR(buffer[3], 1 + c.dx, 1 + c.dy, 1);
    }
    // A target with fewer points adds nothing past its end.
    QelShape* small = channel->GetTargetShape(0);
    ASSERT_TRUE(small->InitControlPoints(1));
    small->SetControlPointAt(QelVector4(2, 0, 0, 1), 0);
    std::vector<QelVector4> buffer(kPoints, kPoints + 4);
    EXPECT_TRUE(QelDeformationEvaluator::ApplyChannelTarget(buffer.data(), kPoints, 4, channel, 50));
    EXPECT_POINT_NEAR(buffer[0], 1.5, 0, 0);
    EXPECT_EQ(buffer[1], kPoints[1]);
}

TEST_F(ShapeTargetTest, OnlyChannelsAnimatedOnTheFirstLayerApply)
{
    // A static percent alone does nothing.
    channel->DeformPercent.Set(100.0);
    std::vector<QelVector4> points(kPoints, kPoints + 4);
    QelDeformationEvaluator evaluator;
    ASSERT_TRUE(evaluator.Initialize(node, mesh));
    ASSERT_TRUE(evaluator.ApplyShapes(points.data(), QelTime(0)));
    EXPECT_EQ(points[2], kPoints[2]);

    // 25 percent at time 0, rising 50 per second.
    Animate(base, channel->DeformPercent, {25}, {50});
    ASSERT_TRUE(evaluator.ApplyShapes(points.data(), QelTime(0)));
    EXPECT_POINT_NEAR(points[2], 0.25, 0, 1);
    points.assign(kPoints, kPoints + 4);
    ASSERT_TRUE(evaluator.ApplyShapes(points.data(), QelTime(QelTime::kTicksPerSecond)));
    EXPECT_POINT_NEAR(points[2], 0, 0.75, 1);
}

} // namespace
