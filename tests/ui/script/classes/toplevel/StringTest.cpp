// String methods through String.prototype: positions counted in characters over ASCII text and
// over text of 2-, 3- and 4-byte characters, the bounds rules of slice, substr and substring,
// split with string separators and limits, fromCharCode, and the this rules.
#include "CoreLibTestSupport.h"

#include "ui/script/classes/Array.h"
#include "ui/script/classes/toplevel/String.h"

#include <cmath>

using namespace Vantorium::Wqo;

namespace {
const double NaNValue = std::nan("");
}

class StringTest : public CoreLibTest {
protected:
    // The elements of an Array result joined with "|".
    std::string Elements(const ScriptValue& value)
    {
        if (VM->IsExceptionPending()) return "<error " + std::to_string(PendingNumber()) + ">";
        if (!value.IsObjectKind() || !value.GetObject()) return Show(value);
        auto* array = static_cast<instance::Array*>(static_cast<ScriptObject*>(value.GetObject()));
        std::string out;
        for (uint32_t i = 0; i < array->GetLength(); ++i) out += (i ? "|" : "") + Show(array->At(i));
        return "[" + out + "]";
    }
};

TEST_F(StringTest, MethodTable)
{
    ScriptObject* proto = Builtin(ScriptVM::Builtin::String)->GetPrototype();
    // "é" is 2 bytes, "€" 3, "😀" 4.
    struct Case {
        const char* This;
        const char* Method;
        std::vector<ScriptValue> Args;
        const char* Expected;
    } const cases[] = {
        {"abc", "indexOf", {Text(""), Num(5)}, "0"},
        {"abc", "indexOf", {Text("c"), Num(-3)}, "2"},
        {"abc", "indexOf", {Text("bcd")}, "-1"},
        {"abc", "indexOf", {}, "-1"},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", "indexOf", {Text("z")}, "4"},
        {"\xE2\x82\xAC\xE2\x82\xAC", "indexOf", {Text("\xE2\x82\xAC"), Num(1)}, "1"},
        // A start past the end finds nothing, however far past: no wrap to 32 bits.
        {"abcabc", "indexOf", {Text("c"), Num(4294967298.0)}, "-1"},
        {"abcabc", "indexOf", {Text("a"), Num(HUGE_VAL)}, "-1"},
        {"\xC3\xA9" "a" "\xC3\xA9" "a", "indexOf", {Text("a"), Num(4294967297.0)}, "-1"},
        {"abcabc", "indexOf", {Text("c"), Num(2.9)}, "2"},
        {"abcabc", "indexOf", {Text("a"), Num(-HUGE_VAL)}, "0"},
        {"abcabc", "lastIndexOf", {Text("b")}, "4"},
        {"abcabc", "lastIndexOf", {Text("b"), Num(3)}, "1"},
        {"abcabc", "lastIndexOf", {Text("b"), Num(-1)}, "-1"},
        {"abcabc", "lastIndexOf", {Text("b"), Num(NaNValue)}, "4"},
        {"abc", "lastIndexOf", {Text("")}, "3"},
        {"abc", "lastIndexOf", {Text(""), Num(10)}, "10"},
        {"\xC3\xA9\xC3\xA9", "lastIndexOf", {Text("")}, "2"},
        {"\xC3\xA9x\xC3\xA9x", "lastIndexOf", {Text("x")}, "3"},
        {"abc", "charAt", {Num(NaNValue)}, "a"},
        {"abc", "charCodeAt", {Num(NaNValue)}, "97"},
        {"abc", "charAt", {Num(1.9)}, "b"},
        {"abc", "charAt", {}, "a"},
        {"a\xF0\x9F\x98\x80z", "charAt", {Num(1)}, "\xF0\x9F\x98\x80"},
        {"abc", "charCodeAt", {Num(3)}, "NaN"},
        {"\xF0\x9F\x98\x80", "charCodeAt", {Num(0)}, "128512"},
        {"a\xC3\xA9\xE2\x82\xAC", "concat", {Num(1), Text("\xE2\x82\xAC"), Null()}, "a\xC3\xA9\xE2\x82\xAC" "1\xE2\x82\xAC" "null"},
        {"b", "localeCompare", {Text("a")}, "1"},
        {"a", "localeCompare", {Text("c")}, "-2"},
        {"ab", "localeCompare", {Text("abc")}, "-1"},
        {"abc", "localeCompare", {Text("ab")}, "1"},
        {"", "localeCompare", {}, "1"},
        {"x", "localeCompare", {}, "0"},
        {"x", "localeCompare", {Text("a"), Text("b")}, "<error 1063>"},
        {"abcdef", "slice", {Num(-2)}, "ef"},
        {"abcdef", "slice", {Num(2), Num(-1)}, "cde"},
        {"abcdef", "slice", {Num(4), Num(2)}, ""},
        {"abcdef", "slice", {}, "abcdef"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "slice", {Num(1), Num(2)}, "\xE2\x82\xAC"},
        {"abcdef", "substr", {Num(-3), Num(2)}, "de"},
        {"abcdef", "substr", {Num(2)}, "cdef"},
        {"abcdef", "substr", {Num(1), Num(0)}, ""},
        {"abcdef", "substr", {Num(9)}, ""},
        {"12345678", "substr", {Num(0), Num(-1)}, "12345678"},
        {"abcdef", "substr", {Num(2), Num(NaNValue)}, ""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "substr", {Num(-2), Num(1)}, "\xE2\x82\xAC"},
        {"abcdef", "substring", {Num(4), Num(1)}, "bcd"},
        {"abcdef", "substring", {Num(NaNValue), Num(2)}, "ab"},
        {"abcdef", "substring", {Num(2), Num(2)}, ""},
        {"abcdef", "substring", {Num(2)}, "cdef"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "substring", {Num(2), Num(0)}, "\xC3\xA9\xE2\x82\xAC"},
        {"aB\xC3\x89", "toLowerCase", {}, "ab\xC3\xA9"},
        {"aB\xC3\xA9", "toUpperCase", {}, "AB\xC3\x89"},
        {"aB", "toLocaleUpperCase", {}, "AB"},
        {"aB", "toLocaleLowerCase", {}, "ab"},
    };
    for (const Case& c : cases) {
        const ScriptValue self = Text(c.This);
        const ScriptValue result = CallOn(proto, c.Method, self, c.Args);
        EXPECT_EQ(Show(result), c.Expected) << c.Method << " on " << c.This;
    }
}

