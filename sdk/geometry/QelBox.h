// Axis-aligned boxes in 2D and 3D. A box is empty when min.x > max.x (only x is tested); setting
// it empty writes the canonical (1, 1[, 1])-(0, 0[, 0]). A default box is empty. Extending an
// empty box by a point leaves it empty: start a box from a point or from its corners first.
#pragma once

#include "sdk/geometry/QelPoint.h"

struct QelBox2d {
    QelPoint2d min{1.0, 1.0};
    QelPoint2d max{0.0, 0.0};

    constexpr QelBox2d() = default;
    constexpr explicit QelBox2d(const QelPoint2d& p) : min(p), max(p) {}
    constexpr explicit QelBox2d(const QelPoint2f& p) : min(p.x, p.y), max(p.x, p.y) {}
    constexpr QelBox2d(double x, double y) : min(x, y), max(x, y) {}
    // The given corners, taken as they are.
    static constexpr QelBox2d FromCorners(const QelPoint2d& lo, const QelPoint2d& hi)
    {
        QelBox2d box;
        box.min = lo;
        box.max = hi;
        return box;
    }
    // The box of p extended by q.
    static QelBox2d FromPoints(const QelPoint2d& p, const QelPoint2d& q);

    void SetEmpty();
    bool IsEmpty() const { return min.x > max.x; }

    QelPoint2d Center() const;
    void GetMinMax(QelPoint2d& lo, QelPoint2d& hi) const;
    const QelPoint2d& GetMax() const { return max; }
    // max - min per axis, or (-1, -1) when empty.
    QelPoint2d Size() const;
    // -1 when empty.
    double Area() const;

    // Nothing on an empty box.
    void Extend(const QelPoint2d& p);
    void Extend(double x, double y);
    void Extend(const QelPoint2f& p);
    // An empty argument empties this; an empty this stays empty; else the union.
    void Extend(const QelBox2d& other);
    // An empty argument changes nothing; an empty this takes the argument; else the common part
    // (which may come out empty).
    void Intersect(const QelBox2d& other);
    static QelBox2d IntersectWithin(const QelBox2d& a, const QelBox2d& b, double tolerance);

    bool Contains(const QelPoint2d& p, double tolerance = 0.0) const;
    bool Contains(const QelBox2d& other, double tolerance = 0.0) const;
    bool Overlaps(const QelBox2d& other, double tolerance = 0.0) const;
    // 0 when empty or the point is inside; else the distance to the nearest point of the box.
    double Distance(const QelPoint2d& p) const;
    double Distance(const QelBox2d& other) const;

    // Sum of 1 (x < min.x), else 2 (x > max.x), and 4 (y < min.y), else 8 (y > max.y). The
    // boundary is inside; emptiness is not tested.
    int OutCode(const QelPoint2d& p) const;
    // Quick segment test: 0 the segment p-q cannot meet the box; 1 wholly inside; 2 one end
    // inside; 3 crosses from one side to the opposite one; 4 undecided (an exact test is needed).
    int ClassifySegment(const QelPoint2d& p, const QelPoint2d& q) const;
    // Slab test of the ray origin + t*direction for tMin < t < tMax; an empty box answers true.
    bool IsHitByRay(const QelPoint2d& origin, const QelPoint2d& direction, double tMin, double tMax) const;

    bool operator==(const QelBox2d& o) const { return min == o.min && max == o.max; }
    bool operator!=(const QelBox2d& o) const { return !(*this == o); }
    bool IsEqual(const QelBox2d& o, double tolerance) const;
};

struct QelBox3d {
    QelPoint3d min{1.0, 1.0, 1.0};
    QelPoint3d max{0.0, 0.0, 0.0};

    constexpr QelBox3d() = default;
    constexpr explicit QelBox3d(const QelPoint3d& p) : min(p), max(p) {}
    constexpr explicit QelBox3d(const QelPoint3f& p) : min(p), max(p) {}
    constexpr QelBox3d(double x, double y, double z) : min(x, y, z), max(x, y, z) {}
    static constexpr QelBox3d FromCorners(const QelPoint3d& lo, const QelPoint3d& hi)
    {
        QelBox3d box;
        box.min = lo;
        box.max = hi;
        return box;
    }

    void SetEmpty();
    bool IsEmpty() const { return min.x > max.x; }

    QelPoint3d Center() const;
    void GetMinMax(QelPoint3d& lo, QelPoint3d& hi) const;
    // max - min per axis, or (-1, -1, -1) when empty.
    QelPoint3d Size() const;
    // -1 when empty.
    double Volume() const;

    void Extend(const QelPoint3d& p);
    void Extend(double x, double y, double z);
    void Extend(const QelPoint3f& p);
    void Extend(const QelBox3d& other);
    static QelBox3d IntersectWithin(const QelBox3d& a, const QelBox3d& b, double tolerance);

    bool Contains(const QelPoint3d& p, double tolerance = 0.0) const;
    bool Contains(const QelBox3d& other, double tolerance = 0.0) const;
    bool Overlaps(const QelBox3d& other, double tolerance = 0.0) const;
    double Distance(const QelPoint3d& p) const;
    double Distance(const QelBox3d& other) const;

    bool operator==(const QelBox3d& o) const { return min == o.min && max == o.max; }
    bool operator!=(const QelBox3d& o) const { return !(*this == o); }
    bool IsEqual(const QelBox3d& o, double tolerance) const;
};
