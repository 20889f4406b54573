#include "sdk/formats/motion/QelMotionTextFile.h"
#include "tests/sdk/core/QelFileTestSupport.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

class MotionTextFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelmotiontext.", folder)); }
    void TearDown() override { Platform::RemoveFolderTree(folder.c_str()); }

    std::string Put(const std::string& bytes)
    {
        const std::string path = folder + "/file.txt";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }

    std::string folder;
    // The ASF set: blank, tab, comma, parentheses, CR, LF; "#" starts a comment.
    QelMotionTextFile asf{"ASF", " \t, ()\r\n", "#", false};
};

TEST_F(MotionTextFileTest, BlankAndCommentLinesAreSkippedAndOnlyLeadingCommentsCount)
{
    ASSERT_TRUE(asf.Open(Put("\n   \n# note\n  \t# indented note\n").c_str(), "r"));
    EXPECT_TRUE(asf.IsEndOfFile());
    EXPECT_FALSE(asf.NextLine());

    ASSERT_TRUE(asf.Open(Put("\r\n  # c\r\nname x # y\r\n\tlast").c_str(), "r"));
    EXPECT_EQ(asf.GetLineNumber(), 3);
    QelString token;
    std::string tokens;
    while (asf.ReadToken(token)) tokens += std::string(token.Buffer()) + "|";
    // The comment character is ordinary text after content; CR is a separator.
    EXPECT_EQ(tokens, "name|x|#|y|");
    ASSERT_TRUE(asf.NextLine());
    EXPECT_EQ(asf.GetLineNumber(), 4);
    ASSERT_TRUE(asf.ReadToken(token));
    EXPECT_STREQ(token.Buffer(), "last");
    EXPECT_FALSE(asf.NextLine());
    ASSERT_TRUE(asf.Rewind());
    EXPECT_EQ(asf.GetLineNumber(), 3);
}

TEST_F(MotionTextFileTest, LongLinesAreReadWhole)
{
    const std::string longWord(25000, 'a');
    ASSERT_TRUE(asf.Open(Put(longWord + "\nb\n" + longWord).c_str(), "r"));
    EXPECT_EQ(std::string(asf.GetCursor()), longWord);
    ASSERT_TRUE(asf.NextLine());
    EXPECT_STREQ(asf.GetCursor(), "b");
    ASSERT_TRUE(asf.NextLine());
    EXPECT_EQ(std::string(asf.GetCursor()), longWord);
    // A token is cut at 1023 characters; the rest comes with the next read.
    QelString token;
    ASSERT_TRUE(asf.ReadToken(token));
    EXPECT_EQ(std::string(token.Buffer()).size(), 1023u);
}

// Lines are cut from pieces of the file: line ends on, before and after a piece's end, a CR and LF
// split between two pieces and lines longer than a piece keep the text, the end and the count of
// bytes still ahead.
TEST_F(MotionTextFileTest, LineEndsAreFoundAcrossTheReadPieces)
{
    const size_t kPiece = QelMotionTextFile::kReadPieceSize;
    const size_t lengths[] = {10, kPiece - 2, kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + 5};
    const char* ends[] = {"\n", "\r", "\r\n"};
    // CR is no separator here, so the kept line shows it.
    QelMotionTextFile plain{"TXT", " \t", "#", false};
    for (const size_t length : lengths) {
        for (const char* end : ends) {
            SCOPED_TRACE(std::to_string(length) + " " + (end[0] == '\n' ? "LF" : end[1] ? "CRLF" : "CR"));
            const std::string first(length, 'x');
            const std::string bytes = first + end + "next" + end + "z";
            ASSERT_TRUE(plain.Open(Put(bytes).c_str(), "r"));
            const std::string kept = end[0] == '\r' ? first + "\r" : first;
            EXPECT_EQ(std::string(plain.GetLine()), kept);
            EXPECT_EQ(plain.GetRemainingBytes(), int64_t(bytes.size() - length - std::strlen(end)));
            ASSERT_TRUE(plain.NextLine());
            EXPECT_EQ(std::string(plain.GetLine()), end[0] == '\r' ? "next\r" : "next");
            EXPECT_EQ(plain.GetRemainingBytes(), 1);
            ASSERT_TRUE(plain.NextLine());
            EXPECT_STREQ(plain.GetLine(), "z");
            EXPECT_EQ(plain.GetRemainingBytes(), 0);
            EXPECT_FALSE(plain.NextLine());
            EXPECT_EQ(plain.GetLineNumber(), 3);
            ASSERT_TRUE(plain.Rewind());
            EXPECT_EQ(std::string(plain.GetLine()), kept);
            plain.Close();
        }
    }
}

