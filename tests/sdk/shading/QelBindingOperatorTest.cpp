#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelSymbol.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelImplementation.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A value handed out by an evaluation, freed on scope exit.
struct Value {
    QelValueType type = kQelValueUndefined;
    void* data = nullptr;
    ~Value() { QelBindingOperator::FreeValue(type, data); }
    template <typename T> T As() const
    {
        T v{};
        std::memcpy(&v, data, sizeof v);
        return v;
    }
};

class BindingOperatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        implementation = QelImplementation::Create(manager, "Impl");
        material = QelSurfacePhong::Create(manager, "Material");
        ASSERT_TRUE(implementation && material);
    }
    void TearDown() override { manager->Destroy(); }

    QelBindingOperator* Operator(const char* function, const char* target = "Op")
    {
        QelBindingOperator* op = implementation->AddNewBindingOperator(target, function);
        EXPECT_NE(op, nullptr);
        return op;
    }
    static void Argument(QelBindingOperator* op, const char* name, const char* source,
                         const char* kind = kQelPropertyEntry)
    {
        QelBindingTableEntry& entry = op->AddNewEntry();
        entry.SetDestination(name);
        entry.SetEntryType(kQelSemanticEntry, false);
        entry.SetSource(source);
        entry.SetEntryType(kind, true);
    }
    // A user property on the material holding the value.
    template <typename T> QelProperty Property(const char* name, QelStandardDataType type, const T& value)
    {
        QelProperty property = QelProperty::Create(material, QelGetStandardDataType(type), name, "");
        EXPECT_TRUE(property.IsValid());
        property.Set(value);
        return property;
    }
    // The operator "function"(X = x, Y = y) as float.
    float Binary(const char* function, float x, float y)
    {
        QelBindingOperator* op = Operator(function);
        Property(("x" + std::to_string(++counter)).c_str(), kQelDataTypeFloat, x);
        Argument(op, "X", ("x" + std::to_string(counter)).c_str());
        Property(("y" + std::to_string(counter)).c_str(), kQelDataTypeFloat, y);
        Argument(op, "Y", ("y" + std::to_string(counter)).c_str());
        Value v;
        EXPECT_TRUE(op->Evaluate(material, &v.type, &v.data)) << function;
        EXPECT_EQ(v.type, kQelValueFloat) << function;
        return v.data ? v.As<float>() : -12345.0f;
    }

    QelManager* manager = nullptr;
    QelImplementation* implementation = nullptr;
    QelSurfacePhong* material = nullptr;
    int counter = 0;
};

TEST_F(BindingOperatorTest, RegistryKnowsTheEighteenFunctions)
{
    const char* const names[] = {"AssignOp",       "ConditionalOperator", "SwitchOperator", "TRSToMatrix",
                                 "AddOp",          "SubstractOp",         "MultiplyOp",     "MultiplyDistOp",
                                 "OneOverXOp",     "PowerOp",             "DegreeToRadian", "VectorDegreeToVectorRadian",
                                 "SphericalToCartesian", "IsSceneYUp",    "SymbolIDOp",     "SpotDistributionChooser",
                                 "NodePosition",   "NodeDirection"};
    for (const char* name : names) {
        const QelBindingOperatorFunctionCreator* creator = QelBindingOperator::FindFunctionCreator(name);
        ASSERT_NE(creator, nullptr) << name;
        EXPECT_STREQ(creator->GetFunctionName(), name);
    }
    EXPECT_EQ(QelBindingOperator::FindFunctionCreator("addop"), nullptr);
    EXPECT_EQ(QelBindingOperator::FindFunctionCreator(nullptr), nullptr);
    // Registering again keeps the present entries.
    const QelBindingOperatorFunctionCreator* before = QelBindingOperator::FindFunctionCreator("AddOp");
    QelBindingOperator::RegisterFunctions();
    EXPECT_EQ(QelBindingOperator::FindFunctionCreator("AddOp"), before);
}

