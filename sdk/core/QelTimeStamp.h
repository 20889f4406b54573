// QelTimeStamp: a calendar date and time (native file headers record their creation time in it).
// Month 1..12, day 1..31; the day of the week is not kept.
#pragma once

struct QelTimeStamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Fills the record from the system's local clock; all 0 when the clock cannot be read.
void QelGetLocalTime(QelTimeStamp& record);
