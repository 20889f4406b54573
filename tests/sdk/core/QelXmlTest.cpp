#include "sdk/core/QelXmlUtils.h"
#include "sdk/core/QelXmlWriter.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* XmlName(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// A folder of its own for every test, removed with everything in it.
class QelXmlFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "qelxml", mFolder));
    }
    void TearDown() override
    {
        if (!mFolder.empty()) Platform::RemoveFolderTree(mFolder.c_str());
    }
    std::string PathOf(const char* name) const { return mFolder + "/" + name; }
    std::string Write(const char* name, const std::string& text) const
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string mFolder;
};

struct XmlVisit {
    std::vector<std::string> names;
    std::string skip; // element whose children are not walked
};

bool XmlRecordVisit(xmlNode* node, void* context)
{
    auto& visit = *static_cast<XmlVisit*>(context);
    visit.names.push_back(node->type == XML_ELEMENT_NODE ? XmlName(node) : node->type == XML_TEXT_NODE ? "#text" : "#other");
    return visit.skip != XmlName(node);
}

bool XmlCountVisit(xmlNode*, void* context)
{
    ++*static_cast<long*>(context);
    return true;
}

// Every text reachable through the walk, joined.
bool XmlCollectVisit(xmlNode* node, void* context)
{
    if (node->type == XML_TEXT_NODE && node->content) *static_cast<std::string*>(context) += reinterpret_cast<const char*>(node->content);
    return true;
}

} // namespace

TEST(QelXml, WalkIsPreOrderAndSkipsRefusedSubtrees)
{
    xmlNode* root = QelXmlReadText("<a><b><c/>t</b><d><e/></d></a>", 0, nullptr);
    ASSERT_NE(root, nullptr);
    XmlVisit all;
    QelXmlWalk(root, &XmlRecordVisit, &all);
    EXPECT_EQ(all.names, (std::vector<std::string>{"a", "b", "c", "#text", "d", "e"}));

    XmlVisit partial{{}, "b"};
    QelXmlWalk(root, &XmlRecordVisit, &partial);
    EXPECT_EQ(partial.names, (std::vector<std::string>{"a", "b", "d", "e"}));

    // Starting inside the tree walks that subtree only, never its siblings.
    XmlVisit sub;
    QelXmlWalk(root->children, &XmlRecordVisit, &sub);
    EXPECT_EQ(sub.names, (std::vector<std::string>{"b", "c", "#text"}));

    XmlVisit none{{}, "a"};
    QelXmlWalk(root, &XmlRecordVisit, &none);
    EXPECT_EQ(none.names, (std::vector<std::string>{"a"}));
    QelXmlFreeDocumentOf(root);
}

TEST(QelXml, WalkOfADeepTreeUsesNoRecursion)
{
    QelXmlInitialize();
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNode* node = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("n"), nullptr);
    xmlDocSetRootElement(doc, node);
    constexpr long kDepth = 20000;
    for (long i = 1; i < kDepth; ++i) node = xmlNewChild(node, nullptr, reinterpret_cast<const xmlChar*>("n"), nullptr);
    long count = 0;
    QelXmlWalk(xmlDocGetRootElement(doc), &XmlCountVisit, &count);
    EXPECT_EQ(count, kDepth);
    QelXmlFreeDocument(doc);
}

