// The XML methods as scripts call them: tree editing with its refusals (no element may end up
// under itself), names and namespaces, lists of children by kind, copies and comparison, and the
// deep trees scripts can build, walked without native recursion.
#include "XmlTestSupport.h"

#include "platform/PlatformThread.h"
#include "ui/kernel/StringBuffer.h"

#include <functional>

using namespace Vantorium::Wqo;

class XMLMethodsTest : public XmlTest {
protected:
    void SetUp() override
    {
        XmlTest::SetUp();
        Settings().PrettyPrinting = 0;
    }
};

TEST_F(XMLMethodsTest, EditingTheChildren)
{
    struct Case {
        const char* Start;
        const char* Method;
        std::vector<const char*> Args; // "#n" is a number, "@k" the start's child k, "~" null
        const char* Result;            // toXMLString of the start afterwards
        const char* Returns;           // "this", "null" or "undefined"
    };
    const Case cases[] = {
        {"<a/>", "appendChild", {"<b/>"}, "<a><b/></a>", "this"},
        {"<a/>", "appendChild", {"t"}, "<a>t</a>", "this"},
        {"<a><b/></a>", "prependChild", {"<c/>"}, "<a><c/><b/></a>", "this"},
        {"<a><b/><c/></a>", "insertChildAfter", {"~", "<d/>"}, "<a><d/><b/><c/></a>", "this"},
        {"<a><b/><c/></a>", "insertChildBefore", {"~", "<d/>"}, "<a><b/><c/><d/></a>", "this"},
        {"<a><b/><c/></a>", "insertChildAfter", {"@0", "<d/>"}, "<a><b/><d/><c/></a>", "this"},
        {"<a><b/><c/></a>", "insertChildBefore", {"@1", "<d/>"}, "<a><b/><d/><c/></a>", "this"},
        {"<a><b/></a>", "insertChildAfter", {"<b/>", "<d/>"}, "<a><b/></a>", "undefined"},
        {"<a><b/><d/><b/></a>", "replace", {"b", "<c/>"}, "<a><c/><d/></a>", "this"},
        {"<a><b/></a>", "replace", {"z", "<c/>"}, "<a><b/></a>", "this"},
        {"<a><b/><c/></a>", "replace", {"#0", "t"}, "<a>t<c/></a>", "this"},
        {"<a><b/></a>", "replace", {"*", "<c/>"}, "<a><c/></a>", "this"},
        {"<a><b/><c/></a>", "setChildren", {"t"}, "<a>t</a>", "this"},
        {"<a><b x=\"1\"/></a>", "setChildren", {"<c/>"}, "<a><c/></a>", "this"},
    };
    for (const Case& c : cases) {
        ScriptValue start = Xml(c.Start);
        std::vector<ScriptValue> argv;
        for (const char* a : c.Args) {
            if (a[0] == '#') argv.push_back(Int(std::atoi(a + 1)));
            else if (a[0] == '~') argv.push_back(Null());
            else if (a[0] == '@') argv.push_back(Index(Call(start, "children"), uint32_t(std::atoi(a + 1))));
            else argv.push_back(a[0] == '<' ? Xml(a) : Text(a));
        }
        ScriptValue r = Call(start, c.Method, argv);
        EXPECT_EQ(PendingNumber(), 0) << c.Start << " " << c.Method;
        EXPECT_EQ(XmlString(start), c.Result) << c.Start << " " << c.Method;
        const std::string returned = r.IsUndefined() ? "undefined"
                                     : r.IsNull()    ? "null"
                                     : r.GetObject() == start.GetObject() ? "this"
                                                                          : "other";
        EXPECT_EQ(returned, c.Returns) << c.Start << " " << c.Method;
    }
    ScriptValue empty = Xml("<a><b/></a>");
    Call(empty, "setChildren", {List(ScriptValue())});
    EXPECT_EQ(XmlString(empty), "<a/>");
}

