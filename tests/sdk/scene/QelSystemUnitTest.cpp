#include "QelNodeTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"

#include "sdk/core/QelMatrix.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSystemUnit.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

QelVector4 Xyz(const QelVector4& v) { return QelVector4(v.x, v.y, v.z, 0); }
QelVector4 Read(const QelProperty& p) { return Xyz(QelVector4(p.Get<QelDouble3>())); }
void Write(QelProperty& p, double x, double y, double z) { p.Set(QelDouble3(x, y, z)); }

TEST(QelSystemUnit, NamesLabelsAndPredefinedOrder)
{
    struct Case {
        double scale, multiplier;
        const char *name, *abbreviation, *label;
    };
    const Case cases[] = {
        {10.0, 1.0, "decimeter", "dm", "Decimeters"},       {10.0, 2.0, "custom unit", "custom unit", "Custom unit"},
        {2.54, 1.0, "inch", "in", "Inches"},                {3.0, 1.0, "custom unit", "custom unit", "Custom unit"},
        {160934.4, 1.0, "mile", "mi", "Miles"},             {0.1000005, 1.0, "millimeter", "mm", "Millimeters"},
    };
    for (const Case& c : cases) {
        const QelSystemUnit unit(c.scale, c.multiplier);
        EXPECT_STREQ(unit.GetUnitName().Buffer(), c.name);
        EXPECT_STREQ(unit.GetUnitName(true).Buffer(), c.abbreviation);
        EXPECT_STREQ(unit.GetUnitLabel().Buffer(), c.label);
    }
    const double order[] = {0.1, 1.0, 10.0, 100.0, 100000.0, 2.54, 30.48, 91.44, 160934.4};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(QelSystemUnit::PredefinedUnits[i].GetScaleFactor(), order[i]);
        EXPECT_EQ(QelSystemUnit::PredefinedUnits[i].GetMultiplier(), 1.0);
    }
    const QelSystemUnitConversionOptions& all = QelSystemUnit::DefaultConversionOptions;
    EXPECT_TRUE(all.AdjustUninheritedScaling && all.AdjustLimits && all.AdjustClusters && all.AdjustLightIntensity &&
                all.AdjustPhotometricProperties && all.AdjustCameraClipPlanes);
}

TEST(QelSystemUnit, EqualityAndConversionFactors)
{
    EXPECT_EQ(QelSystemUnit(1.0000005), QelSystemUnit::Centimeter);
    EXPECT_NE(QelSystemUnit(1.000002), QelSystemUnit::Centimeter);
    EXPECT_NE(QelSystemUnit(1.0, 1.00001), QelSystemUnit::Centimeter);
    EXPECT_EQ(QelSystemUnit::Meter.GetConversionFactorTo(QelSystemUnit::Centimeter), 100.0);
    EXPECT_EQ(QelSystemUnit::Centimeter.GetConversionFactorFrom(QelSystemUnit::Meter), 100.0);
    EXPECT_DOUBLE_EQ(QelSystemUnit::Inch.GetConversionFactorTo(QelSystemUnit::Foot), 1.0 / 12.0);
    // A zero scale factor counts as a signed epsilon: the factor is never 0.
    EXPECT_EQ(QelSystemUnit(0.0).GetConversionFactorTo(QelSystemUnit::Centimeter), -2.220446049250313e-16);
    EXPECT_EQ(QelSystemUnit(1e-20).GetConversionFactorTo(QelSystemUnit::Centimeter), 2.220446049250313e-16);
}

class SystemUnitTest : public NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        root = NewNode("Root");
        top = Child(root, "Top");
        deep = Child(top, "Deep");
        rrs = Child(top, "Rrs");
        Write(top->LclTranslation, 1, 2, 3);
        Write(top->LclRotation, 10, 20, 30);
        Write(top->LclScaling, 1, 2, 0.5);
        top->SetRotationPivot(0, QelVector4(0.5, -1, 2, 1));
        top->SetRotationOffset(0, QelVector4(1, 0, 0, 1));
        top->SetScalingPivot(0, QelVector4(0, 3, 1, 1));
        top->SetScalingOffset(0, QelVector4(0, 0, -2, 1));
        Write(deep->LclTranslation, 4, 5, 6);
        Write(deep->LclScaling, 2, 2, 2);
        Write(rrs->LclScaling, 3, 3, 3);
        rrs->SetTransformationInheritType(2);
    }

    QelNode* Child(QelNode* parent, const char* name)
    {
        QelNode* node = NewNode(name);
        parent->AddChild(node);
        return node;
    }

    QelNode* root = nullptr;
    QelNode* top = nullptr;
    QelNode* deep = nullptr;
    QelNode* rrs = nullptr;
};

