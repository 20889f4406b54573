#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"

#include "tests/sdk/core/QelTimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t kSecond = kQelTestSecond;
constexpr int64_t kP30 = kQelTestTicks30;

QelTimeMode M(int mode) { return QelTestMode(mode); }
QelTimeProtocol Proto(int protocol) { return static_cast<QelTimeProtocol>(protocol); }

class QelTimeTextTest : public QelTimeFixture {};

std::string BufferText(int64_t ticks, int info, int mode, int protocol, uint16_t size = 64)
{
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    uint16_t n = size;
    const char* out = QelTime(ticks).GetTimeString(buffer, n, info, M(mode), Proto(protocol));
    EXPECT_EQ(out, buffer);
    EXPECT_EQ(n, size);
    return buffer;
}

std::string StringText(int64_t ticks, int start, int end, int mode, int protocol)
{
    const QelString s = QelTime(ticks).GetTimeString(start, end, M(mode), Proto(protocol));
    return std::string(s.Buffer());
}

int64_t Code(int h, int m, int s, int f, int d, int mode)
{
    QelTime t;
    t.SetTime(h, m, s, f, d, M(mode));
    return t.Get();
}

} // namespace

TEST_F(QelTimeTextTest, BufferFormTable)
{
    const int64_t t12 = Code(0, 0, 1, 2, 0, 6);
    const int64_t minus53 = -(5 * kP30 + 3 * kP30 / 10); // -5.3 frames at 30 fps
    struct Case {
        int64_t ticks;
        int info, mode, protocol;
        const char* text;
    };
    const Case cases[] = {
        // Time code.
        {Code(0, 0, 1, 2, 0, 8), 4, 8, 0, "000:00:01;02"},
        {t12, 4, 6, 0, "000:00:01:02"},
        {t12, 1, 6, 0, "000"},
        {t12, 2, 6, 0, "000:00"},
        {t12, 3, 6, 0, "000:00:01"},
        {t12, 5, 6, 0, "000:00:01:02"},
        {t12 + kP30 / 2, 5, 6, 0, "000:00:01:02*"},
        {t12 + kP30 / 2, 6, 6, 0, "000:00:01:02 (50)"},
        {-1, 6, 6, 0, "-01:59:59:29 (99)"},
        {INT64_MAX, 5, 6, 0, "---:--:--:--"},
        {INT64_MAX, 5, 8, 0, "---:--:--;--"},
        {INT64_MAX, 6, 6, 0, "---:--:--:-- (--)"},
        {-INT64_MAX, 5, 6, 0, "- ---:--:--:--"},
        {INT64_MIN, 6, 8, 0, "- ---:--:--;-- (--)"},
        {t12, 7, 6, 0, ""},
        {t12, 0, 6, 0, ""},
        {t12, 6, 7, 0, ""}, // no frame length: empty
        {t12, 6, 99, 0, ""},
        // Frame count.
        {t12, 4, 6, 1, "32"},
        {t12 + kP30 / 10, 5, 6, 1, "32*"},
        {t12 + 1, 5, 6, 1, "32"}, // less than a hundredth of a frame shows no mark
        {t12, 5, 6, 1, "32"},
        {minus53, 6, 6, 1, "- 5 (70)"},
        {minus53, 5, 6, 1, "- 5*"},
        {minus53, 1, 6, 1, "- 5"},
        {-5 * kP30, 5, 6, 1, "- 5"},
        {INT64_MAX, 5, 6, 1, "  ---"},
        {INT64_MAX, 6, 6, 1, "  --- (--)"},
        {INT64_MAX, 2, 6, 1, "---"},
        {-INT64_MAX, 5, 6, 1, "- ---"},
        {INT64_MIN, 6, 6, 1, "- --- (--)"},
        {t12, 9, 6, 1, ""},
        {t12, 6, 7, 1, "0 (00)"}, // no frame length: count 0
        {t12, 6, 6, 5, "32 (00)"}, // any protocol but 0 counts frames
    };
    for (const Case& c : cases)
        EXPECT_EQ(BufferText(c.ticks, c.info, c.mode, c.protocol), c.text)
            << c.ticks << " info " << c.info << " mode " << c.mode << " protocol " << c.protocol;

    // Mode 0 and protocol 2 are the global ones.
    QelTime::SetGlobalTimeMode(QelTimeMode::NTSC_DropFrame);
    QelSetGlobalTimeProtocol(QelTimeProtocol::SMPTE);
    EXPECT_EQ(BufferText(Code(0, 0, 1, 2, 0, 8), 4, 0, 2), "000:00:01;02");
}

