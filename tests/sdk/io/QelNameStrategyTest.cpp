#include "sdk/io/QelNameRecord.h"
#include "sdk/io/QelNameStrategy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using S = QelNameStrategy;

struct Case {
    const char* in;
    const char* out;
    bool result;
};

template <typename Op> void ExpectTable(const char* what, std::initializer_list<Case> cases, Op op)
{
    for (const Case& c : cases) {
        QelString name(c.in);
        EXPECT_EQ(op(name), c.result) << what << " of '" << c.in << "'";
        EXPECT_STREQ(name.Buffer(), c.out) << what << " of '" << c.in << "'";
    }
}

TEST(NameStrategy, ClashSuffixesAreAppendedAndRemoved)
{
    QelString cube("Cube");
    EXPECT_TRUE(S::AppendClashSuffix(cube, 2));
    EXPECT_STREQ(cube.Buffer(), "Cube_ncl1_2");

    ExpectTable("RemoveClashSuffix",
                {
                    {"Cube_ncl1_2", "Cube", true},
                    {"Cube(12)", "Cube", true},
                    {"Cube(1a)", "Cube(1a)", false},
                    {"Cube_ncl1_1_ncl2_ul1", "Cube_ncl2_ul1", true},
                    {"Cube_ncl1_", "Cube", true},
                    {"_ncl1_3", "", true},
                    {"Cube", "Cube", false},
                    {"()", "()", false},            // the ")" must stand at index 2 or later
                    {"ab)(1", "ab)(1", false},      // a "(" after the last ")" is no group
                    {"Box(2)abc", "Box(2)abc", false}, // text after the group would be lost
                    {"Box(2)_ncl2_ul1", "Box_ncl2_ul1", true},
                    {"A_ncl1_1_ncl1_2", "A", true}, // the first marker cuts
                },
                [](QelString& n) { return S::RemoveClashSuffix(n); });
}

TEST(NameStrategy, CaseClashesEncodeAndDecode)
{
    struct EncodeCase {
        const char* name;
        const char* existing;
        const char* out;
        bool result;
    };
    for (const EncodeCase& c : {EncodeCase{"cube", "Cube", "Cube_ncl2_ul1", true},
                                EncodeCase{"CUBE", "Cube", "Cube_ncl2_lu14", true},
                                EncodeCase{"aB", "Ab", "Ab_ncl2_ul1lu2", true},
                                EncodeCase{"cubes", "Cube", "cubes", false},
                                EncodeCase{"cuba", "Cube", "cuba", false}}) {
        QelString name(c.name);
        EXPECT_EQ(S::EncodeCaseClash(name, c.existing), c.result) << c.name;
        EXPECT_STREQ(name.Buffer(), c.out) << c.name;
    }
    ExpectTable("DecodeCaseClash",
                {
                    {"Cube_ncl2_ul1", "cube", true},
                    {"Cube_ncl2_lu14", "CUBE", true},
                    {"Ab_ncl2_ul1lu2", "aB", true},
                    {"Cube_ncl2_", "Cube", true},                 // missing masks read as 0
                    {"Ab_ncl2_ul4294967295999", "ab", true},      // masks saturate; bits past the name are ignored
                    {"Cube", "Cube", false},
                },
                [](QelString& n) { return S::DecodeCaseClash(n); });
}

TEST(NameStrategy, CaseClashesPastThirtyTwoCharactersKeepEveryPosition)
{
    const std::string lower(40, 'a');
    std::string mixed = lower;
    mixed[3] = 'A';
    mixed[35] = 'A';
    mixed[39] = 'A';
    QelString name(mixed.c_str());
    ASSERT_TRUE(S::EncodeCaseClash(name, lower.c_str()));
    ASSERT_TRUE(S::DecodeCaseClash(name));
    EXPECT_EQ(std::string(name.Buffer()), mixed);

    // Differences only past the first block still decode.
    std::string late = lower;
    late[33] = 'A';
    name = late.c_str();
    ASSERT_TRUE(S::EncodeCaseClash(name, lower.c_str()));
    EXPECT_NE(std::string(name.Buffer()).find("_ncl2_ul0lu0x1u0l2"), std::string::npos) << name.Buffer();
    ASSERT_TRUE(S::DecodeCaseClash(name));
    EXPECT_EQ(std::string(name.Buffer()), late);
}