TEST_F(BindingOperatorTest, ArithmeticFunctions)
{
    struct Case {
        const char* function;
        float x, y, expected;
    };
    const Case cases[] = {{"AddOp", 5.0f, 2.0f, 7.0f},      {"SubstractOp", 5.0f, 2.0f, 3.0f},
                          {"MultiplyOp", 5.0f, 2.0f, 10.0f}, {"PowerOp", 2.0f, 3.0f, 8.0f},
                          {"OneOverXOp", 4.0f, 0.0f, 0.25f}, {"DegreeToRadian", 180.0f, 0.0f, 180.0f * 0.017453292f}};
    for (const Case& c : cases) EXPECT_NEAR(Binary(c.function, c.x, c.y), c.expected, 1e-5f) << c.function;
    EXPECT_TRUE(std::isinf(Binary("OneOverXOp", 0.0f, 0.0f)));
    EXPECT_TRUE(std::isnan(Binary("PowerOp", -2.0f, 2.0f)));
}

TEST_F(BindingOperatorTest, SpotDistributionChooserMapsOneToFour)
{
    for (int x : {0, 1, 2, 3, 4}) {
        QelBindingOperator* op = Operator("SpotDistributionChooser");
        const std::string name = "spot" + std::to_string(x);
        Property(name.c_str(), kQelDataTypeInteger, x);
        Argument(op, "X", name.c_str());
        Value v;
        ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data));
        EXPECT_EQ(v.type, kQelValueInteger);
        EXPECT_EQ(v.As<int32_t>(), x == 1 ? 4 : x);
    }
}

TEST_F(BindingOperatorTest, AssignKeepsTheArgumentType)
{
    QelBindingOperator* op = Operator("AssignOp");
    Argument(op, "X", "DiffuseColor");
    Value v;
    ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data));
    EXPECT_EQ(v.type, kQelValueVector);
    EXPECT_EQ(v.As<QelDouble3>(), QelDouble3(0.8, 0.8, 0.8));
    // No reverse form.
    Value r;
    const QelDouble3 target(1.0, 1.0, 1.0);
    EXPECT_FALSE(op->ReverseEvaluate(material, &target, &r.data, &r.type));
}

TEST_F(BindingOperatorTest, ConditionalTakesOnlyLowerCaseTrue)
{
    Property("a", kQelDataTypeFloat, 1.0f);
    Property("b", kQelDataTypeFloat, 2.0f);
    struct Case {
        const char* text;
        float expected;
    };
    for (const Case& c : {Case{"True", 2.0f}, Case{"true", 1.0f}, Case{"yes", 2.0f}}) {
        QelBindingOperator* op = Operator("ConditionalOperator");
        const std::string name = std::string("pred") + c.text;
        Property(name.c_str(), kQelDataTypeZString, QelString(c.text));
        Argument(op, "predicate", name.c_str());
        Argument(op, "ifTrue", "a");
        Argument(op, "ifFalse", "b");
        Value v;
        ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data));
        EXPECT_EQ(v.As<float>(), c.expected) << c.text;
    }

    // Reverse: the target int is the result, and with set it goes into the predicate.
    QelBindingOperator* op = Operator("ConditionalOperator");
    QelProperty predicate = Property("flag", kQelDataTypeInteger, 0);
    Argument(op, "predicate", "flag");
    const int32_t target = 1;
    Value r;
    ASSERT_TRUE(op->ReverseEvaluate(material, &target, &r.data, &r.type, true));
    EXPECT_EQ(r.type, kQelValueInteger);
    EXPECT_EQ(r.As<int32_t>(), 1);
    EXPECT_EQ(predicate.Get<int>(), 1);
}

