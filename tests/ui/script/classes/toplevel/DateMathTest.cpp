// The calendar arithmetic of Date against a calendar counted year by year here, and its edges:
// the limits of the time range, negative years, NaN and components beyond 32 bits.
#include "ui/script/classes/toplevel/DateMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vantorium::Wqo::DateMath;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

bool Leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

// Every year from -9999 to 9999: its first day counted from 1970 one year at a time, the year of
// its first and last millisecond, its weekday, and the breakdown of Feb 29 (or Mar 1) and Dec 31.
TEST(DateMath, EveryYearAgainstCountedCalendar)
{
    long days = 0; // day number of Jan 1 of year y
    for (long y = 1970; y > -9999; --y) days -= Leap(y - 1) ? 366 : 365;
    for (long y = -9999; y <= 9999; ++y) {
        const double first = double(days) * msPerDay;
        const long length = Leap(y) ? 366 : 365;
        ASSERT_EQ(DayFromYear(double(y)), double(days)) << y;
        ASSERT_EQ(IsLeapYear(y), Leap(y)) << y;
        ASSERT_EQ(YearFromTime(first), double(y)) << y;
        ASSERT_EQ(YearFromTime(first - 1), double(y - 1)) << y;
        ASSERT_EQ(YearFromTime(first + double(length) * msPerDay - 1), double(y)) << y;
        ASSERT_EQ(MakeDay(double(y), 0, 1), double(days)) << y;
        ASSERT_EQ(WeekDay(first), double((((days + 4) % 7) + 7) % 7)) << y;

        const double feb29 = MakeDay(double(y), 1, 29) * msPerDay + 12 * msPerHour;
        const DateBreakdown b = BreakDownDate(feb29, 0);
        ASSERT_EQ(b.Year, double(y));
        ASSERT_EQ(b.Month, Leap(y) ? 1.0 : 2.0) << y;
        ASSERT_EQ(b.Date, Leap(y) ? 29.0 : 1.0) << y;
        ASSERT_EQ(b.TimeInDay, 12 * msPerHour);
        ASSERT_EQ(b.ToTimeValue(), feb29);

        const double dec31 = first + double(length - 1) * msPerDay;
        ASSERT_EQ(MonthFromTime(dec31), 11.0) << y;
        ASSERT_EQ(DateFromTime(dec31), 31.0) << y;
        days += length;
    }
}

TEST(DateMath, FixedPoints)
{
    EXPECT_EQ(YearFromTime(0), 1970);
    EXPECT_EQ(YearFromTime(-1), 1969);
    EXPECT_EQ(YearFromTime(365 * msPerDay), 1971);
    EXPECT_EQ(DayFromYear(2000), 10957);
    EXPECT_EQ(WeekDay(0), 4);
    EXPECT_EQ(WeekDay(-1), 3);
    for (long y : {-400L, -4L, 0L, 2000L}) EXPECT_TRUE(IsLeapYear(y)) << y;
    for (long y : {-100L, -1L, 1900L, 2100L}) EXPECT_FALSE(IsLeapYear(y)) << y;
    EXPECT_TRUE(std::isnan(YearFromTime(NaN)));
    EXPECT_TRUE(std::isnan(YearFromTime(std::numeric_limits<double>::infinity())));
}

TEST(DateMath, TimeRangeLimits)
{
    const struct {
        double T;
        double Year, Month, Date, WeekDay;
    } cases[] = {
        {8.64e15, 275760, 8, 13, 6},   // Sat Sep 13 275760
        {-8.64e15, -271821, 3, 20, 2}, // Tue Apr 20 -271821
        {-1, 1969, 11, 31, 3},
    };
    for (const auto& c : cases) {
        const DateBreakdown b = BreakDownDate(c.T, 0);
        EXPECT_EQ(b.Year, c.Year) << c.T;
        EXPECT_EQ(b.Month, c.Month) << c.T;
        EXPECT_EQ(b.Date, c.Date) << c.T;
        EXPECT_EQ(WeekDay(c.T), c.WeekDay) << c.T;
        EXPECT_EQ(b.ToTimeValue(), c.T);
    }
}

