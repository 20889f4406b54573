// The global functions as script code calls them on the global object: the URI and escape
// encoders and decoders with URIError, isNaN and isFinite, parseInt and parseFloat, trace and
// print.
#include "CoreLibTestSupport.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/toplevel/GlobalFunctions.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/ScriptGlobalObject.h"

#include <cstring>

#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace Vantorium::Wqo;

TEST_F(CoreLibTest, GlobalTextFunctions)
{
    ScriptObject* global = VM->GetGlobalObject();
    ASSERT_NE(global, nullptr);
    struct Case {
        const char* Function;
        std::vector<ScriptValue> Args;
        const char* Expected;
    } const cases[] = {
        {"encodeURI", {Text("\xC3\xA9")}, "%C3%A9"},
        {"encodeURIComponent", {Text("\xE2\x82\xAC")}, "%E2%82%AC"},
        {"encodeURI", {Text("\xE2\x82\xAC")}, "%E2%82%AC"},
        {"encodeURI", {Text("a b;/?#")}, "a%20b;/?#"},
        {"encodeURIComponent", {Text("a b;/?#")}, "a%20b%3B%2F%3F%23"},
        {"encodeURI", {Text("\xF0\x9F\x98\x80")}, "%F0%9F%98%80"},
        {"escape", {Text("\xF0\x9F\x98\x80")}, "%F0%9F%98%80"},
        {"encodeURI", {}, ""},
        {"encodeURI", {Null()}, ""},
        {"decodeURIComponent", {Text("%C3%A9")}, "\xC3\xA9"},
        {"decodeURI", {Text("%C3%A9")}, "\xC3\xA9"},
        {"decodeURI", {Text("%2F%41%23")}, "%2FA%23"},
        {"decodeURI", {Text("%u0041")}, "A"},
        {"decodeURI", {Text("%u20ac")}, "\xE2\x82\xAC"},
        {"decodeURI", {Text("%4")}, "<error 1052>"},
        {"decodeURIComponent", {Text("abc%")}, "<error 1052>"},
        {"escape", {}, "undefined"},
        {"escape", {Null()}, "null"},
        {"escape", {ScriptValue()}, "null"},
        {"escape", {Text("a b@*_+-./\xC3\xA9\xE2\x82\xAC")}, "a%20b@*_+-./%E9%u20AC"},
        {"escape", {Num(1.5)}, "1.5"},
        {"unescape", {Text("%41%u00e9+")}, "A\xC3\xA9+"},
        {"unescape", {}, "undefined"},
        {"unescape", {Text("%zz")}, "%zz"},
        {"unescape", {Text("a%4")}, "a%4"},
        {"unescape", {Text("%u00e%41%")}, "%u00eA%"},
    };
    for (const Case& c : cases) {
        const ScriptValue result = CallOn(global, c.Function, ScriptValue(), c.Args);
        EXPECT_EQ(Show(result), c.Expected) << c.Function;
    }
    CallOn(global, "decodeURI", ScriptValue(), {Text("%4")});
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::URIError);
    VM->ClearExceptionPending();
}