TEST_F(BindingOperatorTest, SwitchPicksTheCaseOrTheDefault)
{
    Property("c0", kQelDataTypeFloat, 10.0f);
    Property("c1", kQelDataTypeFloat, 11.0f);
    Property("c2", kQelDataTypeFloat, 12.0f);
    Property("dflt", kQelDataTypeFloat, 99.0f);
    Property("two", kQelDataTypeInteger, 2);
    Property("textOne", kQelDataTypeZString, QelString("1"));
    Property("vectorSwitch", kQelDataTypeVector, QelDouble3(1.0, 1.0, 1.0));
    struct Case {
        const char* switchSource;
        float expected;
    };
    for (const Case& c : {Case{"two", 99.0f}, Case{"textOne", 11.0f}, Case{"vectorSwitch", 10.0f}}) {
        QelBindingOperator* op = Operator("SwitchOperator");
        Argument(op, "switch", c.switchSource);
        Argument(op, "case_0", "c0");
        Argument(op, "case_1", "c1");
        Argument(op, "default", "dflt");
        Value v;
        ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data)) << c.switchSource;
        EXPECT_EQ(v.As<float>(), c.expected) << c.switchSource;
    }

    // Reverse: the number of the first case equal to the target; with set into "switch".
    QelBindingOperator* op = Operator("SwitchOperator");
    QelProperty selector = Property("selector", kQelDataTypeInteger, 0);
    Argument(op, "switch", "selector");
    Argument(op, "case_0", "c0");
    Argument(op, "case_1", "c1");
    Argument(op, "case_2", "c2");
    const float target = 12.0f;
    Value r;
    ASSERT_TRUE(op->ReverseEvaluate(material, &target, &r.data, &r.type, true));
    EXPECT_EQ(r.type, kQelValueInteger);
    EXPECT_EQ(r.As<int32_t>(), 2);
    EXPECT_EQ(selector.Get<int>(), 2);

    // Without a "case_0" property there is nothing to compare with.
    QelBindingOperator* bare = Operator("SwitchOperator");
    Value none;
    EXPECT_FALSE(bare->ReverseEvaluate(material, &target, &none.data, &none.type));
}

TEST_F(BindingOperatorTest, TRSToMatrixNeedsAllThree)
{
    Property("t", kQelDataTypeVector, QelDouble3(1.0, 2.0, 3.0));
    Property("r", kQelDataTypeVector, QelDouble3(0.0, 0.0, 90.0));
    Property("s", kQelDataTypeVector, QelDouble3(2.0, 2.0, 2.0));
    QelBindingOperator* op = Operator("TRSToMatrix");
    Argument(op, "T", "t");
    Argument(op, "R", "r");
    Value missing;
    EXPECT_FALSE(op->Evaluate(material, &missing.type, &missing.data));
    Argument(op, "S", "s");
    Value v;
    ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data));
    EXPECT_EQ(v.type, kQelValueMatrix);
    const QelAffineMatrix expected(QelVector4(1.0, 2.0, 3.0, 1.0), QelVector4(0.0, 0.0, 90.0, 0.0),
                                   QelVector4(2.0, 2.0, 2.0, 1.0));
    const QelDouble4x4 m = v.As<QelDouble4x4>();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.data[i], expected.data[i], 1e-12) << i;
    EXPECT_NEAR(m.data[12], 1.0, 1e-12);
}

