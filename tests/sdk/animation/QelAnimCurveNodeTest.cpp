// QelAnimCurveNode: typed creation, channels and their curves, names and hierarchy, evaluation
// (static values, first curve only, through the core tree), the evaluator told of connections,
// curves destroyed while connected, the core tree's borrowed and owned curves, and the property
// entry points.
#include "QelAnimLayerTestSupport.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelValueHolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QelTime kSecond(QelTime::kTicksPerSecond);

class AnimCurveNodeTest : public AnimLayerSceneTest {
protected:
    // A curve in the scene with a linear ramp (0 s, from) to (1 s, to).
    QelAnimCurve* Ramp(float from, float to)
    {
        QelAnimCurve* curve = QelAnimCurve::Create(scene, "ramp");
        if (!curve) return nullptr;
        curve->KeyAdd(QelTime(0), QelAnimCurveKey(QelTime(0), from));
        curve->KeyAdd(kSecond, QelAnimCurveKey(kSecond, to));
        for (int i = 0; i < 2; ++i) curve->KeySetInterpolation(i, ZFCurveKeyFlag::kLinear);
        return curve;
    }

    std::vector<std::string> ChannelNames(const QelAnimCurveNode* curveNode)
    {
        std::vector<std::string> names;
        for (int i = 0; i < curveNode->GetChannelsCount(); ++i) names.push_back(curveNode->GetChannelName(i).Buffer());
        return names;
    }
};

TEST_F(AnimCurveNodeTest, TypedCreationFollowsThePropertyType)
{
    node->LclTranslation.Set(QelDouble3(1, 2, 3));
    QelProperty quaternion =
        QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeLclQuaternion), "Spin", "", true);
    QelProperty matrix = QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeMatrix), "Cells", "", true);
    double cells16[16] = {};
    for (int i = 0; i < 16; ++i) cells16[i] = double(i);
    ASSERT_TRUE(matrix.Set(cells16, kQelValueMatrix, false));
    struct Case {
        QelProperty property;
        const char* name;
        int kind;
        std::vector<std::string> channels;
    };
    const std::vector<Case> cases = {
        {node->LclTranslation, "T", QelAnimCurveNode::kKindTranslation, {"X", "Y", "Z"}},
        {node->LclRotation, "R", QelAnimCurveNode::kKindRotation, {"X", "Y", "Z"}},
        {node->LclScaling, "S", QelAnimCurveNode::kKindScaling, {"X", "Y", "Z"}},
        {quaternion, "Spin", QelAnimCurveNode::kKindQuaternion, {"X", "Y", "Z", "W"}},
        {matrix, "Cells", QelAnimCurveNode::kKindOther,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"}},
        {node->Show, "Show", QelAnimCurveNode::kKindOther, {"Show"}},
    };
    for (const Case& c : cases) {
        QelAnimCurveNode* made = QelAnimCurveNode::CreateTypedCurveNode(c.property, scene);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_STREQ(made->GetName(), c.name);
        EXPECT_EQ(made->GetTransformKind(), c.kind) << c.name;
        EXPECT_EQ(ChannelNames(made), c.channels) << c.name;
        EXPECT_EQ(made->GetScene(), scene);
        EXPECT_TRUE(made->GetChannel(0).GetFlag(kQelPropertyFlagAnimatable));
    }
    QelAnimCurveNode* t = QelAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    EXPECT_FLOAT_EQ(t->GetChannelValue("Y", -1.0f), 2.0f);
    // The single channel has the property's own type and a copy of its value.
    node->Show.Set(false);
    QelAnimCurveNode* show = QelAnimCurveNode::CreateTypedCurveNode(node->Show, scene);
    EXPECT_EQ(show->GetChannel(0).GetDataType(), node->Show.GetDataType());
    EXPECT_FALSE(show->GetChannel(0).Get<bool>());
    // The matrix channels hold the cells row by row.
    QelAnimCurveNode* cells = QelAnimCurveNode::CreateTypedCurveNode(matrix, scene);
    EXPECT_FLOAT_EQ(cells->GetChannelValue("5", -1.0f), 5.0f);
    EXPECT_FLOAT_EQ(cells->GetChannelValue("B", -1.0f), 11.0f);

    EXPECT_EQ(QelAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, nullptr), nullptr);
    EXPECT_EQ(QelAnimCurveNode::CreateTypedCurveNode(QelProperty(), scene), nullptr);
    EXPECT_STREQ(QelAnimCurveNode::GetShortName(nullptr).Buffer(), "");
    EXPECT_STREQ(t->GetNameWithTypePrefix().Buffer(), "AnimCurveNode::T");
    EXPECT_EQ(manager->FindClassByFileType("AnimationCurveNode", nullptr), QelAnimCurveNode::ClassId);
}

