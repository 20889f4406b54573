#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelColor.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

struct NumberCase {
    const char* text;
    bool ok;
    double value;
    int consumed; // bytes consumed
};

TEST(ColladaNumberGrammar, AcceptsAndRefusesExactlyItsTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {"1.5e2", true, 150.0, 5},   {"-0.25", true, -0.25, 5},  {"1e", true, 1.0, 2},
        {"  +7 ", true, 7.0, 4},     {"5.", true, 5.0, 2},       {".5", true, 0.5, 2},
        {"2.5E-1x", true, 0.25, 6},  {"0.1", true, 0.1, 3},      {"1e+3", true, 1000.0, 4},
        {"1e2000", false, inf, 6},   {"1e-2000", false, inf, 7}, {"-1e1025", false, inf, 7},
        {"1e1024", true, inf, 6},    {"1e-1021", true, 0.0, 7}, // underflows to 0
        {".", false, 0.0, 1},        {"-", false, 0.0, 1},       {"word", false, 0.0, 0},
        {"0x10", true, 0.0, 1},      {"inf", false, 0.0, 0},     {"nan", false, 0.0, 0},
        {"1,5", true, 1.0, 1},       {"", false, 0.0, 0},
        // Not-a-number and infinity as some runtimes print them: the digits before the "#" only.
        {"1.#QNAN", true, 1.0, 2},   {"-1.#IND", true, -1.0, 3}, {"1.#INF", true, 1.0, 2},
        {"+1.5", true, 1.5, 4},      {"1e5", true, 1e5, 3},
        // Many fraction digits push the decimal exponent out of range even for a small value.
        {"0.0000000001e-1015", false, inf, 18},
    };
    for (const NumberCase& c : cases) {
        double value = 42.0;
        const char* end = nullptr;
        EXPECT_EQ(QelColladaParseDouble(value, c.text, &end), c.ok) << c.text;
        if (std::isinf(c.value))
            EXPECT_TRUE(std::isinf(value) && value > 0) << c.text;
        else
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    double untouched = 3.0;
    EXPECT_FALSE(QelColladaParseDouble(untouched, nullptr));
    EXPECT_EQ(untouched, 3.0);
}

TEST(ColladaNumberGrammar, ValuesAreCorrectlyRounded)
{
    double value = 0.0;
    ASSERT_TRUE(QelColladaParseDouble(value, "0.1"));
    EXPECT_EQ(value, 0.1);
    ASSERT_TRUE(QelColladaParseDouble(value, "123456789012345678901234567890"));
    EXPECT_EQ(value, 123456789012345678901234567890.0);
    ASSERT_TRUE(QelColladaParseDouble(value, "-2.2250738585072014e-308"));
    EXPECT_EQ(value, -2.2250738585072014e-308);
}

// Texts on both sides of every bound of the exact short path (53-bit digits, powers of ten up to
// 22, digits that overflow 64 bits, leading zeros), and a deterministic spread of exporter-like
// numbers: each value is the correctly rounded one that from_chars gives for the same digits.
TEST(ColladaNumberGrammar, ShortAndLongPathsRoundAlike)
{
    std::vector<std::string> texts = {
        "9007199254740992",     "9007199254740993",      "9007199254740995",     "-9007199254740993",
        "1e22",                 "1e23",                  "9.007199254740993e22", "1e-22",
        "1e-23",                "4.35679e-22",           "0.30000000000000004",  "2.2250738585072011e-308",
        "18446744073709551615", "18446744073709551616",  "184467440737095516159", "0.000000000000000000000001",
        "000000000000000000000000123.5", "123456789012345678", "1.7976931348623157e308", "3.14159265358979323846",
        "-0",                   "0.0",                   "7e-10",                "123.456e3",
    };
    uint32_t seed = 12345;
    auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 2000; ++i) {
        char text[64];
        const int decimals = int(next() % 12);
        const double magnitude = std::pow(10.0, int(next() % 9) - 4);
        std::snprintf(text, sizeof text, "%.*f", decimals, (double(next()) / 4294967296.0 - 0.5) * magnitude);
        texts.push_back(text);
        std::snprintf(text, sizeof text, "%.*e", int(next() % 17), double(next()) * magnitude);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        double value = 0.0;
        const char* end = nullptr;
        ASSERT_TRUE(QelColladaParseDouble(value, text.c_str(), &end)) << text;
        EXPECT_EQ(end, text.c_str() + text.size()) << text;
        const bool negative = text[0] == '-';
        double expected = 0.0;
        std::from_chars(text.c_str() + (negative ? 1 : 0), text.c_str() + text.size(), expected);
        if (negative) expected = -expected;
        EXPECT_EQ(value, expected) << text;
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
}