TEST_F(BindingOperatorTest, MultiplyDistWorksInMetres)
{
    QelProperty x = Property("dist", kQelDataTypeDistance, QelDistance(250.0f, QelSystemUnit(1.0))); // centimetres
    QelProperty y = Property("scale", kQelDataTypeFloat, 2.0f);
    QelBindingOperator* op = Operator("MultiplyDistOp");
    Argument(op, "X", "dist");
    Argument(op, "Y", "scale");
    Value v;
    ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data));
    EXPECT_NEAR(v.As<float>(), 5.0f, 1e-5f);

    // Mode 0: the target distance itself; X takes it, Y becomes 1.
    const QelDistance target(3.0f, QelSystemUnit::Meter);
    Value r0;
    ASSERT_TRUE(op->ReverseEvaluate(material, &target, &r0.data, &r0.type, true, 0));
    EXPECT_EQ(r0.type, kQelValueDistance);
    EXPECT_EQ(x.Get<QelDistance>(), target);
    EXPECT_EQ(y.Get<float>(), 1.0f);

    // Mode 1: metres into X's unit.
    x.Set(QelDistance(0.0f, QelSystemUnit(1.0)));
    const float metres = 2.5f;
    Value r1;
    ASSERT_TRUE(op->ReverseEvaluate(material, &metres, &r1.data, &r1.type, true, 1));
    EXPECT_EQ(r1.type, kQelValueFloat);
    EXPECT_NEAR(r1.As<float>(), 250.0f, 1e-3f);
    EXPECT_NEAR(x.Get<QelDistance>().GetValue(), 250.0f, 1e-3f);

    // Other modes: true with no result.
    Value r2;
    EXPECT_TRUE(op->ReverseEvaluate(material, &metres, &r2.data, &r2.type, false, 7));
    EXPECT_EQ(r2.data, nullptr);

    // An X that is no distance counts as 0.
    QelBindingOperator* plain = Operator("MultiplyDistOp");
    Argument(plain, "X", "scale");
    Argument(plain, "Y", "scale");
    Value z;
    ASSERT_TRUE(plain->Evaluate(material, &z.type, &z.data));
    EXPECT_EQ(z.As<float>(), 0.0f);
}

TEST_F(BindingOperatorTest, ReverseFormsWriteTheirArgument)
{
    QelProperty x = Property("x", kQelDataTypeFloat, 1.0f);
    QelBindingOperator* oneOver = Operator("OneOverXOp");
    Argument(oneOver, "X", "x");
    const float quarter = 0.25f;
    Value a;
    ASSERT_TRUE(oneOver->ReverseEvaluate(material, &quarter, &a.data, &a.type, true));
    EXPECT_EQ(a.As<float>(), 4.0f);
    EXPECT_EQ(x.Get<float>(), 4.0f);

    QelBindingOperator* degrees = Operator("DegreeToRadian");
    Argument(degrees, "X", "x");
    const float radians = 1.0f;
    Value b;
    ASSERT_TRUE(degrees->ReverseEvaluate(material, &radians, &b.data, &b.type, true));
    EXPECT_EQ(b.As<float>(), 57.29578f);
    EXPECT_EQ(x.Get<float>(), 57.29578f);

    QelProperty v = Property("v", kQelDataTypeVector, QelDouble3(180.0, 90.0, 0.0));
    QelBindingOperator* vector = Operator("VectorDegreeToVectorRadian");
    Argument(vector, "X", "v");
    Value forward;
    ASSERT_TRUE(vector->Evaluate(material, &forward.type, &forward.data));
    EXPECT_EQ(forward.type, kQelValueVector);
    EXPECT_NEAR(forward.As<QelDouble3>()[0], M_PI, 1e-12);
    const QelDouble3 back(M_PI / 2, 0.0, 0.0);
    Value c;
    ASSERT_TRUE(vector->ReverseEvaluate(material, &back, &c.data, &c.type, true));
    EXPECT_NEAR(v.Get<QelDouble3>()[0], 90.0, 1e-9);
}

