// The curve nodes an object holds on its root property: only curve nodes (subclasses included)
// count, only as sources of the root property, in connection order, and the index is checked.
#include "QelAnimLayerTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"

#include <gtest/gtest.h>

namespace {

class CurveNodeQueriesTest : public AnimLayerSceneTest {};

TEST_F(CurveNodeQueriesTest, CountsOnlyCurveNodeSourcesOfTheRootProperty)
{
    EXPECT_EQ(layer->GetCurveNodeCount(), 0);
    EXPECT_EQ(layer->GetCurveNode(0), nullptr);

    QelAnimCurveNode* first = Animate(layer, node->LclTranslation, {1, 2, 3});
    // Not curve nodes: a curve and a nested layer among the layer's sources.
    QelAnimCurve* curve = QelAnimCurve::Create(scene, "curve");
    QelAnimLayer* nested = QelAnimLayer::Create(manager, "nested");
    ASSERT_TRUE(curve && nested);
    ASSERT_TRUE(layer->GetRootProperty().ConnectSourceObject(curve));
    ASSERT_TRUE(layer->GetRootProperty().ConnectSourceObject(nested));
    QelAnimCurveNode* derived = QelTestCurveNode::Make(manager, layer, node->LclRotation, {0, 0, 0});
    // A curve node that only animates a property of the layer is not on its root property.
    QelAnimCurveNode* onWeight = MakeTestCurveNode(manager, scene, nullptr, layer->Weight, {50});
    // A curve node with the layer as its source points the wrong way.
    QelAnimCurveNode* owner = MakeTestCurveNode(manager, scene, nullptr, node->Visibility, {1});
    ASSERT_TRUE(first && derived && onWeight && owner);
    ASSERT_TRUE(owner->GetRootProperty().ConnectSourceObject(layer));

    EXPECT_EQ(layer->GetCurveNodeCount(), 2);
    EXPECT_EQ(layer->GetCurveNode(0), first);
    EXPECT_EQ(layer->GetCurveNode(1), derived);
    for (int bad : {2, -1, 1 << 30}) EXPECT_EQ(layer->GetCurveNode(bad), nullptr) << bad;
    EXPECT_EQ(base->GetCurveNodeCount(), 0);

    // Connection order, not creation order, and a removal shows at once.
    ASSERT_TRUE(layer->GetRootProperty().DisconnectSourceObject(first));
    ASSERT_TRUE(layer->GetRootProperty().ConnectSourceObject(first));
    EXPECT_EQ(layer->GetCurveNode(0), derived);
    EXPECT_EQ(layer->GetCurveNode(1), first);
    ASSERT_TRUE(layer->GetRootProperty().DisconnectSourceObject(derived));
    EXPECT_EQ(layer->GetCurveNodeCount(), 1);
    EXPECT_EQ(layer->GetCurveNode(0), first);
}

TEST_F(CurveNodeQueriesTest, ACompositeCurveNodeListsItsChildren)
{
    QelAnimCurveNode* parent = QelAnimCurveNode::Create(manager, "parent");
    QelAnimCurveNode* childA = QelAnimCurveNode::Create(manager, "T");
    QelAnimCurveNode* childB = QelAnimCurveNode::Create(manager, "S");
    ASSERT_TRUE(parent && childA && childB);
    ASSERT_TRUE(parent->GetRootProperty().ConnectSourceObject(childA));
    ASSERT_TRUE(parent->GetRootProperty().ConnectSourceObject(childB));
    EXPECT_EQ(parent->GetCurveNodeCount(), 2);
    EXPECT_EQ(parent->GetCurveNode(1), childB);
    EXPECT_EQ(childA->GetCurveNodeCount(), 0);
    // A node keeps its animation on its properties, never on its root property.
    Animate(layer, node->LclTranslation, {0, 0, 0});
    EXPECT_EQ(node->GetCurveNodeCount(), 0);
}

} // namespace
