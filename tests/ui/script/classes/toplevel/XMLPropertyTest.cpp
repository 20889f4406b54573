// E4X names on elements and lists: reads return lists that remember their target, assignments
// create, replace or drop nodes, deletion, presence, descendants and enumeration, and the name
// test's namespace rules for single namespaces and namespace sets.
#include "XmlTestSupport.h"

#include "ui/script/ScriptNamespaceSet.h"
#include "ui/script/classes/Namespace.h"

using namespace Vantorium::Wqo;

class XMLPropertyTest : public XmlTest {
protected:
    void SetUp() override
    {
        XmlTest::SetUp();
        Settings().PrettyPrinting = 0;
    }
    // A name in a namespace set holding the public namespace (an unqualified script name).
    Multiname SetName(const char* text, bool attribute = false)
    {
        void* block = ScriptCollectable::AllocObject(Collector.get(), sizeof(ScriptNamespaceSet));
        ScriptPtr<ScriptNamespaceSet> set;
        set.Pick(new (block) ScriptNamespaceSet(Collector.get()));
        set->Add(VM->GetPublicNamespace());
        return Multiname(Multiname::Form_NamespaceSet | (attribute ? uint32_t(Multiname::Flag_Attribute) : 0u),
                         set.Get(), Text(text));
    }
    ScriptValue Read(const ScriptValue& self, const Multiname& name)
    {
        ScriptValue out;
        static_cast<ScriptObject*>(self.GetObject())->GetProperty(name, out);
        return out;
    }
};

TEST_F(XMLPropertyTest, Reads)
{
    ScriptValue x = Xml("<a k=\"v\"><b>1</b><c/><b>2</b></a>");
    EXPECT_EQ(Length(Get(x, "b")), 2u);
    EXPECT_EQ(Length(Get(x, "z")), 0u) << "a missing name reads as an empty list";
    EXPECT_EQ(Show(Get(x, "@k")), "v");
    EXPECT_EQ(Index(x, 0).GetObject(), x.GetObject());
    EXPECT_TRUE(Index(x, 1).IsUndefined());
    EXPECT_EQ(Length(Read(x, SetName("*"))), 3u);
    EXPECT_EQ(Show(Index(Get(x, "b"), 1)), "2");
    EXPECT_TRUE(Index(Get(x, "b"), 2).IsUndefined());
    EXPECT_EQ(Length(Get(Get(x, "b"), "@k")), 0u);
    // A read of a read: the children of every element member.
    EXPECT_EQ(Length(Get(List("<p><q/></p><p><q/><q/></p>"), "q")), 3u);

    // The default namespace decides what an unqualified name finds; attributes stay in none.
    ScriptValue y = Xml("<a xmlns:n=\"u\" n:k=\"1\" k=\"2\"><n:b/><b/></a>");
    EXPECT_EQ(Length(Read(y, SetName("b"))), 1u);
    EXPECT_EQ(Show(Read(y, SetName("k", true))), "2");
    ScriptPtr<instance::Namespace> u;
    u.Pick(VM->MakeNamespace(NamespaceKind::Public, "u", 1));
    VM->SetDefaultXmlNamespace(u.Get());
    EXPECT_EQ(Length(Read(y, SetName("b"))), 1u);
    EXPECT_EQ(Element(Index(Read(y, SetName("b")), 0))->Namespace->GetUri().ToCStr(), std::string("u"));
    EXPECT_EQ(Show(Read(y, SetName("k", true))), "2");
    VM->SetDefaultXmlNamespace(nullptr);

    // "*" on a list keeps only children whose namespace is in the set.
    ScriptValue z = List("<a xmlns:n=\"u\"><n:b/><b/></a>");
    EXPECT_EQ(Length(Read(z, SetName("*"))), 1u);
}

