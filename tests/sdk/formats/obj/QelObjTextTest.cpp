#include "sdk/core/QelMemoryFile.h"
#include "sdk/formats/obj/QelObjText.h"
#include "sdk/formats/obj/QelObjTextScanner.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(ObjText, IntegersAreReadLikeScanfWithinTheirRange)
{
    const struct {
        const char* text;
        bool ok;
        int value;
        const char* after;
    } cases[] = {
        {"42", true, 42, ""},         {"  -7/3", true, -7, "/3"},      {"+5x", true, 5, "x"},
        {"2147483647", true, INT_MAX, ""}, {"-2147483648", true, INT_MIN, ""}, {"2147483648", false, 0, ""},
        {"-2147483649", false, 0, ""}, {"", false, 0, ""},             {"-", false, 0, ""},
        {"+-1", false, 0, ""},        {"x1", false, 0, ""},            {"007", true, 7, ""},
        {"-2147483639", true, -2147483639, ""}, {"-2147483650", false, 0, ""}, {"21474836470", false, 0, ""},
    };
    for (const auto& c : cases) {
        std::string_view text = c.text;
        int value = -99;
        EXPECT_EQ(QelObjText::ParseInt(text, value), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
    }
    std::string_view big = "-9223372036854775808 9223372036854775808";
    int64_t value = 0;
    EXPECT_TRUE(QelObjText::ParseInt64(big, value));
    EXPECT_EQ(value, INT64_MIN);
    EXPECT_FALSE(QelObjText::ParseInt64(big, value));
    const struct {
        const char* text;
        bool ok;
        int64_t value;
    } wide[] = {
        {"9223372036854775807", true, INT64_MAX},
        {"-00000000000000000000000000012", true, -12}, // leading zeros are not digits that count
        {"00000000000000000000", true, 0},
        {"18446744073709551616", false, 0}, // 2^64: more digits than 64 bits hold
        {"-9223372036854775809", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : wide) {
        std::string_view text = c.text;
        int64_t parsed = -99;
        EXPECT_EQ(QelObjText::ParseInt64(text, parsed), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(parsed, c.value) << c.text;
        if (c.ok) EXPECT_TRUE(text.empty()) << c.text;
    }
}

TEST(ObjText, NumbersStopAtTheFirstTextThatIsNone)
{
    double values[4] = {};
    EXPECT_EQ(QelObjText::ScanDoubles(" 1 -2.5e1\t+3 4 5", values, 4), 4);
    EXPECT_EQ(values[1], -25.0);
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(QelObjText::ScanDoubles("1,2,3", values, 4), 1);
    EXPECT_EQ(QelObjText::ScanDoubles("1 x 3", values, 4), 1);
    EXPECT_EQ(QelObjText::ScanDoubles("", values, 4), 0);
    EXPECT_EQ(QelObjText::ScanDoubles("1e999 1", values, 4), 0);
    EXPECT_EQ(QelObjText::ScanDoubles(".5 5. -.25", values, 4), 3);
    EXPECT_EQ(values[2], -0.25);
    EXPECT_EQ(QelObjText::ScanDoubles("inf nan", values, 4), 2);
}

// Every number gives the value and takes the length a full conversion gives, whichever way it is
// converted: the short decimals of most files as well as long, exponent and odd forms.
TEST(ObjText, NumbersReadAsTheFullConversionReadsThem)
{
    std::vector<std::string> texts = {"0", "-0", "0.0", "-0.000", "1", "12345678901234567", "1234567890123456789",
                                      "12345678901234567890", "9007199254740993", "0.1", "0.30000000000000004",
                                      "-1.25", "1.5e3", "1.5E-3", "1.5e", "2.", "3.x", "-.5", ".5", "7..5", "1.5.3",
                                      "0.0000000000000000000001", "0.00000000000000000000001", "123.456x",
                                      "0000000000000000001.5", "1e999", "-1e-999", "4.9e-324", "0x10", "12abc"};
    // Coordinates as writers print them: six decimals, as %g does and with all digits a double keeps.
    for (int i = 0; i < 3000; ++i) {
        const double x = std::sin(i * 0.37) * std::pow(10.0, i % 13 - 6);
        char buffer[64];
        for (const char* format : {"%.6f", "%g", "%.17g", "%.15f"}) {
            std::snprintf(buffer, sizeof buffer, format, x);
            texts.emplace_back(buffer);
        }
    }
    for (const std::string& text : texts) {
        double expected = 0.0;
        const auto full = std::from_chars(text.data(), text.data() + text.size(), expected);
        std::string_view rest = text;
        double value = 0.0;
        const bool ok = QelObjText::ParseDouble(rest, value);
        ASSERT_EQ(ok, full.ec == std::errc()) << text;
        if (!ok) continue;
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        EXPECT_EQ(rest.data(), full.ptr) << text;
    }
}

TEST(ObjText, IndicesResolveAgainstTheCountSoFar)
{
    const struct {
        int64_t index;
        int count;
        int resolved;
    } cases[] = {{1, 4, 0}, {4, 4, 3}, {5, 4, -1}, {0, 4, -1}, {-1, 4, 3}, {-4, 4, 0}, {-5, 4, -1},
                 {1, 0, -1}, {INT64_MIN, 4, -1}, {INT64_MAX, 4, -1}};
    for (const auto& c : cases) EXPECT_EQ(QelObjText::ResolveIndex(c.index, c.count), c.resolved) << c.index;
}

TEST(ObjText, WordsSplitAtBlanksAndTabs)
{
    std::string_view text = " a\tbb  c ";
    std::vector<std::string> words;
    for (std::string_view w = QelObjText::NextWord(text); !w.empty(); w = QelObjText::NextWord(text)) words.emplace_back(w);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "bb", "c"}));
    EXPECT_EQ(QelObjText::Strip(" \t x y \r\n"), "x y");
}

