// The number classes' methods: radix texts, the fixed, exponential and precision forms with their
// range errors, valueOf and the prototype functions' this rules.
#include "CoreLibTestSupport.h"

#include "ui/script/classes/toplevel/Number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits>

using namespace Vantorium::Wqo;

namespace {
constexpr double Inf = std::numeric_limits<double>::infinity();
}

TEST_F(CoreLibTest, NumberMethodTexts)
{
    ScriptObject* number = Builtin(ScriptVM::Builtin::Number)->GetPrototype();
    ScriptObject* integer = Builtin(ScriptVM::Builtin::Int)->GetPrototype();
    ScriptObject* unsignedInt = Builtin(ScriptVM::Builtin::UInt)->GetPrototype();
    const ScriptValue none;
    struct Case {
        ScriptObject* Owner;
        const char* Method;
        ScriptValue This;
        std::vector<ScriptValue> Args;
        const char* Expected;
    } const cases[] = {
        {number, "toString", Num(255), {Num(16)}, "ff"},
        {number, "toString", Num(-255), {Num(16)}, "-ff"},
        {number, "toString", Num(2.7), {Num(2)}, "10"},
        {number, "toString", Num(4294967296.0 + 5), {Num(16)}, "5"},
        {number, "toString", Num(35), {Num(36)}, "z"},
        {number, "toString", Num(-0.0), {}, "0"},
        {number, "toString", Num(1.5), {none}, "1.5"},
        {number, "toString", Num(std::nan("")), {Num(2)}, "NaN"},
        {number, "toString", Num(-Inf), {Num(16)}, "-Infinity"},
        {number, "toString", Num(10), {Num(17)}, "a"},
        {number, "toString", Num(10), {Num(1)}, "<error 1003>"},
        {number, "toString", Num(10), {Num(37)}, "<error 1003>"},
        {number, "toString", Num(10), {Null()}, "<error 1003>"},
        {number, "toLocaleString", Num(255), {Num(16)}, "ff"},
        {number, "toString", Text("5"), {}, "<error 1004>"},
        {number, "toString", Int(-255), {Num(16)}, "-ff"},
        {number, "valueOf", UInt(7), {}, "7"},
        {number, "toString", ScriptValue(number), {}, "0"},
        {number, "valueOf", ScriptValue(number), {}, "0"},
        {number, "valueOf", Text("5"), {}, "<error 1004>"},
        {integer, "toString", Int(-1), {Num(16)}, "-1"},
        {integer, "toString", Int(10), {Num(17)}, "a"},
        {integer, "toString", Int(-71), {Num(36)}, "-1z"},
        {integer, "toString", Int(10), {Num(37)}, "<error 1003>"},
        {unsignedInt, "toString", UInt(4294967295u), {Num(16)}, "ffffffff"},
        {unsignedInt, "toString", UInt(0), {Num(2)}, "0"},
        {integer, "toString", Num(1.5), {}, "<error 1004>"},
        {number, "toFixed", Num(1.23), {Num(1)}, "1.2"},
        {number, "toFixed", Num(2.5), {Num(3)}, "2.500"},
        {number, "toFixed", Num(1.5), {Num(21)}, "<error 1002>"},
        {number, "toFixed", Num(1.5), {Num(-1)}, "<error 1002>"},
        {number, "toFixed", Num(1.5), {}, "2"},
        {number, "toFixed", Text("12"), {Num(1)}, "12.0"},
        {number, "toFixed", Text("5"), {Num(1)}, "5.0"},
        {integer, "toFixed", Int(-7), {Num(2)}, "-7.00"},
        {integer, "toFixed", Num(7.9), {Num(1)}, "7.0"},
        {number, "toFixed", Num(std::nan("")), {Num(2)}, "NaN"},
        {number, "toFixed", Num(-Inf), {Num(2)}, "-Infinity"},
        {number, "toExponential", Num(123.456), {Num(2)}, "1.23e+2"},
        {number, "toExponential", Num(0.00015), {Num(1)}, "1.5e-4"},
        {number, "toExponential", Num(315003), {Num(2)}, "3.15e+5"},
        {number, "toExponential", Num(-1.5), {}, "-1.5e+0"},
        {number, "toExponential", Num(0), {Num(2)}, "0.00e+0"},
        {unsignedInt, "toExponential", UInt(1000), {}, "1e+3"},
        {number, "toPrecision", Num(123456), {Num(10)}, "123456.0000"},
        {number, "toPrecision", Num(4000), {Num(3)}, "4.00e+3"},
        {number, "toPrecision", Num(31.57), {Num(3)}, "31.6"},
        {number, "toPrecision", Num(0.000001234), {Num(2)}, "0.0000012"},
        {number, "toPrecision", Num(1.234e-7), {Num(2)}, "1.2e-7"},
        {number, "toPrecision", Num(0), {Num(3)}, "0.00"},
        {number, "toPrecision", Num(-99.99), {Num(3)}, "-100"},
        {number, "toPrecision", Num(0.000123), {Num(2)}, "0.00012"},
        {number, "toPrecision", Num(123.456), {Num(2)}, "1.2e+2"},
        {number, "toPrecision", Num(1.5), {}, "<error 1002>"},
        {number, "toPrecision", Num(1.5), {Num(0)}, "<error 1002>"},
        {number, "toPrecision", Num(1.5), {Num(22)}, "<error 1002>"},
        {number, "toPrecision", Num(1.5), {Num(21)}, "1.50000000000000000000"},
    };
    for (const Case& c : cases) {
        ScriptValue function, result;
        ASSERT_TRUE(c.Owner->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(c.Method))), function));
        VM->Execute(function, c.This, result, unsigned(c.Args.size()), c.Args.data());
        EXPECT_EQ(Show(result), c.Expected) << c.Method << " of " << Show(c.This);
    }
}

