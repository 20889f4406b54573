#include "PlayerTestSupport.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/NumberUtil.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

using Vantorium::StringBuffer;
using Vantorium::Wqo::NumberUtil;

using NumberCodecs = PlayerTest;

TEST(NumberConstants, BitPatterns)
{
    EXPECT_EQ(std::bit_cast<uint64_t>(NumberUtil::NaN()), 0xFFF8000000000000ull);
    EXPECT_TRUE(NumberUtil::IsNaN(NumberUtil::NaN()));
    EXPECT_FALSE(NumberUtil::IsNaN(NumberUtil::PositiveInfinity()));
    EXPECT_TRUE(NumberUtil::IsNegativeZero(-0.0));
    EXPECT_FALSE(NumberUtil::IsNegativeZero(0.0));
    EXPECT_TRUE(NumberUtil::IsPositiveZero(0.0));
    EXPECT_FALSE(NumberUtil::IsPositiveZero(-0.0));
    EXPECT_EQ(NumberUtil::NegativeInfinity(), -NumberUtil::PositiveInfinity());
}

TEST(NumberText, WhiteSpaceCountsCharacters)
{
    const char text[] = " \t\xE2\x80\x8B\xE3\x80\x80x ";
    EXPECT_EQ(NumberUtil::SkipWhiteSpace(text, sizeof(text) - 1), 4u);
    EXPECT_EQ(NumberUtil::CharCountToByteCount(text, sizeof(text) - 1, 4), 8u);
    EXPECT_EQ(NumberUtil::WhiteSpaceBytes(text, sizeof(text) - 1), 8u);
    EXPECT_EQ(NumberUtil::SkipWhiteSpace("\xC2\xA0", 2), 0u) << "no-break space is not in the set";
}

TEST(NumberText, DecimalReader)
{
    struct Case {
        const char* Text;
        double Value; // NaN: nothing reads
        size_t Consumed;
    };
    const double inf = NumberUtil::PositiveInfinity();
    const double nan = NumberUtil::NaN();
    const Case cases[] = {
        {"  12.5e1x", 125, 8},     {"-0", -0.0, 2},           {"+3", 3, 2},          {".5", 0.5, 2},
        {"5.", 5, 2},              {"1e", 1, 1},              {"Infinity", inf, 8},  {"-Infinity", -inf, 9},
        {"+Infinity", inf, 9},     {"infinity", nan, 0},      {"inf", nan, 0},       {"nan", nan, 0},
        {"0x10", 0, 1},            {"", nan, 0},              {"+", nan, 0},         {"+-1", nan, 0},
        {"1e400", inf, 5},         {"-1e400", -inf, 6},       {"1e-400", 0, 6},      {"0.000e999", 0, 9},
        {"\xE3\x80\x80" "7", 7, 4}, {"1,5", 1, 1},          {"  x", nan, 2},           {"   ", nan, 3},
    };
    for (const Case& c : cases) {
        size_t consumed = 99;
        const double v = NumberUtil::StringToNumber(c.Text, std::strlen(c.Text), &consumed);
        if (std::isnan(c.Value)) {
            EXPECT_TRUE(std::isnan(v)) << c.Text;
        } else {
            EXPECT_EQ(v, c.Value) << c.Text;
            EXPECT_EQ(std::signbit(v), std::signbit(c.Value)) << c.Text;
        }
        EXPECT_EQ(consumed, c.Consumed) << c.Text;
    }
}

TEST(NumberText, DecimalReaderIgnoresTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // A comma-decimal locale when the machine has one; the reader must not care either way.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    size_t consumed = 0;
    EXPECT_EQ(NumberUtil::StringToNumber("1.25", 4, &consumed), 1.25);
    EXPECT_EQ(consumed, 4u);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberText, IntegerReader)
{
    struct Case {
        const char* Text;
        int Radix;
        double Value;
        size_t Consumed;
    };
    const double nan = NumberUtil::NaN();
    const Case cases[] = {
        {" 42z", 0, 42, 3},
        {"-0x1F", 0, -31, 5},
        {"0X1f", 16, 31, 4},
        {"0x1f", 10, 0, 1},
        {"ff", 16, 255, 2},
        {"z", 36, 35, 1},
        {"12", 1, nan, 0},
        {"12", 37, nan, 0},
        {"0x", 0, nan, 0},
        {"-", 10, nan, 0},
        {"", 10, nan, 0},
        {"777", 8, 511, 3},
        // 2^53 + 1 rounds to even (down), 2^53 + 3 up.
        {"20000000000001", 16, 9007199254740992.0, 14},
        {"20000000000003", 16, 9007199254740996.0, 14},
        // 2^53 + 1 + a sticky bit far below rounds up.
        {"200000000000010001", 16, 9007199254740994.0 * 65536, 18},
        {"11111111111111111111111111111111111111111111111111111111", 2, 72057594037927936.0, 56},
        // Long decimal runs round once to the nearest double.
        {"123456789012345678901234567890", 0, 1.2345678901234568e29, 30},
        {"9007199254740993x", 10, 9007199254740992.0, 16},
        {"-18014398509481985", 0, -18014398509481984.0, 18},
    };
    for (const Case& c : cases) {
        size_t consumed = 99;
        const double v = NumberUtil::StringToInt(c.Text, std::strlen(c.Text), c.Radix, &consumed);
        if (std::isnan(c.Value)) EXPECT_TRUE(std::isnan(v)) << c.Text;
        else EXPECT_EQ(v, c.Value) << c.Text << " radix " << c.Radix;
        EXPECT_EQ(consumed, c.Consumed) << c.Text;
    }
    const std::string huge(400, 'f');
    EXPECT_EQ(NumberUtil::StringToInt(huge.data(), huge.size(), 16, nullptr), NumberUtil::PositiveInfinity());
    const std::string nines(400, '9');
    EXPECT_EQ(NumberUtil::StringToInt(nines.data(), nines.size(), 10, nullptr), NumberUtil::PositiveInfinity());
}