TEST_F(BindingOperatorTest, SphericalToCartesianBothUpAxes)
{
    Property("rho", kQelDataTypeFloat, 2.0f);
    Property("theta", kQelDataTypeFloat, 0.5f);
    Property("phi", kQelDataTypeFloat, 1.0f);
    Property("zUp", kQelDataTypeBool, false);
    Property("yUp", kQelDataTypeBool, true);
    const float sp = std::sin(1.0f), cp = std::cos(1.0f), st = std::sin(0.5f), ct = std::cos(0.5f);
    for (bool up : {false, true}) {
        QelBindingOperator* op = Operator("SphericalToCartesian");
        Argument(op, "rho", "rho");
        Argument(op, "theta", "theta");
        Argument(op, "phi", "phi");
        Value missing;
        EXPECT_FALSE(op->Evaluate(material, &missing.type, &missing.data)); // "YUp" is required
        Argument(op, "YUp", up ? "yUp" : "zUp");
        Value v;
        ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data));
        const QelDouble3 p = v.As<QelDouble3>();
        EXPECT_NEAR(p[0], 2.0f * sp * ct, 1e-6);
        EXPECT_NEAR(p[1], up ? 2.0f * cp : 2.0f * sp * st, 1e-6);
        EXPECT_NEAR(p[2], up ? -2.0f * sp * st : 2.0f * cp, 1e-6);
    }
    QelBindingOperator* op = Operator("SphericalToCartesian");
    const QelDouble3 target(0.0, 3.0, 4.0);
    Value r;
    ASSERT_TRUE(op->ReverseEvaluate(material, &target, &r.data, &r.type, true));
    const QelDouble3 s = r.As<QelDouble3>();
    EXPECT_NEAR(s[0], 5.0, 1e-12);
    EXPECT_NEAR(s[1], std::atan2(0.0, 3.0), 1e-12);
    EXPECT_NEAR(s[2], std::atan2(4.0, 3.0), 1e-12);
}

TEST_F(BindingOperatorTest, IsSceneYUpReadsTheConnectedScene)
{
    QelBindingOperator* op = Operator("IsSceneYUp");
    Value alone;
    EXPECT_FALSE(op->Evaluate(material, &alone.type, &alone.data));

    QelScene* scene = QelScene::Create(manager, "Scene");
    ASSERT_TRUE(scene->GetRootProperty().ConnectSourceObject(op));
    Value y;
    ASSERT_TRUE(op->Evaluate(material, &y.type, &y.data));
    EXPECT_EQ(y.type, kQelValueBool);
    EXPECT_TRUE(y.As<bool>());

    scene->GetGlobalSettings()->SetAxisSystem(QelAxisSystem(3, 1, 0));
    Value z;
    ASSERT_TRUE(op->Evaluate(material, &z.type, &z.data));
    EXPECT_FALSE(z.As<bool>());
}

TEST_F(BindingOperatorTest, NodePositionAndDirectionFollowTheConnectedNode)
{
    QelNode* node = QelNode::Create(manager, "Node");
    node->LclTranslation.Set(QelDouble3(1.0, 2.0, 3.0));
    node->LclRotation.Set(QelDouble3(30.0, 0.0, 0.0));
    QelProperty holder = Property("Target", kQelDataTypeNumber, 0.0);
    ASSERT_TRUE(holder.ConnectSourceObject(node));

    QelBindingOperator* position = Operator("NodePosition");
    Argument(position, "NodePosition", "Target");
    Value p;
    ASSERT_TRUE(position->Evaluate(material, &p.type, &p.data));
    EXPECT_EQ(p.type, kQelValueVector4);
    EXPECT_EQ(p.As<QelDouble4>(), QelDouble4(1.0, 2.0, 3.0, 0.0));

    QelBindingOperator* direction = Operator("NodeDirection");
    Argument(direction, "NodeDirection", "Target");
    Value d;
    ASSERT_TRUE(direction->Evaluate(material, &d.type, &d.data));
    EXPECT_NEAR(d.As<QelDouble4>()[0], 30.0, 1e-9);

    // Only a property argument names a node.
    QelBindingOperator* wrong = Operator("NodePosition");
    Argument(wrong, "NodePosition", "Target", kQelConstantEntry);
    Value w;
    EXPECT_FALSE(wrong->Evaluate(material, &w.type, &w.data));
}

