// XML text out: the exact forms with pretty printing on and off, the indentation step, escaping,
// string values by kind, and the namespace declarations and invented prefixes an element needs.
#include "XmlTestSupport.h"

#include "ui/script/classes/Namespace.h"

using namespace Vantorium::Wqo;

class XMLSerialiseTest : public XmlTest {
protected:
    ScriptValue NewNamespace(std::vector<ScriptValue> argv)
    {
        ScriptValue ns;
        Builtin(ScriptVM::Builtin::Namespace)->Construct(ns, unsigned(argv.size()), argv.data(), false);
        return ns;
    }
};

TEST_F(XMLSerialiseTest, LayoutFollowsTheSettings)
{
    struct Case {
        uint8_t Pretty;
        int32_t Indent;
        const char* Xml;
    };
    const Case cases[] = {
        {1, 2, "<a>\n  <b>t</b>\n  <c/>\n  <d>\n    <e/>\n  </d>\n</a>"},
        {1, 4, "<a>\n    <b>t</b>\n    <c/>\n    <d>\n        <e/>\n    </d>\n</a>"},
        {1, -1, "<a><b>t</b><c/><d><e/></d></a>"},
        {0, 2, "<a><b>t</b><c/><d><e/></d></a>"},
        {1, 12, "<a>\n            <b>t</b>\n            <c/>\n            <d>\n                        <e/>\n"
                "            </d>\n</a>"},
    };
    for (const Case& c : cases) {
        Settings().PrettyPrinting = c.Pretty;
        Settings().PrettyIndent = c.Indent;
        EXPECT_EQ(XmlString(Xml("<a><b>t</b><c/><d><e/></d></a>")), c.Xml) << int(c.Pretty) << " " << c.Indent;
    }
}

TEST_F(XMLSerialiseTest, EscapingAndStringValues)
{
    Settings().PrettyPrinting = 0;
    ScriptValue x = Xml("<a v=\"&#9;&quot;&gt;&amp;&apos;&#10;&#13;\">a&lt;b&gt;&quot;&apos;</a>");
    EXPECT_EQ(XmlString(x), "<a v=\"&#x9;&quot;>&amp;&apos;&#xA;&#xD;\">a&lt;b&gt;&quot;&apos;</a>");
    EXPECT_EQ(String(x), "a<b>\"'");
    EXPECT_EQ(Show(Call(Call(x, "attributes"), "toString")), "\t\">&'\n\r");

    Settings().IgnoreComments = 0;
    Settings().IgnoreProcessingInstructions = 0;
    EXPECT_EQ(String(Xml("<a>x<!--c-->y</a>")), "xy");
    EXPECT_EQ(String(Xml("<a><b/></a>")), "<a><b/></a>");
    ScriptValue parts = Xml("<a><!--c-d--><?t?></a>");
    EXPECT_EQ(String(Index(Call(parts, "children"), 0)), "<!--c-d-->");
    EXPECT_EQ(String(Index(Call(parts, "children"), 1)), "<?t ?>");
    // With pretty printing, text is trimmed where it is written.
    Settings().PrettyPrinting = 1;
    Settings().IgnoreWhitespace = 0;
    EXPECT_EQ(XmlString(Xml("<a> t </a>")), "<a>t</a>");
}

TEST_F(XMLSerialiseTest, NamespaceDeclarations)
{
    Settings().PrettyPrinting = 0;
    ScriptValue x = Xml("<p:a xmlns:p=\"u\"><p:b/></p:a>");
    EXPECT_EQ(XmlString(x), "<p:a xmlns:p=\"u\"><p:b/></p:a>");
    EXPECT_EQ(XmlString(Index(Call(x, "children"), 0)), "<p:b xmlns:p=\"u\"/>");

    // An element whose namespace has no prefix is given the empty one, or an invented one when
    // the empty prefix is taken in scope.
    ScriptValue a = Xml("<a/>");
    Call(a, "setNamespace", {NewNamespace({Text("u")})});
    EXPECT_EQ(XmlString(a), "<a xmlns=\"u\"/>");
    ScriptValue r = Xml("<r xmlns=\"v\"><a/></r>");
    Call(Index(Call(r, "children"), 0), "setNamespace", {NewNamespace({Text("u")})});
    EXPECT_EQ(XmlString(r), "<r xmlns=\"v\"><aaa:a xmlns:aaa=\"u\"/></r>");

    // A list writes its target's namespaces on every member.
    ScriptValue list = Get(x, "b");
    EXPECT_EQ(Length(list), 0u);
    ScriptValue both = List("<a/><b/>");
    EXPECT_EQ(XmlString(both), "<a/>\n<b/>");
}
