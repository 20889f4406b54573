#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/processors/QelNameClashCollector.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelVideo.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using C = QelNameClashCollector;

class NameClashCollectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "Scene");
        target = QelScene::Create(manager, "Target");
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
    }

    QelNode* Node(const char* name, QelNode* parent, QelScene* in = nullptr)
    {
        QelScene* owner = in ? in : scene;
        QelNode* node = QelNode::CreateInContainer(owner, name);
        (parent ? parent : owner->GetRootNode())->AddChild(node);
        return node;
    }

    // A node whose mesh has one layer with a material element and a diffuse texture element
    // holding the textures.
    QelNode* ShadedNode(const char* name, QelNode* parent, std::vector<QelObject*> materials,
                        std::vector<QelObject*> textures, int layers = 1)
    {
        QelNode* node = Node(name, parent);
        QelMesh* mesh = QelMesh::CreateInContainer(scene, name);
        node->SetNodeAttribute(mesh);
        for (int l = 0; l < layers; ++l) {
            mesh->CreateLayer();
            QelLayerElementMaterial* element = QelLayerElementMaterial::Create(mesh, "");
            element->SetReferenceMode(QelReferenceMode::IndexToDirect);
            mesh->GetLayer(l)->SetMaterials(element);
        }
        for (QelObject* material : materials) node->AddMaterial(material);
        for (QelObject* texture : textures) mesh->AddTexture(texture, 0, QelLayer::kFirstChannel);
        return node;
    }

    static std::vector<std::string> Names(const QelArray<QelObject*>& objects)
    {
        std::vector<std::string> out;
        for (int i = 0; i < objects.GetCount(); ++i) out.emplace_back(objects[i]->GetName());
        return out;
    }
    static std::vector<std::string> Names(const QelArray<QelNode*>& nodes)
    {
        std::vector<std::string> out;
        for (int i = 0; i < nodes.GetCount(); ++i) out.emplace_back(nodes[i]->GetName());
        return out;
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelScene* target = nullptr;
};

TEST_F(NameClashCollectorTest, RepeatedNodeNamesAreClashingAndAccepted)
{
    QelNode* root = Node("Root", nullptr);
    QelNode* a = Node("A", root);
    QelNode* b = Node("B", a);
    QelNode* a2 = Node("A", b);
    QelNode* a3 = Node("A", a2);
    C collector;
    EXPECT_TRUE(collector.GetOption(C::kCheckNodeNames));
    EXPECT_FALSE(collector.GetOption(C::kCheckMaterialNames));
    EXPECT_TRUE(collector.GetOption(C::kCheckGenericNodeNames));
    EXPECT_FALSE(collector.GetOption(8));
    const QelArray<QelNode*>& accepted = collector.Walk(root);
    EXPECT_EQ(collector.GetStartNode(), root);
    ASSERT_EQ(accepted.GetCount(), 2);
    EXPECT_EQ(accepted[0], a2);
    EXPECT_EQ(accepted[1], a3);
    ASSERT_EQ(collector.GetClashingNodes().GetCount(), 2);
    EXPECT_EQ(collector.GetClashingNodes()[0], a2);
    EXPECT_EQ(Names(collector.GetSeenNodes()), (std::vector<std::string>{"Root", "A", "B", "A", "A"}));
    (void)a;

    // Option 0 off: every node is recorded as seen, none clashes.
    C quiet;
    quiet.SetOption(C::kCheckNodeNames, false);
    EXPECT_EQ(quiet.Walk(root).GetCount(), 0);
    EXPECT_EQ(quiet.GetSeenNodes().GetCount(), 5);
    EXPECT_EQ(quiet.GetClashingNodes().GetCount(), 0);
}

TEST_F(NameClashCollectorTest, LaterWalksCompareWithEarlierOnesByCurrentNames)
{
    QelNode* first = Node("A", nullptr);
    QelNode* second = Node("A", nullptr);
    QelNode* third = Node("A", nullptr);
    C collector;
    collector.Walk(first);
    collector.Walk(first); // met again: no clash with itself
    EXPECT_EQ(collector.GetClashingNodes().GetCount(), 0);
    first->SetName("Z");
    collector.Walk(second); // 'A' is now free
    EXPECT_EQ(collector.GetClashingNodes().GetCount(), 0);
    collector.Walk(third);
    ASSERT_EQ(collector.GetClashingNodes().GetCount(), 1);
    EXPECT_EQ(collector.GetClashingNodes()[0], third);
    collector.Reset();
    EXPECT_EQ(collector.GetSeenNodes().GetCount(), 0);
    EXPECT_EQ(collector.GetAcceptedNodes().GetCount(), 0);
}

TEST_F(NameClashCollectorTest, ATargetSceneMakesNamesItHoldsClash)
{
    QelNode* holder = Node("Holder", nullptr, target);
    Node("B", holder, target);
    QelSurfaceMaterial* targetMaterial = QelSurfaceLambert::CreateInContainer(target, "Wood");
    QelFileTexture::CreateInContainer(target, "Grain");
    (void)targetMaterial;

    QelNode* root = Node("Root", nullptr);
    QelNode* b = Node("B", root);
    QelNode* targetName = Node("RootNode", root); // the target's root itself does not count
    QelSurfaceMaterial* wood = QelSurfaceLambert::CreateInContainer(scene, "Wood");
    QelFileTexture* grain = QelFileTexture::CreateInContainer(scene, "Grain");
    QelNode* shaded = ShadedNode("Shaded", root, {wood}, {grain});

    C collector(target);
    collector.SetOption(C::kCheckMaterialNames, true);
    collector.SetOption(C::kCheckTextureNames, true);
    collector.Walk(root);
    EXPECT_EQ(Names(collector.GetClashingNodes()), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Names(collector.GetClashingMaterials()), (std::vector<std::string>{"Wood"}));
    EXPECT_EQ(Names(collector.GetClashingTextures()), (std::vector<std::string>{"Grain"}));
    const QelArray<QelNode*>& accepted = collector.GetAcceptedNodes();
    ASSERT_EQ(accepted.GetCount(), 2);
    EXPECT_EQ(accepted[0], b);
    EXPECT_EQ(accepted[1], shaded);
    (void)targetName;
}

