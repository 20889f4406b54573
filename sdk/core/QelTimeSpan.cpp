#include "sdk/core/QelTimeSpan.h"

#include <algorithm>

bool QelTimeSpan::IsInside(QelTime time) const
{
    if (mStop >= mStart) return mStart <= time && time < mStop;
    return mStop <= time && time < mStart;
}

QelTimeSpan QelTimeSpan::Intersect(const QelTimeSpan& other) const
{
    const bool forward = mStop >= mStart;
    if (forward != (other.mStop >= other.mStart)) return QelTimeSpan();
    if (forward) {
        const QelTime start = std::max(mStart, other.mStart);
        const QelTime stop = std::min(mStop, other.mStop);
        return start <= stop ? QelTimeSpan(start, stop) : QelTimeSpan();
    }
    const QelTime start = std::min(mStart, other.mStart);
    const QelTime stop = std::max(mStop, other.mStop);
    return start >= stop ? QelTimeSpan(start, stop) : QelTimeSpan();
}

void QelTimeSpan::Combine(const QelTimeSpan& other, int direction)
{
    if (direction == 1) {
        mStart = std::min(mStart, other.mStart);
        mStop = std::max(mStop, other.mStop);
    } else {
        mStart = std::max(mStart, other.mStart);
        mStop = std::min(mStop, other.mStop);
    }
}
