#include "QelSceneTestSupport.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelCollection.h"
#include "sdk/scene/QelDisplayLayer.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

namespace {

using QelDisplayLayerTest = SceneTestBase;

TEST_F(QelDisplayLayerTest, NewLayerHasItsDefaultsAndNoMembers)
{
    QelScene* scene = QelScene::Create(manager, "File");
    QelDisplayLayer* layer = QelDisplayLayer::Create(scene, "Layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(IsMember(scene, layer));
    EXPECT_EQ(layer->GetRootProperty().GetSourceObjectCount(), 0);

    const QelDouble3 color = layer->Color.Get<QelDouble3>();
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(color[i], 0.8);
    EXPECT_TRUE(layer->Show.Get<bool>());
    EXPECT_FALSE(layer->Freeze.Get<bool>());
    EXPECT_FALSE(layer->LODBox.Get<bool>());
    for (const QelProperty* property : {&layer->Color, &layer->Show, &layer->Freeze, &layer->LODBox}) {
        EXPECT_TRUE(property->GetFlag(kQelPropertyFlagDeclared)) << property->GetName().Buffer();
        EXPECT_FALSE(property->GetFlag(kQelPropertyFlagAnimatable)) << property->GetName().Buffer();
    }
    EXPECT_STREQ(layer->Color.GetDataType().GetName(), "Color");

    // A second layer reads the class template; a value written on one stays on it.
    EXPECT_TRUE(layer->Show.Set(false));
    QelDisplayLayer* second = QelDisplayLayer::Create(manager, "Second");
    EXPECT_TRUE(second->Show.Get<bool>());
    EXPECT_FALSE(layer->Show.Get<bool>());
    EXPECT_STREQ(second->GetTypeName().Buffer(), "DisplayLayer");
    EXPECT_EQ(QelDisplayLayer::Create(static_cast<QelObject*>(nullptr), "None"), nullptr);
}

TEST_F(QelDisplayLayerTest, ANodeBelongsToOneDisplayLayerAtATime)
{
    QelNode* node = QelNode::Create(manager, "Node");
    QelDisplayLayer* first = QelDisplayLayer::Create(manager, "First");
    QelDisplayLayer* second = QelDisplayLayer::Create(manager, "Second");
    QelCollection* plain = QelCollection::Create(manager, "Plain");

    EXPECT_TRUE(first->AddMember(node));
    EXPECT_TRUE(first->IsMember(node));
    EXPECT_FALSE(second->AddMember(node));
    EXPECT_FALSE(second->IsMember(node));
    EXPECT_EQ(first->GetRootProperty().GetSourceObjectCount(), 1);
    EXPECT_EQ(second->GetRootProperty().GetSourceObjectCount(), 0);
    // Other collections do not count.
    EXPECT_TRUE(plain->AddMember(node));
    EXPECT_FALSE(first->AddMember(nullptr));

    EXPECT_TRUE(first->RemoveMember(node));
    EXPECT_FALSE(first->RemoveMember(node));
    EXPECT_TRUE(second->AddMember(node));
    EXPECT_TRUE(second->IsMember(node));
    EXPECT_TRUE(plain->IsMember(node));

    EXPECT_TRUE(second->Clear());
    EXPECT_FALSE(second->IsMember(node));
    EXPECT_TRUE(first->AddMember(node));
}

} // namespace
