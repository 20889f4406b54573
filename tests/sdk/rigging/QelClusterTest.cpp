// Clusters: the state of a new or reset cluster, user data, links and associate models, index and
// weight lists, copying, and the rebuild of the bind matrices from translation, rotation and
// scaling.
#include "../object/QelObjectTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/scene/QelNode.h"

#include <gtest/gtest.h>

namespace {

class ClusterTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        cluster = QelCluster::Create(manager, "cluster");
        bone = QelNode::Create(manager, "bone");
        other = QelNode::Create(manager, "other");
        ASSERT_TRUE(cluster && bone && other);
    }

    static void ExpectFreshState(const QelCluster* c)
    {
        EXPECT_EQ(c->GetMode(), kQelClusterAdditive);
        EXPECT_TRUE(c->GetTransformMatrix().IsIdentity(1e-12));
        EXPECT_TRUE(c->GetTransformLinkMatrix().IsIdentity(1e-12));
        EXPECT_TRUE(c->GetTransformAssociateModelMatrix().IsIdentity(1e-12));
        EXPECT_TRUE(c->GetTransformParentMatrix().IsIdentity(1e-12));
        EXPECT_FALSE(c->IsTransformParentSet());
        EXPECT_EQ(c->GetLink(), nullptr);
        EXPECT_EQ(c->GetAssociateModel(), nullptr);
        EXPECT_EQ(c->GetIndexCount(), 0);
        EXPECT_EQ(c->GetIndexes(), nullptr);
        EXPECT_STREQ(c->GetLinkName(), "");
        EXPECT_STREQ(c->GetAssociateModelName(), "");
        EXPECT_STREQ(c->GetUserDataId(), "");
        EXPECT_STREQ(c->GetUserData(), "");
    }

    QelCluster* cluster = nullptr;
    QelNode* bone = nullptr;
    QelNode* other = nullptr;
};

TEST_F(ClusterTest, NewClusterIsAdditiveWithIdentitiesAndNothingLinked)
{
    ExpectFreshState(cluster);
    EXPECT_TRUE(cluster->SrcModelReference.IsValid());
    EXPECT_STREQ(cluster->SrcModelReference.GetDataType().GetName(), "object");
}

TEST_F(ClusterTest, UserDataIsFoundByIdIgnoringCase)
{
    cluster->SetUserData("ABC", "payload");
    EXPECT_STREQ(cluster->GetUserDataById("abc"), "payload");
    EXPECT_STREQ(cluster->GetUserDataById("abd"), "");
    EXPECT_STREQ(cluster->GetUserDataById(nullptr), "");
    cluster->SetUserData(nullptr, nullptr);
    EXPECT_STREQ(cluster->GetUserDataId(), "");
    EXPECT_STREQ(cluster->GetUserDataById(""), "");
}

TEST_F(ClusterTest, IndicesAndWeightsStayPairedAndWeightsAreNotClamped)
{
    cluster->AddIndexAndWeight(2, 1.7);
    cluster->AddIndexAndWeight(-4, 0.5);
    cluster->AddIndexAndWeight(9, -0.25);
    ASSERT_EQ(cluster->GetIndexCount(), 2);
    EXPECT_EQ(cluster->GetIndexes()[0], 2);
    EXPECT_EQ(cluster->GetWeights()[0], 1.7);
    EXPECT_EQ(cluster->GetIndexes()[1], 9);
    EXPECT_EQ(cluster->GetWeights()[1], -0.25);
    EXPECT_TRUE(cluster->SetIndexCount(4));
    EXPECT_EQ(cluster->GetIndexes()[3], 0);
    EXPECT_EQ(cluster->GetWeights()[3], 0.0);
    EXPECT_FALSE(cluster->SetIndexCount(-2));
    EXPECT_EQ(cluster->GetIndexCount(), 4);
}

TEST_F(ClusterTest, FirstLinkStaysTheLinkAndResetClearsEveryConnection)
{
    cluster->SetLink(nullptr);
    EXPECT_EQ(cluster->GetLink(), nullptr);
    cluster->SetLink(bone);
    cluster->SetLink(other);
    EXPECT_EQ(cluster->GetLink(), bone);
    EXPECT_EQ(cluster->GetSourceObjectCount<QelNode>(), 2);
    EXPECT_STREQ(cluster->GetLinkName(), "other");

    cluster->SetAssociateModel(bone);
    EXPECT_EQ(cluster->GetAssociateModel(), bone);
    EXPECT_STREQ(cluster->GetAssociateModelName(), "bone");
    cluster->SetAssociateModel(other);
    EXPECT_EQ(cluster->GetAssociateModel(), other);
    EXPECT_EQ(cluster->SrcModelReference.GetSourceObjectCount(), 1);
    // Readers may leave several sources on the reference: Reset empties it all the same.
    cluster->SrcModelReference.ConnectSourceObject(bone);
    ASSERT_EQ(cluster->SrcModelReference.GetSourceObjectCount(), 2);
    cluster->SetMode(kQelClusterTotalOne);
    cluster->AddIndexAndWeight(1, 0.5);
    cluster->SetUserData("id", "data");
    cluster->SetTransformParentMatrix(QelAffineMatrix(QelVector4(1, 2, 3, 0), QelVector4(), QelVector4(1, 1, 1, 1)));
    EXPECT_TRUE(cluster->IsTransformParentSet());

    cluster->Reset();
    ExpectFreshState(cluster);
    EXPECT_EQ(cluster->SrcModelReference.GetSourceObjectCount(), 0);
    EXPECT_EQ(cluster->GetSourceObjectCount<QelNode>(), 0);

    cluster->SetAssociateModel(nullptr);
    EXPECT_EQ(cluster->GetAssociateModel(), nullptr);
}

