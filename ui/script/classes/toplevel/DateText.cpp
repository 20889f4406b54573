#include "ui/script/classes/toplevel/DateText.h"

#include "ui/script/classes/toplevel/DateMath.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Vantorium::Wqo {

// Named, not anonymous: unity batches share one translation unit.
namespace DateTextScan {

// Appends formatted text with the space left as its limit; the text stays NUL-terminated.
template <typename... Args> void Append(char* buffer, size_t size, size_t& length, const char* format, Args... args)
{
    if (length + 1 >= size) return;
    const int written = std::snprintf(buffer + length, size - length, format, args...);
    if (written < 0) return;
    length += size_t(written) < size - length ? size_t(written) : size - length - 1;
}

} // namespace DateTextScan

size_t FormatDateText(char* buffer, size_t size, double t, int32_t offset, bool withDate, bool withTime, bool utc)
{
    using DateTextScan::Append;
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    size_t length = 0;
    const double local = utc ? t : t + offset;
    // Beyond the time range (the formatter also takes raw values) the text is that of NaN.
    if (!std::isfinite(local) || std::fabs(local) > DateMath::TimeClipLimit + 2 * DateMath::msPerDay) {
        Append(buffer, size, length, "%s", "Invalid Date");
        return length;
    }
    const DateMath::DateBreakdown date = DateMath::BreakDownDate(local, 0);
    if (withDate) {
        Append(buffer, size, length, "%s %s %d ", DateDayNames[int(DateMath::WeekDay(local))],
               DateMonthNames[int(date.Month) % 12], int(date.Date));
    }
    if (withTime) {
        const DateMath::TimeBreakdown time = DateMath::BreakDownTime(local, 0);
        if (utc) {
            Append(buffer, size, length, "%02d:%02d:%02d", int(time.Hours), int(time.Minutes), int(time.Seconds));
        } else {
            // hours x 100 + minutes, both truncated toward zero
            int32_t zone = offset / 60000 + (offset / 3600000) * 40;
            const char* sign = "GMT+";
            if (zone < 0) {
                sign = "GMT-";
                zone = -zone;
            }
            Append(buffer, size, length, "%02d:%02d:%02d %s%04d", int(time.Hours), int(time.Minutes),
                   int(time.Seconds), sign, int(zone));
        }
    }
    if (withDate) Append(buffer, size, length, withTime ? " %lld" : "%lld", static_cast<long long>(date.Year));
    if (withTime && utc) Append(buffer, size, length, "%s", " UTC");
    return length;
}

DateWord LookUpDateWord(const char* word, size_t length, int& index)
{
    if (length == 2) {
        if (std::memcmp(word, "AM", 2) == 0) return DateWord::AM;
        if (std::memcmp(word, "PM", 2) == 0) return DateWord::PM;
        return DateWord::None;
    }
    if (length != 3) return DateWord::None;
    if (std::memcmp(word, "GMT", 3) == 0) return DateWord::GMT;
    if (std::memcmp(word, "UTC", 3) == 0) return DateWord::UTC;
    for (int i = 0; i < 7; ++i)
        if (std::memcmp(word, DateDayNames[i], 3) == 0) {
            index = i;
            return DateWord::Day;
        }
    for (int i = 0; i < 12; ++i)
        if (std::memcmp(word, DateMonthNames[i], 3) == 0) {
            index = i;
            return DateWord::Month;
        }
    return DateWord::None;
}

