// Deformer bases and skins: registration and kinds, the skin's geometry and clusters, the clamped
// blend list, and copy and clone with their cluster handling.
#include "../object/QelObjectTestSupport.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelSkin.h"

#include <gtest/gtest.h>

namespace {

using SkinTest = ObjectModelTest;

TEST_F(SkinTest, ClassesAreFoundByFileTypeAndAnswerTheirKinds)
{
    EXPECT_EQ(manager->FindClassByFileType("Deformer", "Skin"), QelSkin::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Deformer", nullptr), QelDeformer::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Deformer", "Cluster"), QelCluster::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("SubDeformer", nullptr), QelSubDeformer::ClassId);

    QelDeformer* base = QelDeformer::Create(manager, "base");
    QelSubDeformer* subBase = QelSubDeformer::Create(manager, "sub");
    QelSkin* skin = QelSkin::Create(manager, "skin");
    QelCluster* cluster = QelCluster::Create(manager, "cluster");
    ASSERT_TRUE(base && subBase && skin && cluster);
    EXPECT_EQ(base->GetDeformerType(), kQelDeformerUnknown);
    EXPECT_EQ(subBase->GetSubDeformerType(), kQelSubDeformerUnknown);
    EXPECT_EQ(skin->GetDeformerType(), kQelDeformerSkin);
    EXPECT_EQ(cluster->GetSubDeformerType(), kQelSubDeformerCluster);
    // The cluster's file type is the skin's, its name prefix its parent's.
    EXPECT_STREQ(skin->GetNameWithTypePrefix(), "Deformer::skin");
    EXPECT_STREQ(cluster->GetNameWithTypePrefix(), "SubDeformer::cluster");
    EXPECT_EQ(base->GetTypeFlags().GetCount(), 0);
    EXPECT_EQ(subBase->GetTypeFlags().GetCount(), 0);
    EXPECT_STREQ(skin->GetTypeFlags().GetStringAt(0), "Deformer");
    EXPECT_STREQ(cluster->GetTypeFlags().GetStringAt(0), "SubDeformer");

    EXPECT_FALSE(skin->GetMultiLayer());
    skin->SetMultiLayer(true);
    EXPECT_TRUE(skin->GetMultiLayer());
    EXPECT_EQ(skin->GetDeformAccuracy(), 50.0);
    EXPECT_EQ(skin->GetSkinningType(), kQelSkinningRigid);

    EXPECT_EQ(QelSkin::CreateInContainer(nullptr, "x"), nullptr);
    QelSkin* contained = QelSkin::CreateInContainer(skin, "inner");
    ASSERT_NE(contained, nullptr);
    EXPECT_TRUE(contained->GetRootProperty().IsConnectedDestinationObject(skin));
}

TEST_F(SkinTest, SetGeometryKeepsAtMostOneDestination)
{
    QelSkin* skin = QelSkin::Create(manager, "skin");
    QelMesh* first = QelMesh::Create(manager, "first");
    QelMesh* second = QelMesh::Create(manager, "second");
    ASSERT_TRUE(skin && first && second);
    EXPECT_EQ(skin->GetGeometry(), nullptr);
    EXPECT_TRUE(skin->SetGeometry(first));
    EXPECT_TRUE(skin->SetGeometry(first));
    EXPECT_EQ(skin->GetGeometry(), first);
    EXPECT_TRUE(skin->SetGeometry(second));
    EXPECT_EQ(skin->GetGeometry(), second);
    EXPECT_EQ(skin->GetDestinationObjectCount<QelGeometry>(), 1);
    EXPECT_EQ(first->GetDeformerCount(), 0);
    EXPECT_EQ(second->GetDeformer(0, kQelDeformerSkin), skin);
    EXPECT_TRUE(skin->SetGeometry(nullptr));
    EXPECT_EQ(skin->GetGeometry(), nullptr);
}

TEST_F(SkinTest, ClustersAreCountedInConnectionOrder)
{
    QelSkin* skin = QelSkin::Create(manager, "skin");
    QelCluster* a = QelCluster::Create(manager, "a");
    QelCluster* b = QelCluster::Create(manager, "b");
    QelMesh* notACluster = QelMesh::Create(manager, "mesh");
    ASSERT_TRUE(skin && a && b && notACluster);
    EXPECT_TRUE(skin->AddCluster(a));
    EXPECT_TRUE(skin->AddCluster(b));
    EXPECT_FALSE(skin->AddCluster(nullptr));
    skin->GetRootProperty().ConnectSourceObject(notACluster);
    EXPECT_EQ(skin->GetClusterCount(), 2);
    EXPECT_EQ(skin->GetCluster(0), a);
    EXPECT_EQ(skin->GetCluster(1), b);
    EXPECT_EQ(skin->GetCluster(2), nullptr);
    EXPECT_EQ(skin->GetCluster(-1), nullptr);
    EXPECT_EQ(skin->RemoveCluster(a), a);
    EXPECT_EQ(skin->RemoveCluster(a), nullptr);
    EXPECT_EQ(skin->RemoveCluster(nullptr), nullptr);
    EXPECT_EQ(skin->GetCluster(0), b);
}