TEST_F(ClusterTest, CopyTakesLinkModelMatricesAndArraysButNotTheMultiLayerFlag)
{
    QelCluster* source = QelCluster::Create(manager, "source");
    ASSERT_NE(source, nullptr);
    source->SetLink(bone);
    source->SetAssociateModel(other);
    source->SetMode(kQelClusterNormalize);
    source->SetUserData("id", "data");
    source->AddIndexAndWeight(4, 0.5);
    source->AddIndexAndWeight(6, 0.25);
    source->SetMultiLayer(true);
    // A sheared matrix travels as stored: only the getters rebuild.
    QelAffineMatrix sheared;
    sheared.data[1] = 0.5;
    sheared.data[12] = 7.0;
    source->SetTransformMatrix(sheared);
    source->SetTransformParentMatrix(sheared);

    cluster->SetLink(other);
    cluster->AddIndexAndWeight(1, 1.0);
    cluster->Copy(*source);
    EXPECT_EQ(cluster->GetLink(), bone);
    EXPECT_EQ(cluster->GetSourceObjectCount<QelNode>(), 1);
    EXPECT_STREQ(cluster->GetLinkName(), "bone");
    EXPECT_EQ(cluster->GetAssociateModel(), other);
    EXPECT_EQ(cluster->GetMode(), kQelClusterNormalize);
    EXPECT_STREQ(cluster->GetUserData(), "data");
    EXPECT_STREQ(cluster->GetName(), "source");
    ASSERT_EQ(cluster->GetIndexCount(), 2);
    EXPECT_EQ(cluster->GetIndexes()[1], 6);
    EXPECT_EQ(cluster->GetWeights()[1], 0.25);
    EXPECT_TRUE(cluster->IsTransformParentSet());
    EXPECT_FALSE(cluster->GetMultiLayer());
    EXPECT_EQ(cluster->GetTransformMatrix(), source->GetTransformMatrix());
}

// Each stored matrix against what the getter gives back.
TEST_F(ClusterTest, MatrixGettersRebuildFromTranslationRotationAndScaling)
{
    const QelAffineMatrix trs(QelVector4(1, -2, 3, 0), QelVector4(10, 20, 30, 0), QelVector4(2, 3, 4, 1));
    QelAffineMatrix shear = trs;
    shear.data[4] += 0.75; // row 1 leans towards x
    QelAffineMatrix mirrored(QelVector4(0, 0, 5, 0), QelVector4(0, 0, 90, 0), QelVector4(1, 1, 1, 1));
    for (int c = 0; c < 4; ++c) mirrored.data[c] = -mirrored.data[c]; // one axis flipped

    struct Case {
        const char* what;
        QelAffineMatrix stored;
    };
    const Case cases[] = {{"trs", trs}, {"shear", shear}, {"mirrored", mirrored}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cluster->SetTransformMatrix(c.stored);
        cluster->SetTransformLinkMatrix(c.stored);
        cluster->SetTransformAssociateModelMatrix(c.stored);
        cluster->SetTransformParentMatrix(c.stored);
        const QelAffineMatrix got = cluster->GetTransformMatrix();
        QelAffineMatrix out;
        EXPECT_EQ(&cluster->GetTransformLinkMatrix(out), &out);
        EXPECT_EQ(out.Compare(got, 0.0), 0);
        EXPECT_EQ(cluster->GetTransformAssociateModelMatrix().Compare(got, 0.0), 0);
        EXPECT_EQ(cluster->GetTransformParentMatrix().Compare(got, 0.0), 0);

        // Always a clean translation-rotation-scaling matrix: rows orthogonal.
        const QelVector4 r0 = got.GetRow(0), r1 = got.GetRow(1), r2 = got.GetRow(2);
        EXPECT_NEAR(r0.DotProduct(r1), 0.0, 1e-9);
        EXPECT_NEAR(r1.DotProduct(r2), 0.0, 1e-9);
        EXPECT_NEAR(r0.DotProduct(r2), 0.0, 1e-9);
        EXPECT_EQ(got.GetTranslation(), c.stored.GetTranslation());
    }
    // A plain transform comes back as it went in.
    cluster->SetTransformMatrix(trs);
    EXPECT_EQ(cluster->GetTransformMatrix().Compare(trs, 1e-9), 0);
    // The mirror comes back with every scale factor negated and the same handedness; points still
    // land where the stored matrix put them.
    cluster->SetTransformMatrix(mirrored);
    const QelAffineMatrix back = cluster->GetTransformMatrix();
    EXPECT_EQ(back.GetScaling(), QelVector4(-1, -1, -1, 0));
    EXPECT_FALSE(back.IsRightHanded());
    const QelVector4 p(1, 2, 3, 1);
    EXPECT_EQ(back.TransformPoint(p), mirrored.TransformPoint(p));
    // The shear is gone: the rebuilt matrix no longer matches the stored one.
    cluster->SetTransformMatrix(shear);
    EXPECT_NE(cluster->GetTransformMatrix().Compare(shear, 1e-6), 0);
}

} // namespace