TEST_F(BindingOperatorTest, SymbolIdNamesUVMapsInTheProcessTable)
{
    QelProperty uv = Property("uv", kQelDataTypeZString, QelString("map1"));
    QelBindingOperator* op = Operator("SymbolIDOp");
    Argument(op, "StringEntry", "uv");
    Value v;
    ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data));
    ASSERT_EQ(v.type, kQelValueInteger);
    const int map1 = QelSymbol("map1", "UVMapName");
    EXPECT_EQ(*static_cast<int32_t*>(v.data), map1);

    // Reverse: the symbol of "UVChannel_<n>"; with the set flag the channel text of that symbol.
    const int32_t target = 2;
    Value r;
    ASSERT_TRUE(op->ReverseEvaluate(material, &target, &r.data, &r.type, false));
    ASSERT_EQ(r.type, kQelValueInteger);
    const int channel = QelSymbol("UVChannel_2", "UVMapName");
    EXPECT_EQ(*static_cast<int32_t*>(r.data), channel);
    EXPECT_STREQ(uv.Get<QelString>().Buffer(), "map1");
    Value w;
    ASSERT_TRUE(op->ReverseEvaluate(material, &target, &w.data, &w.type, true));
    const QelString written = QelString("UVChannel_") + QelString(std::to_string(channel).c_str());
    EXPECT_STREQ(uv.Get<QelString>().Buffer(), written.Buffer());

    // Without the property behind the argument nothing can be written.
    QelBindingOperator* loose = Operator("SymbolIDOp", "Loose");
    Argument(loose, "StringEntry", "missing");
    Value x;
    EXPECT_FALSE(loose->Evaluate(material, &x.type, &x.data));
    EXPECT_FALSE(loose->ReverseEvaluate(material, &target, &x.data, &x.type, true));
}

TEST_F(BindingOperatorTest, ArgumentsFromOperatorsAndConstants)
{
    QelProperty constant =
        QelProperty::Create(implementation->GetConstants(), QelGetStandardDataType(kQelDataTypeFloat), "half", "");
    constant.Set(0.5f);
    QelBindingOperator* inner = Operator("MultiplyOp", "Inner");
    Argument(inner, "X", "ShininessExponent");
    Argument(inner, "Y", "half", kQelConstantEntry);
    QelBindingOperator* outer = Operator("AddOp", "Outer");
    Argument(outer, "X", "Inner", kQelOperatorEntry);
    Argument(outer, "Y", "half", kQelConstantEntry);
    Value v;
    ASSERT_TRUE(outer->Evaluate(material, &v.type, &v.data));
    EXPECT_EQ(v.As<float>(), 10.5f);

    QelProperty property;
    EXPECT_TRUE(inner->GetEntryProperty(material, "Y", property));
    EXPECT_EQ(property, constant);
    EXPECT_FALSE(outer->GetEntryProperty(material, "X", property)); // an operator entry has none

    // An operator entry naming no operator, and an operator without implementation, fail.
    QelBindingOperator* dangling = Operator("AssignOp", "Dangling");
    Argument(dangling, "X", "Nobody", kQelOperatorEntry);
    Value none;
    EXPECT_FALSE(dangling->Evaluate(material, &none.type, &none.data));
    QelBindingOperator* orphan = QelBindingOperator::Create(manager, "Orphan");
    orphan->FunctionName.Set(QelString("AssignOp"));
    Argument(orphan, "X", "half", kQelConstantEntry);
    EXPECT_FALSE(orphan->Evaluate(material, &none.type, &none.data));
}

TEST_F(BindingOperatorTest, OperatorCyclesFailInsteadOfRecursingForever)
{
    QelBindingOperator* a = Operator("AssignOp", "A");
    QelBindingOperator* b = Operator("AssignOp", "B");
    Argument(a, "X", "B", kQelOperatorEntry);
    Argument(b, "X", "A", kQelOperatorEntry);
    Value v;
    EXPECT_FALSE(a->Evaluate(material, &v.type, &v.data));
    EXPECT_EQ(v.data, nullptr);
}

