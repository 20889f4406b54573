#include "sdk/core/QelAffineMatrix.h"
#include "sdk/formats/obj/QelDeformationBaking.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DeformationBakingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        blendShape = nullptr;
        skin = nullptr;
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "Scene");
        node = QelNode::CreateInContainer(scene, "Body");
        mesh = QelMesh::CreateInContainer(scene, "");
        mesh->InitControlPoints(2);
        mesh->SetControlPointAt(QelVector4(1, 0, 0, 1), 0);
        mesh->SetControlPointAt(QelVector4(0, 2, 0, 1), 1);
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
    }
    void TearDown() override { manager->Destroy(); }

    std::vector<QelVector4> Points() const
    {
        return {mesh->GetControlPoints(), mesh->GetControlPoints() + mesh->GetControlPointsCount()};
    }
    QelBlendShapeChannel* Channel(std::vector<std::pair<QelVector4, double>> targets, double weight)
    {
        if (!blendShape) {
            blendShape = QelBlendShape::CreateInContainer(scene, "Shapes");
            mesh->AddDeformer(blendShape);
        }
        QelBlendShapeChannel* channel = QelBlendShapeChannel::CreateInContainer(scene, "Channel");
        blendShape->AddBlendShapeChannel(channel);
        for (const auto& [offset, fullWeight] : targets) {
            QelShape* shape = QelShape::CreateInContainer(scene, "Target");
            shape->InitControlPoints(2);
            for (int i = 0; i < 2; ++i) shape->SetControlPointAt(mesh->GetControlPoints()[i] + offset, i);
            channel->AddTargetShape(shape, fullWeight);
        }
        channel->DeformPercent.Set(weight);
        return channel;
    }
    QelNode* Bone(const char* name, double x)
    {
        QelNode* bone = QelNode::CreateInContainer(scene, name);
        bone->LclTranslation.Set(QelDouble3(x, 0, 0));
        scene->GetRootNode()->AddChild(bone);
        return bone;
    }
    QelCluster* Cluster(QelNode* link, std::vector<std::pair<int, double>> weights, int mode = kQelClusterNormalize)
    {
        if (!skin) {
            skin = QelSkin::CreateInContainer(scene, "Skin");
            mesh->AddDeformer(skin);
        }
        QelCluster* cluster = QelCluster::CreateInContainer(scene, "Cluster");
        cluster->SetLink(link);
        cluster->SetMode(mode);
        for (const auto& [index, weight] : weights) cluster->AddIndexAndWeight(index, weight);
        skin->AddCluster(cluster);
        return cluster;
    }
    void Bake()
    {
        QelDeformationBaking::BakeShapes(*mesh, mesh->GetControlPoints(), mesh->GetControlPointsCount());
        QelDeformationBaking::BakeSkin(*mesh, node->EvaluateGlobalTransform(), mesh->GetControlPoints(),
                                       mesh->GetControlPointsCount());
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelNode* node = nullptr;
    QelMesh* mesh = nullptr;
    QelBlendShape* blendShape = nullptr;
    QelSkin* skin = nullptr;
};

TEST_F(DeformationBakingTest, AChannelMovesThePointsTowardsItsTargetByItsWeight)
{
    const struct {
        double weight;
        double x;
    } cases[] = {{50, 1.5}, {100, 2.0}, {0, 1.0}, {-10, 1.0}, {150, 1.0}};
    for (const auto& c : cases) {
        // A fresh scene per weight.
        TearDown();
        SetUp();
        Channel({{QelVector4(1, 0, 0, 0), 100}}, c.weight);
        EXPECT_TRUE(QelDeformationBaking::IsDeformed(*mesh));
        Bake();
        EXPECT_DOUBLE_EQ(Points()[0].x, c.x) << c.weight;
    }
}

