// QelTimeSpan: a start and a stop time. A span is forward when stop >= start, reversed otherwise;
// its stop end is excluded.
#pragma once

#include "sdk/core/QelTime.h"

class QelTimeSpan {
public:
    constexpr QelTimeSpan() = default;
    constexpr QelTimeSpan(QelTime start, QelTime stop) : mStart(start), mStop(stop) {}

    constexpr void Set(QelTime start, QelTime stop) { mStart = start; mStop = stop; }
    constexpr void SetStart(QelTime start) { mStart = start; }
    constexpr void SetStop(QelTime stop) { mStop = stop; }
    constexpr QelTime GetStart() const { return mStart; }
    constexpr QelTime GetStop() const { return mStop; }

    // Start included, stop excluded, in either direction.
    bool IsInside(QelTime time) const;
    // The common part of two spans of the same direction; (0, 0) when there is none.
    QelTimeSpan Intersect(const QelTimeSpan& other) const;
    // In place: direction 1 keeps the earlier start and the later stop, any other value the later
    // start and the earlier stop.
    void Combine(const QelTimeSpan& other, int direction);

    friend constexpr bool operator==(const QelTimeSpan& a, const QelTimeSpan& b)
    {
        return a.mStart == b.mStart && a.mStop == b.mStop;
    }

private:
    QelTime mStart;
    QelTime mStop;
};
