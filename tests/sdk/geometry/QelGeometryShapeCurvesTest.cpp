// Animation curves of target shapes: a property's curve in a layer, a blend-shape channel's weight
// curve with its statuses, and the folding of a shape's suffixed curves into its own property.
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ShapeCurveTest : public AnimLayerSceneTest {
protected:
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        ASSERT_TRUE(scene->AddNode(node));
    }

    // A geometry of class G on the node, a skin first, then a blend shape with one channel of
    // shapes with the given names.
    template <typename G> G* MakeGeometry(std::initializer_list<const char*> names)
    {
        G* geometry = G::Create(manager, "geo");
        QelSkin* skin = QelSkin::Create(manager, "skin");
        QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
        channel = QelBlendShapeChannel::Create(manager, "ch");
        if (!geometry || !skin || !blendShape || !channel) return nullptr;
        if (geometry->AddDeformer(skin) != 0 || geometry->AddDeformer(blendShape) != 1) return nullptr;
        if (!blendShape->AddBlendShapeChannel(channel)) return nullptr;
        shapes.clear();
        double fullWeight = 0.0;
        for (const char* name : names) {
            QelShape* shape = QelShape::Create(manager, name);
            if (!shape || !channel->AddTargetShape(shape, fullWeight += 50.0)) return nullptr;
            shapes.push_back(shape);
        }
        node->SetNodeAttribute(geometry);
        return geometry;
    }

    // A property of that name on the geometry, animated in the layer by a curve node of as many
    // channels as values, each with one curve.
    QelAnimCurveNode* AnimateProperty(QelGeometry* geometry, const char* name, QelAnimLayer* in,
                                      std::initializer_list<double> values)
    {
        geometry->CreateShapeProperty(name);
        QelAnimCurveNode* curveNode = MakeTestCurveNode(manager, scene, in, geometry->FindProperty(name), values, {});
        for (int c = 0; curveNode && c < int(values.size()); ++c) {
            QelAnimCurve* curve = QelAnimCurveZFCurve::Create(manager, "curve");
            if (!curve || !curveNode->ConnectToChannel(curve, c)) return nullptr;
        }
        return curveNode;
    }

    int CurveNodesIn(const QelAnimLayer* in) const { return in->GetSourceObjectCount<QelAnimCurveNode>(); }

    QelBlendShapeChannel* channel = nullptr;
    std::vector<QelShape*> shapes;
};

TEST_F(ShapeCurveTest, PropertyCurveIsMadeOnRequestAndFoundByChannel)
{
    QelProperty translation = node->LclTranslation;
    EXPECT_EQ(translation.GetCurve(base), nullptr);
    EXPECT_EQ(translation.GetCurveNode(base), nullptr); // looking does not create

    QelAnimCurve* y = translation.GetCurve(base, "Lcl Translation", "Y", true);
    ASSERT_NE(y, nullptr);
    QelAnimCurveNode* curveNode = translation.GetCurveNode(base);
    ASSERT_NE(curveNode, nullptr);
    EXPECT_EQ(curveNode->GetCurve(1), y);
    EXPECT_EQ(curveNode->GetCurveCount(0), 0);
    // The short name designates the same node; another call finds rather than makes.
    EXPECT_EQ(translation.GetCurve(base, "T", "Y", true), y);
    EXPECT_EQ(curveNode->GetCurveCount(1), 1);

    // The default channel is X, made in the same curve node.
    EXPECT_EQ(translation.GetCurve(base), nullptr);
    QelAnimCurve* x = translation.GetCurve(base, true);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(curveNode->GetCurve(0), x);
    EXPECT_EQ(translation.GetCurve(base), x);
    EXPECT_EQ(CurveNodesIn(base), 1);

    // What cannot name a curve: no layer, no curve-node name, a channel the node lacks.
    EXPECT_EQ(translation.GetCurve(nullptr, true), nullptr);
    EXPECT_EQ(translation.GetCurve(base, "", "Y", true), nullptr);
    EXPECT_EQ(translation.GetCurve(base, "T", "W", true), nullptr);
    EXPECT_EQ(QelProperty().GetCurve(base, true), nullptr);
    // Another layer has nothing of it.
    EXPECT_EQ(translation.GetCurve(layer), nullptr);
}

