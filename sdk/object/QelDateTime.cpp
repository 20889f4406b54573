#include "sdk/object/QelDateTime.h"

#include "platform/PlatformTime.h"

#include <cstdint>
#include <cstdio>

namespace {

struct Fields {
    int64_t day, month, year, hour, minute, second, millisecond;
};

// Ranges are checked on the values as given, before they are narrowed to the stored widths,
// so 257 is never taken for month 1.
bool IsValidFields(const Fields& f)
{
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31 && f.year >= 0 && f.year <= 32767 &&
           f.hour >= 0 && f.hour <= 23 && f.minute >= 0 && f.minute <= 59 && f.second >= 0 && f.second <= 59 &&
           f.millisecond >= 0 && f.millisecond <= 999;
}

// One %d conversion: white space, an optional sign, at least one digit. Large values saturate
// (and then fail the range check) instead of overflowing.
bool ReadNumber(const char*& p, int64_t& value)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v < INT64_C(1000000000000)) v = v * 10 + (*p - '0');
    value = negative ? -v : v;
    return true;
}

bool ReadLiteral(const char*& p, char c)
{
    if (*p != c) return false;
    ++p;
    return true;
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

QelDateTime::QelDateTime(int day, int month, int year, int hour, int minute, int second, int millisecond)
{
    const Fields f{day, month, year, hour, minute, second, millisecond};
    if (!IsValidFields(f)) return;
    mDay = uint8_t(day);
    mMonth = uint8_t(month);
    mYear = int16_t(year);
    SetTime(hour, minute, second, millisecond);
}

void QelDateTime::SetDate(int day, int month, int year)
{
    const Fields f{day, month, year, mHour, mMinute, mSecond, mMillisecond};
    if (!IsValidFields(f)) {
        Clear();
        return;
    }
    mDay = uint8_t(day);
    mMonth = uint8_t(month);
    mYear = int16_t(year);
}

void QelDateTime::SetTime(int hour, int minute, int second, int millisecond)
{
    const Fields f{mDay, mMonth, mYear, hour, minute, second, millisecond};
    if (!IsValidFields(f)) {
        Clear();
        return;
    }
    mHour = uint8_t(hour);
    mMinute = uint8_t(minute);
    mSecond = uint8_t(second);
    mMillisecond = uint16_t(millisecond);
}

bool QelDateTime::IsValid() const
{
    return IsValidFields(Fields{mDay, mMonth, mYear, mHour, mMinute, mSecond, mMillisecond});
}

void QelDateTime::Clear()
{
    *this = QelDateTime();
}

QelString QelDateTime::ToString() const
{
    if (!IsValid()) return QelString();
    char buffer[48]; // 24 characters for every valid value
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d.%03d", int(mDay), int(mMonth), int(mYear),
                  int(mHour), int(mMinute), int(mSecond), int(mMillisecond));
    return QelString(buffer);
}

bool QelDateTime::FromString(const char* text)
{
    if (!text) return false;
    Fields f{};
    const char* p = text;
    // "%d/%d/%d %d:%d:%d.%d": the blank matches any run of white space, as the number reads do.
    if (!ReadNumber(p, f.day) || !ReadLiteral(p, '/') || !ReadNumber(p, f.month) || !ReadLiteral(p, '/') ||
        !ReadNumber(p, f.year) || !ReadNumber(p, f.hour) || !ReadLiteral(p, ':') || !ReadNumber(p, f.minute) ||
        !ReadLiteral(p, ':') || !ReadNumber(p, f.second) || !ReadLiteral(p, '.') || !ReadNumber(p, f.millisecond))
        return false;
    if (!IsValidFields(f)) return false;
    mDay = uint8_t(f.day);
    mMonth = uint8_t(f.month);
    mYear = int16_t(f.year);
    mHour = uint8_t(f.hour);
    mMinute = uint8_t(f.minute);
    mSecond = uint8_t(f.second);
    mMillisecond = uint16_t(f.millisecond);
    return true;
}

void QelDateTime::Now()
{
    const int64_t ms = Platform::UnixMilliseconds();
    const int64_t msPerDay = INT64_C(86400000);
    int64_t days = ms / msPerDay;
    int64_t rest = ms % msPerDay;
    if (rest < 0) {
        rest += msPerDay;
        --days;
    }
    int64_t year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    SetDate(int(day), int(month), int(year));
    SetTime(int(rest / 3600000), int(rest / 60000 % 60), int(rest / 1000 % 60), int(rest % 1000));
}

bool QelDateTime::operator==(const QelDateTime& other) const
{
    return mMillisecond == other.mMillisecond && mYear == other.mYear && mMonth == other.mMonth &&
           mDay == other.mDay && mHour == other.mHour && mMinute == other.mMinute && mSecond == other.mSecond;
}