TEST(ObjText, NotesAfterTheDataAreCutAndHashesInsideWordsKept)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plate # the plate", "plate"}, {"plate\t#note", "plate"},       {"# all a note", ""},
        {"part#2 # second", "part#2"},  {"a b.png #", "a b.png"},         {"no note", "no note"},
        {"", ""},                       {"x ## two marks", "x"},          {"tail#", "tail#"},
    };
    for (const auto& [text, kept] : cases) EXPECT_EQ(QelObjText::CutComment(text), kept) << text;
}

// The statements of a text, as "keyword|rest".
std::vector<std::string> Statements(const std::string& text, bool join, int64_t maxLine = QelObjTextScanner::kMaxLineLength,
                                    bool* failed = nullptr)
{
    std::string bytes = text;
    QelMemoryFile file;
    EXPECT_TRUE(file.Open(bytes.data(), bytes.size()));
    QelObjTextScanner scanner(file, join, maxLine);
    std::vector<std::string> statements;
    while (scanner.Next()) statements.push_back(std::string(scanner.Keyword()) + "|" + std::string(scanner.Rest()));
    if (failed) *failed = scanner.Failed();
    return statements;
}

TEST(ObjTextScanner, StatementsAreAKeywordAndTheRestOfTheLine)
{
    EXPECT_EQ(Statements("\n\n  v 1 2\r\n\tvt  3  \rf 1\\\n2\nlast x", false),
              (std::vector<std::string>{"v|1 2", "vt|3", "f|1\\", "2|", "last|x"}));
    // Joined: the backslash becomes a blank; the next line's text follows as it stands.
    EXPECT_EQ(Statements("f 1\\\n 2 \\\r\n3\ng a", true), (std::vector<std::string>{"f|1  2  3", "g|a"}));
    // A continuation on the last line ends with the file.
    EXPECT_EQ(Statements("f 1 \\", true), (std::vector<std::string>{"f|1"}));
    // A keyword longer than twenty characters is cut; the remainder starts the rest.
    EXPECT_EQ(Statements("abcdefghijklmnopqrstuvwxyz 1\n", false), (std::vector<std::string>{"abcdefghijklmnopqrst|uvwxyz 1"}));
    // A keyword at the very end of the file has no rest: no statement.
    EXPECT_EQ(Statements("v 1\ng", false), (std::vector<std::string>{"v|1"}));
    EXPECT_EQ(Statements("", false), std::vector<std::string>{});
}

TEST(ObjTextScanner, ALineEndPairAcrossTwoBlocksIsOneLineEnd)
{
    // The first block ends on the CR; its LF opens the second block.
    const size_t block = size_t(1) << 20;
    std::string text = "c ";
    text += std::string(block - 3, 'x');
    text += "\r\nv 1\r\n";
    ASSERT_EQ(text[block - 1], '\r');
    const auto statements = Statements(text, false);
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[1], "v|1");
    EXPECT_EQ(statements[0].size(), block - 3 + 2);
}

TEST(ObjTextScanner, LinesPastTheLimitFailTheScan)
{
    bool failed = false;
    EXPECT_EQ(Statements("v " + std::string(50, '1') + "\nv 2\n", false, 40, &failed), std::vector<std::string>{});
    EXPECT_TRUE(failed);
    Statements("v 1 \\\n" + std::string(50, '2') + "\n", true, 40, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Statements("v " + std::string(30, '1') + "\n", false, 40, &failed).size(), 1u);
    EXPECT_FALSE(failed);
}

} // namespace