TEST(ColladaNumberGrammar, IntegersStopAtThePointAndFailOutside32Bits)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
        int consumed;
    };
    const Case cases[] = {
        {"2.5", true, 2, 1},          {" -17 ", true, -17, 4},        {"2147483647", true, 2147483647, 10},
        {"-2147483648", true, INT32_MIN, 11}, {"2147483648", false, 0, 10}, {"99999999999999999999", false, 0, 20},
        {"x", false, 0, 0},           {"+", false, 0, 1},
        {"0000000000000000000042", true, 42, 22}, {"-00000000002147483648", true, INT32_MIN, 21},
        {"000000000002147483648", false, 0, 21},  {"00", true, 0, 2}, {"-0", true, 0, 2},
    };
    for (const Case& c : cases) {
        int value = 5;
        const char* end = nullptr;
        EXPECT_EQ(QelColladaParseInt(value, c.text, &end), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

// The list reader gives what the integer grammar gives item by item, on texts of numbers of every
// length (leading zeros, signs, 32-bit bounds) in every white space, ended by a stray byte or not.
TEST(ColladaNumberGrammar, IntegerListsReadAsTheGrammarItemByItem)
{
    const char* const separators[] = {" ", "\t", "\n", "\r\n", "  ", "\v\f"};
    const char* const specials[] = {"2147483647", "2147483648", "-2147483648", "+7", "-0", "0000000000012",
                                    "99999999", "12345678", "1234567", "4294967296", "007"};
    uint32_t seed = 777;
    auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int items = int(next() % 40);
        for (int i = 0; i < items; ++i) {
            if (next() % 16 == 0) {
                text += specials[next() % (sizeof specials / sizeof *specials)];
            } else {
                const int digits = 1 + int(next() % 9);
                for (int d = 0; d < digits; ++d) text += char('0' + next() % 10);
            }
            text += separators[next() % (sizeof separators / sizeof *separators)];
        }
        const char* const endings[] = {"12x 3", "5.5 6", "12:4 5 6 7 8", "7/8 9 10 11"};
        if (round % 5 == 0) text += endings[next() % 4];
        std::vector<int> expected;
        int value = 0;
        for (const char* p = text.c_str(); QelColladaParseInt(value, p, &p);) expected.push_back(value);
        std::vector<int> read{-1};
        EXPECT_EQ(QelColladaReadIntList(text.c_str(), text.size(), read), expected.size()) << text;
        expected.insert(expected.begin(), -1);
        EXPECT_EQ(read, expected) << text;
    }
}

TEST(ColladaNumberGrammar, FixedCountParsersStopAtTheFirstFailure)
{
    QelVector4 v(9.0, 9.0, 9.0, 0.0);
    EXPECT_TRUE(QelColladaParseVector(v, "1 2 3"));
    EXPECT_EQ(v.w, 1.0);
    v = QelVector4(9.0, 9.0, 9.0, 0.0);
    EXPECT_FALSE(QelColladaParseVector(v, "1 two 3"));
    EXPECT_EQ(v.x, 1.0);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_EQ(v.z, 9.0);
    EXPECT_EQ(v.w, 0.0);

    QelString token("keep");
    EXPECT_FALSE(QelColladaParseToken(token, "   "));
    EXPECT_EQ(std::string(token), "keep");
    const char* end = nullptr;
    EXPECT_TRUE(QelColladaParseToken(token, " \tword next", &end));
    EXPECT_EQ(std::string(token), "word");
    EXPECT_EQ(std::string(end), " next");
}

TEST(ColladaNumberGrammar, MatrixTextIsRowMajorAndFormatsBack)
{
    const char* text = "1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1";
    QelAffineMatrix m;
    ASSERT_TRUE(QelColladaParseMatrix(m, text));
    EXPECT_EQ(m.GetTranslation().x, 5.0);
    EXPECT_EQ(m.GetTranslation().y, 6.0);
    EXPECT_EQ(m.GetTranslation().z, 7.0);
    const QelString formatted = QelColladaFormatMatrix(m);
    QelAffineMatrix again;
    ASSERT_TRUE(QelColladaParseMatrix(again, formatted));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(again.data[i], m.data[i]);
    EXPECT_EQ(std::string(QelColladaFormatVector(QelVector4(1.0, -0.5, 0.0, 2.0))), "1.000000 -0.500000 0.000000 2.000000");
}

TEST(ColladaStridedLists, ReadThroughPeriodsLeadsAndFills)
{
    struct Case {
        const char* text;
        int first, count, period, lead, group, tuple;
        int capacity;
        std::vector<double> expected;
        int64_t read;
    };
    const Case cases[] = {
        // Two of every three values into pairs (UVs of a stride-3 source).
        {"1 2 3 4 5 6", 0, 2, 3, 0, 2, 2, 4, {1, 2, 4, 5}, 4},
        // Three values padded to four with the fill (vectors).
        {"1 2 3 4 5 6", 0, 3, 3, 0, 3, 4, 8, {1, 2, 3, 9, 4, 5, 6, 9}, 6},
        // A lead fill before each tuple.
        {"1 2", 0, 1, 1, 1, 1, 2, 4, {9, 1, 9, 2}, 2},
        // The third item is a word: reading stops there.
        {"1 2 x 4", 0, 1, 1, 0, 1, 1, 4, {1, 2, 0, 0}, 2},
        // A printed not-a-number gives its leading digits and ends the list: nothing after it
        // moves into its slot.
        {"1 -1.#IND 7 8", 0, 1, 1, 0, 1, 1, 4, {1, -1, 0, 0}, 2},
        {"1 nan 7 8", 0, 1, 1, 0, 1, 1, 4, {1, 0, 0, 0}, 1},
        // More values than the output: nothing past capacity.
        {"1 2 3 4 5 6 7 8", 0, 1, 1, 0, 1, 1, 3, {1, 2, 3}, 3},
        // An out-of-range number is skipped but keeps its slot in the period.
        {"1 1e999 3 4", 0, 1, 2, 0, 1, 1, 2, {1, 3}, 2},
        // A number the grammar refuses in a list of single values: the next value takes its slot.
        {"1 1e9999 3", 0, 1, 1, 0, 1, 1, 3, {1, 3, 0}, 2},
        // Items after the first of each period.
        {"1 2 3 4", 1, 1, 2, 0, 1, 1, 2, {2, 4}, 2},
    };
    for (const Case& c : cases) {
        std::vector<double> out(size_t(c.capacity), 0.0);
        EXPECT_EQ(QelColladaReadDoubleList(c.text, out.data(), c.capacity, c.first, c.count, c.period, c.lead, c.group,
                                           c.tuple, 9.0),
                  c.read)
            << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    EXPECT_EQ(QelColladaReadDoubleList(nullptr, nullptr, 0, 0, 1, 1, 0, 1, 1, 0.0), 0);
    double one = 0.0;
    EXPECT_EQ(QelColladaReadDoubleList("1 2", &one, 1, 0, 1, 0, 0, 1, 1, 0.0), 0); // a period of 0 reads nothing

    QelString tokens[4];
    EXPECT_EQ(QelColladaReadTokenList("LINEAR STEP BEZIER", tokens, 4, 0, 1, 1, 0, 1, 1, QelString()), 3);
    EXPECT_EQ(std::string(tokens[1]), "STEP");
    EXPECT_TRUE(tokens[3].IsEmpty());
}

TEST(ColladaUris, EscapesDecodeAndMalformedOnesGiveNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"file:///C|/maps/wood%20grain.png", "file:///C|/maps/wood grain.png"},
        {"plain.png", "plain.png"},
        {"a%41%2fb", "aA/b"},
        {"end%2", ""},
        {"bad%zz", ""},
        {"nul%00byte", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(std::string(QelColladaDecodeUri(in)), out) << in;
}

TEST(ColladaUris, PathsWithBlanksAndPercentSignsEncodeToOneWordThatDecodesBack)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/maps/wood grain.png", "/maps/wood%20grain.png"},
        {"C:/maps/50%off #2.png", "C:/maps/50%25off%20%232.png"},
        {"/tab\there?.png", "/tab%09here%3F.png"},
        {"/caf\xC3\xA9/a-b_c.~png", "/caf\xC3\xA9/a-b_c.~png"},
    };
    for (const auto& [in, out] : cases) {
        const QelString encoded = QelColladaEncodeUri(in);
        EXPECT_EQ(std::string(encoded), out) << in;
        EXPECT_EQ(std::string(encoded).find(' '), std::string::npos) << in;
        EXPECT_EQ(std::string(QelColladaDecodeUri(encoded)), in) << in;
    }
}

