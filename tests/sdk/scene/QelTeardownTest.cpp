#include "sdk/core/QelArray.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelSortObjectsForDestruction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TeardownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelObject::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        QelObject::SetBulkTeardown(false);
        manager->Destroy();
    }

    QelNode* SceneNode(const char* name)
    {
        QelNode* node = QelNode::Create(manager, name);
        EXPECT_NE(node, nullptr);
        EXPECT_TRUE(scene->GetRootProperty().ConnectSourceObject(node));
        return node;
    }
    std::vector<QelObject*> Sort()
    {
        QelArray<QelObject*> output;
        QelSortObjectsForDestruction(scene, output);
        return std::vector<QelObject*>(output.GetArray(), output.GetArray() + output.GetCount());
    }
    // What the scene's own teardown does with the order: silent drop, then destroy in list order.
    void DestroyInOrder(const std::vector<QelObject*>& order)
    {
        manager->LockObjectLists();
        QelObject::SetBulkTeardown(true);
        for (QelObject* object : order) object->ClearConnectionsSilently();
        for (size_t i = 1; i < order.size(); ++i) order[i]->Destroy();
        QelObject::SetBulkTeardown(false);
        order[0]->Destroy();
        manager->UnlockObjectLists();
    }

    QelManager* manager = nullptr;
    QelObject* scene = nullptr;
};

TEST_F(TeardownTest, ChildrenComeAfterTheirParents)
{
    // Connected to the scene child first, so the start list alone would give the wrong order.
    QelNode* b = SceneNode("B");
    QelNode* a = SceneNode("A");
    QelNode* root = SceneNode("RootNode");
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(a->AddChild(b));
    QelNodeAttribute* attribute = QelNodeAttribute::Create(manager, "Attr");
    ASSERT_TRUE(b->AddNodeAttribute(attribute));

    const std::vector<QelObject*> order = Sort();
    const std::vector<QelObject*> expected = {scene, root, a, b, attribute};
    EXPECT_EQ(order, expected);
    // Everything goes together: nothing was cut.
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(attribute->GetNode(), b);

    DestroyInOrder(order);
    EXPECT_EQ(QelManager::GetDefaultManager(), manager);
}

// A source held by a property below the root (as a curve node drives a node's translation) goes
// after the object whose property holds it.
TEST_F(TeardownTest, SourcesOfPropertiesBelowTheRootFollowTheirHolder)
{
    QelNode* root = SceneNode("RootNode");
    QelObject* driver = QelObject::Create(manager, "Driver");
    ASSERT_TRUE(root->LclTranslation.ConnectSourceObject(driver));

    const std::vector<QelObject*> order = Sort();
    const std::vector<QelObject*> expected = {scene, root, driver};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(root->LclTranslation.IsConnectedSourceObject(driver));

    DestroyInOrder(order);
}