TEST_F(NumberCodecs, Encoders)
{
    struct Case {
        const char* Text;
        NumberUtil::EscapeSet Set;
        bool ByteMode;
        const char* Expected;
    };
    using Set = NumberUtil::EscapeSet;
    const Case cases[] = {
        {"a b@*_+-./", Set::Escape, false, "a%20b@*_+-./"},
        {"\xC3\xA9\xE2\x82\xAC", Set::Escape, false, "%E9%u20AC"},
        {"#;?~", Set::Uri, false, "#;?~"},
        {"#;?~", Set::UriComponent, false, "%23%3B%3F~"},
        {"\xE2\x82\xAC", Set::UriComponent, true, "%E2%82%AC"},
        {"\xE2\x82\xAC", Set::Uri, false, "%u20AC"},
        {"\xC3\xA9 \xF0\x90\x80\x80", Set::Uri, true, "%C3%A9%20%F0%90%80%80"},
        {"\xF0\x90\x80\x80", Set::Escape, false, "%F0%90%80%80"},
    };
    for (const Case& c : cases) {
        StringBuffer out;
        NumberUtil::EscapeText(c.Text, std::strlen(c.Text), out, c.Set, c.ByteMode);
        EXPECT_STREQ(out.ToCStr(), c.Expected) << c.Text;
    }
    // Long output crosses the working buffer's flushes intact.
    const std::string spaces(1000, ' ');
    StringBuffer out;
    NumberUtil::EscapeText(spaces.data(), spaces.size(), out, Set::Escape, false);
    EXPECT_EQ(out.GetSize(), 3000u);
}

TEST_F(NumberCodecs, Decoders)
{
    struct Case {
        const char* Text;
        bool ByteMode;
        bool Ok;
        const char* Expected;
    };
    const Case cases[] = {
        {"a%20b", false, true, "a b"},
        {"%C3%A9", false, true, "\xC3\x83\xC2\xA9"},
        {"%C3%A9", true, true, "\xC3\xA9"},
        {"%u20ac!", false, true, "\xE2\x82\xAC!"},
        {"abc%2", false, false, ""},
        {"abc%u12", false, false, ""},
        {"%zz", true, false, ""},
        // Escaped bytes in byte mode must spell whole UTF-8 sequences.
        {"%E2%82%AC", true, true, "\xE2\x82\xAC"},
        {"%F0%90%80%80", true, true, "\xF0\x90\x80\x80"},
        {"%E2%82", true, false, ""},
        {"%E2%82x", true, false, ""},
        {"%FF", true, false, ""},
        {"%80", true, false, ""},
        {"%C0%80", true, false, ""},
        {"%C3%41", true, false, ""},
        {"%E0%80%80", true, false, ""},
        {"%ED%A0%80", true, false, ""},
        {"%F4%90%80%80", true, false, ""},
        {"%FF", false, true, "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        StringBuffer out;
        EXPECT_EQ(NumberUtil::UnescapeText(c.Text, std::strlen(c.Text), out, c.ByteMode), c.Ok) << c.Text;
        EXPECT_STREQ(out.ToCStr(), c.Expected) << c.Text;
    }
    // Reserved characters may stay escaped.
    StringBuffer kept;
    EXPECT_TRUE(NumberUtil::UnescapeText("%41%2F%3f%C3%A9%00", 18, kept, true, true));
    EXPECT_EQ(std::string(kept.ToCStr(), kept.GetSize()), std::string("A%2F%3f\xC3\xA9\0", 10));
    // A bad escape after a long prefix keeps what the working buffer had flushed: whole 505-byte
    // runs (a flush happens once fewer than 8 of its 512 bytes are free).
    std::string text(600, 'x');
    text += "%";
    StringBuffer out;
    EXPECT_FALSE(NumberUtil::UnescapeText(text.data(), text.size(), out, false));
    EXPECT_EQ(out.GetSize(), 505u);
    // Kept whole when asked: a '%' that begins no escape stands for itself.
    const struct {
        const char* Text;
        const char* Expected;
    } lenient[] = {
        {"abc%2", "abc%2"}, {"%", "%"}, {"%zz%41", "%zzA"}, {"%u12%u0041", "%u12A"}, {"%uzzzz", "%uzzzz"},
        {"%4g", "%4g"}, {"100%%41", "100%A"},
    };
    for (const auto& c : lenient) {
        StringBuffer lenientOut;
        EXPECT_TRUE(NumberUtil::UnescapeText(c.Text, std::strlen(c.Text), lenientOut, false, false, true)) << c.Text;
        EXPECT_STREQ(lenientOut.ToCStr(), c.Expected) << c.Text;
    }
}
