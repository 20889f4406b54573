// Which sources go with their owner: deformers with their node or geometry, weighted maps with
// their geometry, clusters with their skin; anything else only when the destruction is recursive.
#include "../object/QelObjectTestSupport.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"

#include <gtest/gtest.h>

namespace {

using DeformerOwnershipTest = ObjectModelTest;

TEST_F(DeformerOwnershipTest, DeformersMapsAndClustersGoWithTheirOwner)
{
    QelNode* node = QelNode::Create(manager, "node");
    QelMesh* mesh = QelMesh::Create(manager, "mesh");
    QelSkin* skin = QelSkin::Create(manager, "skin");
    QelCluster* cluster = QelCluster::Create(manager, "cluster");
    QelGeometryWeightedMap* map = QelGeometryWeightedMap::Create(manager, "map");
    QelNode* child = QelNode::Create(manager, "child");
    ASSERT_TRUE(node && mesh && skin && cluster && map && child);

    struct Case {
        const QelObject* owner;
        const QelObject* source;
        bool plain;
    } const cases[] = {
        {node, skin, true},     {mesh, skin, true},      {mesh, map, true},
        {skin, cluster, true},  {node, child, false},    {mesh, cluster, false},
        {skin, mesh, false},    {cluster, skin, false},  {nullptr, skin, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelManager::DestroysWithOwner(c.owner, c.source, false), c.plain)
            << (c.owner ? c.owner->GetName() : "null") << " / " << c.source->GetName();
        EXPECT_EQ(QelManager::DestroysWithOwner(c.owner, c.source, true), c.owner != nullptr)
            << (c.owner ? c.owner->GetName() : "null") << " / " << c.source->GetName();
    }
}

TEST_F(DeformerOwnershipTest, DestroyingAMeshTakesItsSkinAndClusters)
{
    QelMesh* mesh = QelMesh::Create(manager, "mesh");
    QelSkin* skin = QelSkin::Create(manager, "skin");
    QelCluster* cluster = QelCluster::Create(manager, "cluster");
    QelNode* bone = QelNode::Create(manager, "bone");
    ASSERT_TRUE(mesh && skin && cluster && bone);
    ASSERT_GE(mesh->AddDeformer(skin), 0);
    ASSERT_TRUE(skin->AddCluster(cluster));
    cluster->SetLink(bone);

    const int before = QelCluster::ClassId.GetInstanceCount();
    mesh->Destroy(false);
    EXPECT_EQ(QelCluster::ClassId.GetInstanceCount(), before - 1);
    EXPECT_EQ(QelSkin::ClassId.GetInstanceCount(), 0);
    // The bone is a link, not owned: it stays, without the cluster.
    EXPECT_EQ(bone->GetRootProperty().GetDestinationObjectCount(), 0);
}

} // namespace