// Every node of a chain below a scaled top-level node lands f times as far after conversion,
// whichever nodes in the chain drop their parent's scaling ("InheritType" 2).
TEST_F(SystemUnitTest, NodesThatDropTheirParentsScalingAreScaledOnce)
{
    struct Case {
        const char* what;
        int inherit[3]; // of the three nodes below the top-level node, outermost first
    } const cases[] = {
        {"the issue's chain: only the grandchild drops its parent's scaling", {0, 2, 0}},
        {"the child drops it", {2, 0, 0}},
        {"child and grandchild drop it", {2, 2, 0}},
        {"all three drop it", {2, 2, 2}},
        {"RSrs between", {1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelNode* chainTop = Child(root, "ChainTop");
        Write(chainTop->LclScaling, 2, 2, 2);
        Write(chainTop->LclRotation, 0, 30, 0);
        QelNode* chain[3];
        QelNode* parent = chainTop;
        for (int i = 0; i < 3; ++i) {
            chain[i] = Child(parent, "Chain");
            chain[i]->SetTransformationInheritType(c.inherit[i]);
            Write(chain[i]->LclTranslation, i == 1 ? 0 : 1, i == 1 ? 1 : 0, 0.5 * i);
            Write(chain[i]->LclScaling, 1, 1.5, 1);
            parent = chain[i];
        }
        const QelVector4 point(1, 1, 1, 1);
        QelVector4 before[3];
        for (int i = 0; i < 3; ++i) before[i] = chain[i]->EvaluateGlobalTransform().TransformPoint(point);
        ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertChildren(root, QelSystemUnit::Meter,
                                                              QelSystemUnit::DefaultConversionOptions));
        for (int i = 0; i < 3; ++i) {
            const QelVector4 after = chain[i]->EvaluateGlobalTransform().TransformPoint(point);
            EXPECT_NEAR((Xyz(after) - Xyz(before[i]) * 100.0).Length(), 0.0, 1e-9) << i;
        }
        chainTop->Destroy(true);
        // The fixture's own nodes were converted too: back to metres for the next case.
        ASSERT_TRUE(QelSystemUnit::Meter.ConvertChildren(root, QelSystemUnit::Centimeter,
                                                         QelSystemUnit::DefaultConversionOptions));
    }

    // The numbers: Deep's local point (1, 1, 1) at (4, 4, 2) m is at (400, 400, 200) cm.
    QelNode* scaledTop = Child(root, "ScaledTop");
    Write(scaledTop->LclScaling, 2, 2, 2);
    QelNode* mid = Child(scaledTop, "Mid");
    Write(mid->LclTranslation, 1, 0, 0);
    QelNode* deepest = Child(mid, "Deepest");
    deepest->SetTransformationInheritType(2);
    Write(deepest->LclTranslation, 0, 1, 0);
    const QelVector4 local(1, 1, 1, 1);
    EXPECT_NEAR((Xyz(deepest->EvaluateGlobalTransform().TransformPoint(local)) - QelVector4(4, 4, 2, 0)).Length(), 0,
                1e-12);
    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertChildren(root, QelSystemUnit::Meter,
                                                          QelSystemUnit::DefaultConversionOptions));
    EXPECT_NEAR((Xyz(deepest->EvaluateGlobalTransform().TransformPoint(local)) - QelVector4(400, 400, 200, 0)).Length(),
                0, 1e-9);
    EXPECT_EQ(Read(deepest->LclScaling), QelVector4(1, 1, 1, 0));
}