TEST_F(ShapeCurveTest, PropertyCurveIsNotMadeForAPropertyThatCannotBeAnimated)
{
    QelGeometry* geometry = MakeGeometry<QelGeometry>({"Smile"});
    ASSERT_NE(geometry, nullptr);
    QelProperty fixed = QelProperty::Create(geometry, QelGetStandardDataType(kQelDataTypeNumber), "Fixed", "", false,
                                            nullptr);
    ASSERT_TRUE(fixed.IsValid());
    fixed.ModifyFlag(kQelPropertyFlagAnimatable, false);
    EXPECT_EQ(fixed.GetCurve(base, true), nullptr);
    EXPECT_EQ(CurveNodesIn(base), 0);
}

TEST_F(ShapeCurveTest, ChannelCurveStatusesAndCreation)
{
    QelGeometry* geometry = MakeGeometry<QelGeometry>({"Smile", "Frown"});
    ASSERT_NE(geometry, nullptr);
    QelStatus status;

    EXPECT_EQ(geometry->GetShapeChannelCurve(0, 0, nullptr, true, &status), nullptr);
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);

    // Blend-shape index 0 is the blend shape although the skin came first; index 1 is none.
    const struct {
        int blendShape, channel;
    } bad[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& b : bad) {
        SCOPED_TRACE(testing::Message() << b.blendShape << "," << b.channel);
        status.SetCode(kQelStatusSuccess);
        EXPECT_EQ(geometry->GetShapeChannelCurve(b.blendShape, b.channel, base, true, &status), nullptr);
        EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
    }
    EXPECT_EQ(CurveNodesIn(base), 0);

    // Not animated and not asked to be: nothing, and no failure.
    status.SetCode(kQelStatusFailure);
    EXPECT_EQ(geometry->GetShapeChannelCurve(0, 0, base, false, &status), nullptr);
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(channel->DeformPercent.GetCurveNode(base), nullptr);

    // Made on request, holding the channel's weight until it gets keys.
    geometry->SetShapeDeformPercent(0, 0, 40.0);
    QelAnimCurve* curve = geometry->GetShapeChannelCurve(0, 0, base, true, &status);
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_FLOAT_EQ(curve->Evaluate(QelTime(0)), 40.0f);
    QelAnimCurveNode* curveNode = channel->DeformPercent.GetCurveNode(base);
    ASSERT_NE(curveNode, nullptr);
    EXPECT_EQ(curveNode->GetCurve(0), curve);
    EXPECT_EQ(geometry->GetShapeChannelCurve(0, 0, base), curve);
    EXPECT_EQ(geometry->GetShapeChannelCurve(0, 0, layer), nullptr);

    // A writer renaming the curve node does not hide the curve.
    curveNode->SetName("Smile");
    EXPECT_EQ(geometry->GetShapeChannelCurve(0, 0, base), curve);
}

TEST_F(ShapeCurveTest, SuffixedCurvesJoinTheShapesOwnCurveNode)
{
    QelGeometry* geometry = MakeGeometry<QelGeometry>({"Smile", "Frown"});
    ASSERT_NE(geometry, nullptr);
    QelAnimCurveNode* smile = AnimateProperty(geometry, "Smile", base, {1.0});
    QelAnimCurveNode* smileSuffixed = AnimateProperty(geometry, "Smile (Shape)", base, {2.0});
    // "Frown (Shape)" is missing: the numbered name of shape index 1 stands in.
    QelAnimCurveNode* frown = AnimateProperty(geometry, "Frown", base, {3.0});
    QelAnimCurveNode* frownNumbered = AnimateProperty(geometry, "Shape 02 (Shape)", base, {4.0});
    ASSERT_TRUE(smile && smileSuffixed && frown && frownNumbered);
    QelAnimCurve* smileOwn = smile->GetCurve(0);
    QelAnimCurve* smileMoved = smileSuffixed->GetCurve(0);
    QelAnimCurve* frownMoved = frownNumbered->GetCurve(0);
    ASSERT_EQ(CurveNodesIn(base), 4);

    geometry->MergeShapeCurves(base);

    EXPECT_EQ(CurveNodesIn(base), 2);
    EXPECT_EQ(geometry->FindProperty("Smile (Shape)").GetCurveNode(base), nullptr);
    EXPECT_EQ(geometry->FindProperty("Shape 02 (Shape)").GetCurveNode(base), nullptr);
    // Appended after what the channel held; the curves outlive the node they came from.
    ASSERT_EQ(smile->GetCurveCount(0), 2);
    EXPECT_EQ(smile->GetCurve(0, 0), smileOwn);
    EXPECT_EQ(smile->GetCurve(0, 1), smileMoved);
    ASSERT_EQ(frown->GetCurveCount(0), 2);
    EXPECT_EQ(frown->GetCurve(0, 1), frownMoved);
    EXPECT_STREQ(smileMoved->GetName(), "curve");
}