class ColladaXmlTest : public ::testing::Test {
protected:
    xmlNode* Parse(const char* text)
    {
        root = QelXmlReadText(text, 0, nullptr);
        return root;
    }
    void TearDown() override { QelXmlFreeDocumentOf(root); }
    xmlNode* root = nullptr;
};

TEST_F(ColladaXmlTest, FragmentsOfUrlsSourcesAndTargets)
{
    ASSERT_NE(Parse("<r><a url='#id1' source='noHash' target='node/translate.X'/><b url='x#y#z' target='#n'/></r>"), nullptr);
    xmlNode* a = QelColladaFindChild(root, "a");
    xmlNode* b = QelColladaFindChild(root, "b");
    EXPECT_EQ(std::string(QelColladaGetUrl(a)), "id1");
    EXPECT_EQ(std::string(QelColladaGetSourceRef(a)), "");
    EXPECT_EQ(std::string(QelColladaGetTarget(a)), "node/translate.X");
    EXPECT_EQ(std::string(QelColladaGetUrl(b)), "y#z");
    EXPECT_EQ(std::string(QelColladaGetTarget(b)), "n");
    EXPECT_EQ(std::string(QelColladaGetUrl(nullptr)), "");
}

// Attribute comparisons see the value QelColladaGetAttribute gives: missing attributes compare
// their fallback, references are read as their characters, a prefix is not a match.
TEST_F(ColladaXmlTest, AttributeLookupsCompareWholeValues)
{
    ASSERT_NE(Parse("<!DOCTYPE r [<!ATTLIST t kind CDATA 'fixed'>]>"
                    "<r><t id='ab'/><t id=''/><t/><t id='a&amp;b&#x43;'/><t id='x' kind='k'/>"
                    "<technique profile='MAX'/><technique/><technique profile='COMMON'/></r>"),
              nullptr);
    xmlNode* t[5] = {};
    for (int i = 0; i < 5; ++i) t[i] = QelColladaFindChild(root, "t", i ? t[i - 1] : nullptr);
    struct Case {
        int element;
        const char* name;
        const char* value;
        bool equal;
    };
    const Case cases[] = {
        {0, "id", "ab", true},    {0, "id", "a", false},     {0, "id", "abc", false}, {1, "id", "", true},
        {1, "id", "ab", false},   {2, "id", "", false},      {3, "id", "a&bC", true}, {3, "id", "a&b", false},
        {4, "kind", "k", true},   {0, "kind", "", true}, // the declared default reads as empty
        {0, nullptr, "ab", false}, {0, "id", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QelColladaAttributeEquals(t[c.element], c.name, c.value), c.equal)
            << c.element << " " << (c.name ? c.name : "null") << " " << (c.value ? c.value : "null");
        if (c.name && c.value)
            EXPECT_EQ(c.equal, std::string(QelColladaGetAttribute(t[c.element], c.name)) == c.value &&
                                   QelColladaHasAttribute(t[c.element], c.name));
    }
    EXPECT_EQ(QelColladaFindChildByAttribute(root, "id", "a&bC"), t[3]);
    EXPECT_EQ(QelColladaFindChildByAttribute(root, "id", ""), t[1]);
    // The third element has no id: it compares the fallback.
    EXPECT_EQ(QelColladaFindChildByAttribute(root, "id", "none", "none"), t[2]);
    EXPECT_EQ(QelColladaFindChildByAttribute(root, "id", "a"), nullptr);
    EXPECT_EQ(QelColladaFindChildByAttribute(root, "kind", "fixed"), nullptr);
    xmlNode* max = QelColladaFindChild(root, "technique");
    xmlNode* bare = QelColladaFindChild(root, "technique", max);
    EXPECT_EQ(QelColladaFindTechnique(root, "MAX"), max);
    EXPECT_EQ(QelColladaFindTechnique(root, ""), bare);
    EXPECT_EQ(QelColladaFindTechnique(root, "COMMON"), QelColladaFindChild(root, "technique", bare));
    EXPECT_EQ(QelColladaFindTechnique(root, "MA"), nullptr);
}