TEST_F(StringTest, LengthCountsCharacters)
{
    const MethodThunkEntry& getter = StringInstanceMethods[0];
    ASSERT_STREQ(getter.Name, "length");
    struct Case {
        const char* Text;
        int32_t Length;
    } const cases[] = {{"", 0}, {"abc", 3}, {"\xF0\x9F\x98\x80", 1}, {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 4}, {"\xFF", 1}};
    for (const Case& c : cases) {
        ScriptValue result;
        getter.Thunk(getter, *VM, Text(c.Text), result, 0, nullptr);
        EXPECT_EQ(result.GetInt32(), c.Length) << c.Text;
    }
}

TEST_F(StringTest, SplitForms)
{
    ScriptObject* proto = Builtin(ScriptVM::Builtin::String)->GetPrototype();
    struct Case {
        const char* This;
        std::vector<ScriptValue> Args;
        const char* Expected;
    } const cases[] = {
        {"a,b,,c", {Text(",")}, "[a|b||c]"},
        {"a,b,", {Text(",")}, "[a|b|]"},
        {"a,b,c", {Text(","), Num(2)}, "[a|b]"},
        {"a,b,c", {Text(","), Num(0)}, "[]"},
        {"a,b,c", {Text(","), Num(-1)}, "[a|b|c]"},
        {"a,b,c", {Text(","), Null()}, "[a|b|c]"},
        {"abc", {Text(""), Num(1)}, "[a|b|c]"},
        {"", {Text("")}, "[]"},
        {"xundefinedy", {}, "[x|y]"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {Text("")}, "[\xC3\xA9|\xE2\x82\xAC|\xF0\x9F\x98\x80]"},
        {"\xC3\xA9::\xE2\x82\xAC", {Text("::")}, "[\xC3\xA9|\xE2\x82\xAC]"},
        {"aaa", {Text("aa")}, "[|a]"},
    };
    for (const Case& c : cases) {
        const ScriptValue result = CallOn(proto, "split", Text(c.This), c.Args);
        EXPECT_EQ(Elements(result), c.Expected) << c.This;
    }
    // The empty text split at the empty text is one empty element.
    const ScriptValue empty = CallOn(proto, "split", Text(""), {Text("")});
    ASSERT_TRUE(empty.IsObjectKind());
    EXPECT_EQ(static_cast<instance::Array*>(static_cast<ScriptObject*>(empty.GetObject()))->GetLength(), 1u);
}

TEST_F(StringTest, FromCharCodeAndThisRules)
{
    ScriptClass* stringClass = Builtin(ScriptVM::Builtin::String);
    const ScriptValue classValue(static_cast<ScriptObject*>(stringClass));
    EXPECT_EQ(Show(CallOn(stringClass, "fromCharCode", classValue, {Num(65), Num(66)})), "AB");
    EXPECT_EQ(Show(CallOn(stringClass, "fromCharCode", classValue, {Num(0x1F600)})), "\xEF\x98\x80");
    const ScriptValue pair = CallOn(stringClass, "fromCharCode", classValue, {Num(0xD83D), Num(0xDE00)});
    ASSERT_EQ(pair.GetKind(), ScriptValue::Kind_String);
    EXPECT_EQ(std::string(pair.GetStringNode()->pData), "\xED\xA0\xBD\xED\xB8\x80") << "each unit alone, 3 bytes";
    EXPECT_EQ(Show(CallOn(stringClass, "fromCharCode", classValue, {})), "");

    ScriptObject* proto = stringClass->GetPrototype();
    EXPECT_EQ(Show(CallOn(proto, "toString", Num(5))), "<error 1058>");
    EXPECT_EQ(Show(CallOn(proto, "valueOf", Num(5))), "<error 1058>");
    EXPECT_EQ(Show(CallOn(proto, "toString", ScriptValue(proto))), "");
    EXPECT_EQ(Show(CallOn(proto, "toString", Text("s"))), "s");
    EXPECT_EQ(Show(CallOn(proto, "indexOf", Num(1234), {Text("3")})), "2");

    ScriptValue result;
    stringClass->Call(ScriptValue(), result, 0, nullptr);
    EXPECT_EQ(Show(result), "");
    const ScriptValue undefinedArg;
    stringClass->Call(ScriptValue(), result, 1, &undefinedArg);
    EXPECT_EQ(Show(result), "undefined");
    ScriptValue coerced;
    ASSERT_TRUE(VM->GetBuiltinClassTraits(ScriptVM::Builtin::String)->Coerce(undefinedArg, coerced));
    EXPECT_TRUE(coerced.IsNull());
}