TEST_F(AnimCurveNodeTest, ChannelsByIndexAndName)
{
    QelAnimCurveNode* made = QelAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->AddChannel("Extra", 7.0));
    ASSERT_EQ(made->GetChannelsCount(), 4);
    EXPECT_EQ(made->GetChannelIndex("Extra"), 3);
    EXPECT_EQ(made->GetChannelIndex("Nope"), -1);
    EXPECT_EQ(made->GetChannelIndex(""), 0);
    EXPECT_EQ(made->GetChannel(nullptr), made->GetChannel(0));
    EXPECT_FALSE(made->GetChannel("").IsValid());
    EXPECT_FALSE(made->GetChannel(4).IsValid());

    // A negative index stands for channel 0, except where the range is tested.
    EXPECT_TRUE(made->SetChannelValue(-1, 5.0));
    EXPECT_FLOAT_EQ(made->GetChannelValue(0, -1.0f), 5.0f);
    EXPECT_FLOAT_EQ(made->GetChannelValue(-1, -1.0f), 5.0f);
    EXPECT_STREQ(made->GetChannelName(-1).Buffer(), "");
    EXPECT_FLOAT_EQ(made->GetChannelValue(9, -1.0f), -1.0f);
    EXPECT_FALSE(made->SetChannelValue(9, 1.0));
    QelAnimCurve* curve = Ramp(0, 1);
    ASSERT_TRUE(made->ConnectToChannel(curve, 0));
    EXPECT_EQ(made->GetCurveCount(-1), 1);
    EXPECT_FALSE(made->DisconnectFromChannel(curve, -1));
    EXPECT_TRUE(made->DisconnectFromChannel(curve, 0));
    EXPECT_FALSE(made->ConnectToChannel(nullptr, 0));
    EXPECT_FALSE(made->ConnectToChannel(curve, "Nope"));

    // Only what the typed creation made stays.
    made->ResetChannels();
    EXPECT_EQ(ChannelNames(made), (std::vector<std::string>{"X", "Y", "Z"}));
}

TEST_F(AnimCurveNodeTest, CurvesPerChannelInFrontAndTheFirstOneCounts)
{
    QelAnimCurveNode* made = QelAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    QelAnimCurve* a = Ramp(0, 10);
    QelAnimCurve* b = Ramp(0, 20);
    QelAnimCurve* front = Ramp(0, 30);
    ASSERT_TRUE(made->ConnectToChannel(a, "X"));
    ASSERT_TRUE(made->ConnectToChannel(b, 0));
    ASSERT_TRUE(made->ConnectToChannel(front, 0, true));
    ASSERT_EQ(made->GetCurveCount(0), 3);
    EXPECT_EQ(made->GetCurve(0, 0), front);
    EXPECT_EQ(made->GetCurve(0, 1), a);
    EXPECT_EQ(made->GetCurve(0, 2), b);
    EXPECT_EQ(made->GetCurve(0, 3), nullptr);
    // The node is found by its property's name too.
    EXPECT_EQ(made->GetCurveCount(0, "Lcl Translation"), 3);

    made->SetChannelValue(1, 4.0);
    double values[3] = {};
    made->Evaluate(values, QelTime(kSecond.Get() / 2));
    EXPECT_DOUBLE_EQ(values[0], 15.0);
    EXPECT_DOUBLE_EQ(values[1], 4.0);
    made->Evaluate(nullptr, QelTime(0)); // nothing happens

    // Animated only when the first curve has keys.
    QelAnimCurveNode* y = QelAnimCurveNode::CreateTypedCurveNode(node->LclRotation, scene);
    QelAnimCurve* empty = QelAnimCurve::Create(scene, "empty");
    y->ConnectToChannel(empty, 0);
    y->ConnectToChannel(Ramp(0, 1), 0);
    EXPECT_FALSE(y->IsAnimated());
    EXPECT_TRUE(made->IsAnimated());
    QelTimeSpan span(QelTime(QelTime::kInfinite), QelTime(-QelTime::kInfinite));
    EXPECT_TRUE(made->GetAnimationInterval(span));
    EXPECT_EQ(span, QelTimeSpan(QelTime(0), kSecond));

    EXPECT_FALSE(made->SetQuaternionInterpolation(5));
    EXPECT_EQ(made->GetQuaternionInterpolation(), 0);
}