TEST_F(SystemUnitTest, MetresToCentimetresScalesTheTopLevelOnly)
{
    const QelAffineMatrix topBefore = top->EvaluateLocalTransform();
    const QelVector4 deepWorld = deep->EvaluateGlobalTransform().GetTranslation();
    const QelVector4 somePoint(1, -2, 3, 0);
    const QelVector4 pointWorld = deep->EvaluateGlobalTransform().TransformPoint(somePoint);

    QelStatus status;
    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertChildren(root, QelSystemUnit::Meter,
                                                          QelSystemUnit::DefaultConversionOptions, &status));
    EXPECT_EQ(Read(top->LclTranslation), QelVector4(100, 200, 300, 0));
    EXPECT_EQ(Read(top->LclScaling), QelVector4(100, 200, 50, 0));
    EXPECT_EQ(Read(top->LclRotation), QelVector4(10, 20, 30, 0));
    // Deeper nodes keep their local values, except those that do not inherit scaling.
    EXPECT_EQ(Read(deep->LclTranslation), QelVector4(4, 5, 6, 0));
    EXPECT_EQ(Read(deep->LclScaling), QelVector4(2, 2, 2, 0));
    EXPECT_EQ(Read(rrs->LclScaling), QelVector4(300, 300, 300, 0));

    // The pivots were recomputed so the top-level node is exactly the scaled one.
    QelAffineMatrix fs;
    fs.data[0] = fs.data[5] = fs.data[10] = 100;
    EXPECT_EQ(top->EvaluateLocalTransform(QelTime(QelTime::kInfinite), 0, false, true), fs * topBefore);
    EXPECT_EQ(Xyz(deep->EvaluateGlobalTransform().GetTranslation()), Xyz(deepWorld * 100.0));
    EXPECT_EQ(Xyz(deep->EvaluateGlobalTransform().TransformPoint(somePoint)), Xyz(pointWorld * 100.0));
}

TEST_F(SystemUnitTest, ThePivotAdjustmentHoldsForAnyRotationOrderAndPreRotation)
{
    top->SetRotationOrder(0, 4);
    top->SetPreRotation(0, QelVector4(0, 30, 0, 0));
    top->SetPostRotation(0, QelVector4(15, 0, 0, 0));
    top->SetRotationActive(true);
    const QelAffineMatrix before = top->EvaluateLocalTransform();
    ASSERT_TRUE(QelSystemUnit::Millimeter.ConvertChildren(root, QelSystemUnit::Inch));
    const double f = 25.4;
    QelAffineMatrix fs;
    fs.data[0] = fs.data[5] = fs.data[10] = f;
    const QelAffineMatrix after = top->EvaluateLocalTransform(QelTime(QelTime::kInfinite), 0, false, true);
    EXPECT_EQ(after.Compare(fs * before, 1e-9), 0);
}

TEST_F(SystemUnitTest, NodeAdjustmentsFollowTheOptions)
{
    QelNodeLimits limits(deep);
    limits.SetMin(0, QelVector4(-1, -2, -3, 1));
    limits.SetMax(0, QelVector4(1, 2, 3, 1));
    limits.SetMin(1, QelVector4(-10, -10, -10, 1));
    limits.SetMax(2, QelVector4(2, 2, 2, 1));
    QelCamera* camera = QelCamera::Create(manager, "Camera");
    ASSERT_NE(camera, nullptr);
    deep->SetNodeAttribute(camera);
    const double nearPlane = camera->NearPlane.Get<double>(), farPlane = camera->FarPlane.Get<double>();

    QelSystemUnitConversionOptions options;
    options.AdjustCameraClipPlanes = false;
    options.AdjustUninheritedScaling = false;
    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertChildren(root, QelSystemUnit::Decimeter, options));
    EXPECT_EQ(limits.GetMin(0), QelVector4(-10, -20, -30, 1));
    EXPECT_EQ(limits.GetMax(0), QelVector4(10, 20, 30, 1));
    EXPECT_EQ(limits.GetMin(1), QelVector4(-10, -10, -10, 1)); // angles are not lengths
    EXPECT_EQ(limits.GetMax(2), QelVector4(20, 20, 20, 1));
    EXPECT_EQ(camera->NearPlane.Get<double>(), nearPlane);
    EXPECT_EQ(Read(rrs->LclScaling), QelVector4(3, 3, 3, 0));

    options = QelSystemUnitConversionOptions();
    options.AdjustLimits = false;
    ASSERT_TRUE(QelSystemUnit::Millimeter.ConvertChildren(root, QelSystemUnit::Centimeter, options));
    EXPECT_EQ(limits.GetMax(2), QelVector4(20, 20, 20, 1));
    EXPECT_DOUBLE_EQ(camera->NearPlane.Get<double>(), nearPlane * 10);
    EXPECT_DOUBLE_EQ(camera->FarPlane.Get<double>(), farPlane * 10);
}