TEST_F(CoreLibTest, NumberFormsFollowTheRuntimeLibrary)
{
    // The fixed form agrees with printf for values not exactly halfway between two results; the
    // exponential and precision forms round the same digits.
    for (double value : {0.7, 1.005, 2.675, 1e21, 1.7976931348623157e308, -3.25e-7, 123456789.126}) {
        for (unsigned digits : {0u, 2u, 20u}) {
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", int(digits), value);
            EXPECT_EQ(FormatNumberDigits(value, 'f', digits), expected) << value;
            std::snprintf(expected, sizeof expected, "%.*e", int(digits), value);
            const char* e = std::strchr(expected, 'e');
            const std::string exponential = FormatNumberDigits(value, 'e', digits);
            const std::string mantissa(expected, size_t(e - expected));
            // The same digits; the exponent without leading zeros.
            EXPECT_EQ(exponential, mantissa + "e" + e[1] + std::to_string(std::abs(std::atoi(e + 1)))) << value;
        }
    }
}

TEST_F(CoreLibTest, NumberFormsRoundExactHalvesAway)
{
    // Exactly halfway: the larger magnitude, where printf picks the even digit.
    struct Case {
        double Value;
        char Kind;
        unsigned Digits;
        const char* Expected;
    };
    const Case cases[] = {
        {0.5, 'f', 0, "1"},
        {2.5, 'f', 0, "3"},
        {-2.5, 'f', 0, "-3"},
        {123456789.125, 'f', 2, "123456789.13"},
        {9.5, 'f', 0, "10"},
        {0.125, 'e', 1, "1.3e-1"},
        {9.5, 'e', 0, "1e+1"},
        {25, 'p', 1, "3e+1"},
        {-0.0625, 'p', 2, "-0.063"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumberDigits(c.Value, c.Kind, c.Digits), c.Expected) << c.Value;
}

TEST_F(CoreLibTest, NumberClassCallsAndIntValues)
{
    ScriptValue result;
    const ScriptValue two[] = {Num(5), Num(6)};
    Builtin(ScriptVM::Builtin::Number)->Construct(result, 2, two, false);
    EXPECT_EQ(PendingNumber(), 1063);
    Builtin(ScriptVM::Builtin::Number)->Call(ScriptValue(), result, 0, nullptr);
    EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Number);
    EXPECT_EQ(result.GetNumber(), 0);
    Builtin(ScriptVM::Builtin::Int)->Construct(result, 2, two, false);
    EXPECT_EQ(result.GetKind(), ScriptValue::Kind_Int);
    EXPECT_EQ(result.GetInt32(), 5);

    ScriptObject* integer = Builtin(ScriptVM::Builtin::Int)->GetPrototype();
    const ScriptValue fromUInt = CallOn(integer, "valueOf", UInt(4294967295u));
    ASSERT_EQ(fromUInt.GetKind(), ScriptValue::Kind_Int) << "int's valueOf reads a uint's bits as int";
    EXPECT_EQ(fromUInt.GetInt32(), -1);
    const ScriptValue proto = CallOn(integer, "valueOf", ScriptValue(integer));
    EXPECT_EQ(proto.GetKind(), ScriptValue::Kind_Int);
    EXPECT_FALSE(VM->IsExceptionPending());
}

TEST_F(CoreLibTest, NumberClassConstants)
{
    struct Case {
        ScriptVM::Builtin Class;
        const char* Name;
        const char* Text;
        ScriptValue::Kind Kind;
    } const cases[] = {
        {ScriptVM::Builtin::Number, "MIN_VALUE", "5e-324", ScriptValue::Kind_Number},
        {ScriptVM::Builtin::Number, "MAX_VALUE", "1.7976931348623157e+308", ScriptValue::Kind_Number},
        {ScriptVM::Builtin::Number, "NaN", "NaN", ScriptValue::Kind_Number},
        {ScriptVM::Builtin::Number, "NEGATIVE_INFINITY", "-Infinity", ScriptValue::Kind_Number},
        {ScriptVM::Builtin::Number, "POSITIVE_INFINITY", "Infinity", ScriptValue::Kind_Number},
        {ScriptVM::Builtin::Int, "MIN_VALUE", "-2147483648", ScriptValue::Kind_Int},
        {ScriptVM::Builtin::Int, "MAX_VALUE", "2147483647", ScriptValue::Kind_Int},
        {ScriptVM::Builtin::UInt, "MIN_VALUE", "0", ScriptValue::Kind_UInt},
        {ScriptVM::Builtin::UInt, "MAX_VALUE", "4294967295", ScriptValue::Kind_UInt},
    };
    for (const Case& c : cases) {
        ScriptClass* owner = Builtin(c.Class);
        const Multiname name(VM->GetPublicNamespace(), ScriptValue(Str(c.Name)));
        ScriptValue value;
        ASSERT_TRUE(owner->GetProperty(name, value)) << c.Name;
        EXPECT_EQ(value.GetKind(), c.Kind) << c.Name;
        if (c.Kind == ScriptValue::Kind_Number) {
            // strtod, not stod: the smallest denormal is a range error to stod.
            const double expected = std::strtod(c.Text, nullptr);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(value.GetNumber())) << c.Name;
            else
                EXPECT_EQ(value.GetNumber(), expected) << c.Name;
        } else {
            EXPECT_EQ(Show(value), c.Text) << c.Name;
        }
        owner->SetProperty(name, Num(1));
        EXPECT_EQ(PendingNumber(), 1074) << c.Name;
    }
}
