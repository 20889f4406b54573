#include "sdk/geometry/QelInterval.h"

double QelInterval::Length() const { return IsEmpty() ? -1.0 : max - min; }

void QelInterval::Extend(double v)
{
    if (IsEmpty()) return;
    if (v < min) min = v;
    if (v > max) max = v;
}

void QelInterval::Extend(const QelInterval& other)
{
    if (other.IsEmpty()) {
        SetEmpty();
        return;
    }
    if (IsEmpty()) return;
    if (other.min < min) min = other.min;
    if (other.max > max) max = other.max;
}

bool QelInterval::Contains(double v, double tolerance) const
{
    if (IsEmpty()) return true;
    return min - tolerance <= v && v <= max + tolerance;
}

bool QelInterval::Contains(const QelInterval& other, double tolerance) const
{
    if (IsEmpty()) return true;
    if (other.IsEmpty()) return false;
    return other.min >= min - tolerance && other.max <= max + tolerance;
}

bool QelInterval::Overlaps(const QelInterval& other, double tolerance) const
{
    if (IsEmpty() || other.IsEmpty()) return true;
    return !(other.max <= min - tolerance || other.min >= max + tolerance);
}

double QelInterval::Distance(double v) const
{
    if (IsEmpty()) return 0.0;
    if (v < min) return min - v;
    if (v > max) return v - max;
    return 0.0;
}

double QelInterval::Gap(const QelInterval& other) const
{
    if (IsEmpty() || other.IsEmpty()) return 0.0;
    const double gap = min < other.min ? other.min - max : min - other.max;
    return gap < 0.0 ? 0.0 : gap;
}

QelInterval QelInterval::IntersectWithin(const QelInterval& a, const QelInterval& b, double tolerance)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const double lo = a.min > b.min ? a.min : b.min;
    const double hi = a.max < b.max ? a.max : b.max;
    if (lo <= hi) return {lo, hi};
    if (lo - hi < tolerance) return {hi, lo};
    return {0.0, 0.0};
}
