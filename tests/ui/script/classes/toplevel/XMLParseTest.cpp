// XML construction and parsing: the documents Expat accepts become node trees, every refusal
// maps to its script error, and hostile documents (entity declarations, external entities,
// nesting past the bound) are refused without expanding or reading anything.
#include "XmlTestSupport.h"

#include "ui/script/classes/toplevel/XMLParserContext.h"

#include <string>

using namespace Vantorium::Wqo;

namespace {

struct ParseCase {
    const char* Input;
    const char* Xml; // the XML form with pretty printing off, when accepted
    int32_t Error;   // the script error raised, when refused
};

const ParseCase ParseCases[] = {
    {"<a><b>t</b></a>", "<a><b>t</b></a>", 0},
    {"<a> <b/> </a>", "<a><b/></a>", 0},
    {"<a>x<![CDATA[<y>]]>z</a>", "<a>x&lt;y&gt;z</a>", 0},
    {"<a>&lt;&#65;</a>", "<a>&lt;A</a>", 0},
    {"<p:a xmlns:p=\"u\"/>", "<p:a xmlns:p=\"u\"/>", 0},
    {"<a p:b=\"1\"/>", "<a b=\"1\"/>", 0},
    {"<p:a xmlns:p=\"u\"><p:b><p:c/></p:b><p:d/></p:a>", "<p:a xmlns:p=\"u\"><p:b><p:c/></p:b><p:d/></p:a>", 0},
    {"<?xml version=\"1.0\"?><a/>", "<a/>", 0},
    {"<!DOCTYPE a><a/>", "<a/>", 0},
    {"  <a/>  ", "<a/>", 0},
    {"<a xml:lang=\"en\"/>", "<a xml:lang=\"en\" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>", 0},
    {"<a xmlns=\"u\"><b/></a>", "<a xmlns=\"u\"><b/></a>", 0},
    // aborted by a handler (Expat code 35); a declaration ends with its element
    {"<p:a/>", nullptr, 1083},
    {"<r><a xmlns:p=\"u\"/><p:b/></r>", nullptr, 1083},
    {"<a :b=\"1\"/>", nullptr, 1084},
    {"<:a/>", nullptr, 1084},
    // Expat codes 3, 4, 5, 7, 8, 9, 20 and the rest
    {"<a>", nullptr, 1085},
    {"<a>&</a>", nullptr, 1090},
    {"<a", nullptr, 1097},
    {"<a></b>", nullptr, 1085},
    {"<a b=\"1\" b=\"2\"/>", nullptr, 1104},
    {"<a/><b/>", nullptr, 1088},
    {"<a><![CDATA[x", nullptr, 1091},
    {"<a>&undeclared;</a>", nullptr, 1090},
};

} // namespace

class XMLParseTest : public XmlTest {};

TEST_F(XMLParseTest, DocumentsBecomeTreesOrErrors)
{
    Settings().PrettyPrinting = 0;
    for (const ParseCase& c : ParseCases) {
        ScriptValue x = Xml(c.Input);
        const int32_t error = PendingNumber();
        EXPECT_EQ(error, c.Error) << c.Input;
        if (c.Error) {
            // A refused document still gives a node: the empty text.
            ASSERT_NE(Node(x), nullptr) << c.Input;
            EXPECT_EQ(Node(x)->GetKind(), XMLNodeKind::Text) << c.Input;
            EXPECT_EQ(Show(Call(x, "toString")), "") << c.Input;
            continue;
        }
        EXPECT_EQ(XmlString(x), c.Xml) << c.Input;
    }
}

TEST_F(XMLParseTest, ConstructionByArgumentKind)
{
    EXPECT_EQ(Node(Xml(ScriptValue()))->GetKind(), XMLNodeKind::Text);
    EXPECT_EQ(String(Xml(Null())), "");
    EXPECT_EQ(String(Xml(Int(5))), "5");
    EXPECT_EQ(String(Xml("  hello  ")), "hello");
    Settings().IgnoreWhitespace = 0;
    EXPECT_EQ(String(Xml("  hello  ")), "  hello  ");
    ScriptValue ws = Xml("<a> <b/> </a>");
    EXPECT_EQ(Element(ws)->GetChildCount(), 3u);
    Settings().IgnoreWhitespace = 1;

    ScriptValue x = Xml("<a><b>t</b></a>");
    ScriptValue same;
    XmlClass->Call(ScriptValue(), same, 1, &x);
    EXPECT_EQ(same.GetObject(), x.GetObject());
    ScriptValue copy = Xml(x);
    EXPECT_NE(copy.GetObject(), x.GetObject());
    EXPECT_EQ(XmlString(copy), XmlString(x));

    ScriptValue one = List("<a/>");
    EXPECT_EQ(Xml(one).GetObject(), ListOf(one)->Get(0));
    Xml(List("<a/><b/>"));
    EXPECT_EQ(PendingNumber(), 1004);
    ScriptValue classValue;
    classValue.AssignClass(XmlClass);
    Xml(classValue);
    EXPECT_EQ(PendingNumber(), 1004);
}