// The children index answers what a walk of the children answers, whether the element has few
// children (walked) or many (indexed): each id's first child, the first without an id (or with an
// empty one) for the empty id, an id split by a reference, nothing for an absent or null id.
TEST_F(ColladaXmlTest, ChildrenByIdAnswerAsTheWalk)
{
    for (const int fillers : {0, 40}) {
        SCOPED_TRACE(fillers);
        std::string text = "<r>text<t id='a'/><!-- c --><t id='dup' k='1'/><t/><t id=''/><t id='x&#x41;y'/>";
        for (int i = 0; i < fillers; ++i) text += "<s id='s" + std::to_string(i) + "'/>\n";
        text += "<t id='dup' k='2'/><t id='last'/></r>";
        ASSERT_NE(Parse(text.c_str()), nullptr);
        QelColladaChildrenById index;
        index.Reset(root);
        const char* const queries[] = {"a", "dup", "", "xAy", "last", "s7", "s39", "missing", "x&#x41;y", nullptr};
        for (const char* id : queries)
            EXPECT_EQ(index.Find(id), QelColladaFindChildByAttribute(root, "id", id)) << (id ? id : "null");
        ASSERT_NE(index.Find("dup"), nullptr);
        EXPECT_EQ(std::string(QelColladaGetAttribute(index.Find("dup"), "k")), "1");
        EXPECT_FALSE(QelColladaHasAttribute(index.Find(""), "id"));
        EXPECT_NE(index.Find("xAy"), nullptr);
        EXPECT_EQ(index.Find("missing"), nullptr);
        QelXmlFreeDocumentOf(root);
        root = nullptr;
    }
    QelColladaChildrenById none;
    none.Reset(nullptr);
    EXPECT_EQ(none.Find("a"), nullptr);
}

