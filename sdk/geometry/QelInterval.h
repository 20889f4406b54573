// A closed interval of doubles [min, max]. Empty when min > max; setting it empty writes the
// canonical (1, 0). A default interval is empty. An empty interval contains and overlaps
// everything, so callers that grow an interval start it from a value before extending it.
#pragma once

struct QelInterval {
    double min = 1.0;
    double max = 0.0;

    constexpr QelInterval() = default;
    constexpr QelInterval(double lo, double hi) : min(lo), max(hi) {}

    void SetEmpty()
    {
        min = 1.0;
        max = 0.0;
    }
    void Set(double lo, double hi)
    {
        min = lo;
        max = hi;
    }
    void Set(double v) { min = max = v; }
    bool IsEmpty() const { return min > max; }

    double Center() const { return (min + max) * 0.5; }
    // max - min, or -1 when empty.
    double Length() const;

    // Nothing on an empty interval.
    void Extend(double v);
    // An empty argument empties this; an empty this stays empty; else the union.
    void Extend(const QelInterval& other);

    bool Contains(double v, double tolerance = 0.0) const;
    bool Contains(const QelInterval& other, double tolerance = 0.0) const;
    // True when either is empty; false exactly when other.max <= min - tol or other.min >= max + tol,
    // so with tolerance 0 intervals touching at one value do not overlap.
    bool Overlaps(const QelInterval& other, double tolerance = 0.0) const;
    // 0 when empty or inside, else the distance to the nearer bound.
    double Distance(double v) const;
    // The distance between the two intervals, 0 when they overlap or either is empty.
    double Gap(const QelInterval& other) const;

    // The common part of a and b. One empty: the other. Disjoint: the gap between them when it is
    // shorter than the tolerance, else [0, 0].
    static QelInterval IntersectWithin(const QelInterval& a, const QelInterval& b, double tolerance);

    bool operator==(const QelInterval& o) const { return min == o.min && max == o.max; }
    bool operator!=(const QelInterval& o) const { return !(*this == o); }
};