TEST_F(MotionTextFileTest, KeywordsArePrefixesIgnoringCaseAndAreCounted)
{
    QelMotionKeyword table[] = {{"begin", 0}, {"end", 0}, {"", 0}};
    ASSERT_TRUE(asf.Open(Put("ending\nBEGIN now\n").c_str(), "r"));
    EXPECT_EQ(asf.PeekKeyword(table), 1);
    EXPECT_EQ(table[1].count, 0);
    EXPECT_EQ(asf.MatchKeyword(table), 1);
    EXPECT_STREQ(asf.GetCursor(), "ing");
    ASSERT_TRUE(asf.NextLine());
    EXPECT_EQ(asf.MatchKeyword(table), 0);
    EXPECT_STREQ(asf.GetCursor(), "now");
    EXPECT_EQ(asf.MatchKeyword(table), -1);
    EXPECT_EQ(table[0].count, 1);
    EXPECT_EQ(table[1].count, 1);
    QelMotionTextFile::ResetKeywordCounts(table);
    EXPECT_EQ(table[0].count + table[1].count, 0);
}

TEST_F(MotionTextFileTest, NumbersAndInfinities)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* line;
        bool ok;
        double minimum, maximum;
    };
    // Limit pairs with factor 2.
    const Case pairs[] = {
        {"(-inf inf)", true, -inf, inf},
        {"(-10 20)", true, -20, 40},
        {"(inf 5)", true, inf, 10},
        // The word is a prefix test: the rest of it is read as the maximum, which fails.
        {"(INFINITE 1)", false, 0, 0},
        {"(x 1)", false, 0, 0},
    };
    for (const Case& c : pairs) {
        ASSERT_TRUE(asf.Open(Put(std::string("limits ") + c.line + "\n").c_str(), "r")) << c.line;
        QelString word;
        asf.ReadToken(word);
        double minimum = 0, maximum = 0;
        EXPECT_EQ(asf.ReadLimitPair(minimum, maximum, 2.0), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(minimum, c.minimum) << c.line;
            EXPECT_EQ(maximum, c.maximum) << c.line;
        }
    }

    QelMotionTextFile bvh("BioVision", " \t\r\n", nullptr, false);
    double value = 0;
    ASSERT_TRUE(bvh.Open(Put("-inf\ninf 3\n1e400 -2.5e-400 +4\n1,2,3\n1 2 3\n-7 x\n").c_str(), "r"));
    EXPECT_TRUE(bvh.ReadDouble(value, 5.0));
    EXPECT_EQ(value, -inf);
    ASSERT_TRUE(bvh.NextLine());
    EXPECT_FALSE(bvh.ReadDouble(value, 1.0)); // a number follows the word
    ASSERT_TRUE(bvh.NextLine());
    ASSERT_TRUE(bvh.ReadDouble(value, 1.0));
    EXPECT_EQ(value, inf);
    ASSERT_TRUE(bvh.ReadDouble(value, 1.0));
    EXPECT_EQ(value, 0.0);
    ASSERT_TRUE(bvh.ReadDouble(value, 2.0));
    EXPECT_EQ(value, 8.0);
    ASSERT_TRUE(bvh.NextLine());
    double three[3] = {};
    EXPECT_FALSE(bvh.ReadDouble3(three, 1.0));
    EXPECT_STREQ(bvh.GetCursor(), "1,2,3");
    ASSERT_TRUE(bvh.NextLine());
    ASSERT_TRUE(bvh.ReadDouble3(three, 0.5));
    EXPECT_EQ(three[0], 0.5);
    EXPECT_EQ(three[1], 1.0);
    EXPECT_EQ(three[2], 1.5);
    ASSERT_TRUE(bvh.NextLine());
    int integer = 0;
    ASSERT_TRUE(bvh.ReadInt(integer));
    EXPECT_EQ(integer, -7);
    EXPECT_FALSE(bvh.ReadInt(integer));
    EXPECT_STREQ(bvh.GetCursor(), "x");
}