TEST_F(CoreLibTest, GlobalNumberFunctions)
{
    ScriptObject* global = VM->GetGlobalObject();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Function;
        std::vector<ScriptValue> Args;
        double Expected; // NaN compares by kind
    } const cases[] = {
        {"parseInt", {}, nan},
        {"parseInt", {Text("")}, nan},
        {"parseInt", {Text("0x1F")}, 31},
        {"parseInt", {Text("ff"), Num(16)}, 255},
        {"parseInt", {Text("0x1F"), Num(16)}, 31},
        {"parseInt", {Text("10"), Num(1)}, nan},
        {"parseInt", {Text("10"), Num(37)}, nan},
        {"parseInt", {Text("  -7z")}, -7},
        {"parseInt", {Text("\xE2\x80\x80" "12")}, 12},
        {"parseInt", {Text("z"), Num(36)}, 35},
        {"parseInt", {Num(12.9)}, 12},
        {"parseFloat", {Text("0x10")}, 0},
        {"parseFloat", {Text(" -Infinity")}, -inf},
        {"parseFloat", {Text("3.5e2abc")}, 350},
        {"parseFloat", {Text(".5")}, 0.5},
        {"parseFloat", {Text("abc")}, nan},
        {"parseFloat", {}, nan},
    };
    for (const Case& c : cases) {
        const ScriptValue result = CallOn(global, c.Function, ScriptValue(), c.Args);
        ASSERT_FALSE(VM->IsExceptionPending()) << c.Function;
        ASSERT_EQ(result.GetKind(), ScriptValue::Kind_Number) << c.Function;
        if (std::isnan(c.Expected))
            EXPECT_TRUE(std::isnan(result.GetNumber())) << c.Function << " gave " << result.GetNumber();
        else
            EXPECT_EQ(result.GetNumber(), c.Expected) << c.Function << " " << Show(c.Args.empty() ? ScriptValue() : c.Args[0]);
    }

    struct Test {
        std::vector<ScriptValue> Args;
        bool IsNaN, IsFinite;
    } const tests[] = {
        {{}, true, false},
        {{Num(nan)}, true, false},
        {{Num(-nan)}, true, false},
        {{Num(inf)}, false, false},
        {{Num(-inf)}, false, false},
        {{Num(-0.0)}, false, true},
        {{Text("12")}, false, true},
        {{Text("x")}, true, false},
    };
    for (const Test& t : tests) {
        EXPECT_EQ(CallOn(global, "isNaN", ScriptValue(), t.Args).GetBool(), t.IsNaN);
        EXPECT_EQ(CallOn(global, "isFinite", ScriptValue(), t.Args).GetBool(), t.IsFinite);
    }
}

TEST_F(CoreLibTest, IsXMLName)
{
    ScriptObject* global = VM->GetGlobalObject();
    struct Case {
        std::vector<ScriptValue> Args;
        bool Expected;
    } const cases[] = {
        {{Text("a-b.c")}, true},
        {{Text("_x1")}, true},
        {{Text("1a")}, false},
        {{Text("a:b")}, false},
        {{Text("")}, false},
        {{}, false},
        {{Null()}, false},
        {{Text("-a")}, false},
        {{Text("\xC3\xA9t\xC3\xA9")}, true},              // é
        {{Text("a\xC3\x97")}, false},                      // U+00D7
        {{Text("\xCE\x86\xCE\x87")}, false},             // U+0386 then U+0387
        {{Text("\xE4\xB8\x80\xEA\xB0\x80")}, true},   // U+4E00, U+AC00
        {{Text("x\xD9\xA0")}, true},                       // an Arabic-Indic digit after a letter
        {{Text("\xD9\xA0")}, false},                       // not first
        {{Text("\xE3\x80\x87")}, true},                   // U+3007
        {{Text("\xF0\x9F\x98\x80")}, false},             // beyond the basic plane
        {{Num(5)}, false},
    };
    for (const Case& c : cases) {
        const ScriptValue result = CallOn(global, "isXMLName", ScriptValue(), c.Args);
        ASSERT_FALSE(VM->IsExceptionPending());
        EXPECT_EQ(result.GetBool(), c.Expected) << Show(c.Args.empty() ? ScriptValue() : c.Args[0]);
    }
}