TEST_F(BindingOperatorTest, FailuresAndTheFunctionChoice)
{
    QelBindingOperator* unknown = Operator("NoSuchOp");
    Value v;
    EXPECT_FALSE(unknown->Evaluate(material, &v.type, &v.data));
    EXPECT_FALSE(unknown->Evaluate(nullptr, &v.type, &v.data));

    QelBindingOperator* op = Operator("AssignOp");
    Argument(op, "X", "ShininessExponent");
    EXPECT_FALSE(op->Evaluate(material, nullptr, &v.data));
    EXPECT_FALSE(op->Evaluate(material, &v.type, nullptr));
    ASSERT_TRUE(op->Evaluate(material, &v.type, &v.data));
    EXPECT_EQ(v.type, kQelValueNumber);
    QelBindingOperator::FreeValue(v.type, v.data);
    v.data = nullptr;
    // The function object stays once made.
    op->FunctionName.Set(QelString("NoSuchOp"));
    EXPECT_TRUE(op->Evaluate(material, &v.type, &v.data));

    // Reference-typed properties are no values.
    QelProperty::Create(material, QelGetStandardDataType(kQelDataTypeReference), "ref", "");
    QelBindingOperator* reference = Operator("AssignOp");
    Argument(reference, "X", "ref");
    Value r;
    EXPECT_FALSE(reference->Evaluate(material, &r.type, &r.data));
}

TEST(QelBindingValueConversions, ToTheFunctionArgumentTypes)
{
    int i = 0;
    const double d = -2.75;
    EXPECT_TRUE(QelBindingValueToInt(kQelValueNumber, &d, i));
    EXPECT_EQ(i, -2);
    const double huge = 1e300;
    EXPECT_TRUE(QelBindingValueToInt(kQelValueNumber, &huge, i));
    EXPECT_EQ(i, std::numeric_limits<int>::max());
    const QelString digits("42abc"), letters("abc");
    EXPECT_TRUE(QelBindingValueToInt(kQelValueString, &digits, i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(QelBindingValueToInt(kQelValueString, &letters, i));
    EXPECT_EQ(i, 0);
    const int64_t wide = (int64_t(1) << 32) + 7;
    EXPECT_TRUE(QelBindingValueToInt(kQelValueLongLong, &wide, i));
    EXPECT_EQ(i, 7);
    const QelDouble3 vector(1.0, 2.0, 3.0);
    EXPECT_FALSE(QelBindingValueToInt(kQelValueVector, &vector, i));
    EXPECT_EQ(i, 0);

    float f = 1.0f;
    const QelDistance distance(12.5f, QelSystemUnit::Meter);
    EXPECT_TRUE(QelBindingValueToFloat(kQelValueDistance, &distance, f));
    EXPECT_EQ(f, 12.5f);
    EXPECT_FALSE(QelBindingValueToFloat(kQelValueString, &digits, f));

    double three[3];
    const int64_t negative = -1;
    EXPECT_TRUE(QelBindingValueToDouble3(kQelValueLongLong, &negative, three));
    EXPECT_EQ(three[2], 18446744073709551615.0);
    const QelDouble4 four(4.0, 5.0, 6.0, 7.0);
    EXPECT_TRUE(QelBindingValueToDouble3(kQelValueVector4, &four, three));
    EXPECT_EQ(three[2], 6.0);

    bool b = false;
    const double nan = std::nan("");
    EXPECT_TRUE(QelBindingValueToBool(kQelValueNumber, &nan, b));
    EXPECT_TRUE(b);
    const QelString upper("True");
    EXPECT_TRUE(QelBindingValueToBool(kQelValueString, &upper, b));
    EXPECT_FALSE(b);

    QelString text;
    const bool yes = true;
    EXPECT_TRUE(QelBindingValueToText(kQelValueBool, &yes, text));
    EXPECT_STREQ(text.Buffer(), "true");
    const int32_t minus = -5;
    EXPECT_TRUE(QelBindingValueToText(kQelValueInteger, &minus, text));
    EXPECT_STREQ(text.Buffer(), "-5");
    EXPECT_TRUE(QelBindingValueToText(kQelValueNumber, &d, text));
    EXPECT_FALSE(text.IsEmpty());
}

} // namespace
