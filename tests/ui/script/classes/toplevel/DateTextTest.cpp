// The text forms of a Date in zones either side of Greenwich, the parser's accepted forms and
// refusals, and every form parsing back to the second it was written from.
#include "ui/script/classes/toplevel/DateMath.h"
#include "ui/script/classes/toplevel/DateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace Vantorium::Wqo;

namespace {

constexpr int32_t Hour = 3600000;
constexpr int32_t Minute = 60000;

std::string Format(double t, int32_t offset, bool withDate, bool withTime, bool utc)
{
    char buffer[DateTextBufferSize];
    const size_t length = FormatDateText(buffer, sizeof buffer, t, offset, withDate, withTime, utc);
    EXPECT_EQ(length, std::string(buffer).size());
    return buffer;
}

double Utc(double year, double month, double date, double h = 0, double m = 0, double s = 0)
{
    return DateMath::MakeDay(year, month, date) * DateMath::msPerDay + DateMath::MakeTime(h, m, s, 0);
}

} // namespace

TEST(DateText, Forms)
{
    const struct {
        double T;
        int32_t Offset;
        bool WithDate, WithTime, IsUtc;
        const char* Text;
    } cases[] = {
        {0, Hour, true, true, false, "Thu Jan 1 01:00:00 GMT+0100 1970"},
        {0, Hour, true, false, false, "Thu Jan 1 1970"},
        {0, Hour, false, true, false, "01:00:00 GMT+0100"},
        {0, Hour, true, true, true, "Thu Jan 1 00:00:00 1970 UTC"},
        {0, 0, true, true, false, "Thu Jan 1 00:00:00 GMT+0000 1970"},
        {0, -(5 * Hour + 30 * Minute), true, true, false, "Wed Dec 31 18:30:00 GMT-0530 1969"},
        {0, 5 * Hour + 30 * Minute, true, true, false, "Thu Jan 1 05:30:00 GMT+0530 1970"},
        {0, -(3 * Hour + 30 * Minute), false, true, false, "20:30:00 GMT-0330"},
        {0, 10 * Hour, true, true, false, "Thu Jan 1 10:00:00 GMT+1000 1970"},
        {Utc(5, 0, 1), 0, true, false, false, "Sat Jan 1 5"},
        {Utc(-50, 6, 4, 7, 8, 9), 0, true, true, true, "Tue Jul 4 07:08:09 -50 UTC"},
        {8.64e15, 0, true, true, true, "Sat Sep 13 00:00:00 275760 UTC"},
        {-8.64e15, 0, true, false, false, "Tue Apr 20 -271821"},
        {NAN, Hour, true, true, false, "Invalid Date"},
        {INFINITY, 0, false, true, true, "Invalid Date"},
        {1e300, 0, true, true, false, "Invalid Date"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.T, c.Offset, c.WithDate, c.WithTime, c.IsUtc), c.Text) << c.T << " " << c.Offset;
}

TEST(DateText, SmallBuffersAreCutNotOverrun)
{
    for (size_t size : {size_t(1), size_t(2), size_t(8), size_t(13), size_t(20)}) {
        char buffer[40];
        std::memset(buffer, '#', sizeof buffer);
        const size_t length = FormatDateText(buffer, size, 0, Hour, true, true, false);
        EXPECT_LT(length, size);
        EXPECT_EQ(buffer[length], '\0');
        EXPECT_EQ(buffer[size], '#') << "wrote past the buffer of " << size;
        EXPECT_EQ(std::string(buffer), std::string("Thu Jan 1 01:00:00 GMT+0100 1970").substr(0, length));
    }
}