namespace DateTextScan {

bool IsDigit(const char* p) { return *p >= '0' && *p <= '9'; }

// Bytes are signed here: everything from 0x80 up separates, like the control bytes.
bool IsSeparator(const char* p)
{
    const signed char c = static_cast<signed char>(*p);
    if (c == '\0') return false;
    return c <= 0x20 || c == ',' || (c == '-' && !IsDigit(p + 1));
}

bool IsWordByte(char byte)
{
    const signed char c = static_cast<signed char>(byte);
    // A sign ends a word, so "GMT+0530" is the zone word and its number.
    return c >= 0x21 && c != ',' && c != '-' && c != '+';
}

const char* SkipSeparators(const char* p)
{
    while (IsSeparator(p)) ++p;
    return p;
}

// A run of decimal digits at p; false when its value does not fit in int32.
bool ReadDigits(const char*& p, int32_t& out)
{
    int64_t value = 0;
    bool fits = true;
    while (IsDigit(p)) {
        if (fits) {
            value = value * 10 + (*p - '0');
            if (value > std::numeric_limits<int32_t>::max()) fits = false;
        }
        ++p;
    }
    out = fits ? int32_t(value) : 0;
    return fits;
}

bool Fail(DateParseResult& result)
{
    result.valid = 0;
    return false;
}

// A number at p (its first byte a digit). Moves p past what it read.
bool ParseNumber(const char*& p, DateParseResult& r)
{
    int32_t n = 0;
    if (!ReadDigits(p, n)) return Fail(r);
    p = SkipSeparators(p);
    if (*p == ':') {
        if (r.timeSeen) return Fail(r);
        r.hours = n;
        r.timeSeen = 1;
        p = SkipSeparators(p + 1);
        if (IsDigit(p)) {
            if (!ReadDigits(p, r.minutes)) return Fail(r);
            if (*p == ':') {
                p = SkipSeparators(p + 1);
                if (IsDigit(p) && !ReadDigits(p, r.seconds)) return Fail(r);
            }
        }
        return true;
    }
    if (*p == '/') {
        // Month/day/year, or year/month/day when the first number cannot be a day.
        if (r.yearSeen) return Fail(r);
        const bool yearFirst = n > 31;
        int32_t second = 0, third = 0;
        p = SkipSeparators(p + 1);
        if (!IsDigit(p) || !ReadDigits(p, second)) return Fail(r);
        p = SkipSeparators(p);
        if (*p != '/') return Fail(r);
        p = SkipSeparators(p + 1);
        if (!IsDigit(p) || !ReadDigits(p, third)) return Fail(r);
        r.year = yearFirst ? n : third;
        r.month = (yearFirst ? second : n) - 1;
        r.date = yearFirst ? third : second;
        r.yearSeen = r.monthSeen = r.dateSeen = 1;
        return true;
    }
    if (!r.dateSeen && n <= 31) {
        r.date = n;
        r.dateSeen = 1;
    } else if (r.yearSeen) {
        return Fail(r);
    } else {
        r.year = n;
        r.yearSeen = 1;
    }
    return true;
}

bool ParseWord(const char*& p, DateParseResult& r)
{
    const char* start = p;
    while (IsWordByte(*p)) ++p;
    int index = 0;
    switch (LookUpDateWord(start, size_t(p - start), index)) {
    case DateWord::Month:
        if (r.monthSeen) return Fail(r);
        r.month = index;
        r.monthSeen = 1;
        return true;
    case DateWord::Day:
        if (r.weekday != -1) return Fail(r);
        r.weekday = index;
        return true;
    case DateWord::GMT: {
        if (r.zoneSeen) return Fail(r);
        if ((*p != '+' && *p != '-') || !IsDigit(p + 1)) return Fail(r);
        const int64_t sign = *p == '-' ? -1 : 1;
        ++p;
        int32_t n = 0;
        if (!ReadDigits(p, n)) return Fail(r);
        const int64_t offset = sign * ((int64_t(n) / 100) * 60 + int64_t(n) % 100) * 60000;
        if (offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max())
            return Fail(r);
        r.zoneOffset = int32_t(offset);
        r.zoneSeen = 1;
        return true;
    }
    case DateWord::UTC:
        if (r.zoneSeen) return Fail(r);
        r.zoneSeen = 1;
        r.zoneOffset = 0;
        return true;
    case DateWord::AM:
        if (!r.timeSeen || r.hours > 12) return Fail(r);
        if (r.hours == 12) r.hours = 0;
        return true;
    case DateWord::PM:
        if (!r.timeSeen || r.hours > 12) return Fail(r);
        if (r.hours < 12) r.hours += 12;
        return true;
    case DateWord::None:
        break;
    }
    return Fail(r);
}

} // namespace DateTextScan

DateParseResult ParseDateString(const char* text)
{
    using namespace DateTextScan;
    DateParseResult r;
    if (!text) {
        r.valid = 0;
        return r;
    }
    const char* p = text;
    for (;;) {
        p = SkipSeparators(p);
        if (*p == '\0') break;
        if (*p == '-') {
            // Here always followed by a digit: a negative year.
            int32_t n = 0;
            ++p;
            if (r.yearSeen || !ReadDigits(p, n)) return Fail(r), r;
            r.year = -n;
            r.yearSeen = 1;
        } else if (IsDigit(p) ? !ParseNumber(p, r) : !ParseWord(p, r)) {
            return r;
        }
    }
    if (!r.yearSeen || !r.monthSeen || !r.dateSeen) r.valid = 0;
    return r;
}

double DateParseResult::ToTimeValue(int32_t defaultOffset) const
{
    if (!valid) return std::numeric_limits<double>::quiet_NaN();
    const double offset = zoneSeen ? zoneOffset : defaultOffset;
    return DateMath::TimeClip(DateMath::MakeDay(year, month, date) * DateMath::msPerDay +
                              DateMath::MakeTime(hours, minutes, seconds, 0) - offset);
}

} // namespace Vantorium::Wqo