TEST_F(SystemUnitTest, UnusableUnitsAreRefusedAndChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QelSystemUnit bad[] = {QelSystemUnit(0.0), QelSystemUnit(-100.0), QelSystemUnit(nan), QelSystemUnit(inf),
                                 QelSystemUnit(100.0, 0.0), QelSystemUnit(100.0, -1.0)};
    for (const QelSystemUnit& unit : bad) {
        QelStatus status;
        EXPECT_FALSE(QelSystemUnit::Centimeter.ConvertChildren(root, unit, QelSystemUnit::DefaultConversionOptions,
                                                               &status));
        EXPECT_EQ(status.GetCode(), kQelStatusInvalidParameter);
        status.SetCode(kQelStatusSuccess);
        const QelSystemUnitConversionOptions& options = QelSystemUnit::DefaultConversionOptions;
        EXPECT_FALSE(unit.ConvertChildren(root, QelSystemUnit::Meter, options, &status));
        EXPECT_EQ(status.GetCode(), kQelStatusInvalidParameter);
    }
    EXPECT_FALSE(QelSystemUnit(1.0, -2.0).ApplyMultiplier(root, true));
    EXPECT_EQ(Read(top->LclTranslation), QelVector4(1, 2, 3, 0));
    EXPECT_EQ(Read(top->LclScaling), QelVector4(1, 2, 0.5, 0));
    EXPECT_EQ(Read(rrs->LclScaling), QelVector4(3, 3, 3, 0));
    // Equal units: nothing to do, and no failure.
    EXPECT_TRUE(QelSystemUnit::Meter.ConvertChildren(root, QelSystemUnit(100.0000001)));
    EXPECT_EQ(Read(top->LclTranslation), QelVector4(1, 2, 3, 0));
}

TEST_F(SystemUnitTest, MultiplierScalesChildrenOrTheNode)
{
    QelSystemUnit::Centimeter.ApplyMultiplier(root, true); // multiplier 1: nothing
    EXPECT_EQ(Read(top->LclScaling), QelVector4(1, 2, 0.5, 0));
    const QelSystemUnit doubled(1.0, 2.0);
    EXPECT_TRUE(doubled.ApplyMultiplier(root, true));
    EXPECT_EQ(Read(top->LclScaling), QelVector4(2, 4, 1, 0));
    EXPECT_EQ(Read(root->LclScaling), QelVector4(1, 1, 1, 0));
    EXPECT_TRUE(doubled.ApplyMultiplier(deep, false));
    EXPECT_EQ(Read(deep->LclScaling), QelVector4(4, 4, 4, 0));
}

class SystemUnitSceneTest : public NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
        settings = scene->GetGlobalSettings();
        ASSERT_NE(settings, nullptr);
        top = NewNode("Top");
        scene->GetRootNode()->AddChild(top);
        Write(top->LclTranslation, 1, 2, 3);
    }

    QelScene* scene = nullptr;
    QelGlobalSettings* settings = nullptr;
    QelNode* top = nullptr;
};

TEST_F(SystemUnitSceneTest, ConvertSceneRecordsTheUnitBeforeAndAfter)
{
    ASSERT_TRUE(settings->SetSystemUnit(QelSystemUnit::Meter));
    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertScene(scene));
    EXPECT_EQ(Read(top->LclTranslation), QelVector4(100, 200, 300, 0));
    EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Centimeter);
    EXPECT_EQ(settings->GetOriginalSystemUnit(), QelSystemUnit::Meter);

    // Already in the target unit: no node changes, the settings are still written.
    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertScene(scene));
    EXPECT_EQ(Read(top->LclTranslation), QelVector4(100, 200, 300, 0));
    EXPECT_EQ(settings->GetOriginalSystemUnit(), QelSystemUnit::Centimeter);

    QelStatus status;
    EXPECT_FALSE(QelSystemUnit(-1.0).ConvertScene(scene, QelSystemUnit::DefaultConversionOptions, &status));
    EXPECT_EQ(status.GetCode(), kQelStatusInvalidParameter);
    EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Centimeter);
    EXPECT_EQ(Read(top->LclTranslation), QelVector4(100, 200, 300, 0));
    EXPECT_FALSE(QelSystemUnit::Meter.ConvertScene(nullptr));
}

QelTime UnitSeconds(double s) { return QelTime(int64_t(s * double(QelTime::kTicksPerSecond))); }

