// Math through its class object: the constants, the edge rules of abs, round, atan2, pow, max and
// min, the libm functions, random's range, and that Math can be neither called nor constructed.
#include "CoreLibTestSupport.h"

#include "ui/script/classes/toplevel/Math.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace Vantorium::Wqo;

class MathTest : public CoreLibTest {
protected:
    void SetUp() override
    {
        CoreLibTest::SetUp();
        ScriptValue found;
        ASSERT_TRUE(VM->GetGlobalObject()->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str("Math"))), found));
        ASSERT_TRUE(found.IsObjectKind() && found.GetObject());
        Math = static_cast<ScriptObject*>(found.GetObject());
        MathValue = found;
    }
    void TearDown() override
    {
        MathValue.SetUndefined();
        CoreLibTest::TearDown();
    }
    double Call(const char* name, std::vector<ScriptValue> args)
    {
        const ScriptValue r = CallOn(Math, name, MathValue, std::move(args));
        EXPECT_FALSE(VM->IsExceptionPending()) << name;
        EXPECT_EQ(r.GetKind(), ScriptValue::Kind_Number) << name;
        return r.GetNumber();
    }
    static uint64_t Bits(double x)
    {
        uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    }
    ScriptObject* Math = nullptr;
    ScriptValue MathValue;
};

TEST_F(MathTest, ConstantsAreReadOnly)
{
    struct Case {
        const char* Name;
        uint64_t Bits;
    } const cases[] = {{"LN10", 0x40026BB1BBB55516ull},    {"E", 0x4005BF0A8B145769ull},
                       {"LN2", 0x3FE62E42FEFA39EFull},     {"LOG10E", 0x3FDBCB7B1526E50Eull},
                       {"LOG2E", 0x3FF71547652B82FEull},   {"PI", 0x400921FB54442D18ull},
                       {"SQRT1_2", 0x3FE6A09E667F3BCDull}, {"SQRT2", 0x3FF6A09E667F3BCDull}};
    for (const Case& c : cases) {
        ScriptValue value;
        ASSERT_TRUE(Math->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(c.Name))), value)) << c.Name;
        ASSERT_EQ(value.GetKind(), ScriptValue::Kind_Number);
        EXPECT_EQ(Bits(value.GetNumber()), c.Bits) << c.Name;
    }
    Math->SetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str("PI"))), Num(3));
    EXPECT_EQ(PendingNumber(), 1074);
    ScriptValue result;
    static_cast<ScriptClass*>(Math)->Call(ScriptValue(), result, 0, nullptr);
    EXPECT_EQ(PendingNumber(), 1075);
    static_cast<ScriptClass*>(Math)->Construct(result, 0, nullptr, false);
    EXPECT_EQ(PendingNumber(), 1076);
}

TEST_F(MathTest, EdgeRules)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double pi = 3.141592653589793;
    struct Case {
        const char* Name;
        std::vector<ScriptValue> Args;
        double Expected; // NaN: the result must be NaN
        bool Negative;   // the sign bit of the result (zeros)
    } const cases[] = {
        {"abs", {Num(-0.0)}, 0, false},
        {"abs", {Num(-inf)}, inf, false},
        {"abs", {Text("-3")}, 3, false},
        {"round", {Num(-0.5)}, 0, false},
        {"round", {Num(2.5)}, 3, false},
        {"round", {Num(-2.5)}, -2, true},
        {"round", {Num(nan)}, nan, false},
        {"round", {Num(-inf)}, -inf, true},
        {"atan2", {Num(inf), Num(inf)}, pi * 0.25, false},
        {"atan2", {Num(-inf), Num(-inf)}, -(pi * 0.75), true},
        {"atan2", {Num(inf), Num(nan)}, pi * 0.5, false},
        {"atan2", {Num(1), Num(1)}, std::atan2(1.0, 1.0), false},
        {"pow", {Num(nan), Num(0)}, 1, false},
        {"pow", {Num(nan), Num(-0.0)}, 1, false},
        {"pow", {Num(1), Num(inf)}, nan, false},
        {"pow", {Num(-1), Num(nan)}, nan, false},
        {"pow", {Num(2), Num(10)}, 1024, false},
        {"max", {}, -inf, true},
        {"min", {}, inf, false},
        {"max", {Num(1), Num(nan), Num(3)}, nan, false},
        {"max", {Text("7")}, 7, false},
        {"max", {Num(0), Num(-0.0)}, 0, true},
        {"max", {Num(-0.0), Num(0)}, 0, false},
        {"max", {Text("10"), Text("9")}, 10, false}, // numbers, not texts
        {"max", {Text("10"), Num(9)}, 10, false},
        {"min", {Num(3), Int(-2), UInt(7)}, -2, true},
        {"sqrt", {Num(-1)}, nan, false},
    };
    for (const Case& c : cases) {
        const double r = Call(c.Name, c.Args);
        if (std::isnan(c.Expected)) {
            EXPECT_TRUE(std::isnan(r)) << c.Name;
            continue;
        }
        EXPECT_EQ(r, c.Expected) << c.Name;
        EXPECT_EQ(std::signbit(r), c.Negative) << c.Name;
    }
    // The rest are libm's own results.
    for (double x : {-2.5, -0.3, 0.0, 0.7, 1.0, 10.0}) {
        EXPECT_EQ(Bits(Call("acos", {Num(x)})), Bits(std::acos(x)));
        EXPECT_EQ(Bits(Call("asin", {Num(x)})), Bits(std::asin(x)));
        EXPECT_EQ(Bits(Call("atan", {Num(x)})), Bits(std::atan(x)));
        EXPECT_EQ(Bits(Call("ceil", {Num(x)})), Bits(std::ceil(x)));
        EXPECT_EQ(Bits(Call("cos", {Num(x)})), Bits(std::cos(x)));
        EXPECT_EQ(Bits(Call("exp", {Num(x)})), Bits(std::exp(x)));
        EXPECT_EQ(Bits(Call("floor", {Num(x)})), Bits(std::floor(x)));
        EXPECT_EQ(Bits(Call("log", {Num(x)})), Bits(std::log(x)));
        EXPECT_EQ(Bits(Call("sin", {Num(x)})), Bits(std::sin(x)));
        EXPECT_EQ(Bits(Call("tan", {Num(x)})), Bits(std::tan(x)));
    }
    // Argument counts are the rows'.
    CallOn(Math, "abs", MathValue, {});
    EXPECT_EQ(PendingNumber(), 1063);
}

TEST_F(MathTest, RandomStaysInRange)
{
    bool varied = false;
    const double first = Call("random", {});
    for (int i = 0; i < 1000; ++i) {
        const double r = Call("random", {});
        EXPECT_GE(r, 0.0);
        EXPECT_LE(r, 1.0);
        varied |= r != first;
    }
    EXPECT_TRUE(varied);
}
