// QelDateTime: a calendar date and time of day in nine bytes. All zero means "no date" and is not
// valid. Setting an impossible field clears every field rather than keeping part of it; the
// length of the month is not checked (31/02 is accepted).
#pragma once

#include "sdk/core/QelString.h"

#include <cstdint>

class QelDateTime {
public:
    QelDateTime() = default;
    QelDateTime(int day, int month, int year, int hour, int minute, int second, int millisecond);

    void SetDate(int day, int month, int year);
    void SetTime(int hour, int minute, int second, int millisecond);
    bool IsValid() const;
    void Clear();

    // "dd/mm/yyyy hh:mm:ss.mmm", or "" when not valid.
    QelString ToString() const;
    // Reads the ToString form; false (value unchanged) for null, unparsable or invalid text.
    bool FromString(const char* text);
    // The current UTC date and time.
    void Now();

    int GetDay() const { return mDay; }
    int GetMonth() const { return mMonth; }
    int GetYear() const { return mYear; }
    int GetHour() const { return mHour; }
    int GetMinute() const { return mMinute; }
    int GetSecond() const { return mSecond; }
    int GetMillisecond() const { return mMillisecond; }

    bool operator==(const QelDateTime& other) const;
    bool operator!=(const QelDateTime& other) const { return !(*this == other); }

private:
    uint16_t mMillisecond = 0;
    int16_t mYear = 0;
    uint8_t mMonth = 0;
    uint8_t mDay = 0;
    uint8_t mHour = 0;
    uint8_t mMinute = 0;
    uint8_t mSecond = 0;
};

static_assert(sizeof(QelDateTime) == 10);