TEST_F(TeardownTest, ConnectionsToObjectsThatStayAreCut)
{
    QelNode* root = SceneNode("RootNode");
    QelObject* outside = QelObject::Create(manager, "Outside");
    QelObject* shared = QelObject::Create(manager, "Shared");
    ASSERT_TRUE(scene->GetRootProperty().ConnectSourceObject(shared));
    ASSERT_TRUE(outside->GetRootProperty().ConnectSourceObject(shared));
    // A property-level link from a scene object into the outside object, too.
    QelProperty target = QelProperty::Create(outside, QelGetStandardDataType(kQelDataTypeNumber), "Target");
    QelProperty driver = QelProperty::Create(shared, QelGetStandardDataType(kQelDataTypeNumber), "Driver");
    ASSERT_TRUE(driver.ConnectDst(target));

    // Reached only as a source of a scene object and also held outside: never emitted.
    QelNodeAttribute* held = QelNodeAttribute::Create(manager, "Held");
    ASSERT_TRUE(root->AddNodeAttribute(held));
    ASSERT_TRUE(outside->GetRootProperty().ConnectSourceObject(held));

    // A cycle hanging off the root, outside the start list: stays waiting.
    QelObject* c1 = QelObject::Create(manager, "C1");
    QelObject* c2 = QelObject::Create(manager, "C2");
    ASSERT_TRUE(c2->GetRootProperty().ConnectSourceObject(c1));
    ASSERT_TRUE(c1->GetRootProperty().ConnectSourceObject(c2));
    ASSERT_TRUE(root->GetRootProperty().ConnectSourceObject(c1));

    const std::vector<QelObject*> order = Sort();
    const std::vector<QelObject*> expected = {scene, root, shared};
    EXPECT_EQ(order, expected);

    // Step by step: what goes let go of what stays...
    EXPECT_FALSE(outside->GetRootProperty().IsConnectedSourceObject(shared));
    EXPECT_EQ(target.GetSrcCount(), 0);
    EXPECT_TRUE(scene->GetRootProperty().IsConnectedSourceObject(shared));
    // ...and what stays waiting let go of what goes, keeping its other ties.
    EXPECT_EQ(held->GetNodeCount(), 0);
    EXPECT_EQ(root->GetNodeAttributeCount(), 0);
    EXPECT_TRUE(outside->GetRootProperty().IsConnectedSourceObject(held));
    EXPECT_FALSE(root->GetRootProperty().IsConnectedSourceObject(c1));
    EXPECT_TRUE(c2->GetRootProperty().IsConnectedSourceObject(c1));
    EXPECT_TRUE(c1->GetRootProperty().IsConnectedSourceObject(c2));

    DestroyInOrder(order);
    // The survivors are whole and still usable.
    EXPECT_EQ(outside->GetRootProperty().GetSourceObjectCount(), 1);
    EXPECT_EQ(outside->GetRootProperty().GetSourceObject(0), held);
    EXPECT_TRUE(target.IsValid());
    const double value = 3.0;
    EXPECT_TRUE(target.Set(&value, kQelValueNumber, false));
    held->Destroy();
    c1->Destroy();
    EXPECT_EQ(c2->GetRootProperty().GetSourceObjectCount(), 0);
}

TEST_F(TeardownTest, SharedAttributeWaitsForEveryHolder)
{
    // An instanced attribute goes once both its nodes have gone before it.
    QelNode* a = SceneNode("A");
    QelNode* b = SceneNode("B");
    QelNodeAttribute* attribute = QelNodeAttribute::Create(manager, "Shared");
    ASSERT_TRUE(a->AddNodeAttribute(attribute));
    ASSERT_TRUE(b->AddNodeAttribute(attribute));

    const std::vector<QelObject*> order = Sort();
    const std::vector<QelObject*> expected = {scene, a, b, attribute};
    EXPECT_EQ(order, expected);
    DestroyInOrder(order);
}

TEST_F(TeardownTest, LongChainsNeedNoDeepRecursion)
{
    constexpr int kLength = 30000;
    QelObject* previous = scene;
    std::vector<QelObject*> chain;
    for (int i = 0; i < kLength; ++i) {
        QelObject* object = QelObject::Create(manager, "Link");
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(previous->GetRootProperty().ConnectSourceObject(object));
        chain.push_back(object);
        previous = object;
    }
    const std::vector<QelObject*> order = Sort();
    ASSERT_EQ(order.size(), size_t(kLength) + 1);
    for (int i = 0; i < kLength; ++i) ASSERT_EQ(order[size_t(i) + 1], chain[size_t(i)]);
    DestroyInOrder(order);
}

TEST_F(TeardownTest, NullStartAndLoneScene)
{
    QelArray<QelObject*> output;
    QelSortObjectsForDestruction(nullptr, output);
    EXPECT_EQ(output.GetCount(), 0);
    const std::vector<QelObject*> order = Sort();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], scene);
}

} // namespace