// Curves on channels 0..2 of the property in the layer: key 0 s holds the static value, 1 s ten
// times it, 2 s minus five times it.
void Animate(QelProperty& property, QelAnimLayer* layer, QelAnimCurve* (&curves)[3])
{
    QelAnimCurveNode* curveNode = property.GetCurveNode(layer, true);
    ASSERT_NE(curveNode, nullptr);
    const QelDouble3 value = property.Get<QelDouble3>();
    for (int c = 0; c < 3; ++c) {
        curves[c] = curveNode->CreateCurve(curveNode->GetName(), c);
        ASSERT_NE(curves[c], nullptr);
        for (int key = 0; key < 3; ++key)
            curves[c]->KeySetValue(curves[c]->KeyAddDefault(UnitSeconds(key)),
                                   float(value.data[c] * (key == 0 ? 1 : key == 1 ? 10 : -5)));
    }
}

TEST_F(SystemUnitSceneTest, AnimatedTopLevelTranslationAndScalingFollowTheUnit)
{
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(scene, "Base");
    ASSERT_TRUE(stack && layer && stack->AddMember(layer));
    scene->SetCurrentAnimationStack(stack);
    ASSERT_TRUE(settings->SetSystemUnit(QelSystemUnit::Meter));
    Write(top->LclRotation, 10, 20, 30);
    Write(top->LclScaling, 1, 2, 0.5);
    top->SetRotationPivot(0, QelVector4(0.5, -1, 2, 1));
    top->SetRotationOffset(0, QelVector4(1, 0, 0, 1));
    top->SetScalingPivot(0, QelVector4(0, 3, 1, 1));
    QelNode* deep = NewNode("Deep");
    top->AddChild(deep);
    Write(deep->LclTranslation, 4, 5, 6);
    QelNode* rrs = NewNode("Rrs");
    top->AddChild(rrs);
    rrs->SetTransformationInheritType(2);
    Write(rrs->LclScaling, 3, 3, 3);
    QelAnimCurve* translation[3];
    QelAnimCurve* scaling[3];
    QelAnimCurve* deepTranslation[3];
    QelAnimCurve* rrsScaling[3];
    Animate(top->LclTranslation, layer, translation);
    Animate(top->LclScaling, layer, scaling);
    Animate(deep->LclTranslation, layer, deepTranslation);
    Animate(rrs->LclScaling, layer, rrsScaling);

    const QelVector4 point(1, -2, 3, 1);
    const double times[] = {0.0, 0.5, 1.0};
    std::vector<QelVector4> before;
    for (double t : times)
        for (QelNode* node : {top, deep, rrs}) before.push_back(node->EvaluateGlobalTransform(UnitSeconds(t)).TransformPoint(point));

    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertScene(scene));
    EXPECT_EQ(translation[1]->KeyGetValue(1), 2000.0f);
    EXPECT_EQ(scaling[2]->KeyGetValue(2), -250.0f);
    EXPECT_DOUBLE_EQ(top->LclTranslation.GetCurveNode(layer, false)->GetChannel(2).Get<double>(), 300.0);
    // Below the top level only the scaling of a node that does not inherit it follows.
    EXPECT_EQ(deepTranslation[0]->KeyGetValue(1), 40.0f);
    EXPECT_EQ(rrsScaling[0]->KeyGetValue(1), 3000.0f);
    size_t i = 0;
    for (double t : times)
        for (QelNode* node : {top, deep, rrs}) {
            const QelVector4 after = node->EvaluateGlobalTransform(UnitSeconds(t)).TransformPoint(point);
            const QelVector4 expected = before[i++] * 100.0;
            SCOPED_TRACE(std::string(node->GetName()) + " at " + std::to_string(t));
            EXPECT_NEAR(after.x, expected.x, 1e-3);
            EXPECT_NEAR(after.y, expected.y, 1e-3);
            EXPECT_NEAR(after.z, expected.z, 1e-3);
        }
}