// Every number form a frame line holds reads to the same double the full conversion gives, to the
// bit: plain decimals up to and past the digits an integer holds exactly, signed zeros, bare points,
// exponents and many leading zeros.
TEST_F(MotionTextFileTest, DecimalsReadAsTheFullConversionReadsThem)
{
    const char* const numbers[] = {"0.0000", "-0.0000", "-0", "7", "-179.9999", "0.1", "0.3", "1.", ".5", "-.5",
                                   "123456789012345", "1234567890123456", "9007199254740993", "0.123456789012345",
                                   "0.1234567890123456", "0.0000000000000000000001", "0.00000000000000000000001",
                                   "0000000000000000000000000012.5", "99999999999999.9", "1e5", "2.5E-3", "-4.25e+2",
                                   "3.14159265358979323846", "170.00001", "12.75", "999999999999999",
                                   "1000000000000000", "-0.", "00000000000000000000.5"};
    std::string text;
    for (const char* number : numbers) text += std::string(number) + "\t";
    text += "\n";
    QelMotionTextFile bvh("BioVision", " \t\r\n", nullptr, false);
    ASSERT_TRUE(bvh.Open(Put(text).c_str(), "r"));
    for (const char* number : numbers) {
        double want = 0.0;
        ASSERT_EQ(std::from_chars(number, number + std::strlen(number), want).ec, std::errc()) << number;
        double got = 1.0;
        ASSERT_TRUE(bvh.ReadDouble(got, 1.0)) << number;
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << number << ": " << got << " against " << want;
    }
    EXPECT_STREQ(bvh.GetCursor(), "");
}

// Every count of digits on each side of the point (none: no point), with and without a minus
// sign, of nines, of zeros and of mixed digits.
std::vector<std::string> DigitCountTexts()
{
    std::vector<std::string> numbers;
    uint64_t state = 12345;
    for (int whole = 0; whole <= 9; ++whole)
        for (int fraction = -1; fraction <= 9; ++fraction)
            for (const char* sign : {"", "-"})
                for (int pattern = 0; pattern < 3; ++pattern) {
                    std::string text = sign;
                    auto digit = [&] {
                        state = state * 6364136223846793005ull + 1442695040888963407ull;
                        return pattern == 0 ? '9' : pattern == 1 ? '0' : char('0' + (state >> 33) % 10);
                    };
                    for (int i = 0; i < whole; ++i) text += digit();
                    if (fraction >= 0) text += '.';
                    for (int i = 0; i < fraction; ++i) text += digit();
                    numbers.push_back(text);
                }
    return numbers;
}

// Every count of digits on each side of the point, with and without a sign, and each thing that
// can follow a number (a separator, the line's end, an exponent, a second point or sign, a letter),
// reads to the double and the cursor from_chars gives, to the bit; texts it rejects are rejected.
TEST_F(MotionTextFileTest, DigitCountsAroundThePointReadAsTheFullConversionReadsThem)
{
    const char* const follows[] = {" ", "\t", "", "e2", "E-3", ".7", "-1", "+", "x"};
    const std::vector<std::string> numbers = DigitCountTexts();
    // Each text alone on its line, so the line ends right after it.
    std::vector<std::string> texts;
    std::string file;
    for (const char* follow : follows)
        for (const std::string& number : numbers) {
            const std::string text = number + follow;
            if (text.find_first_not_of(" \t") == std::string::npos) continue;
            texts.push_back(text);
            file += text + "\n";
        }
    QelMotionTextFile bvh("BioVision", " \t\r\n", nullptr, false);
    ASSERT_TRUE(bvh.Open(Put(file).c_str(), "r"));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        SCOPED_TRACE(text);
        if (i > 0) ASSERT_TRUE(bvh.NextLine());
        double want = 0.0;
        const std::from_chars_result expected = std::from_chars(text.data(), text.data() + text.size(), want);
        const bool accepted = expected.ec == std::errc();
        double got = 1.0;
        ASSERT_EQ(bvh.ReadDoubles(&got, 1, 1.0), accepted);
        if (!accepted) continue;
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
        const size_t restAt = text.find_first_not_of(" \t", size_t(expected.ptr - text.data()));
        EXPECT_EQ(std::string(bvh.GetCursor()), restAt == std::string::npos ? "" : text.substr(restAt));
    }
}

