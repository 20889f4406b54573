// RegExp and the String methods that take one: flags and their text form, exec sequences and
// lastIndex, byte against character offsets, groups and both named-group syntaxes, invalid
// patterns, hostile patterns and subjects, and match, replace, search and split.
#include "CoreLibTestSupport.h"

#include "ui/script/classes/Array.h"
#include "ui/script/classes/toplevel/RegExp.h"

#include <string>

using namespace Vantorium::Wqo;

class RegExpTest : public CoreLibTest {
protected:
    void SetUp() override
    {
        CoreLibTest::SetUp();
        ScriptValue found;
        ASSERT_TRUE(VM->GetGlobalObject()->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str("RegExp"))), found));
        ASSERT_TRUE(found.IsObjectKind() && found.GetObject());
        Class = static_cast<ScriptClass*>(static_cast<ScriptObject*>(found.GetObject()));
    }
    ScriptValue Make(std::vector<ScriptValue> args)
    {
        ScriptValue made;
        Class->Construct(made, unsigned(args.size()), args.data(), false);
        return made;
    }
    instance::RegExp* Of(const ScriptValue& v) { return dynamic_cast<instance::RegExp*>(static_cast<ScriptObject*>(v.GetObject())); }
    ScriptValue Get(const ScriptValue& object, const char* name)
    {
        ScriptValue value;
        EXPECT_TRUE(static_cast<ScriptObject*>(object.GetObject())
                        ->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(Str(name))), value))
            << name;
        return value;
    }
    // An exec result as "[elements]@index", or "null".
    std::string Match(const ScriptValue& value)
    {
        if (VM->IsExceptionPending()) return "<error " + std::to_string(PendingNumber()) + ">";
        if (!value.IsObjectKind() || !value.GetObject()) return Show(value);
        auto* array = static_cast<instance::Array*>(static_cast<ScriptObject*>(value.GetObject()));
        std::string out;
        for (uint32_t i = 0; i < array->GetLength(); ++i) out += (i ? "|" : "") + Show(array->At(i));
        return "[" + out + "]@" + Show(Get(value, "index"));
    }
    std::string Exec(const ScriptValue& re, const char* subject) { return Match(CallOn(Class->GetPrototype(), "exec", re, {Text(subject)})); }
    ScriptClass* Class = nullptr;
};

