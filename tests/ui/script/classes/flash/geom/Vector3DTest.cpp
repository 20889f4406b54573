// Vector3D: construction and text, w's part in each member, products, normalising and negating,
// strict tolerances, the class functions and shared axes, and refused arguments.
#include "GeomTestSupport.h"

#include "ui/script/classes/flash/geom/Vector3D.h"

#include <cmath>

using namespace GeomTest;

namespace {

class Vector3DTest : public GeomTestBase {
protected:
    instance::Vector3D* V(std::vector<double> values = {})
    {
        return dynamic_cast<instance::Vector3D*>(NewWith("flash.geom.Vector3D", std::move(values)));
    }
    std::string Full(const ScriptValue& value)
    {
        auto* v = value.IsObjectKind() ? dynamic_cast<instance::Vector3D*>(static_cast<ScriptObject*>(value.GetObject()))
                                       : nullptr;
        if (!v) return Show(value);
        return Text(v) + " w=" + std::to_string(int(v->W));
    }
};

} // namespace

TEST_F(Vector3DTest, ArithmeticAndW)
{
    EXPECT_EQ(Full(ScriptValue(V())), "(x=0, y=0, z=0) w=0");
    EXPECT_EQ(Full(ScriptValue(V({1, 2}))), "(x=1, y=2, z=0) w=0");
    instance::Vector3D* v = V({1, 2, 3, 4});
    ScriptValue ones(V({1, 1, 1, 1}));
    EXPECT_EQ(Full(Call(v, "add", {ones})), "(x=2, y=3, z=4) w=0");
    EXPECT_EQ(Full(Call(v, "subtract", {ones})), "(x=0, y=1, z=2) w=0");
    EXPECT_EQ(Full(Call(v, "clone")), "(x=1, y=2, z=3) w=4");
    EXPECT_EQ(Full(Call(V({1, 0, 0}), "crossProduct", {ScriptValue(V({0, 1, 0}))})), "(x=0, y=0, z=1) w=0");
    EXPECT_EQ(NumberOf(Call(v, "dotProduct", {ones})), 6);
    EXPECT_EQ(NumberOf(Get(v, "lengthSquared")), 14);
    Call(v, "incrementBy", {ones});
    Call(v, "scaleBy", {Num(2)});
    EXPECT_EQ(Full(ScriptValue(v)), "(x=4, y=6, z=8) w=4");
    Call(v, "decrementBy", {ones});
    Call(v, "project");
    EXPECT_EQ(Full(ScriptValue(v)), "(x=0.75, y=1.25, z=1.75) w=4");

    instance::Vector3D* n = V({3, 4, 0, 7});
    EXPECT_EQ(NumberOf(Call(n, "normalize")), 5);
    EXPECT_EQ(Full(ScriptValue(n)), "(x=0.6, y=0.8, z=0) w=7");
    instance::Vector3D* zero = V();
    EXPECT_EQ(NumberOf(Call(zero, "normalize")), 0);
    EXPECT_TRUE(std::isnan(zero->X));
    instance::Vector3D* s = V({0, 1, -2, 5});
    Call(s, "negate");
    EXPECT_TRUE(std::signbit(s->X));
    EXPECT_EQ(Full(ScriptValue(s)), "(x=0, y=-1, z=2) w=5");
}

TEST_F(Vector3DTest, ComparisonsAndClassFunctions)
{
    instance::Vector3D* a = V({1, 2, 3, 4});
    ScriptValue b(V({1, 2, 3, 5}));
    EXPECT_TRUE(Call(a, "equals", {b}).ToBoolean());
    EXPECT_FALSE(Call(a, "equals", {b, Bool(true)}).ToBoolean());
    EXPECT_FALSE(Call(a, "nearEquals", {ScriptValue(a), Num(0)}).ToBoolean());
    EXPECT_TRUE(Call(a, "nearEquals", {b, Num(0.5)}).ToBoolean());
    EXPECT_FALSE(Call(a, "nearEquals", {b, Num(0.5), Bool(true)}).ToBoolean());
    EXPECT_FALSE(Call(V({std::nan("")}), "equals", {ScriptValue(V({std::nan("")}))}).ToBoolean());

    const char* C = "flash.geom.Vector3D";
    EXPECT_EQ(NumberOf(CallClass(C, "angleBetween", {ScriptValue(V({1, 0, 0})), ScriptValue(V({2, 0, 0}))})), 0);
    EXPECT_TRUE(std::isnan(NumberOf(CallClass(C, "angleBetween", {ScriptValue(V({1, 0, 0})), ScriptValue(V())}))));
    EXPECT_EQ(NumberOf(CallClass(C, "distance", {ScriptValue(V({1, 2, 3})), ScriptValue(V({1, 2, 5}))})), 2);

    ScriptClass* c = ClassOf(C);
    ScriptValue axis = Get(c, "X_AXIS");
    EXPECT_EQ(Full(axis), "(x=1, y=0, z=0) w=0");
    EXPECT_EQ(Full(Get(c, "Z_AXIS")), "(x=0, y=0, z=1) w=0");
    Set(static_cast<ScriptObject*>(axis.GetObject()), "x", Num(5));
    EXPECT_EQ(Get(c, "X_AXIS").GetObject(), axis.GetObject());
    EXPECT_EQ(Full(Get(c, "X_AXIS")), "(x=5, y=0, z=0) w=0");
}

TEST_F(Vector3DTest, RefusedArguments)
{
    instance::Vector3D* v = V({1, 2, 3});
    for (const char* member : {"add", "subtract", "crossProduct", "dotProduct", "incrementBy", "decrementBy", "equals"}) {
        Call(v, member, {Null()});
        EXPECT_EQ(PendingError(), "TypeError 1009") << member;
        Call(v, member, {ScriptValue(NewPoint(1, 1))});
        EXPECT_EQ(PendingError(), "TypeError 1034") << member;
    }
    CallClass("flash.geom.Vector3D", "distance", {Null(), ScriptValue(v)});
    EXPECT_EQ(PendingError(), "TypeError 1009");
    EXPECT_EQ(Text(v), "(x=1, y=2, z=3)");
}