TEST_F(SkinTest, BlendListDropsNegativeIndicesAndClampsWeights)
{
    QelSkin* skin = QelSkin::Create(manager, "skin");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetControlPointIndices(), nullptr);
    EXPECT_EQ(skin->GetControlPointBlendWeights(), nullptr);
    skin->AddControlPointIndex(3, -0.5);
    skin->AddControlPointIndex(-1, 0.5);
    skin->AddControlPointIndex(4, 1.7);
    skin->AddControlPointIndex(5, 0.25);
    ASSERT_EQ(skin->GetControlPointIndicesCount(), 3);
    const int expectedIndices[] = {3, 4, 5};
    const double expectedWeights[] = {0.0, 1.0, 0.25};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(skin->GetControlPointIndices()[i], expectedIndices[i]);
        EXPECT_EQ(skin->GetControlPointBlendWeights()[i], expectedWeights[i]);
    }
    EXPECT_TRUE(skin->SetControlPointIWCount(5));
    EXPECT_EQ(skin->GetControlPointIndicesCount(), 5);
    EXPECT_EQ(skin->GetControlPointIndices()[4], 0);
    EXPECT_EQ(skin->GetControlPointBlendWeights()[4], 0.0);
    EXPECT_FALSE(skin->SetControlPointIWCount(-1));
    EXPECT_EQ(skin->GetControlPointIndicesCount(), 5);
    EXPECT_TRUE(skin->SetControlPointIWCount(0));
    EXPECT_EQ(skin->GetControlPointIndices(), nullptr);
}

class SkinCopyTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        source = QelSkin::Create(manager, "source");
        ASSERT_NE(source, nullptr);
        source->SetDeformAccuracy(12.5);
        source->SetSkinningType(kQelSkinningDualQuaternion);
        source->AddControlPointIndex(7, 0.5);
        for (int i = 0; i < 3; ++i) {
            QelCluster* cluster = QelCluster::Create(manager, "c");
            ASSERT_NE(cluster, nullptr);
            cluster->AddIndexAndWeight(i, 0.1 * (i + 1));
            cluster->SetMode(i);
            ASSERT_TRUE(source->AddCluster(cluster));
        }
    }
    QelSkin* source = nullptr;
};

TEST_F(SkinCopyTest, CopyReproducesEachClusterAndKeepsTheBlendList)
{
    QelSkin* target = QelSkin::Create(manager, "target");
    QelCluster* own = QelCluster::Create(manager, "own");
    ASSERT_TRUE(target && own && target->AddCluster(own));
    target->AddControlPointIndex(1, 0.75);

    target->Copy(*source);
    EXPECT_EQ(target->GetDeformAccuracy(), 12.5);
    EXPECT_EQ(target->GetSkinningType(), kQelSkinningDualQuaternion);
    EXPECT_STREQ(target->GetName(), "source");
    // The blend list is not part of a copy.
    ASSERT_EQ(target->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(target->GetControlPointIndices()[0], 1);
    // The earlier cluster stays, three new copies follow.
    ASSERT_EQ(target->GetClusterCount(), 4);
    EXPECT_EQ(target->GetCluster(0), own);
    for (int i = 0; i < 3; ++i) {
        const QelCluster* copy = target->GetCluster(i + 1);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source->GetCluster(i));
        EXPECT_STREQ(copy->GetName(), "c");
        EXPECT_EQ(copy->GetMode(), i);
        ASSERT_EQ(copy->GetIndexCount(), 1);
        EXPECT_EQ(copy->GetIndexes()[0], i);
        EXPECT_DOUBLE_EQ(copy->GetWeights()[0], 0.1 * (i + 1));
    }
    // Not a skin: nothing happens.
    QelCluster* other = QelCluster::Create(manager, "other");
    target->Copy(*other);
    EXPECT_EQ(target->GetClusterCount(), 4);
}

TEST_F(SkinCopyTest, CloneRecordsOnePairPerClusterWithoutDuplicates)
{
    QelCloneMap set;
    QelObject* object = source->Clone(0, nullptr, &set);
    QelSkin* clone = QelCast<QelSkin>(object);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    EXPECT_FALSE(clone->GetObjectFlags(kQelObjectFlagClassPrivate));
    EXPECT_EQ(clone->GetSkinningType(), kQelSkinningDualQuaternion);
    ASSERT_EQ(clone->GetClusterCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto* node = set.Find(source->GetCluster(i));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->value.clone, clone->GetCluster(i));
        EXPECT_EQ(node->value.sourcePolicy, kQelCloneSourceClone);
        EXPECT_EQ(node->value.destinationPolicy, kQelCloneDestinationRepeat);
        EXPECT_EQ(clone->GetCluster(i)->GetMode(), i);
    }
    // Without a set the clusters are still cloned.
    QelSkin* plain = QelCast<QelSkin>(source->Clone(0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetClusterCount(), 3);
}

} // namespace
