#include "ui/script/classes/toplevel/DateMath.h"

#include <cmath>
#include <limits>

namespace Vantorium::Wqo::DateMath {

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// Cumulative day counts at the end of each month: common years, then leap years.
constexpr int32_t MonthEnds[2][12] = {
    {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// fmod made non-negative.
double PositiveMod(double value, double modulus)
{
    const double r = std::fmod(value, modulus);
    return r < 0 ? r + modulus : r;
}

double Truncate(double x) { return x > 0 ? std::floor(x) : -std::floor(-x); }

} // namespace

bool TruncateToInt32(double value, int32_t& out)
{
    if (!std::isfinite(value)) return false;
    const double t = std::trunc(value);
    if (t < -2147483648.0 || t > 2147483647.0) return false;
    out = int32_t(t);
    return true;
}

double Day(double t) { return std::floor(t / msPerDay); }

double DayFromYear(double y)
{
    return 365.0 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double TimeFromYear(double y) { return DayFromYear(y) * msPerDay; }

bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

double YearFromTime(double t)
{
    // Beyond this no year fits the 32-bit search; time values stay far inside it.
    if (!std::isfinite(t) || std::fabs(t) > 6.0e19) return NoValue;
    const int64_t a = int64_t(std::floor(t / 31536000000.0)) + 1970;
    const int64_t b = int64_t(std::floor(t / 31622400000.0)) + 1970;
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    if (lo == hi) return double(lo);
    for (;;) {
        const int64_t mid = (lo + hi) / 2;
        if (TimeFromYear(double(mid)) > t) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
            if (TimeFromYear(double(lo)) > t) return double(mid);
        }
        if (hi <= lo) return double(lo);
    }
}

int MonthFromDayInYear(int64_t year, int64_t dayInYear)
{
    const int32_t* row = MonthEnds[IsLeapYear(year) ? 1 : 0];
    for (int month = 0; month < 12; ++month)
        if (row[month] > dayInYear) return month;
    return 12;
}

double MonthFromTime(double t)
{
    const double y = YearFromTime(t);
    if (std::isnan(y)) return NoValue;
    return MonthFromDayInYear(int64_t(y), int64_t(Day(t) - DayFromYear(y)));
}

double DateFromTime(double t)
{
    const double y = YearFromTime(t);
    if (std::isnan(y)) return NoValue;
    const int64_t dayInYear = int64_t(Day(t) - DayFromYear(y));
    const int month = MonthFromDayInYear(int64_t(y), dayInYear);
    if (month == 0) return double(dayInYear + 1);
    return double(dayInYear + 1 - MonthEnds[IsLeapYear(int64_t(y)) ? 1 : 0][month - 1]);
}

double WeekDay(double t) { return PositiveMod(Day(t) + 4, 7); }
double HourFromTime(double t) { return PositiveMod(std::floor(t / msPerHour), 24); }
double MinFromTime(double t) { return PositiveMod(std::floor(t / msPerMinute), 60); }
double SecFromTime(double t) { return PositiveMod(std::floor(t / msPerSecond), 60); }
double MsFromTime(double t) { return PositiveMod(t, 1000); }

double MakeTime(double h, double m, double s, double ms)
{
    if (!std::isfinite(h + m + s + ms)) return NoValue;
    return Truncate(m) * msPerMinute + Truncate(h) * msPerHour + Truncate(s) * msPerSecond + Truncate(ms);
}

double MakeDay(double year, double month, double date)
{
    if (!std::isfinite(year + month + date)) return NoValue;
    // Whole components; those beyond 32 bits count as they are (a day count in milliseconds,
    // such as new Date(1970, 0, 1, 0, 0, 0, ms), is a common way to build a date).
    const double m = Truncate(month);
    const double y = Truncate(year) + std::floor(m / 12);
    const int mn = int(PositiveMod(m, 12));
    const bool leap = std::fmod(y, 4) == 0 && (std::fmod(y, 100) != 0 || std::fmod(y, 400) == 0);
    const double before = mn > 0 ? MonthEnds[leap ? 1 : 0][mn - 1] : 0;
    return std::floor(DayFromYear(y)) + before + Truncate(date) - 1;
}

double TimeClip(double x)
{
    if (!std::isfinite(x) || std::fabs(x) > TimeClipLimit) return NoValue;
    return Truncate(x) + 0.0; // no negative zero
}

DateBreakdown BreakDownDate(double t, int32_t offset)
{
    const double local = t + offset;
    if (!std::isfinite(local)) return {NoValue, NoValue, NoValue, NoValue, double(offset)};
    const double year = YearFromTime(local);
    const int64_t dayInYear = int64_t(Day(local) - DayFromYear(year));
    const double month = MonthFromDayInYear(int64_t(year), dayInYear);
    return {year, month, DateFromTime(local), PositiveMod(local, msPerDay), double(offset)};
}

double DateBreakdown::ToTimeValue() const { return TimeClip(MakeDay(Year, Month, Date) * msPerDay + TimeInDay - Offset); }

TimeBreakdown BreakDownTime(double t, int32_t offset)
{
    const double local = t + offset;
    if (!std::isfinite(local)) return {NoValue, NoValue, NoValue, NoValue, NoValue, double(offset)};
    return {HourFromTime(local), MinFromTime(local), SecFromTime(local), MsFromTime(local), Day(local),
            double(offset)};
}

double TimeBreakdown::ToTimeValue() const
{
    return TimeClip(MakeTime(Hours, Minutes, Seconds, Milliseconds) + DayNumber * msPerDay - Offset);
}

} // namespace Vantorium::Wqo::DateMath