TEST_F(XMLPropertyTest, ElementAssignment)
{
    struct Case {
        const char* Start;
        const char* Name;
        const char* Value; // markup is an XML value, "[..]" a list of it, else a String
        const char* Result;
    };
    const Case cases[] = {
        {"<a/>", "b", "t", "<a><b>t</b></a>"},
        {"<a/>", "b", "", "<a><b/></a>"},
        {"<a><b/><c/><b>x</b><b/></a>", "b", "t", "<a><b>t</b><c/></a>"},
        {"<a><b>x</b><c/></a>", "b", "<d/>", "<a><d/><c/></a>"},
        {"<a><b>x</b></a>", "b", "[<d/><e/>]", "<a><d/><e/></a>"},
        {"<a x=\"1\" y=\"2\"/>", "@*", "3", "<a x=\"3\"/>"},
        {"<a/>", "@v", "[<p>1</p><q>2</q>]", "<a v=\"1 2\"/>"},
        {"<a/>", "@v", "<p>1</p>", "<a v=\"1\"/>"},
        {"<a><b/></a>", "*", "t", "<a>t</a>"},
    };
    for (const Case& c : cases) {
        ScriptValue x = Xml(c.Start);
        ScriptValue v;
        if (c.Value[0] == '<') v = Xml(c.Value);
        else if (c.Value[0] == '[') v = List(std::string(c.Value + 1, std::strlen(c.Value) - 2).c_str());
        else v = Text(c.Value);
        EXPECT_TRUE(Set(x, c.Name, v)) << c.Start << " " << c.Name;
        EXPECT_EQ(PendingNumber(), 0) << c.Start << " " << c.Name;
        EXPECT_EQ(XmlString(x), c.Result) << c.Start << " " << c.Name;
    }
    ScriptValue x = Xml("<a/>");
    EXPECT_FALSE(SetIndex(x, 0, Text("t")));
    EXPECT_EQ(PendingNumber(), 1087);
    EXPECT_FALSE(SetIndex(Index(Call(Xml("<a>t</a>"), "children"), 0), 0, Text("u")));
    EXPECT_EQ(PendingNumber(), 1087);
    // A name that is neither a String nor an index makes an attribute named by its text.
    ScriptValue f = Xml("<a/>");
    ScriptValue flag;
    flag.SetBool(true);
    Multiname odd(Multiname::Form_Namespace | Multiname::Flag_Attribute, VM->GetPublicNamespace(), flag);
    EXPECT_TRUE(Node(f)->SetProperty(odd, Text("v")));
    EXPECT_EQ(XmlString(f), "<a true=\"v\"/>");
}

TEST_F(XMLPropertyTest, ListAssignmentThroughTargets)
{
    ScriptValue x = Xml("<a/>");
    ScriptValue missing = Get(x, "b");
    EXPECT_TRUE(SetIndex(missing, 0, Text("t")));
    EXPECT_EQ(XmlString(x), "<a><b>t</b></a>");
    EXPECT_EQ(Length(missing), 1u);

    ScriptValue w = Xml("<a/>");
    ScriptValue element = Xml("<c>t</c>");
    EXPECT_TRUE(SetIndex(Get(w, "b"), 0, element));
    EXPECT_EQ(XmlString(w), "<a><c>t</c></a>");
    EXPECT_EQ(Element(w)->GetChild(0), Node(element)) << "a node value is placed itself";

    ScriptValue named = Get(Xml("<a/>"), "c");
    EXPECT_TRUE(Set(named, "d", Text("u")));
    EXPECT_EQ(XmlString(Index(named, 0)), "<c><d>u</d></c>");

    ScriptValue any = Get(Xml("<a/>"), "*");
    EXPECT_FALSE(Set(any, "d", Text("u")));
    EXPECT_EQ(PendingNumber(), 0);

    ScriptValue two = Get(Xml("<a><b/><b/></a>"), "b");
    EXPECT_FALSE(Set(two, "c", Text("u")));
    EXPECT_EQ(PendingNumber(), 1089);

    // Replacing a member replaces it in its tree.
    ScriptValue y = Xml("<a><b>1</b><b>2</b></a>");
    ScriptValue bs = Get(y, "b");
    EXPECT_TRUE(SetIndex(bs, 1, Xml("<c/>")));
    EXPECT_EQ(XmlString(y), "<a><b>1</b><c/></a>");
    EXPECT_TRUE(SetIndex(bs, 0, Text("9")));
    EXPECT_EQ(XmlString(y), "<a><b>9</b><c/></a>");

    // An attribute member that left its element takes no assignment.
    ScriptValue z = Xml("<a k=\"1\"/>");
    ScriptValue attributes = Call(z, "attributes");
    ScriptValue attribute = Index(attributes, 0);
    Node(z)->DeleteProperty(Name("@k"));
    EXPECT_TRUE(SetIndex(attributes, 0, Text("2")));
    EXPECT_EQ(XmlString(z), "<a/>");
    EXPECT_EQ(Show(attribute), "1");
}