TEST_F(XMLMethodsTest, NoElementGoesUnderItself)
{
    // Each attempt on a fresh tree: setChildren empties the target before it refuses.
    for (const char* method : {"appendChild", "prependChild", "setChildren"}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ScriptValue x = Xml("<a><b><c/></b></a>");
            ScriptValue b = Index(Call(x, "children"), 0);
            ScriptValue c = Index(Call(b, "children"), 0);
            const ScriptValue& target = attempt == 0 ? x : c;
            const ScriptValue& value = attempt == 2 ? b : x;
            Call(target, method, {value});
            EXPECT_EQ(PendingNumber(), 1118) << method << " " << attempt;
        }
    }
    ScriptValue x = Xml("<a><b><c/></b></a>");
    ScriptValue c = Index(Call(Index(Call(x, "children"), 0), "children"), 0);
    Call(c, "replace", {Int(0), x});
    EXPECT_EQ(PendingNumber(), 0) << "replace stores a copy";

    // A root placed first under a node that then moves elsewhere: Parent no longer names the
    // root, but the root still holds that node, so going under it would close a cycle.
    ScriptValue root = Xml("<r><m/></r>");
    ScriptValue m = Index(Call(root, "children"), 0);
    ScriptValue other = Xml("<o/>");
    Call(other, "appendChild", {m});
    EXPECT_EQ(Element(m)->GetParent(), Element(other));
    Call(m, "appendChild", {root});
    EXPECT_EQ(PendingNumber(), 1118);
    EXPECT_TRUE(Element(m)->SetChildAt(0, root) == false);
    EXPECT_EQ(PendingNumber(), 1118);
    EXPECT_EQ(XmlString(root), "<r><m/></r>");
    Call(m, "appendChild", {Call(root, "children")});
    EXPECT_EQ(PendingNumber(), 1118) << "lists are checked member by member";
}

TEST_F(XMLMethodsTest, SharedNodesAndCopies)
{
    ScriptValue a = Xml("<a><b/>t</a>");
    ScriptValue other = Xml("<o/>");
    ScriptValue b = Index(Call(a, "children"), 0);
    ScriptValue t = Index(Call(a, "children"), 1);
    Call(other, "appendChild", {b});
    Call(other, "appendChild", {t});
    EXPECT_EQ(Element(other)->GetChild(0), Node(b)) << "elements are shared";
    EXPECT_EQ(Element(a)->GetChild(0), Node(b));
    EXPECT_NE(Element(other)->GetChild(1), Node(t)) << "text nodes are copied";

    EXPECT_TRUE(Call(Xml("<a/>"), "contains", {Xml("<a/>")}).GetBool());
    EXPECT_FALSE(Call(Xml("<a><b/></a>"), "contains", {Xml("<a><b/></a>")}).GetBool());
    EXPECT_TRUE(Call(Xml("<a x=\"1\" y=\"2\"/>"), "contains", {Xml("<a y=\"2\" x=\"1\"/>")}).GetBool());
    EXPECT_FALSE(Call(Xml("<a x=\"1\"/>"), "contains", {Xml("<a x=\"2\"/>")}).GetBool());
    EXPECT_TRUE(Call(Index(Call(Xml("<a>t</a>"), "children"), 0), "contains", {Xml("t")}).GetBool());

    Settings().IgnoreComments = 0;
    ScriptValue commented = Xml("<a><!--c--><b q=\"1\" xmlns:p=\"u\"/></a>");
    Settings().IgnoreComments = 1;
    ScriptValue copy = Call(commented, "copy");
    EXPECT_EQ(XmlString(copy), "<a><b q=\"1\" xmlns:p=\"u\"/></a>");
    EXPECT_EQ(Show(Call(copy, "parent")), "undefined");
}

TEST_F(XMLMethodsTest, QueriesAndNames)
{
    Settings().IgnoreComments = 0;
    Settings().IgnoreProcessingInstructions = 0;
    ScriptValue x = Xml("<a k=\"v\">t<b/><!--c--><?p d?><?q e?>u<b/></a>");
    EXPECT_EQ(Length(Call(x, "children")), 7u);
    EXPECT_EQ(Length(Call(x, "text")), 2u);
    EXPECT_EQ(Length(Call(x, "comments")), 1u);
    EXPECT_EQ(Length(Call(x, "processingInstructions")), 2u);
    EXPECT_EQ(Length(Call(x, "processingInstructions", {Text("q")})), 1u);
    // "*" in the public namespace passes every child in no namespace, text included.
    EXPECT_EQ(Length(Call(x, "elements")), 7u);
    EXPECT_EQ(Length(Call(x, "elements", {Text("b")})), 2u);
    EXPECT_EQ(Length(Call(x, "child", {Text("b")})), 2u);
    EXPECT_EQ(Length(Call(x, "child", {Int(1)})), 1u);
    EXPECT_EQ(Show(Call(x, "attribute", {Text("k")})), "v");
    EXPECT_EQ(Length(Call(x, "attributes")), 1u);
    EXPECT_EQ(Show(Call(Index(Call(x, "attributes"), 0), "nodeKind")), "attribute");
    Call(x, "attribute", {Null()});
    EXPECT_EQ(PendingNumber(), 1508);
    Call(x, "child", {ScriptValue()});
    EXPECT_EQ(PendingNumber(), 1508);
    EXPECT_TRUE(Call(x, "hasComplexContent").GetBool());
    EXPECT_TRUE(Call(Index(Call(x, "comments"), 0), "hasComplexContent").GetBool());
    EXPECT_TRUE(Call(Xml("<a>t</a>"), "hasSimpleContent").GetBool());
    EXPECT_EQ(Show(Call(Index(Call(x, "children"), 1), "childIndex")), "1");
    EXPECT_EQ(Show(Call(x, "childIndex")), "-1");
    EXPECT_EQ(Show(Call(x, "length")), "1");
    EXPECT_EQ(Show(Call(x, "parent")), "undefined");
    EXPECT_TRUE(Call(x, "propertyIsEnumerable", {Text("0")}).GetBool());
    EXPECT_FALSE(Call(x, "propertyIsEnumerable", {Text("1")}).GetBool());
    EXPECT_TRUE(Call(x, "hasOwnProperty", {Text("b")}).GetBool());
    EXPECT_TRUE(Call(x, "hasOwnProperty", {Text("@k")}).GetBool());
    EXPECT_FALSE(Call(x, "hasOwnProperty", {Text("z")}).GetBool());
    EXPECT_EQ(Show(Call(x, "name")), "a");
    EXPECT_TRUE(Call(Index(Call(x, "text"), 0), "name").IsNull());

    ScriptValue n = Xml("<a/>");
    Call(n, "setLocalName", {Text("1a")});
    EXPECT_EQ(PendingNumber(), 1117);
    EXPECT_EQ(Show(Call(n, "localName")), "a");
    Call(n, "setLocalName", {Text("\xC3\xA9")});
    EXPECT_EQ(Show(Call(n, "localName")), "\xC3\xA9");
    Call(n, "setName", {Text("b-c.d")});
    EXPECT_EQ(XmlString(n), "<b-c.d/>");
    Call(n, "setName", {Text("")});
    EXPECT_EQ(PendingNumber(), 1117);
}