// Three numbers parted by white space (a segment's position or angles) read as from_chars reads
// each, to the bit, whatever their digit counts; a plus sign is passed over once, and a line
// whose number is no number fails.
TEST_F(MotionTextFileTest, TriplesReadAsTheFullConversionReadsThem)
{
    std::vector<std::string> texts;
    for (const std::string& number : DigitCountTexts()) {
        const std::string plus = number[0] == '-' ? number : "+" + number;
        texts.push_back(" " + number + " " + plus + "\t" + number);
    }
    for (const char* junk : {"++5 1 2", "1 +-2 3", "1 2 -", "1 2 x", "1 . 3"}) texts.push_back(junk);
    std::string file;
    for (const std::string& text : texts) file += text + "\n";
    QelMotionTextFile htr("HTR", " \t\r\n", nullptr, false);
    ASSERT_TRUE(htr.Open(Put(file).c_str(), "r"));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        SCOPED_TRACE(text);
        if (i > 0) {
            ASSERT_TRUE(htr.NextLine());
        }
        // The reference: each field of the line by from_chars, after its plus sign.
        bool accepted = true;
        double want[3] = {};
        size_t at = 0;
        for (int k = 0; k < 3; ++k) {
            at = text.find_first_not_of(" \t", at);
            if (at == std::string::npos) {
                accepted = false;
                break;
            }
            size_t end = text.find_first_of(" \t", at);
            if (end == std::string::npos) end = text.size();
            const size_t from = text[at] == '+' && text[at + 1] != '-' ? at + 1 : at;
            const std::from_chars_result r = std::from_chars(text.data() + from, text.data() + end, want[k]);
            accepted = accepted && r.ec == std::errc() && r.ptr == text.data() + end;
            at = end;
        }
        double got[3] = {1.0, 1.0, 1.0};
        ASSERT_EQ(htr.ReadDouble3(got, 1.0), accepted);
        if (!accepted) continue;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(std::memcmp(&got[k], &want[k], sizeof(double)), 0) << k;
        EXPECT_STREQ(htr.GetCursor(), "");
    }
}

// A frame line read at once gives what reading its numbers one by one gives: the same values, the
// same cursor, and the same failure at the first field that is no number (an infinity only as the
// whole rest of the line).
TEST_F(MotionTextFileTest, NumbersReadTogetherAsOneByOne)
{
    const char* const lines[] = {"1 -2.5 +3 4e2 .5 -0 7.", "0.0000 -179.9999 12345678901234567890 1e400 -inf",
                                 "1 2 inf 4", "1 2 x 4", "1 2 -inf", "1\t2\t3", "1 2"};
    const int count = 5;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::string path = Put(std::string(line) + "\n");
        QelMotionTextFile together("BioVision", " \t\r\n", nullptr, false);
        QelMotionTextFile single("BioVision", " \t\r\n", nullptr, false);
        ASSERT_TRUE(together.Open(path.c_str(), "r"));
        ASSERT_TRUE(single.Open(path.c_str(), "r"));
        double all[count] = {}, each[count] = {};
        bool ok = true;
        int read = 0;
        for (; read < count && ok; ++read) ok = single.ReadDouble(each[read], 2.0);
        EXPECT_EQ(together.ReadDoubles(all, count, 2.0), ok);
        for (int i = 0; i < (ok ? count : read - 1); ++i) EXPECT_EQ(std::memcmp(&all[i], &each[i], sizeof(double)), 0) << i;
        EXPECT_STREQ(together.GetCursor(), single.GetCursor());
    }
}