TEST_F(XMLPropertyTest, DeletePresenceAndEnumeration)
{
    ScriptValue x = Xml("<a k=\"1\" j=\"2\"><b/><c/><b/></a>");
    ScriptObject* a = Node(x);
    EXPECT_TRUE(a->HasProperty(Name("b"), false));
    EXPECT_TRUE(a->HasProperty(Name("@j"), false));
    EXPECT_FALSE(a->HasProperty(Name("z"), false));
    EXPECT_TRUE(a->HasProperty(Multiname(VM->GetPublicNamespace(), UInt(0)), false));
    EXPECT_FALSE(a->HasProperty(Multiname(VM->GetPublicNamespace(), UInt(1)), false));
    ScriptValue b = Index(Get(x, "b"), 0);
    EXPECT_TRUE(a->DeleteProperty(Name("b")));
    EXPECT_EQ(XmlString(x), "<a k=\"1\" j=\"2\"><c/></a>");
    EXPECT_EQ(Show(Call(b, "parent")), "undefined");
    ScriptValue attributes = Call(x, "attributes");
    EXPECT_TRUE(static_cast<ScriptObject*>(attributes.GetObject())->DeleteProperty(
        Multiname(VM->GetPublicNamespace(), UInt(0))));
    EXPECT_EQ(XmlString(x), "<a j=\"2\"><c/></a>");
    EXPECT_EQ(Length(attributes), 1u);

    auto names = [&](ScriptObject* o) {
        std::string all;
        for (uint32_t i = o->GetNextPropertyIndex(0); i; i = o->GetNextPropertyIndex(i)) {
            ScriptValue n;
            o->GetNextPropertyName(n, i);
            all += Show(n) + ",";
        }
        return all;
    };
    EXPECT_EQ(names(a), "0,");
    ScriptValue v;
    a->GetNextPropertyValue(v, 1);
    EXPECT_EQ(v.GetObject(), a);
    EXPECT_EQ(names(static_cast<ScriptObject*>(List("<p/><q/><r/>").GetObject())), "0,1,2,");
}

TEST_F(XMLPropertyTest, DescendantsInPreOrder)
{
    ScriptValue x = Xml("<a i=\"1\"><b i=\"2\"><c i=\"3\"/></b><c i=\"4\"/></a>");
    ScriptValue all = Call(x, "descendants");
    EXPECT_EQ(Length(all), 3u);
    EXPECT_EQ(Show(Call(Index(all, 0), "localName")), "b");
    EXPECT_EQ(Show(Call(Index(all, 1), "localName")), "c");
    ScriptValue cs = Call(x, "descendants", {Text("c")});
    EXPECT_EQ(Show(Get(Index(cs, 0), "@i")), "3");
    EXPECT_EQ(Show(Get(Index(cs, 1), "@i")), "4");
    ScriptValue ids = Call(x, "descendants", {Text("@i")});
    EXPECT_EQ(Show(ids), "1234");
    EXPECT_EQ(Length(Call(List("<a><b/></a><c><b/></c>"), "descendants", {Text("b")})), 2u);

    ScriptPropertyRef ref = Element(x)->FindPropertyRef(Name("c"));
    ASSERT_TRUE(ref.IsFound());
    EXPECT_EQ(ref.GetOwner().GetObject(), Node(x));
    EXPECT_FALSE(Element(x)->FindPropertyRef(Name("z")).IsFound());
}