TEST(DateMath, TimeClip)
{
    const struct {
        double In, Out;
    } cases[] = {
        {8.64e15, 8.64e15}, {-8.64e15, -8.64e15}, {8.64e15 + 1, NaN}, {-8.64e15 - 1, NaN}, {1.9, 1},
        {-1.9, -1},         {NaN, NaN},           {INFINITY, NaN},    {-INFINITY, NaN},
    };
    for (const auto& c : cases) {
        const double out = TimeClip(c.In);
        if (std::isnan(c.Out)) EXPECT_TRUE(std::isnan(out)) << c.In;
        else EXPECT_EQ(out, c.Out) << c.In;
    }
    EXPECT_FALSE(std::signbit(TimeClip(-0.5))) << "no negative zero";
}

TEST(DateMath, MakeDayAndMakeTime)
{
    const struct {
        double Year, Month, Date, Day;
    } days[] = {
        {2000, 13, 1, MakeDay(2001, 1, 1)},   // month overflow
        {2000, -1, 1, MakeDay(1999, 11, 1)},  // month before January
        {2000, -13, 1, MakeDay(1998, 11, 1)},
        {2000, 2, 0, MakeDay(2000, 1, 29)},   // date 0: last day of the month before
        {2000, 0, 32, MakeDay(2000, 1, 1)},
        {2000.9, 0.9, 1.9, MakeDay(2000, 0, 1)},
        {-1.5, 0, 1, MakeDay(-1, 0, 1)},
        {NaN, 0, 1, NaN},
        {2000, INFINITY, 1, NaN},
    };
    for (const auto& c : days) {
        const double day = MakeDay(c.Year, c.Month, c.Date);
        if (std::isnan(c.Day)) EXPECT_TRUE(std::isnan(day)) << c.Year << " " << c.Month << " " << c.Date;
        else EXPECT_EQ(day, c.Day) << c.Year << " " << c.Month << " " << c.Date;
    }
    // Components beyond 32 bits count as they are; so far out, the time range refuses them.
    EXPECT_EQ(MakeDay(2000, 0, 4294967297.0), MakeDay(2000, 0, 1) + 4294967296.0);
    for (const double day : {MakeDay(3e9, 0, 1), MakeDay(2000, -3e9, 1), MakeDay(2000, 0, 3e9)}) {
        EXPECT_TRUE(std::isfinite(day));
        EXPECT_TRUE(std::isnan(TimeClip(day * msPerDay)));
    }
    // The month's carry takes the year past 32 bits without overflow; the time range refuses it.
    EXPECT_TRUE(std::isnan(TimeClip(MakeDay(2147483647, 2147483647, 1) * msPerDay)));
    EXPECT_EQ(MakeTime(25, 0, 0, 0), 25 * msPerHour);
    EXPECT_EQ(MakeTime(1.9, -1.9, 2.5, -0.5), msPerHour - msPerMinute + 2 * msPerSecond);
    EXPECT_TRUE(std::isnan(MakeTime(0, NaN, 0, 0)));
    EXPECT_TRUE(std::isnan(MakeTime(INFINITY, -INFINITY, 0, 0)));
}

TEST(DateMath, BreakdownsCarryOffsetAndNaN)
{
    // 1970-01-01 00:30 UTC at +1 hour is 01:30 local; changing the local hour keeps the offset.
    const double t = 30 * msPerMinute;
    TimeBreakdown time = BreakDownTime(t, 3600000);
    EXPECT_EQ(time.Hours, 1);
    EXPECT_EQ(time.Minutes, 30);
    time.Hours = 25;
    EXPECT_EQ(time.ToTimeValue(), msPerDay + 30 * msPerMinute);
    const TimeBreakdown negative = BreakDownTime(-1, 0);
    EXPECT_EQ(negative.Hours, 23);
    EXPECT_EQ(negative.Milliseconds, 999);
    EXPECT_EQ(negative.DayNumber, -1);

    DateBreakdown date = BreakDownDate(NaN, 0);
    date.Year = 2000;
    EXPECT_TRUE(std::isnan(date.ToTimeValue())) << "an invalid date stays invalid";
    date = BreakDownDate(0, 0);
    date.Month = NaN;
    EXPECT_TRUE(std::isnan(date.ToTimeValue()));
}