TEST(DateText, ParserGrammar)
{
    const double Refused = NAN;
    const struct {
        const char* Text;
        double Time; // parsed with UTC as the default zone
    } cases[] = {
        {"Jan 1 2000", Utc(2000, 0, 1)},
        {"January 1 2000", Refused},
        {"jan 1 2000", Refused},
        {"Jan 1 1970", 0},
        {"1/2/2000", Utc(2000, 0, 2)},
        {"1 / 2 / 2000 10:20:30", Utc(2000, 0, 2, 10, 20, 30)},
        {"1/2", Refused},
        {"1/2 2000", Refused},
        {"2000", Refused},
        {"Jan 2000", Refused},
        {"Mon Jan 1 2000 Tue", Refused},
        {"Fri Jan 1 2000", Utc(2000, 0, 1)}, // the day name need not match
        {"12:30 AM Jan 1 2000", Utc(2000, 0, 1, 0, 30)},
        {"Jan 1 2000 12:30 PM", Utc(2000, 0, 1, 12, 30)},
        {"Jan 1 2000 1:05:09 PM", Utc(2000, 0, 1, 13, 5, 9)},
        {"Jan 1 2000 13:00 PM", Refused},
        {"AM Jan 1 2000", Refused},
        {"Jan 1 2000 10:00 GMT", Refused},
        {"Jan 1 2000 10:00 GMT+0530", Utc(2000, 0, 1, 4, 30)},
        {"Jan 1 2000 10:00 GMT-0330", Utc(2000, 0, 1, 13, 30)},
        {"Jan 1 2000 10:00 GMT+5", Utc(2000, 0, 1, 9, 55)},
        {"Jan 1 2000 10:00 UTC", Utc(2000, 0, 1, 10)},
        {"Jan 1 2000 10:00 UTC GMT+0100", Refused},
        {"Jan 1 2000 10:00 GMT+0100 UTC", Refused},
        {"2000-01-01", Refused},
        {"Jan 1 -50", Utc(-50, 0, 1)},
        {"Jan 1 70", Utc(70, 0, 1)}, // two-digit years stay as written
        {"Jan 1 2000 10:00 10:00", Refused},
        {"Jan Feb 1 2000", Refused},
        {"Jan 1 2000 1999", Refused},
        {"Jan 1, 2000", Utc(2000, 0, 1)},
        {"Jan\xC2\xA0" "1\xC2\xA0" "2000", Utc(2000, 0, 1)},        // non-breaking spaces
        {"\xFF\x80Jan\xE2\x80\x83" "1\x01" "2000\x7F", Refused},    // 0x7F is a word byte
        {"\xFF\x80Jan\xE2\x80\x83" "1\x01" "2000\t", Utc(2000, 0, 1)},
        {"Jan 40 2000", Refused}, // 40 is taken as the year, then 2000 is a second year
        {"Jan 31 2000 24:61:61", Utc(2000, 1, 1, 1, 2, 1)},
        {"Jan 1 2147483647", Refused}, // a year beyond the time range
        {"Jan 1 2147483648", Refused}, // a digit run beyond 32 bits
        {"Jan 99999999999999999999 2000", Refused},
        {"Jan 1 2000 10:00 GMT+99999999999", Refused},
        {"Jan 1 2000 10:00 GMT+2147483647", Refused}, // an offset beyond 32 bits
        {"Jan 1 2000 :", Refused},
        {"Jan 1 2000 10:", Utc(2000, 0, 1, 10)},
        {"Jan 1 2000 10: 20", Utc(2000, 0, 1, 10, 20)},
        {"Jan 1 2000 10:20 :30", Refused}, // seconds need the colon right after the minutes
        {"", Refused},
        {"- -- ,,", Refused},
    };
    for (const auto& c : cases) {
        const double t = ParseDateString(c.Text).ToTimeValue(0);
        if (std::isnan(c.Time)) EXPECT_TRUE(std::isnan(t)) << c.Text;
        else EXPECT_EQ(t, c.Time) << c.Text;
    }
}

TEST(DateText, DefaultZoneAppliesOnlyWithoutZoneWord)
{
    const int32_t cet = Hour;
    EXPECT_EQ(ParseDateString("Jan 1 1970").ToTimeValue(cet), -cet);
    EXPECT_EQ(ParseDateString("Jan 1 1970 UTC").ToTimeValue(cet), 0);
    EXPECT_EQ(ParseDateString("Jan 1 1970 GMT-0100").ToTimeValue(cet), Hour);
    const DateParseResult r = ParseDateString("Sat Jan 1 2000 10:20:30");
    EXPECT_EQ(r.weekday, 6);
    EXPECT_EQ(r.year, 2000);
    EXPECT_EQ(r.hours, 10);
    EXPECT_FALSE(r.zoneSeen);
}

// Each text form that names its zone reads back as the same second in every zone; the date-only
// form reads back as midnight of that day.
TEST(DateText, FormsParseBack)
{
    const int32_t offsets[] = {0, Hour, 10 * Hour, 11 * Hour, 5 * Hour + 30 * Minute, -(3 * Hour + 30 * Minute),
                               -(2 * Hour + 30 * Minute)};
    const double times[] = {0, -1000, Utc(2000, 1, 29, 23, 59, 59), Utc(1900, 0, 1, 0, 0, 1),
                            Utc(-1, 11, 31, 12), Utc(275760, 8, 12), 1234567890123};
    for (int32_t offset : offsets)
        for (double t : times) {
            const double second = std::floor(t / 1000) * 1000;
            const std::string local = Format(t, offset, true, true, false);
            EXPECT_EQ(ParseDateString(local.c_str()).ToTimeValue(0), second) << local;
            const std::string utc = Format(t, offset, true, true, true);
            EXPECT_EQ(ParseDateString(utc.c_str()).ToTimeValue(offset), second) << utc;
            const std::string day = Format(t, offset, true, false, false);
            const double localDay = std::floor((t + offset) / DateMath::msPerDay) * DateMath::msPerDay;
            EXPECT_EQ(ParseDateString(day.c_str()).ToTimeValue(offset), localDay - offset) << day;
        }
}