// The id map against a plain map of the same ids, through enough ids to grow it many times: ids
// that share prefixes or differ only in length, the empty one (also for null), long ones; values
// keep their address while later ids go in; a removed id is absent until it is asked for again,
// then value-initialised; every present id is visited once.
TEST(ColladaIdMap, AnswersAsAPlainMapAndKeepsValuesInPlace)
{
    QelColladaIdMap<int> map;
    std::map<std::string, int> expected;
    std::vector<std::string> ids = {"", "a", "ab", "a\xc3\xa9", std::string(300, 'x'), std::string(5000, 'y')};
    for (int i = 0; i < 3000; ++i) ids.push_back("node" + std::to_string(i) + (i % 3 ? "/rotateY.ANGLE" : ""));
    std::vector<int*> addresses;
    for (size_t i = 0; i < ids.size(); ++i) {
        int& value = map.Get(ids[i].c_str());
        EXPECT_EQ(value, 0) << ids[i];
        value = int(i) + 1;
        expected[ids[i]] = int(i) + 1;
        addresses.push_back(&value);
    }
    EXPECT_EQ(map.Find(nullptr), map.Find(""));
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(map.Find(ids[i].c_str()), addresses[i]) << ids[i];
        EXPECT_EQ(&map.Get(ids[i].c_str()), addresses[i]) << ids[i];
    }
    for (const char* absent : {"b", "node", "node1/", "node3000", "nod", "a\xc3"}) EXPECT_EQ(map.Find(absent), nullptr) << absent;
    for (size_t i = 0; i < ids.size(); i += 7) {
        map.Remove(ids[i].c_str());
        expected.erase(ids[i]);
        EXPECT_EQ(map.Find(ids[i].c_str()), nullptr) << ids[i];
    }
    map.Remove("never there");
    EXPECT_EQ(map.GetCount(), int(expected.size()));
    std::map<int, int> visits;
    map.ForEach([&](int value) { ++visits[value]; });
    std::map<int, int> wanted;
    for (const auto& item : expected) wanted[item.second] = 1;
    EXPECT_EQ(visits, wanted);
    EXPECT_EQ(map.Get(ids[7].c_str()), 0);
    EXPECT_EQ(map.GetCount(), int(expected.size()) + 1);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Find("a"), nullptr);
    map.Get("a") = 5;
    EXPECT_EQ(*map.Find("a"), 5);
}

