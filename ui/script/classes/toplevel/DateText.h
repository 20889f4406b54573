// DateText: the text forms of a Date and the date-string parser. Text is 8-bit; the parser reads
// script strings as their UTF-8 bytes, so every byte from 0x80 up (a non-breaking space among
// them) separates words.
//
// The parser takes hostile text: it reads each byte at most a few times, never past the NUL, and a
// digit run that does not fit in 32 bits, or a zone offset that does not, fails the parse.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

inline constexpr const char* DateDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr const char* DateMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The size of the buffer every text form is written into (the longest form is about 40 bytes).
inline constexpr size_t DateTextBufferSize = 128;

// Writes the text of time value t, NUL-terminated and cut to the buffer, and returns its length.
// offset is added to t unless utc is set; NaN gives "Invalid Date".
size_t FormatDateText(char* buffer, size_t size, double t, int32_t offset, bool withDate, bool withTime, bool utc);

enum class DateWord : int { None = 0, Month = 1, Day = 2, GMT = 3, UTC = 4, AM = 5, PM = 6 };

// Exact, case-sensitive; index is set for day and month names.
DateWord LookUpDateWord(const char* word, size_t length, int& index);

struct DateParseResult {
    uint8_t valid = 1;
    uint8_t yearSeen = 0;
    uint8_t monthSeen = 0;
    uint8_t dateSeen = 0;
    uint8_t timeSeen = 0;
    uint8_t zoneSeen = 0;
    int32_t month = -1;
    int32_t date = -1;
    int32_t year = -1;
    int32_t weekday = -1;
    int32_t zoneOffset = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;

    // NaN when the text did not parse; the zone of the text, else defaultOffset, applies.
    double ToTimeValue(int32_t defaultOffset) const;
};

// Reads a NUL-terminated byte string.
DateParseResult ParseDateString(const char* text);

} // namespace Vantorium::Wqo