TEST_F(XMLParseTest, SettingsDecideWhatIsKept)
{
    // Comments and instructions at the top level stay outside the element 'new XML' answers.
    Settings().IgnoreComments = 0;
    EXPECT_EQ(Show(Call(Xml("<!--c--><a/>"), "nodeKind")), "element");
    ScriptValue commented = Xml("<a><!--c-->t</a>");
    EXPECT_EQ(Element(commented)->GetChildCount(), 2u);
    Settings().IgnoreProcessingInstructions = 0;
    ScriptValue pi = Xml("<?t d?><a/>");
    EXPECT_EQ(Show(Call(pi, "nodeKind")), "processing-instruction");
    EXPECT_EQ(Show(Call(pi, "localName")), "t");
    EXPECT_EQ(String(pi), "<?t d?>");
    Settings().Reset();
    EXPECT_EQ(Element(Xml("<a><!--c--><?t d?>t</a>"))->GetChildCount(), 1u);

    // setSettings takes only values of the right type; no argument restores every default.
    ScriptObject* object = VM->MakeObject();
    ScriptValue o;
    o.PickObject(object);
    ScriptValue v;
    v.SetNumber(4.5);
    object->SetDynamicProperty(Str("prettyIndent"), v, 0);
    v.SetBool(false);
    object->SetDynamicProperty(Str("prettyPrinting"), v, 0);
    object->SetDynamicProperty(Str("ignoreComments"), Text("false"), 0);
    CallOn(XmlClass, "setSettings", ScriptValue(), {o});
    EXPECT_EQ(Settings().PrettyIndent, 2);
    EXPECT_EQ(Settings().PrettyPrinting, 0);
    EXPECT_EQ(Settings().IgnoreComments, 1);
    ScriptValue read = CallOn(XmlClass, "settings", ScriptValue());
    ScriptValue flag;
    static_cast<ScriptObject*>(read.GetObject())->GetProperty(Name("prettyPrinting"), flag);
    EXPECT_EQ(flag.GetKind(), ScriptValue::Kind_Boolean);
    EXPECT_FALSE(flag.GetBool());
    CallOn(XmlClass, "setSettings", ScriptValue());
    EXPECT_EQ(Settings().PrettyPrinting, 1);
}

TEST_F(XMLParseTest, HostileDocumentsAreRefused)
{
    const std::string nested = "<!DOCTYPE a [<!ENTITY e0 \"ha\"><!ENTITY e1 \"&e0;&e0;&e0;&e0;\">"
                               "<!ENTITY e2 \"&e1;&e1;&e1;&e1;\">]>";
    const std::string documents[] = {
        nested + "<a>&e2;</a>",
        nested + "<a b=\"&e2;\"/>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"/etc/passwd\">%p;]><a/>",
    };
    for (const std::string& doc : documents) {
        ScriptValue x = Xml(doc.c_str());
        EXPECT_EQ(PendingNumber(), 1090) << doc;
        EXPECT_EQ(String(x), "") << doc;
    }

    // An external subset is never read: its entities stay unexpanded and unread.
    ScriptValue external = Xml("<!DOCTYPE a SYSTEM \"/etc/passwd\"><a>&e;</a>");
    EXPECT_EQ(PendingNumber(), 0);
    EXPECT_EQ(Element(external)->GetChildCount(), 0u);

    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    Xml(deep.c_str());
    EXPECT_EQ(PendingNumber(), 1090);

    // Nesting up to the bound is accepted.
    std::string bounded;
    for (uint32_t i = 0; i < XMLParserContext::MaxDepth; ++i) bounded += "<a>";
    for (uint32_t i = 0; i < XMLParserContext::MaxDepth; ++i) bounded += "</a>";
    EXPECT_NE(Element(Xml(bounded.c_str())), nullptr);
    EXPECT_EQ(PendingNumber(), 0);
}

TEST_F(XMLParseTest, RoundTripsKeepTrees)
{
    const char* documents[] = {
        "<a><b x=\"1\" y=\"&lt;&quot;\">t</b><c/><!--k--><d>u<e/>v</d></a>",
        "<p:a xmlns:p=\"u\" xmlns=\"w\"><b p:c=\"2\"/><p:d/></p:a>",
        "<a>\t&amp;&#x10FFFF;</a>",
    };
    for (int pretty = 0; pretty < 2; ++pretty) {
        Settings().PrettyPrinting = uint8_t(pretty);
        Settings().IgnoreComments = 0;
        for (const char* doc : documents) {
            const std::string once = XmlString(Xml(doc));
            const std::string twice = XmlString(Xml(once.c_str()));
            EXPECT_EQ(once, twice) << doc;
            EXPECT_TRUE(Node(Xml(doc))->GetKind() == XMLNodeKind::Element);
        }
    }
}
