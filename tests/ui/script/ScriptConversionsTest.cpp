#include "ScriptTestSupport.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/NumberUtil.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNumberToString.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/NamespacePoolHandle.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using Vantorium::StringBuffer;
using Vantorium::Wqo::ASString;
using Vantorium::Wqo::ScriptCollectable;
using Vantorium::Wqo::ScriptDoubleToInt32;
using Vantorium::Wqo::ScriptError;
using Vantorium::Wqo::ScriptNumberToString;
using Vantorium::Wqo::ScriptObject;
using Vantorium::Wqo::ScriptValue;
using Vantorium::Wqo::ScriptVM;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

ScriptValue Num(double d)
{
    ScriptValue v;
    v.SetNumber(d);
    return v;
}
ScriptValue Int(int32_t i)
{
    ScriptValue v;
    v.SetInt32(i);
    return v;
}
ScriptValue UInt(uint32_t u)
{
    ScriptValue v;
    v.SetUInt32(u);
    return v;
}
ScriptValue Bool(bool b)
{
    ScriptValue v;
    v.SetBool(b);
    return v;
}
ScriptValue Null() { return ScriptValue(static_cast<ScriptObject*>(nullptr)); }

std::string NumberText(double x)
{
    char buffer[Vantorium::Wqo::ScriptNumberTextSize];
    const size_t n = ScriptNumberToString(buffer, sizeof(buffer), x);
    EXPECT_EQ(std::strlen(buffer), n);
    return std::string(buffer, n);
}

// An object whose primitive is a fixed value (an object value stands for "an object again").
class PrimitiveObject : public ScriptObject {
public:
    PrimitiveObject(Vantorium::Wqo::ScriptCycleCollector* collector, const ScriptValue& primitive)
        : ScriptObject(collector, nullptr), Primitive(primitive)
    {
    }
    bool ToPrimitive(ScriptValue& result, int hint) override
    {
        LastHint = hint;
        result = Primitive;
        return true;
    }
    void ForEachChild(Vantorium::Wqo::ScriptCycleCollector*, Visitor) override {}
    ScriptValue Primitive;
    int LastHint = -1;
};

} // namespace

class ScriptConversions : public ScriptTest {
protected:
    ScriptValue S(const char* text) { return ScriptValue(Str(text)); }
    PrimitiveObject* WithPrimitive(const ScriptValue& primitive)
    {
        void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(PrimitiveObject));
        return new (block) PrimitiveObject(Collector.get(), primitive);
    }
    std::string Text(const ScriptValue& v)
    {
        ASString out(*Strings);
        out = "unchanged";
        EXPECT_TRUE(v.ToString(out));
        return std::string(out.ToCStr(), out.GetSize());
    }
};