TEST_F(RegExpTest, FlagsAndTextForm)
{
    struct Case {
        std::vector<ScriptValue> Args;
        const char* Text;
        bool Global, IgnoreCase, Multiline, Dotall, Extended;
    } const cases[] = {
        {{Text("a"), Text("gimsx")}, "/a/gimsx", true, true, true, true, true},
        {{Text("a+"), Text("xig")}, "/a+/gix", true, true, false, false, true},
        {{Text("a"), Text("q")}, "/a/", false, false, false, false, false},
        {{Text("a"), Text("gg")}, "/a/g", true, false, false, false, false},
        {{Text("a"), ScriptValue()}, "/a/", false, false, false, false, false},
        {{}, "//", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const ScriptValue re = Make(c.Args);
        ASSERT_FALSE(VM->IsExceptionPending());
        EXPECT_EQ(Show(CallOn(Class->GetPrototype(), "toString", re)), c.Text);
        EXPECT_EQ(Get(re, "global").GetBool(), c.Global) << c.Text;
        EXPECT_EQ(Get(re, "ignoreCase").GetBool(), c.IgnoreCase) << c.Text;
        EXPECT_EQ(Get(re, "multiline").GetBool(), c.Multiline) << c.Text;
        EXPECT_EQ(Get(re, "dotall").GetBool(), c.Dotall) << c.Text;
        EXPECT_EQ(Get(re, "extended").GetBool(), c.Extended) << c.Text;
    }
    const ScriptValue original = Make({Text("b+"), Text("gi")});
    EXPECT_EQ(Show(CallOn(Class->GetPrototype(), "toString", Make({original}))), "/b+/gi");
    EXPECT_EQ(Show(CallOn(Class->GetPrototype(), "toString", Make({original, ScriptValue()}))), "/b+/gi");
    Make({original, Text("m")});
    EXPECT_EQ(PendingNumber(), 1100);
    EXPECT_EQ(Show(Get(Make({Text("x")}), "source")), "x");

    ScriptValue called;
    const ScriptValue args[] = {Text("a"), Text("g")};
    Class->Call(ScriptValue(), called, 2, args);
    ASSERT_TRUE(called.IsObjectKind() && Of(called)) << "RegExp called as a function makes a RegExp";
    EXPECT_EQ(Show(CallOn(Class->GetPrototype(), "toString", called)), "/a/g");
    ScriptValue same;
    Class->Call(ScriptValue(), same, 1, &called);
    EXPECT_EQ(same.GetObject(), called.GetObject()) << "a RegExp alone comes back as it is";
}

TEST_F(RegExpTest, ExecSequences)
{
    const ScriptValue b = Make({Text("b"), Text("g")});
    EXPECT_EQ(Exec(b, "abcb"), "[b]@1");
    EXPECT_EQ(Of(b)->LastIndex, 2);
    EXPECT_EQ(Exec(b, "abcb"), "[b]@3");
    EXPECT_EQ(Of(b)->LastIndex, 4);
    EXPECT_EQ(Exec(b, "abcb"), "null");
    EXPECT_EQ(Of(b)->LastIndex, 0) << "a global search that finds nothing starts again at 0";
    EXPECT_EQ(Exec(b, "abcb"), "[b]@1");

    const ScriptValue plain = Make({Text("b")});
    Of(plain)->LastIndex = 3;
    EXPECT_EQ(Exec(plain, "abcb"), "[b]@1");
    EXPECT_EQ(Exec(plain, "abcb"), "[b]@1") << "without g the search starts at 0";
    EXPECT_EQ(Get(plain, "lastIndex").GetInt32(), 3) << "and lastIndex stays as it was";

    const ScriptValue x = Make({Text("x*"), Text("g")});
    EXPECT_EQ(Exec(x, "ab"), "[]@0");
    EXPECT_EQ(Of(x)->LastIndex, 1);
    EXPECT_EQ(Exec(x, "ab"), "[]@1");
    EXPECT_EQ(Exec(x, "ab"), "[]@2");
    EXPECT_EQ(Exec(x, "ab"), "null");

    // Positions count characters, though "é" takes two bytes.
    EXPECT_EQ(Exec(Make({Text("b")}), "\xC3\xA9" "b"), "[b]@1");
    ScriptObject* stringProto = Builtin(ScriptVM::Builtin::String)->GetPrototype();
    EXPECT_EQ(Show(CallOn(stringProto, "search", Text("\xC3\xA9" "b"), {Make({Text("b")})})), "1");

    // A lastIndex inside a character moves on to the next character.
    const ScriptValue any = Make({Text("."), Text("g")});
    Of(any)->LastIndex = 1;
    EXPECT_EQ(Exec(any, "\xE2\x82\xAC" "a"), "[a]@1");
    EXPECT_EQ(Of(any)->LastIndex, 2);
    const ScriptValue empty = Make({Text(""), Text("g")});
    EXPECT_EQ(Exec(empty, "\xC3\xA9"), "[]@0");
    EXPECT_EQ(Of(empty)->LastIndex, 1) << "the one-character step after an empty match";
    EXPECT_EQ(Exec(empty, "\xC3\xA9"), "[]@1");
    // Out-of-range starts find nothing and start again at 0.
    Of(b)->LastIndex = -1;
    EXPECT_EQ(Exec(b, "b"), "null");
    EXPECT_EQ(Of(b)->LastIndex, 0);
    Of(b)->LastIndex = 2;
    EXPECT_FALSE(CallOn(Class->GetPrototype(), "test", b, {Text("b")}).GetBool());
    Of(b)->LastIndex = 0;
    EXPECT_TRUE(CallOn(Class->GetPrototype(), "test", b, {Text("b")}).GetBool());
}

TEST_F(RegExpTest, GroupsAndBadInput)
{
    EXPECT_EQ(Exec(Make({Text("(a)(x)?(b)")}), "ab"), "[ab|a|undefined|b]@0");
    const ScriptValue named = Make({Text("(?P<first>a)(?P<second>x)?")});
    const ScriptValue found = CallOn(Class->GetPrototype(), "exec", named, {Text("za")});
    ASSERT_TRUE(found.IsObjectKind() && found.GetObject());
    EXPECT_EQ(Show(Get(found, "first")), "a");
    EXPECT_EQ(Show(Get(found, "second")), "");
    EXPECT_EQ(Show(Get(found, "input")), "za");
    // The other named-group syntax compiles but gives no properties.
    const ScriptValue other = CallOn(Class->GetPrototype(), "exec", Make({Text("(?<n>a)")}), {Text("a")});
    ASSERT_TRUE(other.IsObjectKind() && other.GetObject());
    EXPECT_EQ(static_cast<ScriptObject*>(other.GetObject())->GetDynamicProperties()->Find(Str("n")), nullptr);

    struct Case {
        std::vector<ScriptValue> Pattern;
        const char* Subject;
        const char* Expected;
    } const cases[] = {
        {{Text("(")}, "(", "null"},                                     // invalid pattern: never matches
        {{}, "", "null"},                                                // no pattern compiled
        {{Text("")}, "", "[]@0"},                                        // the empty pattern matches
        {{Text("(a+)+$")}, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "null"}, // ends at the match limit
        {{Text("(a|b)*c")}, nullptr, "null"},                            // deep recursion is bounded
        {{Text(".")}, "\xED\xA0\xBD", "[\xED\xA0\xBD]@0"},               // a surrogate as fromCharCode writes it
        {{Text("b")}, "\xED\xA0\xBD\xED\xB8\x80" "b", "[b]@2"},           // is one character of the text
        {{Text(".")}, "\xFF", "null"},                                    // invalid subject
        {{Text("\xC3\xA9"), Text("i")}, "\xC3\x89", "[\xC3\x89]@0"},
        // Names after (?P= and (?P> and (?& keep their letters under the i flag.
        {{Text("(?P<sk>s)(?P=sk)"), Text("i")}, "sS", "[sS|s]@0"},
        {{Text("(?P<ks>k)(?P>ks)"), Text("i")}, "kK", "[kK|k]@0"},
        {{Text("(?<ss>s)(?&ss)"), Text("i")}, "Ss", "[Ss|S]@0"},
    };
    const std::string deep(200000, 'a');
    for (const Case& c : cases) {
        const ScriptValue re = Make(c.Pattern);
        EXPECT_EQ(Exec(re, c.Subject ? c.Subject : deep.c_str()), c.Expected) << (c.Subject ? c.Subject : "deep");
    }
}

TEST_F(RegExpTest, StringMethods)
{
    ScriptObject* proto = Builtin(ScriptVM::Builtin::String)->GetPrototype();
    auto elements = [&](const ScriptValue& v) {
        if (VM->IsExceptionPending()) return "<error " + std::to_string(PendingNumber()) + ">";
        if (!v.IsObjectKind() || !v.GetObject()) return Show(v);
        auto* array = static_cast<instance::Array*>(static_cast<ScriptObject*>(v.GetObject()));
        std::string out;
        for (uint32_t i = 0; i < array->GetLength(); ++i) out += (i ? "|" : "") + Show(array->At(i));
        return "[" + out + "]";
    };
    struct Case {
        const char* This;
        const char* Method;
        std::vector<ScriptValue> Args;
        const char* Expected;
    } const cases[] = {
        {"a.b", "replace", {Text("."), Text("-")}, "a-b"},
        {"a.b.", "replace", {Text("."), Text("[$&]")}, "a[.]b."},
        {"aaa", "replace", {Make({Text("a"), Text("g")}), Text("b")}, "bbb"},
        {"aaaa", "replace", {Make({Text("a"), Text("g")}), Text("")}, ""},
        {"a", "replace", {Make({Text("a"), Text("g")}), Text("aa")}, "aa"},
        {"ab", "replace", {Make({Text("b")}), Text("$&")}, "ab"},
        {"John Smith", "replace", {Make({Text("(\\w+) (\\w+)")}), Text("$2, $1")}, "Smith, John"},
        {"abc", "replace", {Make({Text("b")}), Text("[$`|$'|$$|$0|$1]")}, "a[a|c|$|$0|$1]c"},
        {"abc", "replace", {Make({Text("(b)(x)?")}), Text("[$2|$12|$01]")}, "a[|b2|b]c"},
        {"ab", "replace", {Make({Text("z")}), Text("y")}, "ab"},
        {"ab", "replace", {Make({Text("x*"), Text("g")}), Text("-")}, "-a-b-"},
        {"\xC3\xA9\xC3\xA9", "replace", {Make({Text("\xC3\xA9"), Text("g")}), Text("e")}, "ee"},
        {"ab", "replace", {ScriptValue(), Text("y")}, "ab"},
        {"xundefined", "replace", {ScriptValue(), Text("y")}, "xy"},
        {"ab", "replace", {Text("b"), ScriptValue()}, "aundefined"},
        {"a1b2c3", "split", {Make({Text("\\d")})}, "[a|b|c|]"},
        {"a1b2c3", "split", {Make({Text("\\d")}), Num(2)}, "[a|b]"},
        {"a1b2", "split", {Make({Text("(\\d)")})}, "[a|1|b|2|]"},
        {"one two", "split", {Make({Text("\\s*")})}, "[o|n|e|t|w|o]"},
        {"cccc", "split", {Make({Text(".*")})}, "[|]"},
        {"", "split", {Make({Text("x*")})}, "[]"},
        {"abc", "split", {Make({Text("")})}, "[a|b|c]"},
        {"abc", "split", {Make({Text("(")})}, "[abc]"},
        {"abc", "match", {Make({Text("z"), Text("g")})}, "[]"},
        {"a1b22", "match", {Make({Text("(\\d)\\d*"), Text("g")})}, "[1|22]"},
        {"abc", "match", {Make({Text("z")})}, "null"},
        {"abc", "match", {ScriptValue()}, "undefined"},
        {"abcb", "match", {Make({Text("b")})}, "[b]"},
        {"abc", "search", {Text("c")}, "2"},
        {"abc", "search", {Text("z")}, "-1"},
        {"abc", "search", {ScriptValue()}, "-1"},
        {"a\xE2\x82\xAC" "c", "search", {Text("c")}, "2"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(VM->IsExceptionPending());
        const ScriptValue result = CallOn(proto, c.Method, Text(c.This), c.Args);
        EXPECT_EQ(elements(result), c.Expected) << c.Method << " on " << c.This;
    }
    // A global replace or match runs from the start whatever lastIndex holds; replace leaves it.
    const ScriptValue preset = Make({Text("a"), Text("g")});
    Of(preset)->LastIndex = 2;
    EXPECT_EQ(Show(CallOn(proto, "replace", Text("aaaa"), {preset, Text("x")})), "xxxx");
    EXPECT_EQ(Of(preset)->LastIndex, 2);
    EXPECT_EQ(elements(CallOn(proto, "match", Text("aaaa"), {preset})), "[a|a|a|a]");

    const ScriptValue separator = Make({Text(",")});
    CallOn(proto, "split", Text("a,b"), {separator});
    EXPECT_FALSE(Of(separator)->Global) << "split leaves its separator as it was";
}