// Values read in place, and attribute views, are the values a copy gives, whether the parser keeps a short text inside
// its node (compact trees, as the reader parses) or apart, and whether references split it.
TEST(ColladaAttributeTexts, InPlaceReadsGiveTheCopiedValue)
{
    const char* text = "<!DOCTYPE r [<!ENTITY e 'zz'>]>"
                       "<r xmlns:q='urn:q'><t id='ab' url='#m1'/><t id='a-much-longer-identifier-0123456789' "
                       "url='file.dae#a-much-longer-identifier'/><t id='a&#x43;&amp;' target='n/s.X'/>"
                       "<t id='a&e;b' url='#x&e;y' target='x&e;#y'/><t id='' url='noHash'/><t q:id='prefixed'/>"
                       "<t id=' spaced  '/><t/></r>";
    struct Case {
        const char* id;     // null: no id attribute
        const char* url;    // after the "#"
        const char* target; // after the "#", or whole
    };
    const Case cases[] = {
        {"ab", "m1", ""},
        {"a-much-longer-identifier-0123456789", "a-much-longer-identifier", ""},
        {"aC&", "", "n/s.X"},
        {"ab", "xy", "y"}, // the entity is not expanded
        {"", "", ""},
        {"prefixed", "", ""}, // names are matched without their namespace
        {" spaced  ", "", ""},
        {nullptr, "", ""},
    };
    for (const int options : {0, int(XML_PARSE_COMPACT)}) {
        xmlNode* root = QelXmlReadText(text, options, nullptr);
        ASSERT_NE(root, nullptr);
        xmlNode* element = nullptr;
        for (const Case& c : cases) {
            element = QelColladaFindChild(root, "t", element);
            ASSERT_NE(element, nullptr);
            QelString joined;
            const char* id = QelColladaAttributeText(element, "id", joined);
            if (c.id) {
                ASSERT_NE(id, nullptr) << c.id;
                EXPECT_STREQ(id, c.id) << options;
            } else {
                EXPECT_EQ(id, nullptr);
            }
            EXPECT_EQ(std::string(QelColladaGetAttribute(element, "id")), c.id ? c.id : "");
            EXPECT_EQ(std::string(QelColladaGetUrl(element)), c.url) << c.url;
            // Views read the same values, split ones too, and keep them while they live.
            const QelColladaAttributeView idView(element, "id");
            const QelColladaAttributeView urlView(element, "url", true);
            EXPECT_EQ(idView.IsEmpty(), !c.id || !*c.id);
            EXPECT_STREQ(idView, c.id ? c.id : "") << options;
            EXPECT_STREQ(urlView, c.url) << options;
            EXPECT_EQ(std::string(QelColladaGetTarget(element)), c.target) << c.target;
        }
        QelXmlFreeDocumentOf(root);
    }
}

// Integer attributes: absent keeps the fallback; present, the integer rule on the whole value.
TEST(ColladaAttributeTexts, IntegerAttributesReadTheWholeValue)
{
    const char* text = "<!DOCTYPE r [<!ENTITY e 'zz'><!ATTLIST d count CDATA '5'>]>"
                       "<r><a count='12'/><a count=' 7'/><a count='x'/><a count='1&#x32;'/><a count='1&e;2'/><a/><d/></r>";
    const int expected[] = {12, 7, 0, 12, 12, -3, 0};
    for (const int options : {0, int(XML_PARSE_COMPACT)}) {
        xmlNode* root = QelXmlReadText(text, options, nullptr);
        ASSERT_NE(root, nullptr);
        int i = 0;
        for (xmlNode* child = root->children; child; child = child->next, ++i)
            EXPECT_EQ(QelColladaIntAttribute(child, "count", -3), expected[i]) << i;
        EXPECT_EQ(i, 7);
        QelXmlFreeDocumentOf(root);
    }
}

// The walk visits every node under the element, each before its descendants, elements nested in
// matches included; the collector keeps the elements of one name in that order.
TEST_F(ColladaXmlTest, DescendantsAreVisitedBeforeTheirOwnDescendants)
{
    ASSERT_NE(Parse("<r><node id='a'><instance_node id='i1'/><node id='b'><x><node id='c'/></x>"
                    "<instance_node id='i2'><node id='d'/></instance_node></node></node>"
                    "<y><instance_node id='i3'/></y><node id='e'/></r>"),
              nullptr);
    auto ids = [](const std::vector<xmlNode*>& elements) {
        std::string text;
        for (xmlNode* element : elements) text += std::string(QelColladaGetAttribute(element, "id")) + " ";
        return text;
    };
    std::vector<xmlNode*> visited;
    QelColladaVisitDescendants(
        root, [](xmlNode* node, void* context) { static_cast<std::vector<xmlNode*>*>(context)->push_back(node); },
        &visited);
    std::string names;
    for (xmlNode* node : visited) names += std::string(reinterpret_cast<const char*>(node->name)) + " ";
    EXPECT_EQ(names, "node instance_node node x node instance_node node y instance_node node ");
    std::vector<xmlNode*> nodes;
    QelColladaCollectDescendants(root, "node", nodes);
    EXPECT_EQ(ids(nodes), "a b c d e ");
    nodes.clear();
    QelColladaCollectDescendants(QelColladaFindChild(root, "node"), "node", nodes);
    EXPECT_EQ(ids(nodes), "b c d ");
}