TEST_F(ScriptConversions, ToBoolean)
{
    ScriptValue closure;
    closure.SetRaw(ScriptValue::Kind_ThunkClosure, 0, 0);
    ScriptValue ns(VM->GetPublicNamespace());
    struct Case {
        ScriptValue Value;
        bool Expected;
    };
    const Case cases[] = {
        {ScriptValue(), false}, {Null(), false},       {S("0"), true},      {S("false"), true},
        {S(""), false},         {ns, false},           {Num(NaN), false},   {Num(-0.0), false},
        {Num(Inf), true},       {Int(0), false},       {UInt(7), true},     {closure, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Value.ToBoolean(), c.Expected) << c.Value.GetKind();
}

TEST_F(ScriptConversions, ToNumber)
{
    ScriptValue thunk;
    thunk.SetRaw(ScriptValue::Kind_Thunk, 0, 0);
    struct Case {
        ScriptValue Value;
        double Expected;
        bool NegativeZero;
    };
    const Case cases[] = {
        {ScriptValue(), NaN, false}, {Null(), 0, false},          {Bool(true), 1, false},
        {S(""), 0, false},           {S("   "), 0, false},         {S(" 0x10 "), 16, false},
        {S("1 2"), NaN, false},      {S("-0"), 0, false},         {S("-0 "), -0.0, true},
        {thunk, 0, false},           {S("  12  "), 12, false},    {S("1e3"), 1000, false},
        {S("-0x10"), -16, false},    {S("12abc"), NaN, false},    {S("Infinity"), Inf, false},
        {S("+1.5"), 1.5, false},     {UInt(4294967295u), 4294967295.0, false},
    };
    for (const Case& c : cases) {
        double d = 123;
        ASSERT_TRUE(c.Value.ToNumber(d));
        if (std::isnan(c.Expected)) {
            EXPECT_TRUE(std::isnan(d)) << c.Value.GetKind();
        } else {
            EXPECT_EQ(d, c.Expected) << c.Value.GetKind();
            if (c.Expected == 0) EXPECT_EQ(std::signbit(d), c.NegativeZero) << c.Value.GetKind();
        }
    }
}

TEST_F(ScriptConversions, ToInt32AndToUInt32)
{
    ScriptValue index;
    index.SetRaw(ScriptValue::Kind_VTableIndex, 9, 0);
    struct Case {
        ScriptValue Value;
        int32_t Int;
        uint32_t UInt;
    };
    const Case cases[] = {
        {Num(4294967296.5), 0, 0},
        {Num(-2147483649.0), 2147483647, 2147483647u},
        {Num(Inf), 0, 0},
        {Num(3e9), int32_t(3000000000u), 3000000000u},
        {Num(-3e9), 1294967296, 1294967296u},
        {Num(-1.5), -1, 0xFFFFFFFFu},
        {index, 9, 0},
        {S("42"), 42, 42u},
        {Null(), 0, 0},
    };
    for (const Case& c : cases) {
        int32_t i = 5;
        uint32_t u = 5;
        ASSERT_TRUE(c.Value.ToInt32(i));
        ASSERT_TRUE(c.Value.ToUInt32(u));
        EXPECT_EQ(i, c.Int) << c.Value.GetKind();
        EXPECT_EQ(u, c.UInt) << c.Value.GetKind();
    }
    EXPECT_EQ(ScriptDoubleToInt32(NaN), 0);
}

TEST_F(ScriptConversions, NumbersPrintAsScriptsExpect)
{
    struct Case {
        double Value;
        const char* Text;
    };
    const Case cases[] = {
        {1e21, "1e+21"},
        {1.5e-7, "1.5e-7"},
        {1.5e-6, "0.0000015"},
        {1.5e-5, "0.000015"},
        {1e-5, "0.00001"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        // The fewest digits that read back as the same double, up to seventeen.
        {123.4000000000001, "123.4000000000001"},
        {1.000000000000001, "1.000000000000001"},
        {2.505, "2.505"},
        {409.600006, "409.600006"},
        {-0.1000000000000002, "-0.1000000000000002"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 0xFF1306, "5.9820955879054e-8"},
        {1.2315987654321987654321e-8, "1.2315987654321988e-8"},
        {123456789012345680000.0, "123456789012345680000"},
        {-5e-324, "-5e-324"},
        {3e9, "3000000000"},
        {1e20, "100000000000000000000"},
        {0.5, "0.5"},
        {-0.0, "0"},
        {2147483648.0, "2147483648"},
        {-2147483648.0, "-2147483648"},
        {-1.25, "-1.25"},
        {NaN, "NaN"},
        {Inf, "Infinity"},
        {-Inf, "-Infinity"},
        {-1.5e-6, "-0.0000015"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.Value), c.Text) << c.Value;
    // A short buffer is never overrun.
    char small[4];
    EXPECT_EQ(ScriptNumberToString(small, sizeof(small), 123456.5), 3u);
    EXPECT_STREQ(small, "123");
}

TEST_F(ScriptConversions, ToStringByKind)
{
    ScriptValue closure, traits;
    closure.SetRaw(ScriptValue::Kind_VTableClosure, 0, 0);
    traits.SetRaw(ScriptValue::Kind_InstanceTraits, 0, 0);
    struct Case {
        ScriptValue Value;
        const char* Text;
    };
    const Case cases[] = {
        {ScriptValue(), "undefined"}, {Bool(false), "false"}, {Int(-12), "-12"},
        {UInt(4294967295u), "4294967295"}, {Num(2.5), "2.5"}, {Null(), "null"},
        {closure, "function Function() {}"}, {traits, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.Value), c.Text) << c.Value.GetKind();
    // A String converts to its own node.
    const ScriptValue s = S("own");
    ASString out(*Strings);
    ASSERT_TRUE(s.ToString(out));
    EXPECT_EQ(out.GetNode(), s.GetStringNode());
    // The buffer form appends the same texts.
    StringBuffer buffer;
    for (const ScriptValue& v : {Int(1), Num(0.5), Bool(true), Null(), s}) ASSERT_TRUE(v.AppendToStringBuffer(buffer));
    EXPECT_STREQ(buffer.ToCStr(), "10.5truenullown");
    // In place.
    ScriptValue v = S("3.5");
    ASSERT_TRUE(v.ToNumberInPlace());
    EXPECT_EQ(v.GetNumber(), 3.5);
    ASSERT_TRUE(v.ToInt32InPlace());
    EXPECT_EQ(v.GetKind(), ScriptValue::Kind_Int);
    ASSERT_TRUE(v.ToStringInPlace(*Strings));
    EXPECT_EQ(Text(v), "3");
}

TEST_F(ScriptConversions, AbstractEquality)
{
    ScriptValue nsA(VM->GetPublicNamespace());
    const ASString uri = Str("");
    Vantorium::Wqo::instance::Namespace* other = VM->GetNamespacePool()->GetPool().GetNamespace(
        Vantorium::Wqo::NamespaceKind::Public, uri, ScriptValue());
    ScriptValue nsB(other);
    other->Release();
    struct Case {
        ScriptValue A, B;
        bool Equal;
    };
    const Case cases[] = {
        {Null(), ScriptValue(), true}, {ScriptValue(), Null(), true}, {Null(), Int(0), false},
        {Null(), S(""), false},        {S("1"), Int(1), true},        {Bool(true), S("1"), true},
        {Num(NaN), Num(NaN), false},   {nsA, nsB, true},              {nsA, S(""), false},
        {Int(-1), UInt(4294967295u), false}, {Int(5), UInt(5), true}, {Num(0.0), Num(-0.0), true},
        {S("a"), S("a"), true},        {S(" 2 "), Num(2), true},
    };
    for (const Case& c : cases) {
        bool equal = !c.Equal;
        ASSERT_TRUE(ScriptValue::AbstractEqual(c.A, c.B, equal));
        EXPECT_EQ(equal, c.Equal) << c.A.GetKind() << " == " << c.B.GetKind();
    }
}

TEST_F(ScriptConversions, LessThan)
{
    struct Case {
        ScriptValue A, B;
        int Result;
    };
    const Case cases[] = {
        {S("a"), S("b"), 1},    {S("B"), S("a"), 1},   {S("10"), S("9"), 1},  {Int(1), Num(NaN), 0},
        {Int(-1), Int(1), 1},   {UInt(4000000000u), UInt(1), 2}, {Null(), Int(1), 1}, {S("ab"), S("a"), 2},
        {ScriptValue(), Int(1), 0},
    };
    for (const Case& c : cases) {
        int result = -1;
        ASSERT_TRUE(ScriptValue::AbstractLessThan(c.A, c.B, result));
        EXPECT_EQ(result, c.Result) << c.A.GetKind() << " < " << c.B.GetKind();
    }
}

TEST_F(ScriptConversions, Addition)
{
    struct Case {
        ScriptValue A, B;
        const char* Text; // the result's text
        ScriptValue::Kind Kind;
    };
    const Case cases[] = {
        {Int(1), Int(2), "3", ScriptValue::Kind_Number},  {S("1"), Int(2), "12", ScriptValue::Kind_String},
        {Null(), Null(), "0", ScriptValue::Kind_Number},  {Null(), Int(1), "1", ScriptValue::Kind_Number},
        {Null(), S("a"), "nulla", ScriptValue::Kind_String}, {ScriptValue(), Int(1), "NaN", ScriptValue::Kind_Number},
        {Num(0.1), Num(0.2), "0.30000000000000004", ScriptValue::Kind_Number},
    };
    for (const Case& c : cases) {
        ScriptValue result;
        ASSERT_TRUE(ScriptValue::Add(*VM, result, c.A, c.B));
        EXPECT_EQ(result.GetKind(), c.Kind);
        EXPECT_EQ(Text(result), c.Text);
    }
}

TEST_F(ScriptConversions, AdditionPastTheLongestStringIsOutOfMemory)
{
    // The longest string lowered so that doubling reaches it at once: every length stays what it
    // was, the addition fails with MemoryError 1000 instead of giving a short or wrapped text.
    Strings->SetMaxSize(64);
    ScriptValue text = S("0123456789abcdef");
    int doublings = 0;
    for (; doublings < 8; ++doublings) {
        ScriptValue sum;
        if (!ScriptValue::Add(*VM, sum, text, text)) break;
        text = sum;
    }
    EXPECT_EQ(doublings, 2) << "16, 32 and 64 characters fit; 128 do not";
    ASSERT_TRUE(VM->IsExceptionPending());
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::MemoryError);
    EXPECT_EQ(ExceptionMessage(), "Error #1000");
    VM->ClearExceptionPending();
    EXPECT_EQ(Text(text).size(), 64u);
    ScriptValue one;
    EXPECT_FALSE(ScriptValue::Add(*VM, one, text, S("x"))) << "one character past the limit";
    VM->ClearExceptionPending();
    EXPECT_TRUE(ScriptValue::Add(*VM, one, S(""), text)) << "the limit itself is allowed";
    EXPECT_EQ(Text(one).size(), 64u);
}

TEST_F(ScriptConversions, ObjectsConvertThroughTheirPrimitive)
{
    PrimitiveObject* seven = WithPrimitive(S("7"));
    const ScriptValue v(seven);
    double d = 0;
    ASSERT_TRUE(v.ToNumber(d));
    EXPECT_EQ(d, 7);
    EXPECT_EQ(seven->LastHint, ScriptValue::Hint_Number);
    EXPECT_EQ(Text(v), "7");
    EXPECT_EQ(seven->LastHint, ScriptValue::Hint_String);
    bool equal = false;
    ASSERT_TRUE(ScriptValue::AbstractEqual(v, Int(7), equal));
    EXPECT_TRUE(equal);
    EXPECT_EQ(seven->LastHint, ScriptValue::Hint_None);
    ScriptValue sum;
    ASSERT_TRUE(ScriptValue::Add(*VM, sum, v, Int(1)));
    EXPECT_EQ(Text(sum), "71");
    // Null beside an object's text reads "null"; beside a number it counts as 0.
    ASSERT_TRUE(ScriptValue::Add(*VM, sum, v, Null()));
    EXPECT_EQ(Text(sum), "7null");
    ASSERT_TRUE(ScriptValue::Add(*VM, sum, Null(), v));
    EXPECT_EQ(Text(sum), "null7");
    PrimitiveObject* two = WithPrimitive(Int(2));
    ASSERT_TRUE(ScriptValue::Add(*VM, sum, ScriptValue(two), Null()));
    EXPECT_EQ(sum.GetKind(), ScriptValue::Kind_Number);
    EXPECT_EQ(Text(sum), "2");
    two->Release();
    seven->Release();
}

TEST_F(ScriptConversions, AnObjectWhosePrimitiveIsAnObjectFailsWith1050)
{
    ScriptObject* plain = Object();
    PrimitiveObject* loop = WithPrimitive(ScriptValue(plain));
    const ScriptValue v(loop);
    EXPECT_TRUE(v.ToBoolean());
    double d = 0;
    EXPECT_FALSE(v.ToNumber(d));
    ASSERT_TRUE(VM->IsExceptionPending());
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::TypeError);
    EXPECT_EQ(ExceptionMessage(), "Error #1050");
    VM->ClearExceptionPending();
    ASString out(*Strings);
    out = "kept";
    EXPECT_FALSE(v.ToString(out));
    EXPECT_EQ(std::string(out.ToCStr()), "kept") << "a failed conversion leaves the destination";
    EXPECT_TRUE(VM->ValueToString(v).IsEmpty());
    StringBuffer buffer;
    EXPECT_FALSE(v.AppendToStringBuffer(buffer));
    ScriptValue sum;
    EXPECT_FALSE(ScriptValue::Add(*VM, sum, v, Int(1)));
    int less = 0;
    EXPECT_FALSE(ScriptValue::AbstractLessThan(v, Int(1), less));
    // A plain object offers no primitive at all.
    const ScriptValue p(plain);
    EXPECT_FALSE(p.ToNumber(d));
    VM->ClearExceptionPending();
    loop->Release();
    plain->Release();
}

TEST_F(ScriptConversions, ANewErrorReplacesAndReleasesThePendingValue)
{
    ScriptObject* thrown = Object();
    VM->SetException(ScriptValue(thrown));
    EXPECT_EQ(thrown->GetRefCount(), 2u);
    VM->ThrowRangeError(ScriptError(2006, *VM));
    EXPECT_EQ(thrown->GetRefCount(), 1u);
    EXPECT_TRUE(VM->IsExceptionPending());
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::RangeError);
    EXPECT_EQ(ExceptionMessage(), "Error #2006");
    VM->ClearExceptionPending();
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_EQ(ExceptionMessage(), "Error #2006") << "the value stays until replaced";
    const ScriptError error(1009, *VM);
    EXPECT_EQ(error.GetNumber(), 1009);
    EXPECT_STREQ(error.GetMessage().ToCStr(), "Error #1009");
    thrown->Release();
}