TEST_F(XMLMethodsTest, NormalizeJoinsTextRuns)
{
    ScriptValue x = Xml("<a/>");
    for (const char* item : {"a", "b", "<e/>", " ", "c"}) {
        ScriptValue child = Xml(item);
        if (item[0] != '<') child.PickObject(XmlClass->MakeText(Str(item)));
        Call(x, "appendChild", {child});
    }
    Call(x, "normalize");
    ASSERT_EQ(Element(x)->GetChildCount(), 3u);
    EXPECT_EQ(std::string(Element(x)->GetChild(0)->Name.ToCStr()), "ab");
    EXPECT_EQ(std::string(Element(x)->GetChild(2)->Name.ToCStr()), "c");
}

TEST_F(XMLMethodsTest, Namespaces)
{
    ScriptValue x = Xml("<a xmlns:p=\"u\"><b xmlns:p=\"u\" xmlns:q=\"v\"/></a>");
    ScriptValue b = Index(Call(x, "children"), 0);
    ScriptValue decls = Call(b, "namespaceDeclarations");
    EXPECT_EQ(Show(Get(decls, "length")), "1");
    EXPECT_EQ(Show(Index(decls, 0)), "v");
    EXPECT_EQ(Show(Get(Call(b, "inScopeNamespaces"), "length")), "2");
    EXPECT_EQ(Show(Get(Call(Xml("<a/>"), "inScopeNamespaces"), "length")), "1");
    EXPECT_EQ(Show(Call(b, "namespace", {Text("q")})), "v");
    EXPECT_TRUE(Call(b, "namespace", {Text("z")}).IsUndefined());
    EXPECT_EQ(Show(Call(b, "namespace", {Text("xml")})), ScriptVM::XmlNamespaceUri);

    // A prefix edited on one element's namespace leaves its copies alone.
    ScriptValue p = Xml("<p:a xmlns:p=\"u\"/>");
    ScriptValue copy = Call(p, "copy");
    ScriptValue twin = Xml("<p:a xmlns:p=\"u\"/>");
    Element(p)->Namespace->SetPrefix(Text("z"));
    EXPECT_EQ(XmlString(copy), "<p:a xmlns:p=\"u\"/>");
    EXPECT_EQ(XmlString(twin), "<p:a xmlns:p=\"u\"/>");

    ScriptValue r = Xml("<a xmlns:p=\"u\"><b xmlns:p=\"u\"/></a>");
    Call(r, "removeNamespace", {Text("u")});
    EXPECT_EQ(Element(r)->NamespaceDecls.GetSize(), 0u);
    EXPECT_EQ(Element(Index(Call(r, "children"), 0))->NamespaceDecls.GetSize(), 0u);
}

namespace {

void RunOnThread(void* argument) { (*static_cast<std::function<void()>*>(argument))(); }

} // namespace