TEST_F(DeformationBakingTest, InBetweenTargetsAreChosenByWeightAndChannelsAddUp)
{
    // Full weights 50 and 100 at weight 75: the second target, with factor 0.75.
    Channel({{QelVector4(10, 0, 0, 0), 50}, {QelVector4(4, 0, 0, 0), 100}}, 75);
    // A second channel adds its own difference, taken against the points as they were.
    Channel({{QelVector4(0, 0, 2, 0), 100}}, 50);
    Bake();
    EXPECT_DOUBLE_EQ(Points()[0].x, 1 + 4 * 0.75);
    EXPECT_DOUBLE_EQ(Points()[0].z, 1.0);
    EXPECT_DOUBLE_EQ(Points()[1].y, 2.0);
}

TEST_F(DeformationBakingTest, NormalizedClustersAverageTheirTransformsAndUntouchedPointsStay)
{
    // Bones moved by 2 and 4 along x from where the link matrices put them (the origin).
    Cluster(Bone("A", 2), {{0, 0.5}});
    Cluster(Bone("B", 4), {{0, 0.5}, {7, 1.0}});
    EXPECT_TRUE(QelDeformationBaking::IsDeformed(*mesh));
    Bake();
    EXPECT_DOUBLE_EQ(Points()[0].x, 1 + 3);
    EXPECT_DOUBLE_EQ(Points()[1].x, 0.0);
    EXPECT_DOUBLE_EQ(Points()[1].y, 2.0);
}

TEST_F(DeformationBakingTest, ModesTotalOneAndAdditiveTreatTheWeightsTheirWay)
{
    // Total-1: weight 0.25 of a bone moved by 4 leaves 0.75 of the point in place.
    Cluster(Bone("A", 4), {{0, 0.25}}, kQelClusterTotalOne);
    Bake();
    EXPECT_DOUBLE_EQ(Points()[0].x, 1 + 0.25 * 4);
    TearDown();

    // Additive: each influence is blended with identity and the weight sum is 1 afterwards, so the
    // result is not divided by the weight.
    SetUp();
    Cluster(Bone("A", 4), {{0, 0.25}}, kQelClusterAdditive);
    Cluster(Bone("B", 2), {{0, 0.5}}, kQelClusterAdditive);
    Bake();
    EXPECT_DOUBLE_EQ(Points()[0].x, 1 + 0.25 * 4 + 0.5 * 2);
}

TEST_F(DeformationBakingTest, ClustersWithoutLinkAndBadIndicesContributeNothing)
{
    Cluster(nullptr, {{0, 1.0}});
    Cluster(Bone("A", 4), {{-1, 1.0}, {2, 1.0}, {1, 0.0}});
    Bake();
    EXPECT_DOUBLE_EQ(Points()[0].x, 1.0);
    EXPECT_DOUBLE_EQ(Points()[1].y, 2.0);
    EXPECT_FALSE(QelDeformationBaking::IsDeformed(*QelMesh::Create(manager, "plain")));
}

TEST_F(DeformationBakingTest, PointsOfOtherControlPointsFollowTheirControlPoint)
{
    // Every target point one further along x; control point 1 follows a bone moved by 2.
    Channel({{QelVector4(1, 0, 0, 0), 100}}, 100);
    Cluster(Bone("A", 2), {{1, 1.0}});
    QelVector4 points[3] = {QelVector4(0, 2, 1, 1), QelVector4(1, 1, 0, 1), QelVector4(5, 5, 5, 1)};
    const int controlPoints[3] = {1, 0, -1};
    QelDeformationBaking::BakeShapes(*mesh, points, 3, controlPoints);
    QelDeformationBaking::BakeSkin(*mesh, node->EvaluateGlobalTransform(), points, 3, controlPoints);
    EXPECT_DOUBLE_EQ(points[0].x, 3.0);
    EXPECT_DOUBLE_EQ(points[0].y, 2.0);
    EXPECT_DOUBLE_EQ(points[0].z, 0.0);
    EXPECT_DOUBLE_EQ(points[1].x, 2.0);
    EXPECT_DOUBLE_EQ(points[1].y, 0.0);
    EXPECT_DOUBLE_EQ(points[2].x, 5.0);
    // The mesh's own points are not touched.
    EXPECT_DOUBLE_EQ(Points()[0].x, 1.0);
}

} // namespace