// Integers read as from_chars reads them: the short digit runs a frame number has, and the
// lengths, signs and leading zeros past them; a number that stops at a point or a letter leaves the
// rest of it under the cursor, and one beyond an int fails.
TEST_F(MotionTextFileTest, IntegersReadAsTheFullConversionReadsThem)
{
    struct Case {
        const char* text;
        bool ok;
        const char* rest;
    };
    const Case cases[] = {
        {"0", true, ""},          {"-0", true, ""},          {"+5", true, ""},
        {"7", true, ""},          {"123456789", true, ""},   {"-123456789", true, ""},
        {"999999999", true, ""},  {"1234567890", true, ""},  {"2147483647", true, ""},
        {"-2147483648", true, ""}, {"2147483648", false, ""}, {"-2147483649", false, ""},
        {"000000000012", true, ""}, {"0000000000000000000000000000042", true, ""},
        {"12.5", true, ".5"},     {"3e2", true, "e2"},       {"123456789.5", true, ".5"},
        {"+-3", false, ""},       {"-", false, ""},          {"x1", false, ""},
    };
    QelMotionTextFile bvh("BioVision", " \t\r\n", nullptr, false);
    for (const Case& c : cases) {
        ASSERT_TRUE(bvh.Open(Put(std::string(c.text) + "\n").c_str(), "r")) << c.text;
        int got = -99;
        ASSERT_EQ(bvh.ReadInt(got), c.ok) << c.text;
        if (!c.ok) continue;
        const char* digits = c.text[0] == '+' ? c.text + 1 : c.text;
        int want = 0;
        ASSERT_EQ(std::from_chars(digits, digits + std::strlen(digits), want).ec, std::errc()) << c.text;
        EXPECT_EQ(got, want) << c.text;
        EXPECT_STREQ(bvh.GetCursor(), c.rest) << c.text;
    }
}

// A reader may swap its skip or delimiter set for a line and put it back: each swap takes effect
// at once, characters of the old set stop counting and the restored set counts as before.
TEST_F(MotionTextFileTest, SwappedSetsTakeEffectAndCanBeRestored)
{
    QelMotionTextFile bvh("BioVision", " \t\r\n", nullptr, false);
    ASSERT_TRUE(bvh.Open(Put("ab cd;ef gh\n").c_str(), "r"));
    char token[16];
    const char* skip = bvh.SetSkipSet("");
    ASSERT_TRUE(bvh.ReadToken(token, 15));
    EXPECT_STREQ(token, "ab");
    EXPECT_STREQ(bvh.GetCursor(), " cd;ef gh"); // nothing skipped
    EXPECT_STREQ(bvh.SetSkipSet(skip), "");
    const char* delimiters = bvh.SetDelimiterSet(";");
    ASSERT_TRUE(bvh.ReadToken(token, 15));
    EXPECT_STREQ(token, " cd"); // the blank is no delimiter now
    EXPECT_STREQ(bvh.GetCursor(), ";ef gh");
    EXPECT_STREQ(bvh.SetDelimiterSet(delimiters), ";");
    ASSERT_TRUE(bvh.ReadToken(token, 15));
    EXPECT_STREQ(token, ";ef");
    EXPECT_STREQ(bvh.GetCursor(), "gh"); // the restored set skips the blank again
}

TEST_F(MotionTextFileTest, PrintIndentsAndReplacesTheTargetOnlyWhenClosed)
{
    const std::string target = Put("old");
    QelMotionTextFile out("BioVision", " \t\r\n", nullptr, false);
    ASSERT_TRUE(out.Open(target.c_str(), "w"));
    EXPECT_TRUE(out.IsEndOfFile());
    out.Print(2, "%s %d\n", "id", 1);
    out.Print(0, "%s\n", QelMotionTextFile::FormatNumber(0.1 + 0.2).text);
    out.Print(-1, "%s\n", QelMotionTextFile::FormatNumber(1e-7).text);
    EXPECT_EQ(QelGetFile(target), "old");
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(QelGetFile(target), "    id 1\n0.3\n1e-07\n");

    ASSERT_TRUE(out.Open(target.c_str(), "w"));
    out.Print(0, "partial");
    out.Abandon();
    EXPECT_FALSE(out.Close());
    EXPECT_EQ(QelGetFile(target), "    id 1\n0.3\n1e-07\n");
}

} // namespace