TEST(NameStrategy, AsciiEscapesEncodeAndDecode)
{
    auto encode = [](const char* in, bool first, const char* allowed, const char* expected, bool changed) {
        QelString name(in);
        EXPECT_EQ(S::EncodeInvalidCharacters(name, first, allowed, true), changed) << in;
        EXPECT_STREQ(name.Buffer(), expected) << in;
        EXPECT_EQ(S::DecodeInvalidCharacters(name), changed) << in;
        EXPECT_STREQ(name.Buffer(), in) << in;
    };
    encode("my mesh", false, "", "myQELASC032mesh", true);
    encode("my_mesh.1", false, "_", "my_meshQELASC0461", true);
    encode("1box", true, "", "QELASC049box", true);
    encode("_box", true, "_", "_box", false);
    encode("\xC3\xA9t\xC3\xA9", true, "\xC3", "QELASC195QELASC169t\xC3QELASC169", true); // a first byte of 128 or more is escaped even when allowed
    encode("Cube", true, "", "Cube", false);
    // A marker spelled in the name is escaped too, so decoding gives it back.
    encode("QELASC065", false, "", "QELASC081ELASC065", true);
    encode("QELCHR000E9", false, "", "QELASC081ELCHR000E9", true);
}

TEST(NameStrategy, WideEscapesEncodeAndDecode)
{
    auto encode = [](const char* in, bool first, const char* allowed, const char* expected, bool changed) {
        QelString name(in);
        EXPECT_EQ(S::EncodeInvalidCharacters(name, first, allowed, false), changed) << in;
        EXPECT_STREQ(name.Buffer(), expected) << in;
        EXPECT_EQ(S::DecodeInvalidCharacters(name), changed) << in;
        EXPECT_STREQ(name.Buffer(), in) << in;
    };
    encode("\xC3\xA9t\xC3\xA9", true, "", "\xC3\xA9tQELCHR000E9", true); // a first letter of any script stays
    encode("a b", false, "", "aQELCHR00020b", true);
    encode("a b", false, " ", "a b", false);
    encode("x\xF0\x9F\x98\x80", false, "", "xQELCHR0D83DQELCHR0DE00", true); // the pair comes back whole
    encode("QELASC", false, "", "QELCHR00051ELASC", true);
}

TEST(NameStrategy, DecodingAcceptsMalformedEscapes)
{
    ExpectTable("DecodeInvalidCharacters",
                {
                    {"QELASC65", "A", true},                       // fewer digits take what follows
                    {"xQELASC", "xQELASC", true},                  // no digits: no byte
                    {"QELASC000", "QELASC000", true},              // a NUL would cut the name
                    {"QELASC999", "QELASC999", true},              // not a byte
                    {"QELASC046QELCHR000E9", ".QELCHR000E9", true}, // only the ASCII form
                    {"QELASC081ELASC065", "QELASC065", true},      // one pass, no re-reading
                    {"QELCHR0D83D!", "\xEF\xBF\xBD!", true},       // a lone surrogate is a replacement
                    {"QELCHRzz", "QELCHRzz", true},
                    {"plain", "plain", false},
                },
                [](QelString& n) { return S::DecodeInvalidCharacters(n); });
}

TEST(NameStrategy, MarkerTextIsEscapedOnlyWhereADecoderWouldReadIt)
{
    ExpectTable("EscapeMarkerText",
                {
                    {"Cube", "Cube", false},
                    {"", "", false},
                    {"Box(2)", "Box(2)_ncl1_0", true},
                    {"A_ncl1_1", "AQELASC095ncl1_1", true},
                    {"A_NCL2_x", "AQELASC095NCL2_x", true},
                    {"A_ncl1", "AQELASC095ncl1", true},     // a suffix appended later would complete it
                    {"A_ncl1x", "A_ncl1x", false},
                    {"QELASC", "QELASC081ELASC", true},
                    {"qelasc", "qelasc", false},
                },
                [](QelString& n) { return S::EscapeMarkerText(n, true); });
    QelString group("Box(2)");
    EXPECT_FALSE(S::EscapeMarkerText(group, false));
}

TEST(NameRecordTable, FindsExactlyOrWithoutCaseAndKeepsTheFirstOfEqualNames)
{
    QelNameRecordTable table(true);
    QelNameRecord* first = table.Add("Cube");
    QelNameRecord* second = table.Add("Cube", 5);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(table.Find("Cube"), first);
    EXPECT_EQ(table.FindNoCase("CUBE"), first);
    EXPECT_EQ(table.Find("CUBE"), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_NE(table.Add(nullptr), nullptr);
    EXPECT_NE(table.Find(""), nullptr);
    // Enough names to grow the index several times.
    for (int i = 0; i < 1000; ++i) table.Add(("n" + std::to_string(i)).c_str(), i);
    for (int i = 0; i < 1000; i += 97) {
        const QelNameRecord* r = table.FindNoCase(("N" + std::to_string(i)).c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->clashCount, i);
    }
    EXPECT_EQ(table.Find("Cube"), first);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Find("Cube"), nullptr);

    QelNameRecordTable exactOnly;
    exactOnly.Add("Cube");
    EXPECT_EQ(exactOnly.FindNoCase("Cube"), nullptr);
}

} // namespace