TEST(QelXml, MalformedOrMissingInputGivesNull)
{
    EXPECT_EQ(QelXmlReadText("<a><b></a>", XML_PARSE_NOERROR, nullptr), nullptr);
    EXPECT_EQ(QelXmlReadText("", XML_PARSE_NOERROR, nullptr), nullptr);
    EXPECT_EQ(QelXmlReadText("<a", XML_PARSE_NOERROR, nullptr), nullptr);
    EXPECT_EQ(QelXmlReadText(nullptr, 0, nullptr), nullptr);
    // Nesting beyond the parser's ordinary limit is refused, even when the caller asks for none.
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<n>";
    for (int i = 0; i < 1000; ++i) deep += "</n>";
    EXPECT_EQ(QelXmlReadText(deep.c_str(), XML_PARSE_HUGE | XML_PARSE_NOERROR, nullptr), nullptr);

    testing::internal::CaptureStdout();
    EXPECT_EQ(QelXmlReadFile("/nonexistent/qel/none.xml", XML_PARSE_NOWARNING, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Cannot read file /nonexistent/qel/none.xml\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(QelXmlReadFileSilently("/nonexistent/qel/none.xml", XML_PARSE_NOWARNING, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(QelXmlFiles, ExternalEntitiesAndDtdsAreNeverLoaded)
{
    const std::string secret = Write("secret.txt", "TOPSECRET");
    Write("ext.dtd", "<!ATTLIST r leaked CDATA \"TOPSECRET\">\n<!ENTITY inner \"TOPSECRET\">\n");
    const std::string hostile = Write(
        "hostile.xml",
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE r SYSTEM \"ext.dtd\" [\n"
        "  <!ENTITY x SYSTEM \"file://" + secret + "\">\n"
        "  <!ENTITY % p SYSTEM \"ext.dtd\">\n"
        "  %p;\n"
        "]>\n"
        "<r a=\"1\">&x;<s>&inner;</s></r>\n");

    // Even a caller that asks for substitution, DTD loading and validation gets none of it.
    const int asked = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID | XML_PARSE_DTDATTR |
                      XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER;
    xmlParserCtxt* context = xmlNewParserCtxt();
    ASSERT_NE(context, nullptr);
    for (xmlParserCtxt* ctx : {static_cast<xmlParserCtxt*>(nullptr), context}) {
        xmlNode* root = QelXmlReadFileSilently(hostile.c_str(), asked, ctx);
        ASSERT_NE(root, nullptr);
        xmlEntity* x = xmlGetDocEntity(root->doc, reinterpret_cast<const xmlChar*>("x"));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->children, nullptr);
        EXPECT_EQ(x->content, nullptr);
        EXPECT_EQ(xmlGetDocEntity(root->doc, reinterpret_cast<const xmlChar*>("inner")), nullptr);
        EXPECT_FALSE(QelXmlHasAttribute(root, "leaked"));

        std::string text;
        QelXmlWalk(root, &XmlCollectVisit, &text);
        xmlChar* content = xmlNodeGetContent(root);
        const std::string all = text + (content ? reinterpret_cast<const char*>(content) : "");
        xmlFree(content);
        EXPECT_EQ(all.find("TOPSECRET"), std::string::npos);
        QelXmlFreeDocumentOf(root);
    }
    xmlFreeParserCtxt(context);
}

TEST(QelXml, EntityExpansionBombIsRefused)
{
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY l0 \"lollollollollol\">\n";
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) bomb += "&l" + std::to_string(i - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<r a=\"&l9;\">&l9;</r>\n";
    xmlNode* root = QelXmlReadText(bomb.c_str(), XML_PARSE_NOENT | XML_PARSE_NOERROR, nullptr);
    if (root) {
        // Kept unexpanded: the walk stays at the references and never enters the declarations.
        long count = 0;
        QelXmlWalk(root, &XmlCountVisit, &count);
        EXPECT_LT(count, 10);
        QelXmlFreeDocumentOf(root);
    }
}

TEST(QelXml, FindersMatchElementNamesExactly)
{
    xmlNode* root = QelXmlReadText("<root>text<!--c--><Item/><item id=\"1\"/><item id=\"2\"/></root>", 0, nullptr);
    ASSERT_NE(root, nullptr);
    xmlNode* item = QelXmlFindChild(root, "item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(QelXmlGetAttribute(item, "id"), "1");
    EXPECT_EQ(QelXmlFindChild(root, "ITEM"), nullptr);
    EXPECT_EQ(QelXmlFindChild(root, "text"), nullptr); // a text node's name is not an element's
    EXPECT_EQ(QelXmlFindElement(root, "root"), root);
    EXPECT_EQ(QelXmlFindElement(root, "item"), item);
    EXPECT_EQ(QelXmlFindChild(nullptr, "item"), nullptr);
    EXPECT_TRUE(QelXmlIsElementNamed(root, "root"));
    EXPECT_FALSE(QelXmlIsElementNamed(root, "Root"));
    EXPECT_FALSE(QelXmlIsElementNamed(nullptr, "root"));
    QelXmlFreeDocumentOf(root);
}

TEST(QelXml, AttributeReaders)
{
    xmlNode* e = QelXmlReadText("<e xmlns:q=\"urn:q\" xml:lang=\"fr\" q:v=\"7\" s=\"a&amp;b\" f=\"2.5\" "
                                "fx=\"1.5e3x\" fbad=\"x1\" i=\"-42\" ibig=\"99999999999\" ibad=\"\" "
                                "b1=\"Enabled\" b2=\"OFF\" b3=\"0\" b4=\"yes\"/>",
                                0, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(QelXmlGetAttribute(e, "s"), "a&b");
    EXPECT_EQ(QelXmlGetAttribute(e, "missing", "dflt"), "dflt");
    EXPECT_TRUE(QelXmlGetAttribute(e, "missing").IsEmpty());
    // Prefixed names find namespaced attributes, the xml prefix included.
    EXPECT_EQ(QelXmlGetAttribute(e, "xml:lang"), "fr");
    EXPECT_EQ(QelXmlGetAttribute(e, "q:v"), "7");
    EXPECT_TRUE(QelXmlHasAttribute(e, "xml:lang"));
    EXPECT_FALSE(QelXmlHasAttribute(e, "lang:xml"));
    EXPECT_FALSE(QelXmlHasAttribute(e, "z:v"));

    EXPECT_FLOAT_EQ(QelXmlGetFloatAttribute(e, "f", -1.0f), 2.5f);
    EXPECT_FLOAT_EQ(QelXmlGetFloatAttribute(e, "fx", -1.0f), 1500.0f);
    EXPECT_FLOAT_EQ(QelXmlGetFloatAttribute(e, "fbad", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(QelXmlGetFloatAttribute(e, "none", -1.0f), -1.0f);
    EXPECT_EQ(QelXmlGetIntAttribute(e, "i", 5), -42);
    EXPECT_EQ(QelXmlGetIntAttribute(e, "ibig", 5), 5);
    EXPECT_EQ(QelXmlGetIntAttribute(e, "ibad", 5), 5);

    struct BoolCase {
        const char* name;
        bool fallback;
        bool expected;
    };
    constexpr BoolCase kBools[] = {
        {"b1", false, true}, {"b2", true, false}, {"b3", true, true}, {"b3", false, false},
        {"b4", false, true}, {"none", true, true},
    };
    for (const BoolCase& c : kBools) EXPECT_EQ(QelXmlGetBoolAttribute(e, c.name, c.fallback), c.expected) << c.name;

    EXPECT_TRUE(QelXmlSetAttribute(e, "s", "new"));
    EXPECT_EQ(QelXmlGetAttribute(e, "s"), "new");
    EXPECT_FALSE(QelXmlSetAttribute(nullptr, "s", "x"));
    EXPECT_FALSE(QelXmlSetAttribute(e, "", "x"));
    QelXmlFreeDocumentOf(e);
}

TEST(QelXml, PrintErrorFormatsTwoArguments)
{
    testing::internal::CaptureStdout();
    QelXmlPrintError("%s and %s", "one", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: one and \n");
}

TEST_F(QelXmlFiles, WriterBuildsSavesAndEscapes)
{
    QelXmlWriter* w = QelXmlWriter::Create();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsValid());
    EXPECT_TRUE(w->BeginElement("root"));
    EXPECT_TRUE(w->AddAttribute("q", "say \"<hi>\" & go"));
    EXPECT_TRUE(w->AddComment("note"));
    EXPECT_TRUE(w->StartElement("child"));
    EXPECT_TRUE(w->AddElement("leaf", "a < b && c > \"d\" &amp;"));
    EXPECT_TRUE(w->EndElement());
    EXPECT_TRUE(w->EndElement());
    // With nothing open, a new element goes under the root.
    EXPECT_TRUE(w->AddElement("tail", nullptr));
    const std::string path = PathOf("out.xml");
    EXPECT_TRUE(w->Save(path.c_str()));
    QelXmlWriter::Destroy(w);

    const std::string text = Read(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n  <child>\n    <leaf>"), std::string::npos) << text; // indented

    xmlNode* root = QelXmlReadFileSilently(path.c_str(), 0, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(QelXmlGetAttribute(root, "q"), "say \"<hi>\" & go");
    xmlNode* leaf = QelXmlFindChild(QelXmlFindChild(root, "child"), "leaf");
    ASSERT_NE(leaf, nullptr);
    xmlChar* content = xmlNodeGetContent(leaf);
    EXPECT_STREQ(reinterpret_cast<const char*>(content), "a < b && c > \"d\" &amp;");
    xmlFree(content);
    EXPECT_NE(QelXmlFindChild(root, "tail"), nullptr);
    std::vector<std::string> order;
    for (xmlNode* n = root->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE || n->type == XML_COMMENT_NODE) order.push_back(n->type == XML_COMMENT_NODE ? "#comment" : XmlName(n));
    EXPECT_EQ(order, (std::vector<std::string>{"#comment", "child", "tail"}));
    QelXmlFreeDocumentOf(root);
}

TEST_F(QelXmlFiles, WriterFailureIsFinal)
{
    struct Case {
        const char* what;
        bool (*fail)(QelXmlWriter&);
    };
    const Case cases[] = {
        {"end without open element", [](QelXmlWriter& w) { return w.EndElement(); }},
        {"attribute without open element", [](QelXmlWriter& w) { return w.AddAttribute("a", "b"); }},
        {"comment without open element", [](QelXmlWriter& w) { return w.AddComment("c"); }},
        {"element without name", [](QelXmlWriter& w) { return w.AddElement("", "c"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelXmlWriter w;
        ASSERT_TRUE(w.BeginElement("root"));
        ASSERT_TRUE(w.EndElement());
        EXPECT_FALSE(c.fail(w));
        EXPECT_FALSE(w.IsValid());
        EXPECT_FALSE(w.IsOk());
        EXPECT_FALSE(w.BeginElement("more"));
        EXPECT_FALSE(w.AddElement("more", "x"));
        const std::string path = PathOf("never.xml");
        EXPECT_FALSE(w.Save(path.c_str()));
        EXPECT_FALSE(Platform::PathExists(path.c_str()));
    }
}

TEST_F(QelXmlFiles, WriterSaveNeedsARootAndAWritablePath)
{
    QelXmlWriter empty;
    EXPECT_FALSE(empty.Save(PathOf("empty.xml").c_str()));
    EXPECT_TRUE(empty.IsValid());

    QelXmlWriter w;
    ASSERT_TRUE(w.AddElement("only", "x"));
    EXPECT_FALSE(w.Save(PathOf("missing/dir/out.xml").c_str()));
    EXPECT_FALSE(w.Save(""));
    EXPECT_FALSE(w.Save(nullptr));
    EXPECT_TRUE(w.Save(PathOf("ok.xml").c_str()));
}

TEST(QelXml, WriterSetRootOnlyWhenThereIsNone)
{
    QelXmlInitialize();
    xmlNode* element = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("given"));
    QelXmlWriter w;
    EXPECT_TRUE(w.SetRoot(element)); // the writer's document owns it now
    EXPECT_TRUE(w.AddElement("child", "x"));
    EXPECT_EQ(QelXmlFindChild(element, "child")->parent, element);
    xmlNode* other = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("other"));
    EXPECT_FALSE(w.SetRoot(other));
    EXPECT_FALSE(w.SetRoot(nullptr));
    EXPECT_TRUE(w.IsValid());
    xmlFreeNode(other);
}

TEST(QelXml, PrologWithoutDtdIsToldApart)
{
    struct Case {
        const char* text;
        bool noDtd;
    };
    const Case cases[] = {
        {"<a/>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- c -->\n<?pi x?><COLLADA/>", true},
        {"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a/>", false},
        {"<!-- <!DOCTYPE --><a/>", true},
        {"<!-- never closed <a/>", false},
        {"<?xml version=\"1.0\"", false},
        {"   ", false},
        {"text<a/>", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(QelXmlPrologHasNoDtd(c.text, std::strlen(c.text)), c.noDtd) << c.text;
    EXPECT_FALSE(QelXmlPrologHasNoDtd(nullptr, 4));
}

TEST_F(QelXmlFiles, BulkDocumentsHoldLongTextsOnlyWithoutADtd)
{
    // A text node past the parser's 10 MB default, as a large mesh's array is.
    const std::string numbers(11u << 20, '1');
    const std::string plain = "<?xml version=\"1.0\"?><a><f>" + numbers + "</f></a>";
    const std::string declared = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a><f>" + numbers + "</f></a>";
    xmlNode* root = QelXmlReadBulkMemory(plain.data(), plain.size(), 0);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->children, nullptr);
    EXPECT_EQ(xmlStrlen(root->children->children->content), int(numbers.size()));
    QelXmlFreeDocumentOf(root);
    root = QelXmlReadBulkFile(Write("bulk.dae", plain).c_str(), 0);
    EXPECT_NE(root, nullptr);
    QelXmlFreeDocumentOf(root);
    // With a DTD the ordinary limits stay, and so do the plain reader's for every document.
    constexpr int kQuiet = XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    EXPECT_EQ(QelXmlReadBulkFile(Write("declared.dae", declared).c_str(), kQuiet), nullptr);
    EXPECT_EQ(QelXmlReadFileSilently(PathOf("bulk.dae").c_str(), kQuiet, nullptr), nullptr);
    EXPECT_EQ(QelXmlReadBulkFile(PathOf("missing.dae").c_str(), 0), nullptr);
}

namespace {

// Names, attributes and texts of a tree in document order: equal for trees that read alike.
std::string XmlDescribe(xmlNode* root)
{
    struct Visit {
        static bool Record(xmlNode* node, void* context)
        {
            std::string& out = *static_cast<std::string*>(context);
            if (node->type == XML_ELEMENT_NODE) {
                // Appended piece by piece: GCC 12 warns falsely on "text" + std::string temporaries.
                out.append("<").append(XmlName(node));
                for (xmlAttr* a = node->properties; a; a = a->next) {
                    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
                    out.append(" ").append(reinterpret_cast<const char*>(a->name)).append("=");
                    out.append(value ? reinterpret_cast<const char*>(value) : "");
                    xmlFree(value);
                }
                out += ">";
            } else if (node->content) {
                out.append("[").append(reinterpret_cast<const char*>(node->content)).append("]");
            }
            return true;
        }
    };
    std::string out;
    if (root) QelXmlWalk(root, &Visit::Record, &out);
    return out;
}

} // namespace

TEST_F(QelXmlFiles, BulkDocumentReadsWhatTheBulkFormsRead)
{
    const std::string numbers(11u << 20, '1');
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "<?xml version=\"1.0\"?>\n<a x=\"1\"><b y=\"two words\">text</b><!--c--><c/>tail</a>"},
        {"bom, comment and instruction", "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><?pi x?><a>&amp;&#65;</a>"},
        {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"caf\xE9\">\xE9t\xE9</a>"},
        {"cdata and split text", "<a>1 2 <![CDATA[3 4]]> 5<b/>6</a>"},
        {"dtd with an entity", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"long text", "<a><f>" + numbers + "</f></a>"},
        {"long text under a dtd", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><f>" + numbers + "</f></a>"},
        {"unclosed", "<a><b></a>"},
        {"no root", "<?xml version=\"1.0\"?><!-- only -->"},
        {"empty", ""},
    };
    constexpr int kQuiet = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
    QelXmlBulkDocument document;
    for (const Case& c : cases) {
        const std::string path = Write("case.xml", c.text);
        // libxml2 itself holds texts from memory and from files to different limits.
        xmlNode* memoryRoot = QelXmlReadBulkMemory(c.text.data(), c.text.size(), kQuiet);
        const std::string fromMemory = XmlDescribe(memoryRoot);
        QelXmlFreeDocumentOf(memoryRoot);
        xmlNode* fileRoot = QelXmlReadBulkFile(path.c_str(), kQuiet);
        const std::string fromFile = XmlDescribe(fileRoot);
        QelXmlFreeDocumentOf(fileRoot);

        xmlNode* root = document.ReadMemory(c.text.data(), c.text.size(), kQuiet);
        EXPECT_EQ(root != nullptr, !fromMemory.empty()) << c.what;
        EXPECT_EQ(document.GetRoot(), root) << c.what;
        EXPECT_TRUE(XmlDescribe(root) == fromMemory) << c.what;
        // A read leaves no error text behind, which could point into a document's memory.
        const xmlError* error = xmlGetLastError();
        EXPECT_TRUE(!error || error->code == XML_ERR_OK) << c.what;
        root = document.ReadFile(path.c_str(), kQuiet);
        EXPECT_TRUE(XmlDescribe(root) == fromFile) << c.what;
        EXPECT_EQ(document.IsEmpty(), root == nullptr) << c.what;
        error = xmlGetLastError();
        EXPECT_TRUE(!error || error->code == XML_ERR_OK) << c.what;
    }
    EXPECT_EQ(document.ReadFile(PathOf("missing.xml").c_str(), kQuiet), nullptr);
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.ReadMemory(nullptr, 4, kQuiet), nullptr);
}

TEST_F(QelXmlFiles, BulkReadsKeepTheTreeOfAnOrdinaryRead)
{
    // Bulk reads without a DTD keep no table of IDs; xml:id values, repeated or not names, and
    // malformed documents must still read as an ordinary read reads them.
    const char* const texts[] = {
        "<?xml version=\"1.0\"?><a xml:id=\"k\" id=\"k\"><b xml:id=\"k\">t</b><c xml:id=\"1 2\"/></a>",
        "<a xmlns:q=\"urn:q\" q:id=\"x\"><q:b id=\"x\" ref=\"#x\"/></a>",
        "<a><b xml:id=\"k\"></a>",
        "<a>&undeclared;</a>",
    };
    constexpr int kQuiet = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
    for (const char* text : texts) {
        xmlNode* ordinary = QelXmlReadText(text, kQuiet, nullptr);
        const std::string expected = XmlDescribe(ordinary);
        QelXmlFreeDocumentOf(ordinary);
        xmlNode* memoryRoot = QelXmlReadBulkMemory(text, std::strlen(text), kQuiet);
        EXPECT_EQ(XmlDescribe(memoryRoot), expected) << text;
        QelXmlFreeDocumentOf(memoryRoot);
        QelXmlBulkDocument document;
        EXPECT_EQ(XmlDescribe(document.ReadFile(Write("ids.xml", text).c_str(), kQuiet)), expected) << text;
    }
}

TEST(QelXml, BulkDocumentsOutliveTheParserCleanup)
{
    // Hosts clean libxml2 up between documents (a manager does when it is destroyed); what the
    // parser sets up again belongs to libxml2, never to the document read next.
    const std::string text = "<?xml version=\"1.0\"?><a><b c=\"d\">e</b></a>";
    for (int round = 0; round < 3; ++round) {
        xmlCleanupParser();
        QelXmlBulkDocument document;
        xmlNode* root = document.ReadMemory(text.data(), text.size(), 0);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(XmlDescribe(root), "<a><b c=d>[e]");
        document.Release();
        EXPECT_EQ(document.GetRoot(), nullptr);
        // The parser's own tables still work once the document is gone.
        xmlNode* plain = QelXmlReadText(text.c_str(), 0, nullptr);
        ASSERT_NE(plain, nullptr);
        QelXmlFreeDocumentOf(plain);
    }
}