TEST_F(SystemUnitSceneTest, ConversionCarriedByARootUtilityNode)
{
    QelNode* carrier = NewNode("Qel_Root_Unit");
    scene->GetRootNode()->AddChild(carrier);
    QelNode* below = NewNode("Below");
    carrier->AddChild(below);
    Write(below->LclTranslation, 1, 1, 1);
    ASSERT_TRUE(settings->SetSystemUnit(QelSystemUnit::Inch));
    settings->SetOriginalSystemUnit(QelSystemUnit::Foot);

    QelNode* plain = NewNode("Other");
    EXPECT_FALSE(QelSystemUnit::Centimeter.ConvertScene(scene, plain));
    EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Inch);

    QelPose* pose = QelPose::Create(scene, "Bind");
    ASSERT_NE(pose, nullptr);
    const QelMatrix global(QelVector4(1, 2, 3, 1), QelVector4(0, 0, 0, 0), QelVector4(1, 1, 1, 1));
    ASSERT_EQ(pose->Add(below, global), 0);

    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertScene(scene, carrier));
    EXPECT_EQ(Read(carrier->LclScaling), QelVector4(2.54, 2.54, 2.54, 0));
    EXPECT_EQ(pose->GetMatrix(0).GetRow(3), QelVector4(2.54, 5.08, 7.62, 1));
    // The carrier scales what is below it; below stays as it was.
    EXPECT_EQ(Read(below->LclTranslation), QelVector4(1, 1, 1, 0));
    EXPECT_EQ(settings->GetSystemUnit(), QelSystemUnit::Centimeter);
    EXPECT_EQ(settings->GetOriginalSystemUnit(), QelSystemUnit::Foot);
}

} // namespace

namespace {

TEST_F(SystemUnitTest, LightLengthsAreScaled)
{
    // A light carrying two of the length properties; the others are absent and skipped.
    QelLight* light = QelLight::Create(manager, "Light");
    ASSERT_NE(light, nullptr);
    QelProperty radius = QelProperty::Create(light, QelGetStandardDataType(kQelDataTypeNumber), "disc_radius");
    QelProperty axis = QelProperty::Create(light, QelGetStandardDataType(kQelDataTypeVector), "cylinder_axis");
    radius.Set(1.5);
    axis.Set(QelDouble3(0, 1, 2));
    deep->SetNodeAttribute(light);
    ASSERT_EQ(deep->GetTypedAttribute(kQelNodeGetLight), light);

    QelSystemUnitConversionOptions options;
    options.AdjustPhotometricProperties = false;
    ASSERT_TRUE(QelSystemUnit::Millimeter.ConvertChildren(root, QelSystemUnit::Centimeter, options));
    EXPECT_EQ(radius.Get<double>(), 1.5);
    ASSERT_TRUE(QelSystemUnit::Millimeter.ConvertChildren(root, QelSystemUnit::Centimeter));
    EXPECT_DOUBLE_EQ(radius.Get<double>(), 15);
    EXPECT_EQ(Read(axis), QelVector4(0, 10, 20, 0));
}

} // namespace

namespace {

// A mesh under a top-level node, skinned to a two-bone arm under the same node, bound in the rest
// posture and then posed; a second top-level node shares the mesh (and so its skin).
class SystemUnitSkinTest : public SystemUnitSceneTest {
protected:
    void SetUp() override
    {
        SystemUnitSceneTest::SetUp();
        QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
        QelAnimLayer* layer = QelAnimLayer::CreateInContainer(scene, "Base");
        ASSERT_TRUE(stack && layer && stack->AddMember(layer));
        scene->SetCurrentAnimationStack(stack);
        ASSERT_TRUE(settings->SetSystemUnit(QelSystemUnit::Meter));

        // Uniform scaling keeps every global free of shear, which cluster matrices cannot hold.
        Write(top->LclRotation, 0, 0, 30);
        Write(top->LclScaling, 2, 2, 2);
        top->SetRotationPivot(0, QelVector4(0.5, 0, 0, 1));
        body = Add(top, "Body");
        arm = Add(top, "Arm");
        hand = Add(arm, "Hand");
        instance = Add(scene->GetRootNode(), "Instance");
        ASSERT_TRUE(scene->AddNode(top));
        Write(body->LclTranslation, 0, 1, 0);
        Write(arm->LclTranslation, 1, 0, 0);
        Write(hand->LclTranslation, 0, 2, 0);

        mesh = QelMesh::Create(manager, "Mesh");
        skin = QelSkin::Create(manager, "Skin");
        ASSERT_TRUE(mesh && skin && mesh->InitControlPoints(4));
        const QelVector4 points[] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {1, 2, 1, 1}, {0, 3, -1, 1}};
        for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(points[i], i);
        ASSERT_TRUE(body->AddNodeAttribute(mesh) && instance->AddNodeAttribute(mesh));
        ASSERT_EQ(mesh->AddDeformer(skin), 0);
        clusters[0] = Bind(arm, {{0, 1.0}, {1, 0.5}, {2, 0.25}});
        clusters[1] = Bind(hand, {{1, 0.5}, {2, 0.75}, {3, 1.0}});