// Every walk over a tree runs on a 128 KiB stack: the build, writing it out, the deep copy, and the
// release and collection of both. A walk that recursed would take at least 16 bytes a level (a
// return address and a frame pointer), 1 MiB at this depth, eight times that stack.
TEST_F(XMLMethodsTest, DeepTreeOnASmallStack)
{
    constexpr size_t Depth = 65536;
    constexpr size_t Stack = 128 * 1024;
    size_t xmlSize = 0;
    bool built = false, copied = false;
    std::function<void()> body = [&] {
        ScriptValue root = Xml("<a/>");
        XMLElement* at = Element(root);
        if (!at) return;
        for (size_t i = 1; i < Depth; ++i) {
            ScriptPtr<XMLElement> child;
            child.Pick(XMLElement::Make(at->GetTraits(), VM->GetPublicNamespace(), at->Name, nullptr));
            if (!at->AppendChildValue(ScriptValue(static_cast<ScriptObject*>(child.Get())))) return;
            at = child.Get();
        }
        built = true;
        {
            Vantorium::StringBuffer out;
            Element(root)->AppendXMLString(out, 0, nullptr, nullptr);
            xmlSize = out.GetSize();
            ScriptPtr<XMLNode> copy;
            copy.Pick(Element(root)->DeepCopy(nullptr));
            copied = copy.Get() != nullptr;
        }
        root = ScriptValue();
        Collector->Collect(2, false, nullptr);
    };
    Platform::Thread* thread = Platform::ThreadCreate(RunOnThread, &body, false, Stack);
    ASSERT_NE(thread, nullptr);
    Platform::ThreadJoin(thread);
    EXPECT_TRUE(Platform::ThreadClose(thread));
    EXPECT_TRUE(built);
    EXPECT_EQ(xmlSize, 7 * (Depth - 1) + 4) << "<a> and </a> per level, <a/> at the bottom";
    EXPECT_TRUE(copied);
}

TEST_F(XMLMethodsTest, PrototypeFunctions)
{
    ScriptObject* prototype = XmlClass->GetPrototype();
    ScriptValue self(prototype);
    EXPECT_EQ(Show(CallOn(prototype, "toString", self)), "");
    EXPECT_EQ(Show(CallOn(prototype, "toString", Xml("<a>t</a>"))), "t");
    CallOn(prototype, "toString", Int(3));
    EXPECT_EQ(PendingNumber(), 1004);
    CallOn(prototype, "hasOwnProperty", Xml("<a/>"), {Int(0)});
    EXPECT_EQ(PendingNumber(), 1508);
    EXPECT_EQ(VM->GetExceptionClass(), ScriptVM::ErrorClass::ArgumentError);
    EXPECT_TRUE(CallOn(prototype, "hasOwnProperty", Xml("<a><b/></a>"), {Text("b")}).GetBool());
    EXPECT_TRUE(CallOn(prototype, "propertyIsEnumerable", Xml("<a/>"), {Int(0)}).GetBool());

    ScriptObject* listPrototype = ListClass->GetPrototype();
    EXPECT_EQ(Show(CallOn(listPrototype, "toString", ScriptValue(listPrototype))), "");
    CallOn(listPrototype, "toString", Xml("<a/>"));
    EXPECT_EQ(PendingNumber(), 1004);
    EXPECT_EQ(Show(CallOn(Builtin(ScriptVM::Builtin::Object)->GetPrototype(), "toString", List("<a>t</a>"))), "[object XMLList]");
    ScriptValue made;
    static_cast<ScriptNamedTraits*>(XmlClass->GetInstanceTraits())->MakeObject(made);
    EXPECT_EQ(Show(Call(made, "nodeKind")), "text");
    EXPECT_EQ(XmlString(made), "");
}

TEST_F(XMLMethodsTest, SettingsAreClassSlotsAndQNamesRename)
{
    ScriptValue indent;
    ASSERT_TRUE(XmlClass->GetProperty(Name("prettyIndent"), indent));
    EXPECT_EQ(Show(indent), "2");
    EXPECT_TRUE(XmlClass->SetProperty(Name("prettyIndent"), Int(5)));
    EXPECT_EQ(Settings().PrettyIndent, 5);
    ScriptValue flag;
    flag.SetBool(false);
    EXPECT_TRUE(XmlClass->SetProperty(Name("ignoreComments"), flag));
    EXPECT_EQ(Settings().IgnoreComments, 0);
    ScriptValue read;
    ASSERT_TRUE(XmlClass->GetProperty(Name("ignoreComments"), read));
    EXPECT_FALSE(read.GetBool());

    ScriptValue x = Xml("<a k=\"1\"/>");
    ScriptValue qname;
    ScriptValue parts[2] = {Text("u"), Text("b")};
    Builtin(ScriptVM::Builtin::QName)->Construct(qname, 2, parts, false);
    Call(x, "setName", {qname});
    EXPECT_EQ(PendingNumber(), 0);
    EXPECT_EQ(Show(Call(x, "name")), "u::b");
    EXPECT_EQ(Show(Call(Index(Call(x, "attributes"), 0), "name")), "u::k") << "attributes take the namespace too";
}
