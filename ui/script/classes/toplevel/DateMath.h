// DateMath: the calendar arithmetic of Date. A time value is a double of milliseconds since
// 1970-01-01 00:00:00 UTC, an integer within +-8.64e15, or NaN for an invalid date. Years are
// proleptic Gregorian with a year 0; no daylight-saving rules are known here, an offset is the one
// number added to UTC to get local time.
//
// Components that the model takes as 32-bit integers (year, month and date in MakeDay) give NaN
// when they lie outside that range, never a wrapped or undefined conversion.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo::DateMath {

inline constexpr double msPerDay = 86400000.0;
inline constexpr double msPerHour = 3600000.0;
inline constexpr double msPerMinute = 60000.0;
inline constexpr double msPerSecond = 1000.0;
inline constexpr double TimeClipLimit = 8.64e15;

// The value truncated toward zero into out; false for NaN, infinities and values outside int32.
bool TruncateToInt32(double value, int32_t& out);

double Day(double t);
double DayFromYear(double y);
double TimeFromYear(double y);
bool IsLeapYear(int64_t year);
// NaN for a value that is not finite.
double YearFromTime(double t);
// 0-11, or 12 when dayInYear lies past the year's last day.
int MonthFromDayInYear(int64_t year, int64_t dayInYear);
double MonthFromTime(double t);
double DateFromTime(double t);
double WeekDay(double t);
double HourFromTime(double t);
double MinFromTime(double t);
double SecFromTime(double t);
double MsFromTime(double t);
double MakeTime(double h, double m, double s, double ms);
double MakeDay(double year, double month, double date);
double TimeClip(double x);

struct DateBreakdown {
    double Year;
    double Month;
    double Date;
    double TimeInDay;
    double Offset;

    // Recomposes the (possibly changed) fields; NaN when any is NaN or the result is out of range.
    double ToTimeValue() const;
    double& Component(int index) { return index == 0 ? Year : index == 1 ? Month : Date; }
};

struct TimeBreakdown {
    double Hours;
    double Minutes;
    double Seconds;
    double Milliseconds;
    double DayNumber;
    double Offset;

    double ToTimeValue() const;
    double& Component(int index)
    {
        return index == 0 ? Hours : index == 1 ? Minutes : index == 2 ? Seconds : Milliseconds;
    }
};

DateBreakdown BreakDownDate(double t, int32_t offset);
TimeBreakdown BreakDownTime(double t, int32_t offset);

} // namespace Vantorium::Wqo::DateMath