TEST_F(AnimCurveNodeTest, CreateCurveAndTheHierarchy)
{
    QelAnimCurveNode* made = QelAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    made->SetChannelValue(1, 6.0);
    EXPECT_EQ(made->CreateCurve(""), nullptr);
    EXPECT_EQ(made->CreateCurve("T", 7), nullptr);
    QelAnimCurve* curve = made->CreateCurve("T", 1);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(made->GetCurve(1), curve);
    EXPECT_EQ(curve->GetScene(), scene);
    EXPECT_FLOAT_EQ(QelCast<QelAnimCurveZFCurve>(curve)->GetZFCurve()->GetDefaultValue(), 6.0f);

    // A parent with a child node: composite, found by the child's name, animated through it.
    QelAnimCurveNode* parent = QelAnimCurveNode::CreateInContainer(scene, "Parent");
    ASSERT_TRUE(parent->GetRootProperty().ConnectSourceObject(made));
    EXPECT_TRUE(parent->IsComposite());
    EXPECT_EQ(parent->Find("Lcl Translation"), made);
    EXPECT_EQ(parent->Find("Parent"), parent);
    EXPECT_EQ(parent->Find(""), nullptr);
    EXPECT_FALSE(parent->IsAnimated());
    curve->KeyAddDefault(QelTime(0));
    EXPECT_TRUE(parent->IsAnimated(true));
    EXPECT_EQ(parent->GetCurveCount(1, "T"), 1);

    // Made through the parent, a curve joins the child's channel and starts at the child's value.
    made->SetChannelValue(2, -4.0);
    for (QelAnimCurve* nested : {parent->CreateCurve("Lcl Translation", 2), parent->CreateCurve("Lcl Translation", "Z")}) {
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(made->GetCurve(2), nested);
        EXPECT_FLOAT_EQ(QelCast<QelAnimCurveZFCurve>(nested)->GetZFCurve()->GetDefaultValue(), -4.0f);
        ASSERT_TRUE(made->DisconnectFromChannel(nested, 2));
        nested->Destroy();
    }
}

TEST_F(AnimCurveNodeTest, ConnectingToAPropertyTellsTheEvaluator)
{
    QelAnimCurveNode* made = base->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, base), made);
    made->ConnectToChannel(Ramp(0, 10), 0);
    EXPECT_XYZ_NEAR(evaluator->GetNodeLocalTranslation(node, kSecond, 0, false, true), 10, 0, 0);

    // Off the property: the remembered node is forgotten without being asked.
    ASSERT_TRUE(node->LclTranslation.DisconnectSourceObject(made));
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, base), nullptr);
    EXPECT_XYZ_NEAR(Translation(kSecond), 0, 0, 0);
    ASSERT_TRUE(node->LclTranslation.ConnectSourceObject(made));
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, base), made);

    // Destroying the node takes it off too.
    made->Destroy();
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, base), nullptr);
    EXPECT_XYZ_NEAR(Translation(kSecond), 0, 0, 0);

    // Also when the scene link is the last one made, and so the first one to go.
    QelAnimCurveNode* late = QelAnimCurveNode::Create(manager, "late");
    ASSERT_TRUE(node->LclRotation.ConnectSourceObject(late));
    ASSERT_TRUE(base->AddMember(late) && scene->AddMember(late));
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclRotation, base), late);
    late->Destroy();
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclRotation, base), nullptr);
}