TEST_F(ColladaXmlTest, SourcesReadThroughTheirAccessors)
{
    ASSERT_NE(Parse("<r>"
                    "<source id='a'><float_array count='9'>1 2 3 4 5 6 7 8 9</float_array>"
                    "<technique_common><accessor count='2' stride='3'/></technique_common></source>"
                    "<source id='b'><float_array count='3'>1 2 3</float_array></source>"
                    "<source id='c'><float_array>1 2 3</float_array><technique_common/></source>"
                    "<source id='d'><float_array>1 2</float_array>"
                    "<technique_common><accessor count='2000000000' stride='3'/></technique_common></source>"
                    "<source id='e'><float_array>1 2</float_array>"
                    "<technique_common><accessor count='2' stride='0'/></technique_common></source>"
                    "<source id='f'><technique_common><accessor count='2' stride='2000000000' offset='2000000000'>"
                    "<param name='X'/><param/></accessor></technique_common></source>"
                    "</r>"),
              nullptr);
    const QelColladaSource a(QelColladaFindChildByAttribute(root, "id", "a"));
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.stride, 3);
    EXPECT_EQ(a.ReadDoubles(2), (std::vector<double>{1, 2, 4, 5}));
    const QelColladaSource b(QelColladaFindChildByAttribute(root, "id", "b"));
    EXPECT_EQ(b.count, 3); // from the array without technique_common
    const QelColladaSource c(QelColladaFindChildByAttribute(root, "id", "c"));
    EXPECT_EQ(c.count, 0);
    EXPECT_FALSE(c.hasText);
    // An accessor claiming more than its array holds refuses the source: nothing is read.
    const QelColladaSource d(QelColladaFindChildByAttribute(root, "id", "d"));
    EXPECT_TRUE(d.countCut);
    EXPECT_EQ(d.count, 0);
    EXPECT_TRUE(d.ReadDoubles(3).empty());
    const QelColladaSource e(QelColladaFindChildByAttribute(root, "id", "e"));
    EXPECT_EQ(e.count, 0);
    // No array backs an accessor's stride and offset: its items are the fill alone.
    const QelColladaSource f(QelColladaFindChildByAttribute(root, "id", "f"));
    EXPECT_FALSE(f.hasText);
    EXPECT_EQ(f.ReadDoubles(2, 7.0), (std::vector<double>{7, 7, 7, 7}));
}

TEST_F(ColladaXmlTest, AccessorsAreHeldToTheWordsOfTheirArray)
{
    // The words an accessor reaches (offset + count x stride) must all be in its array; words are
    // runs between blanks, tabs, line ends and carriage returns, whatever they hold, and may cross
    // any byte position.
    struct Case {
        const char* array;
        int words;
    };
    const Case cases[] = {
        {"1 2 3 4 5 6 7 8 9", 9},
        {"123456789012 3456789 1", 3},
        {"1234567 1234567 1234567", 3},
        {"  1&#9;&#9;2&#13;\n3   \n\n\n\n\n\n\n\n4 ", 4},
        {"            1", 1},
        {"1            ", 1},
        {"a,b c;d e#f 1e9 -.5 x", 6},
        {"", 0},
        {" &#9;\n&#13; &#9;\n&#13; &#9;\n&#13;", 0},
        // Long texts are classified sixteen bytes at a time: words and runs of blanks that end on,
        // start at or cross those boundaries.
        {"1234567890123456 7", 2},
        {"123456789012345 6789012345678901 2", 3},
        {"               1               2                3", 3},
        {"12345678901234567890123456789012345678901234567890", 1},
        {"1&#9;2\n3 4&#13;\n5  6&#9;&#9;7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30", 30},
        {"                                                 ", 0},
    };
    for (const Case& c : cases) {
        for (int extra : {0, 1}) {
            // The accessor asks for all the words (offset 1, stride 2), or one more.
            const int asked = c.words + extra;
            if (asked < 1) continue;
            const std::string count = std::to_string(asked / 2);
            const std::string document = std::string("<r><source id='s'><float_array>") + c.array +
                                         "</float_array><technique_common><accessor count='" + count +
                                         "' stride='2' offset='" + std::to_string(asked % 2) +
                                         "'/></technique_common></source></r>";
            QelXmlFreeDocumentOf(root);
            ASSERT_NE(Parse(document.c_str()), nullptr) << document;
            const QelColladaSource source(QelColladaFindChildByAttribute(root, "id", "s"));
            if (asked / 2 == 0) continue;
            EXPECT_EQ(source.countCut, extra == 1) << c.array << " asked " << asked;
        }
    }
}