TEST_F(CoreLibTest, PackageFunctions)
{
    ScriptObject* global = VM->GetGlobalObject();
    auto call = [&](const char* package, const char* name, std::vector<ScriptValue> args) {
        ScriptValue function, result;
        ScriptPtr<instance::Namespace> ns;
        ns.Pick(VM->MakeNamespace(NamespaceKind::Public, package, std::strlen(package)));
        EXPECT_TRUE(global->GetProperty(Multiname(ns.Get(), ScriptValue(Str(name))), function)) << package << name;
        VM->Execute(function, ScriptValue(), result, unsigned(args.size()), args.data());
        return result;
    };
    ScriptValue object;
    Builtin(ScriptVM::Builtin::Object)->Construct(object, 0, nullptr, false);
    const ScriptValue numberClass(static_cast<ScriptObject*>(Builtin(ScriptVM::Builtin::Number)));
    struct Case {
        const char* Package;
        const char* Name;
        std::vector<ScriptValue> Args;
        const char* Expected;
    } const cases[] = {
        {"flash.utils", "escapeMultiByte", {Text("a b\xC3\xA9")}, "a%20b%E9"},
        {"flash.utils", "unescapeMultiByte", {Text("a%20b%E9")}, "a b\xC3\xA9"},
        {"flash.utils", "unescapeMultiByte", {Text("ab%4")}, ""},
        {"flash.utils", "describeType", {object}, "<error 1001>"},
        {"avmplus", "describeType", {object}, "<error 1001>"},
        {"flash.utils", "getQualifiedClassName", {object}, "Object"},
        {"flash.utils", "getQualifiedClassName", {Num(1.5)}, "Number"},
        {"flash.utils", "getQualifiedClassName", {numberClass}, "Number"},
        {"avmplus", "getQualifiedClassName", {Text("s")}, "String"},
        {"flash.utils", "getQualifiedSuperclassName", {object}, "null"},
        {"flash.utils", "getQualifiedSuperclassName", {Int(1)}, "Object"},
        {"flash.utils", "getDefinitionByName", {Text("NoSuchClass")}, "<error 1065>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(call(c.Package, c.Name, c.Args)), c.Expected) << c.Name;
    const ScriptValue found = call("flash.utils", "getDefinitionByName", {Text("Number")});
    EXPECT_EQ(found.GetObject(), Builtin(ScriptVM::Builtin::Number));
    call("flash.utils", "describeType", {object});
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::VerifyError);
    VM->ClearExceptionPending();
}

TEST(CodePageForms, EscapeAndUnescapeBytewise)
{
    Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
    {
        struct Case {
            bool Unescape;
            std::string In, Out;
        } const cases[] = {
            {false, "aZ9 -\xC3\xA9", "aZ9%20%2D%C3%A9"},
            {true, "%41%c3%A9x", "A\xC3\xA9x"},
            {true, "%G1a", "a"},             // a value of 16 drops the three characters
            {true, "%:0", "0"},                      // ':' counts as 3: the byte 0x30
            {true, "%0@", std::string(1, '\x09')},   // '@' counts as 9
            {true, "%!1", std::string(1, '\x11')},   // '!' is -15: 16 * -15 + 1 modulo 256
            {true, "ab%4", "ab%4"},          // a '%' among the last two characters stays
            {true, "%", "%"},
            {true, "", ""},
        };
        for (const Case& c : cases) {
            Vantorium::StringBuffer out;
            if (c.Unescape)
                UnescapeMultiByteCodePage(c.In.data(), c.In.size(), out);
            else
                EscapeMultiByteCodePage(c.In.data(), c.In.size(), out);
            EXPECT_EQ(std::string(out.GetData() ? out.GetData() : "", out.GetSize()), c.Out) << c.In;
        }
    }
    Vantorium::System::Destroy();
}

namespace {

class TraceOutput : public ScriptOutputInterface {
public:
    void Output(Kind kind, std::string_view text) override { Pieces.push_back({kind, std::string(text)}); }
    std::vector<std::pair<Kind, std::string>> Pieces;
};

} // namespace

TEST_F(CoreLibTest, TraceAndPrintJoinTheirArgumentsIntoTraceOutput)
{
    ScriptObject* global = VM->GetGlobalObject();
    TraceOutput output;
    VM->SetOutput(&output);
    for (const char* name : {"trace", "print"}) {
        output.Pieces.clear();
        CallOn(global, name, ScriptValue(), {Text("a"), Num(1), ScriptValue(), Null()});
        ASSERT_EQ(output.Pieces.size(), 1u) << name;
        EXPECT_EQ(output.Pieces[0].first, ScriptOutputInterface::Kind_Trace);
        EXPECT_EQ(output.Pieces[0].second, "a 1 undefined null\n") << name;
    }
    // No argument writes the line end alone; 5000 bytes go out in pieces of at most 1999.
    output.Pieces.clear();
    CallOn(global, "trace", ScriptValue(), {});
    ASSERT_EQ(output.Pieces.size(), 1u);
    EXPECT_EQ(output.Pieces[0].second, "\n");
    output.Pieces.clear();
    CallOn(global, "trace", ScriptValue(), {Text(std::string(5000, 'x').c_str())});
    ASSERT_EQ(output.Pieces.size(), 3u);
    EXPECT_EQ(output.Pieces[0].second.size(), 1999u);
    EXPECT_EQ(output.Pieces[1].second.size(), 1999u);
    EXPECT_EQ(output.Pieces[0].second + output.Pieces[1].second + output.Pieces[2].second, std::string(5000, 'x') + "\n");
    VM->SetOutput(nullptr);
}