TEST_F(NameClashCollectorTest, MaterialsAndTexturesClashOnlyWithOtherObjectsOfTheirName)
{
    QelSurfaceMaterial* shared = QelSurfaceLambert::CreateInContainer(scene, "Shared");
    QelSurfaceMaterial* wood = QelSurfaceLambert::CreateInContainer(scene, "Wood");
    QelSurfaceMaterial* otherWood = QelSurfaceLambert::CreateInContainer(scene, "Wood");
    QelFileTexture* grain = QelFileTexture::CreateInContainer(scene, "Grain");
    QelFileTexture* otherGrain = QelFileTexture::CreateInContainer(scene, "Grain");
    QelNode* root = Node("Root", nullptr);
    // Two layers: every material of the node is checked once per layer.
    QelNode* first = ShadedNode("First", root, {shared, wood}, {grain}, 2);
    QelNode* second = ShadedNode("Second", root, {shared}, {grain});
    QelNode* third = ShadedNode("Third", root, {otherWood}, {otherGrain});

    C collector;
    collector.SetOption(C::kCheckMaterialNames, true);
    collector.SetOption(C::kCheckTextureNames, true);
    collector.Walk(root);
    EXPECT_EQ(collector.GetClashingMaterials().GetCount(), 1);
    EXPECT_EQ(collector.GetClashingMaterials().GetAt(0), otherWood);
    EXPECT_EQ(collector.GetClashingTextures().GetCount(), 1);
    EXPECT_EQ(collector.GetClashingTextures().GetAt(0), otherGrain);
    EXPECT_EQ(Names(collector.GetSeenMaterials()), (std::vector<std::string>{"Shared", "Wood", "Wood"}));
    const QelArray<QelNode*>& accepted = collector.GetAcceptedNodes();
    ASSERT_EQ(accepted.GetCount(), 1);
    EXPECT_EQ(accepted[0], third);
    (void)first;
    (void)second;

    // With the options off the objects are only listed, once per check.
    C quiet;
    quiet.Walk(root);
    EXPECT_EQ(quiet.GetClashingMaterials().GetCount(), 0);
    EXPECT_EQ(quiet.GetSeenMaterials().GetCount(), 6); // Shared, Wood twice each for the two layers
    EXPECT_EQ(quiet.GetAcceptedNodes().GetCount(), 0);
}

TEST_F(NameClashCollectorTest, VideosAreListedButDoNotMakeANodeClash)
{
    QelFileTexture* one = QelFileTexture::CreateInContainer(scene, "One");
    QelFileTexture* two = QelFileTexture::CreateInContainer(scene, "Two");
    QelVideo* clip = QelVideo::CreateInContainer(scene, "Clip");
    QelVideo* sameName = QelVideo::CreateInContainer(scene, "Clip");
    one->GetRootProperty().ConnectSourceObject(clip);
    two->GetRootProperty().ConnectSourceObject(sameName);
    QelNode* root = Node("Root", nullptr);
    ShadedNode("First", root, {}, {one});
    ShadedNode("Second", root, {}, {two});
    C collector;
    collector.SetOption(C::kCheckVideoNames, true);
    collector.Walk(root);
    EXPECT_EQ(collector.GetClashingVideos().GetCount(), 1);
    EXPECT_EQ(collector.GetClashingVideos().GetAt(0), sameName);
    EXPECT_EQ(collector.GetSeenVideos().GetCount(), 2);
    EXPECT_EQ(collector.GetAcceptedNodes().GetCount(), 0);
}

TEST_F(NameClashCollectorTest, GenericNodeNamesAreCheckedAgainstTheTarget)
{
    QelGenericNode* generic = QelGenericNode::CreateInContainer(target, "Settings");
    C collector(target);
    EXPECT_TRUE(collector.CheckGenericNodeName("Settings"));
    EXPECT_FALSE(collector.CheckGenericNodeName("Other"));
    ASSERT_EQ(collector.GetClashingGenericNodes().GetCount(), 1);
    EXPECT_EQ(collector.GetClashingGenericNodes()[0], generic);
    EXPECT_EQ(collector.GetSeenGenericNodes().GetCount(), 0);
    collector.SetOption(C::kCheckGenericNodeNames, false);
    EXPECT_FALSE(collector.CheckGenericNodeName("Settings"));
    C alone;
    EXPECT_FALSE(alone.CheckGenericNodeName("Settings"));
}

TEST_F(NameClashCollectorTest, DeepTreesAreWalked)
{
    QelNode* root = Node("Root", nullptr);
    QelNode* parent = root;
    for (int i = 0; i < 5000; ++i) parent = Node(i % 2 ? "Odd" : "Even", parent);
    C collector;
    collector.Walk(root);
    EXPECT_EQ(collector.GetClashingNodes().GetCount(), 4998);
    EXPECT_EQ(collector.GetAcceptedNodes()[4997], parent);
}

} // namespace