TEST_F(ColladaXmlTest, LayerElementsFilledFromSources)
{
    ASSERT_NE(Parse("<r>"
                    "<source id='colours'><float_array>0.1 0.2 0.3 0.5 0.4 0.5 0.6 0.5</float_array>"
                    "<technique_common><accessor count='2' stride='4'/></technique_common></source>"
                    "<source id='uvs'><float_array>1 2 3 4 5 6</float_array>"
                    "<technique_common><accessor count='2' stride='3'/></technique_common></source>"
                    "<source id='short'><float_array>1 2 3</float_array>"
                    "<technique_common><accessor count='2' stride='3'/></technique_common></source>"
                    "</r>"),
              nullptr);
    QelManager* manager = QelManager::Create();
    QelScene* scene = QelScene::Create(manager, "");
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
    mesh->CreateLayer();
    QelLayer* layer = mesh->GetLayer(0);
    auto* colours = layer->CreateLayerElementOfType(7);
    EXPECT_EQ(QelColladaFillColorElement(colours, QelColladaFindChildByAttribute(root, "id", "colours"), 3), 2);
    const QelColor second = colours->GetDirectArray()->GetAt<QelColor>(1);
    EXPECT_DOUBLE_EQ(second.GetRed(), 0.4);
    EXPECT_DOUBLE_EQ(second.GetBlue(), 0.6);
    EXPECT_EQ(second.GetAlpha(), 1.0);
    EXPECT_EQ(colours->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    auto* uvs = layer->CreateLayerElementOfType(6);
    EXPECT_EQ(QelColladaFillUVElement(uvs, QelColladaFindChildByAttribute(root, "id", "uvs"), 2), 2);
    EXPECT_EQ(uvs->GetDirectArray()->GetAt<QelVector2>(1).x, 4.0);
    EXPECT_EQ(uvs->GetDirectArray()->GetAt<QelVector2>(1).y, 5.0);
    auto* normals = layer->CreateLayerElementOfType(1);
    // An array shorter than its accessor gives nothing: no item is made up.
    EXPECT_EQ(QelColladaFillVectorElement(normals, QelColladaFindChildByAttribute(root, "id", "short"), 3), 0);
    EXPECT_EQ(normals->GetDirectArray()->GetCount(), 0);
    manager->Destroy();
}

TEST(ColladaLayers, ShortUVIndexArraysArePaddedToThePolygonVertexTotal)
{
    QelManager* manager = QelManager::Create();
    QelScene* scene = QelScene::Create(manager, "");
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
    mesh->InitControlPoints(4);
    for (int p = 0; p < 3; ++p) {
        mesh->BeginPolygon();
        for (int v = 0; v < 4; ++v) mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    QelLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    auto* uvs = layer->CreateLayerElementOfType(6);
    uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
    for (int i = 0; i < 10; ++i) uvs->GetIndexArray()->Add(i + 1);
    QelColladaPadPolygonVertexIndices(mesh);
    ASSERT_EQ(uvs->GetIndexArray()->GetCount(), 12);
    EXPECT_EQ(uvs->GetIndexArray()->GetAt<int>(9), 10);
    EXPECT_EQ(uvs->GetIndexArray()->GetAt<int>(10), 0);
    EXPECT_EQ(uvs->GetIndexArray()->GetAt<int>(11), 0);
    manager->Destroy();
}

TEST(ColladaNaming, NameFallsBackToIdAndIdIsRecorded)
{
    QelManager* manager = QelManager::Create();
    QelScene* scene = QelScene::Create(manager, "");
    QelMesh* a = QelMesh::CreateInContainer(scene, "");
    QelColladaSetNameAndId(a, "", "geo-1");
    EXPECT_EQ(std::string(a->GetName()), "geo-1");
    EXPECT_EQ(std::string(a->FindProperty("COLLADA_ID").Get<QelString>()), "geo-1");
    QelMesh* b = QelMesh::CreateInContainer(scene, "");
    QelColladaSetNameAndId(b, "Named", "");
    EXPECT_EQ(std::string(b->GetName()), "Named");
    EXPECT_FALSE(b->FindProperty("COLLADA_ID").IsValid());
    manager->Destroy();
}

} // namespace