        Write(arm->LclRotation, 0, 0, 45);
        Write(hand->LclRotation, 30, 0, 10);
        Write(hand->LclTranslation, 0, 2.5, 0);
    }

    QelNode* Add(QelNode* parent, const char* name)
    {
        QelNode* node = NewNode(name);
        EXPECT_TRUE(node && parent->AddChild(node) && scene->AddNode(node));
        return node;
    }

    QelCluster* Bind(QelNode* bone, std::initializer_list<std::pair<int, double>> influences)
    {
        QelCluster* cluster = QelCluster::Create(manager, bone->GetName());
        EXPECT_NE(cluster, nullptr);
        if (!cluster) return nullptr;
        cluster->SetLink(bone);
        cluster->SetMode(kQelClusterNormalize);
        for (const auto& [index, weight] : influences) cluster->AddIndexAndWeight(index, weight);
        cluster->SetTransformMatrix(body->EvaluateGlobalTransform());
        cluster->SetTransformLinkMatrix(bone->EvaluateGlobalTransform());
        cluster->SetTransformAssociateModelMatrix(top->EvaluateGlobalTransform());
        EXPECT_TRUE(skin->AddCluster(cluster));
        return cluster;
    }

    // The mesh's points skinned with the type, in scene coordinates or, given the mesh's global
    // matrix, in the mesh's own space.
    std::vector<QelVector4> Skinned(int type, bool meshSpace)
    {
        skin->SetSkinningType(type);
        std::vector<QelVector4> points(mesh->GetControlPoints(), mesh->GetControlPoints() + 4);
        const QelAffineMatrix position = body->EvaluateGlobalTransform();
        QelDeformationEvaluator evaluator;
        EXPECT_TRUE(evaluator.Initialize(body, mesh));
        EXPECT_TRUE(evaluator.ApplySkin(points.data(), QelTime(0), meshSpace ? &position : nullptr));
        return points;
    }

    // Transform, link and associate-model matrices of both clusters.
    std::vector<QelAffineMatrix> ClusterMatrices() const
    {
        std::vector<QelAffineMatrix> matrices;
        for (const QelCluster* cluster : clusters) {
            matrices.push_back(cluster->GetTransformMatrix());
            matrices.push_back(cluster->GetTransformLinkMatrix());
            matrices.push_back(cluster->GetTransformAssociateModelMatrix());
        }
        return matrices;
    }

    QelNode* body = nullptr;
    QelNode* arm = nullptr;
    QelNode* hand = nullptr;
    QelNode* instance = nullptr;
    QelMesh* mesh = nullptr;
    QelSkin* skin = nullptr;
    QelCluster* clusters[2] = {};
};

TEST_F(SystemUnitSkinTest, SkinnedPointsFollowTheUnitAndClustersAreScaledOnce)
{
    // Scene space: linear skinning carries the whole scaling. Mesh space: every skinning type
    // gives the points it gave before (dual quaternions drop scaling, so only there).
    struct Case {
        int type;
        bool meshSpace;
        double factor;
    };
    const Case cases[] = {{kQelSkinningLinear, false, 100.0},
                          {kQelSkinningLinear, true, 1.0},
                          {kQelSkinningDualQuaternion, true, 1.0}};
    std::vector<std::vector<QelVector4>> before;
    for (const Case& c : cases) before.push_back(Skinned(c.type, c.meshSpace));
    const std::vector<QelAffineMatrix> matricesBefore = ClusterMatrices();
    // The posed arm must deform the mesh, or scaled cluster matrices would go unnoticed.
    ASSERT_NE(Xyz(before[0][2]), Xyz(body->EvaluateGlobalTransform().TransformPoint(QelVector4(1, 2, 1, 1))));

    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertScene(scene));
    QelAffineMatrix fs;
    fs.data[0] = fs.data[5] = fs.data[10] = 100;
    const std::vector<QelAffineMatrix> matricesAfter = ClusterMatrices();
    for (size_t i = 0; i < matricesAfter.size(); ++i)
        EXPECT_EQ(matricesAfter[i].Compare(fs * matricesBefore[i], 1e-9), 0) << "matrix " << i;
    for (size_t t = 0; t < std::size(cases); ++t) {
        const std::vector<QelVector4> after = Skinned(cases[t].type, cases[t].meshSpace);
        for (size_t p = 0; p < after.size(); ++p) {
            SCOPED_TRACE("case " + std::to_string(t) + " point " + std::to_string(p));
            EXPECT_NEAR(after[p].x, before[t][p].x * cases[t].factor, 1e-9);
            EXPECT_NEAR(after[p].y, before[t][p].y * cases[t].factor, 1e-9);
            EXPECT_NEAR(after[p].z, before[t][p].z * cases[t].factor, 1e-9);
        }
    }
}