TEST_F(AnimCurveNodeTest, ACurveDestroyedWhileConnectedLeavesTheStaticValue)
{
    node->LclRotation.Set(QelDouble3(5, 6, 7));
    QelAnimCurveNode* made = base->CreateCurveNode(node->LclRotation);
    ASSERT_NE(made, nullptr);
    QelAnimCurve* curve = Ramp(0, 90);
    made->ConnectToChannel(curve, 2);
    // Through the core tree, which borrows the curve's core.
    ASSERT_TRUE(made->SetQuaternionInterpolation(1));
    double values[3] = {};
    made->Evaluate(values, kSecond);
    EXPECT_NEAR(values[2], 90.0, 1e-6);
    ASSERT_NE(made->GetZFCurveNode(true), nullptr);

    curve->Destroy();
    EXPECT_EQ(made->GetCurveCount(2), 0);
    made->Evaluate(values, kSecond);
    EXPECT_NEAR(values[0], 5.0, 1e-6);
    EXPECT_NEAR(values[2], 7.0, 1e-6);
    // Curve by curve as well.
    made->SetQuaternionInterpolation(0);
    made->Evaluate(values, kSecond);
    EXPECT_DOUBLE_EQ(values[2], 7.0);
}

TEST_F(AnimCurveNodeTest, TheCoreTreeBorrowsCurvesAndOwnsWhatItMade)
{
    QelAnimCurveNode* made = QelAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    made->SetChannelValue(1, 3.0);
    QelAnimCurve* x = Ramp(0, 10);
    made->ConnectToChannel(x, 0);
    ZFCurveNode* tree = made->GetZFCurveNode();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetCount(), 3);
    ZFCurve* borrowed = QelCast<QelAnimCurveZFCurve>(x)->GetZFCurve();
    EXPECT_EQ(tree->Get(0)->GetCurve(), borrowed);
    ASSERT_NE(tree->Get(1)->GetCurve(), nullptr);
    EXPECT_FLOAT_EQ(tree->Get(1)->GetCurve()->GetDefaultValue(), 3.0f);

    // The channel's value comes back from the made curve; the borrowed core outlives the tree.
    tree->Get(1)->GetCurve()->SetDefaultValue(8.0f);
    made->SyncChannelValues();
    EXPECT_FLOAT_EQ(made->GetChannelValue(1, 0.0f), 8.0f);
    made->ReleaseZFCurveNode();
    EXPECT_EQ(made->GetZFCurveNode(true), nullptr);
    EXPECT_FLOAT_EQ(x->Evaluate(kSecond), 10.0f);
    EXPECT_EQ(borrowed->GetKeyCount(), 2);

    // A single channel's curve sits on the tree itself.
    QelTestObject* object = NewTestObject("object");
    QelProperty size = object->FindProperty("Size");
    QelAnimCurveNode* scalar = QelAnimCurveNode::CreateTypedCurveNode(size, scene);
    ZFCurveNode* single = scalar->GetZFCurveNode();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetCount(), 0);
    ASSERT_NE(single->GetCurve(), nullptr);
    EXPECT_FLOAT_EQ(single->GetCurve()->GetDefaultValue(), float(kTestSizeDefault));
}

