// XMLList as scripts make and use it: construction from text item by item with its recovery,
// the list methods and the single-member methods, and its string forms.
#include "XmlTestSupport.h"

using namespace Vantorium::Wqo;

class XMLListTest : public XmlTest {
protected:
    void SetUp() override
    {
        XmlTest::SetUp();
        Settings().PrettyPrinting = 0;
    }
};

TEST_F(XMLListTest, ConstructionFromText)
{
    struct Case {
        const char* Input;
        const char* Kinds; // one letter per member: e(lement), t(ext)
        int32_t Error;
    };
    const Case cases[] = {
        {"<a/><b/>", "ee", 0},
        {"t<a/>u", "tet", 0},
        {";<a/>;", "e", 0},
        {"   ", "t", 0},
        {"<a>x</a> <b/>", "ee", 0},
        {"<a", "", 1097},
        {"<a/>&", "", 1090},
        {"<a;/><b/>", "te", 0},
        {"<a><<b/>", "ee", 0},
        {"<a><b></a><c/>", "", 1085},
    };
    for (const Case& c : cases) {
        ScriptValue list = List(c.Input);
        EXPECT_EQ(PendingNumber(), c.Error) << c.Input;
        XMLList* l = ListOf(list);
        ASSERT_NE(l, nullptr) << c.Input;
        std::string kinds;
        for (uint32_t i = 0; i < l->GetLength(); ++i) kinds += l->Get(i)->GetKind() == XMLNodeKind::Element ? 'e' : 't';
        EXPECT_EQ(kinds, c.Kinds) << c.Input;
    }
    EXPECT_EQ(String(List("   ")), "");

    ScriptValue node = Xml("<a/>");
    EXPECT_EQ(ListOf(List(node))->Get(0), Node(node));
    ScriptValue args[2] = {Text("<a/>"), Text("<b/>")};
    ScriptValue two;
    ListClass->Construct(two, 2, args, false);
    EXPECT_EQ(Length(two), 0u);
    ScriptValue same;
    ListClass->Construct(same, 1, &two, false);
    EXPECT_EQ(same.GetObject(), two.GetObject());
}

TEST_F(XMLListTest, ListMethods)
{
    ScriptValue empty = List(ScriptValue());
    EXPECT_EQ(Show(Call(empty, "length")), "0");
    EXPECT_EQ(String(empty), "");
    EXPECT_EQ(XmlString(empty), "");
    EXPECT_TRUE(Call(empty, "hasSimpleContent").GetBool());
    EXPECT_FALSE(Call(empty, "hasComplexContent").GetBool());
    EXPECT_TRUE(Call(empty, "parent").IsUndefined());

    ScriptValue pair = List("<a k=\"1\">x</a><b/>");
    Call(pair, "name");
    EXPECT_EQ(PendingNumber(), 1086);
    EXPECT_EQ(Show(Call(List("<a/>"), "name")), "a");
    EXPECT_EQ(XmlString(pair), "<a k=\"1\">x</a>\n<b/>");
    EXPECT_EQ(String(pair), "<a k=\"1\">x</a>\n<b/>");
    EXPECT_EQ(String(List("<a>x</a>")), "x");
    EXPECT_EQ(Length(Call(pair, "attributes")), 1u);
    EXPECT_EQ(Length(Call(pair, "attribute", {Text("k")})), 1u);
    EXPECT_EQ(Length(Call(List("t<a k=\"1\"/>"), "attribute", {Text("k")})), 0u) << "a text member stops the search";
    Call(pair, "child", {Null()});
    EXPECT_EQ(PendingNumber(), 1508);
    EXPECT_EQ(Length(Call(pair, "text")), 1u);
    EXPECT_EQ(Length(Call(pair, "children")), 1u);
    EXPECT_EQ(Length(Call(Call(pair, "copy"), "children")), 1u);
    EXPECT_NE(ListOf(Call(pair, "copy"))->Get(0), ListOf(pair)->Get(0));

    ScriptValue x = Xml("<r><a/><b/></r>");
    ScriptValue kids = Call(x, "children");
    EXPECT_EQ(Call(kids, "parent").GetObject(), x.GetObject());
    ScriptValue mixed = List(ScriptValue());
    ListOf(mixed)->Append(Element(x)->GetChild(0));
    ListOf(mixed)->Append(Node(Xml("<c/>")));
    EXPECT_TRUE(Call(mixed, "parent").IsUndefined());
    EXPECT_FALSE(Call(kids, "contains", {kids}).GetBool());
    EXPECT_TRUE(Call(kids, "contains", {Index(kids, 0)}).GetBool());
    EXPECT_TRUE(Call(kids, "propertyIsEnumerable", {Int(1)}).GetBool());
    EXPECT_FALSE(Call(kids, "propertyIsEnumerable", {Int(2)}).GetBool());
    EXPECT_TRUE(Call(kids, "hasOwnProperty", {Int(0)}).GetBool());

    ScriptValue one = List("<a/>");
    EXPECT_EQ(Call(one, "appendChild", {Text("<b/>")}).GetObject(), ListOf(one)->Get(0));
    EXPECT_EQ(XmlString(one), "<a><b/></a>");
    Call(pair, "appendChild", {Text("<b/>")});
    EXPECT_EQ(PendingNumber(), 1086);
}