TEST_F(ShapeCurveTest, SuffixedCurveNodeOfOtherChannelsGoesWithoutMerging)
{
    QelGeometry* geometry = MakeGeometry<QelGeometry>({"Smile"});
    ASSERT_NE(geometry, nullptr);
    QelAnimCurveNode* smile = AnimateProperty(geometry, "Smile", base, {1.0});
    QelAnimCurveNode* vector = AnimateProperty(geometry, "Smile (Shape)", base, {1.0, 2.0});
    ASSERT_TRUE(smile && vector);
    geometry->MergeShapeCurves(base);
    EXPECT_EQ(smile->GetCurveCount(0), 1);
    EXPECT_EQ(CurveNodesIn(base), 1);
}

TEST_F(ShapeCurveTest, MergeLeavesAloneWhatItMustNotTouch)
{
    QelGeometry* geometry = MakeGeometry<QelGeometry>({"Smile"});
    ASSERT_NE(geometry, nullptr);
    // The shape's own property has no curve node in the layer: nothing to merge into.
    geometry->CreateShapeProperty("Smile");
    QelAnimCurveNode* suffixed = AnimateProperty(geometry, "Smile (Shape)", base, {2.0});
    ASSERT_NE(suffixed, nullptr);
    geometry->MergeShapeCurves(base);
    EXPECT_EQ(CurveNodesIn(base), 1);

    // Both animated, but in another layer than the one merged.
    QelAnimCurveNode* smile = AnimateProperty(geometry, "Smile", layer, {1.0});
    QelAnimCurveNode* other = AnimateProperty(geometry, "Smile (Shape)", layer, {2.0});
    ASSERT_TRUE(smile && other);
    geometry->MergeShapeCurves(base);
    geometry->MergeShapeCurves(nullptr);
    EXPECT_EQ(CurveNodesIn(base), 1);
    EXPECT_EQ(CurveNodesIn(layer), 2);
    EXPECT_EQ(smile->GetCurveCount(0), 1);

    // One curve node animating both properties is not destroyed as its own donor.
    geometry->FindProperty("Smile (Shape)").DisconnectSourceObject(other);
    geometry->FindProperty("Smile (Shape)").ConnectSourceObject(smile);
    other->Destroy();
    geometry->MergeShapeCurves(layer);
    EXPECT_EQ(CurveNodesIn(layer), 1);
    EXPECT_EQ(smile->GetCurveCount(0), 1);

    // Without a node the geometry merges nothing.
    node->RemoveNodeAttribute(geometry);
    ASSERT_EQ(geometry->GetNode(0), nullptr);
    QelAnimCurveNode* smileBase = AnimateProperty(geometry, "Smile", base, {1.0});
    ASSERT_NE(smileBase, nullptr);
    geometry->MergeShapeCurves(base);
    EXPECT_EQ(CurveNodesIn(base), 2);
    EXPECT_EQ(smileBase->GetCurveCount(0), 1);
}

TEST_F(ShapeCurveTest, MeshKeepsBothCurveNodes)
{
    QelMesh* mesh = MakeGeometry<QelMesh>({"Smile"});
    ASSERT_NE(mesh, nullptr);
    QelAnimCurveNode* smile = AnimateProperty(mesh, "Smile", base, {1.0});
    ASSERT_TRUE(smile && AnimateProperty(mesh, "Smile (Shape)", base, {2.0}));
    mesh->MergeShapeCurves(base);
    EXPECT_EQ(CurveNodesIn(base), 2);
    EXPECT_EQ(smile->GetCurveCount(0), 1);
}

} // namespace