TEST_F(SystemUnitSkinTest, ClustersStayWhenTheOptionIsOff)
{
    const std::vector<QelAffineMatrix> matricesBefore = ClusterMatrices();
    QelSystemUnitConversionOptions options;
    options.AdjustClusters = false;
    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertScene(scene, options));
    EXPECT_EQ(Read(top->LclTranslation), QelVector4(100, 200, 300, 0));
    const std::vector<QelAffineMatrix> matricesAfter = ClusterMatrices();
    for (size_t i = 0; i < matricesAfter.size(); ++i) EXPECT_EQ(matricesAfter[i], matricesBefore[i]) << i;
}

TEST_F(SystemUnitSkinTest, BindPoseEntriesInSceneSpaceAreScaledOnceAndMovedToTheEnd)
{
    auto matrix = [](double x, double y, double z, double angle) {
        return QelMatrix(QelVector4(x, y, z, 1), QelVector4(angle, 0, 0, 0), QelVector4(1, 2, 1, 1));
    };
    const QelMatrix topLocal = matrix(1, 2, 3, 10), armLocal = matrix(4, 5, 6, 20);
    const QelMatrix bodyGlobal = matrix(-1, 0, 2, 30), handGlobal = matrix(0, 7, 0, 40);
    const QelMatrix armGlobal = matrix(3, 3, 3, 50);
    QelPose* bind = QelPose::Create(scene, "Bind");
    QelPose* rest = QelPose::Create(scene, "Rest");
    ASSERT_TRUE(bind && rest);
    bind->SetIsBindPose(true);
    ASSERT_EQ(bind->Add(top, topLocal, true), 0);   // local, parent is the root: scene space
    ASSERT_EQ(bind->Add(arm, armLocal, true), 1);   // local to a node below the root: kept
    ASSERT_EQ(bind->Add(body, bodyGlobal), 2);
    ASSERT_EQ(bind->Add(hand, handGlobal), 3);
    ASSERT_EQ(rest->Add(arm, armGlobal), 0);        // the same node, globally, in another pose

    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertScene(scene));
    QelMatrix fs;
    fs.data[0] = fs.data[5] = fs.data[10] = 100;
    struct Expected {
        QelNode* node;
        QelMatrix matrix;
        bool local;
    };
    const Expected expected[] = {
        {arm, armLocal, true}, {hand, fs * handGlobal, false}, {body, fs * bodyGlobal, false},
        {top, fs * topLocal, false}};
    ASSERT_EQ(bind->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bind->GetNode(i), expected[i].node);
        EXPECT_EQ(bind->GetMatrix(i).Compare(expected[i].matrix, 1e-9), 0);
        EXPECT_EQ(bind->IsLocalMatrix(i), expected[i].local);
    }
    ASSERT_EQ(rest->GetCount(), 1);
    EXPECT_EQ(rest->GetMatrix(0).Compare(fs * armGlobal, 1e-9), 0);

    // Already in centimetres: the poses stay as they are.
    ASSERT_TRUE(QelSystemUnit::Centimeter.ConvertScene(scene));
    EXPECT_EQ(bind->GetMatrix(3).Compare(fs * topLocal, 1e-9), 0);
    EXPECT_EQ(bind->GetNode(3), top);
    // Nodes alone: poses belong to the scene conversion.
    ASSERT_TRUE(QelSystemUnit::Millimeter.ConvertChildren(scene->GetRootNode(), QelSystemUnit::Centimeter));
    EXPECT_EQ(rest->GetMatrix(0).Compare(fs * armGlobal, 1e-9), 0);
}

} // namespace