TEST_F(QelTimeTextTest, BufferFormNeverWritesPastItsSize)
{
    const int64_t t = Code(0, 0, 1, 2, 0, 6);
    // 12 characters need 13 bytes; with fewer the text is empty and nothing past size is touched.
    EXPECT_EQ(BufferText(t, 4, 6, 0, 13), "000:00:01:02");
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    uint16_t size = 12;
    QelTime(t).GetTimeString(buffer, size, 4, QelTimeMode::Frames30, QelTimeProtocol::SMPTE);
    EXPECT_EQ(buffer[0], 0);
    for (size_t i = 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
    size = 0;
    buffer[0] = '#';
    QelTime(t).GetTimeString(buffer, size, 4, QelTimeMode::Frames30, QelTimeProtocol::SMPTE);
    EXPECT_EQ(buffer[0], '#');
    size = 10;
    EXPECT_EQ(QelTime(t).GetTimeString(nullptr, size, 4), nullptr);
}

TEST_F(QelTimeTextTest, StringFormTable)
{
    const int64_t t = Code(0, 0, 1, 2, 0, 8) + 770539069; // second field: residual 50
    struct Case {
        int64_t ticks;
        int start, end, mode, protocol;
        const char* text;
    };
    const Case cases[] = {
        {t, 0, 4, 8, 0, "000:00:01;02*"},
        {t, 0, 5, 8, 0, "000:00:01;02* (50)"},
        {t, 0, 3, 6, 0, "000:00:01:02"},
        {t, 2, 1, 8, 0, "01"}, // end raised to start: the seconds only
        {t, 3, 3, 8, 0, "02"}, // no separator in front of the first element
        {t, 3, 4, 8, 0, "02*"},
        {t, 5, 5, 8, 0, "(50)"},
        {t, 4, 4, 6, 0, "*"},
        {t, 1, 9, 8, 0, "00:01;02* (50)"},
        {t, 6, 1, 8, 0, "000:00:01;02* (50)"}, // a start outside 1..5 starts at hours
        {-1, 1, 3, 6, 0, "-59:59:29"},          // negative: one leading '-'
        {-1, 0, 0, 6, 0, "-01"},
        {t, 0, 4, 7, 0, ""},
        {5 * kP30, 0, 4, 6, 1, "5"},
        {5 * kP30 + 1, 0, 4, 6, 1, "5*"},
        {-5 * kP30 - 1, 0, 4, 6, 1, "-5*"},
        {5 * kP30, 0, 4, 7, 1, "0"},
        {5 * kP30, 0, 4, 6, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringText(c.ticks, c.start, c.end, c.mode, c.protocol), c.text)
            << c.ticks << " " << c.start << ".." << c.end << " mode " << c.mode << " protocol " << c.protocol;

    // A one-tick frame (the fastest custom rate) prints the whole 19-digit count.
    QelTime::SetGlobalTimeMode(QelTimeMode::Custom, 46186158000.0);
    ASSERT_EQ(QelTime::GetTicksPerFrame(QelTimeMode::Custom), 1);
    EXPECT_EQ(StringText(INT64_MAX, 0, 4, 14, 1), "9223372036854775807");
}

TEST_F(QelTimeTextTest, ParseTable)
{
    const int64_t unchanged = 987654321;
    struct Case {
        const char* text;
        int mode, protocol;
        bool ok;
        int64_t ticks;
    };
    const Case cases[] = {
        // Time code.
        {"12:34", 6, 0, true, Code(12, 34, 0, 0, 0, 6)},
        {"1.2.3", 6, 0, true, Code(1, 2, 3, 0, 0, 6)},
        {"1/2", 6, 0, false, unchanged},
        {"1:00:00:10.5", 6, 0, true, Code(1, 0, 0, 10, 0, 6) + (50 * kP30 + 99) / 100},
        {"000:00:01;02", 8, 0, true, Code(0, 0, 1, 2, 0, 8)},
        {"000:00:01:02 (50)", 6, 0, true, Code(0, 0, 1, 2, 1, 6)},
        {"-01:59:59:29 (99)", 6, 0, true, -kP30 + (99 * kP30 + 99) / 100},
        {" 7 : 8 ", 6, 0, true, Code(7, 8, 0, 0, 0, 6)},
        {"000:00:01:02*", 6, 0, false, unchanged},
        {"---:--:--:--", 6, 0, false, unchanged},
        {"::", 6, 0, false, unchanged},
        {"1:\t2", 6, 0, false, unchanged},
        {"", 6, 0, false, unchanged},
        {"123456789012345678", 6, 0, true, INT64_MAX}, // 18 characters; the hour saturates
        {"1234567890123456789", 6, 0, false, unchanged}, // 19
        {"1:2", 7, 0, true, unchanged},                   // no frame length: nothing to compose
        // Frame count.
        {"5", 6, 1, true, 5 * kP30},
        {"5*", 6, 1, true, 5 * kP30},
        {"5.5", 6, 1, true, 5 * kP30 + (50 * kP30 + 99) / 100},
        {"5 (30)", 6, 1, true, 5 * kP30 + (30 * kP30 + 99) / 100},
        {"-5 (70)", 6, 1, true, -5 * kP30 - (30 * kP30 - 99) / 100},
        {"- 5 (70)", 6, 1, true, -5 * kP30 - (30 * kP30 - 99) / 100}, // as the frame-count text writes it
        {"-5.3", 6, 1, true, -5 * kP30 - (30 * kP30 - 99) / 100},
        {"(30)", 6, 1, true, (30 * kP30 + 99) / 100},
        {"-(30)", 6, 1, true, -(70 * kP30 - 99) / 100},
        {"1e300", 6, 1, true, INT64_MAX},
        {"abc", 6, 1, false, unchanged},
        {"  ---", 6, 1, false, unchanged},
        {"- ---", 6, 1, false, unchanged},
        {"nan", 6, 1, false, unchanged},
        {"-inf (5)", 6, 1, false, unchanged},
        {"(", 6, 1, false, unchanged},
        {"-", 6, 1, false, unchanged},
        {"5 (99999999999999)", 6, 1, true, 5 * kP30 + (int64_t(INT32_MAX) * kP30 + 99) / 100},
    };
    for (const Case& c : cases) {
        QelTime t(unchanged);
        EXPECT_EQ(t.SetTimeString(c.text, M(c.mode), Proto(c.protocol)), c.ok) << c.text;
        EXPECT_EQ(t.Get(), c.ticks) << c.text;
    }
    QelTime t(unchanged);
    EXPECT_FALSE(t.SetTimeString(nullptr));
    EXPECT_EQ(t.Get(), unchanged);

    // Global mode and protocol apply for 0 and 2.
    QelTime::SetGlobalTimeMode(QelTimeMode::PAL);
    QelSetGlobalTimeProtocol(QelTimeProtocol::SMPTE);
    ASSERT_TRUE(t.SetTimeString("0:0:1:3"));
    EXPECT_EQ(t.Get(), Code(0, 0, 1, 3, 0, 10));
}

TEST_F(QelTimeTextTest, ParserReadsNoFurtherThanNineteenBytes)
{
    // An unterminated run of 19 digits: the length check must stop inside the array.
    char digits[19];
    std::memset(digits, '1', sizeof digits);
    QelTime t(42);
    EXPECT_FALSE(t.SetTimeString(digits, QelTimeMode::Frames30, QelTimeProtocol::SMPTE));
    EXPECT_FALSE(t.SetTimeString(digits, QelTimeMode::Frames30, QelTimeProtocol::FrameCount));
    EXPECT_EQ(t.Get(), 42);
}

// Texts the formatter writes read back into a time that formats to the same text, for every
// mode, both protocols and times on both sides of zero.
TEST_F(QelTimeTextTest, FormatParseRoundTrips)
{
    std::mt19937_64 random(1234);
    for (int mode = 1; mode < 18; ++mode) {
        if (mode == 7) continue;
        const int64_t P = QelTime::GetTicksPerFrame(M(mode));
        const bool wholeTickFrames = double(P) * QelGetTimeModeFrameRate(M(mode)) == double(kSecond);
        std::vector<int64_t> times = {0, 1, -1, P - 1, P, -P, P / 2, -P / 2, kSecond, -kSecond, 3599 * kSecond};
        for (int i = 0; i < 300; ++i) times.push_back(int64_t(random() % uint64_t(4 * 3600 * kSecond)) - 2 * 3600 * kSecond);
        for (int64_t ticks : times) {
            for (int protocol : {0, 1}) {
                const std::string text = BufferText(ticks, 6, mode, protocol);
                QelTime parsed(INT64_MIN + 5);
                ASSERT_TRUE(parsed.SetTimeString(text.c_str(), M(mode), Proto(protocol)))
                    << "mode " << mode << " protocol " << protocol << " '" << text << "'";
                // A negative count in a mode with fractional frames is not stable to the hundredth:
                // frames alone carry a sub-tick correction the floored hundredths can lose, and a
                // lost hundredth flips "(01)" to "(00)", which means a whole frame; it stays within
                // the one-frame bound below.
                // The custom 12.5 fps ends each second in half a frame, so its frame count and the
                // hundredths (taken within the second) do not describe one time.
                if (protocol == 0 || (mode != 14 && (ticks >= 0 || wholeTickFrames))) {
                    ASSERT_EQ(BufferText(parsed.Get(), 6, mode, protocol), text)
                        << "mode " << mode << " protocol " << protocol << " ticks " << ticks;
                }
                // The text keeps hundredths of a frame: the time read back is that close. A negative
                // frame count within a hundredth below a whole frame shows the frame above it.
                if (protocol == 0 || mode != 14) {
                    const int64_t error = parsed.Get() - ticks;
                    const int64_t bound = protocol == 1 && ticks < 0 ? P : P / 100 + 2000;
                    ASSERT_LT(std::abs(error), bound) << "mode " << mode << " protocol " << protocol << " '" << text
                                                      << "'";
                }
            }
        }
    }
}

// Hostile texts: random bytes from the characters the parser reacts to, plus any byte. Nothing may
// crash or read out of bounds (the sanitizer build checks), and a refused text leaves the time alone.
TEST_F(QelTimeTextTest, HostileTextsAreRefusedOrReadSafely)
{
    static const char alphabet[] = "0123456789 :;.()-+*eExXinfaINFA\t\x80\xff/,";
    std::mt19937 random(99);
    char text[24];
    for (int i = 0; i < 20000; ++i) {
        const int length = int(random() % 23);
        for (int k = 0; k < length; ++k)
            text[k] = random() % 8 == 0 ? char(random() % 255 + 1) : alphabet[random() % (sizeof alphabet - 1)];
        text[length] = 0;
        const int mode = int(random() % 20);
        const int protocol = int(random() % 4);
        QelTime t(777);
        if (!t.SetTimeString(text, M(mode), Proto(protocol))) {
            ASSERT_EQ(t.Get(), 777) << text;
        } else {
            char out[32];
            uint16_t size = sizeof out;
            t.GetTimeString(out, size, 6, M(mode), Proto(protocol));
            ASSERT_LT(std::strlen(out), sizeof out);
        }
    }
}