TEST_F(AnimCurveNodeTest, AValueTreeIsTheCoreTreeATypedNodeBuildsWithoutASceneObject)
{
    node->LclTranslation.Set(QelDouble3(1, 2, 3));
    node->LclRotation.Set(QelDouble3(10, 20, 30));
    node->Visibility.Set(0.25);
    QelProperty matrix = QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeMatrix), "Cells", "", true);
    double cells16[16] = {};
    for (int i = 0; i < 16; ++i) cells16[i] = 0.5 * i;
    ASSERT_TRUE(matrix.Set(cells16, kQelValueMatrix, false));
    QelProperty flag = QelProperty::Create(node, QelGetStandardDataType(kQelDataTypeBool), "Flag", "", true);
    flag.Set(true);
    // Name, type, layer type and each curve's default, children first to last.
    auto describe = [](const ZFCurveNode* tree) {
        std::string text = std::string(tree->GetName()) + " " + tree->GetTypeName() + " " +
                           std::to_string(tree->GetLayerType());
        auto value = [](const ZFCurveNode* n) {
            return n->GetCurve() ? std::to_string(n->GetCurve()->GetDefaultValue()) : std::string("none");
        };
        if (tree->GetCount() == 0) return text + " = " + value(tree);
        for (int i = 0; i < tree->GetCount(); ++i)
            text += std::string(" ") + tree->Get(i)->GetName() + "=" + value(tree->Get(i));
        return text;
    };
    const int members = scene->GetSourceObjectCount<QelObject>();
    for (const QelProperty& property :
         {node->LclTranslation, node->LclRotation, node->LclScaling, node->Visibility, matrix, flag}) {
        ZFCurveNode* tree = QelAnimCurveNode::CreateValueTree(property);
        ASSERT_NE(tree, nullptr) << property.GetName().Buffer();
        EXPECT_EQ(scene->GetSourceObjectCount<QelObject>(), members) << "no scene object is made";
        QelAnimCurveNode* typed = QelAnimCurveNode::CreateTypedCurveNode(property, scene);
        EXPECT_EQ(describe(tree), describe(typed->GetZFCurveNode())) << property.GetName().Buffer();
        typed->Destroy();
        ZFCurveNode::Destroy(tree);
    }
    EXPECT_EQ(QelAnimCurveNode::CreateValueTree(QelProperty()), nullptr);
}

TEST_F(AnimCurveNodeTest, GatheringAndThePropertyEntryPoints)
{
    QelAnimCurveNode* t = node->LclTranslation.GetCurveNode(base, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(node->LclTranslation.GetCurveNode(base), t);
    EXPECT_EQ(node->LclRotation.GetCurveNode(base), nullptr);
    EXPECT_EQ(node->LclRotation.GetCurveNode(nullptr, true), nullptr);
    EXPECT_EQ(QelProperty().GetCurveNode(base, true), nullptr);
    QelAnimCurveNode* r = node->LclRotation.CreateCurveNode(layer);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(node->LclRotation.CreateCurveNode(nullptr), nullptr);

    QelAnimCurve* a = Ramp(1, 2);
    QelAnimCurve* b = Ramp(3, 4);
    QelAnimCurve* c = Ramp(5, 6);
    t->ConnectToChannel(a, 2);
    t->ConnectToChannel(b, 2);
    r->ConnectToChannel(c, 0);
    QelArray<QelAnimCurve*> curves;
    QelAnimCurveNode::GetAllCurves(stack, curves);
    ASSERT_EQ(curves.GetCount(), 3);
    EXPECT_EQ(curves[0], a);
    EXPECT_EQ(curves[1], b);
    EXPECT_EQ(curves[2], c);
    QelAnimCurveNode::GetAllCurves(node, stack, curves);
    EXPECT_EQ(curves.GetCount(), 3);
    QelAnimCurveNode::GetAllCurves(scene, stack, curves);
    EXPECT_EQ(curves.GetCount(), 0);

    // The property's value at a time: through the manager's default evaluator, which sees static
    // values only, while the node is in no scene; through the scene's once it is.
    EXPECT_DOUBLE_EQ(node->LclTranslation.EvaluateValue(kSecond)->Get<QelDouble3>()[2], 0.0);
    ASSERT_TRUE(scene->AddMember(node));
    const QelValueHolder* value = node->LclTranslation.EvaluateValue(kSecond);
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->Get<QelDouble3>()[2], 2.0);
}

TEST_F(AnimCurveNodeTest, TheDefaultEvaluatorForgetsACurveNodeThatGoes)
{
    // The node is in no scene: its properties answer through the manager's default evaluator.
    QelAnimCurveNode* made = node->LclScaling.GetCurveNode(base, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(node->LclScaling.GetCurveNode(base), made);
    made->Destroy();
    EXPECT_EQ(node->LclScaling.GetCurveNode(base), nullptr);
}

} // namespace
