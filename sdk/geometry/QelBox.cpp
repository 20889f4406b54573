#include "sdk/geometry/QelBox.h"

#include "sdk/geometry/QelInterval.h"

#include "sdk/geometry/QelGeomTolerance.h"

#include <cmath>
#include <limits>

namespace {


// Nearest-point distance along one axis (0 inside).
double AxisDistance(double q, double lo, double hi)
{
    if (q < lo) return lo - q;
    if (q > hi) return q - hi;
    return 0.0;
}

} // namespace

// ---- QelBox2d

QelBox2d QelBox2d::FromPoints(const QelPoint2d& p, const QelPoint2d& q)
{
    QelBox2d box(p);
    box.Extend(q);
    return box;
}

void QelBox2d::SetEmpty()
{
    min.Set(1.0, 1.0);
    max.Set(0.0, 0.0);
}

QelPoint2d QelBox2d::Center() const { return QelMidpoint(min, max); }

void QelBox2d::GetMinMax(QelPoint2d& lo, QelPoint2d& hi) const
{
    lo = min;
    hi = max;
}

QelPoint2d QelBox2d::Size() const
{
    if (IsEmpty()) return {-1.0, -1.0};
    return max - min;
}

double QelBox2d::Area() const
{
    if (IsEmpty()) return -1.0;
    const QelPoint2d s = Size();
    return s.x * s.y;
}

void QelBox2d::Extend(const QelPoint2d& p) { Extend(p.x, p.y); }
void QelBox2d::Extend(const QelPoint2f& p) { Extend(double(p.x), double(p.y)); }

void QelBox2d::Extend(double x, double y)
{
    if (IsEmpty()) return;
    if (x < min.x) min.x = x;
    if (x > max.x) max.x = x;
    if (y < min.y) min.y = y;
    if (y > max.y) max.y = y;
}

void QelBox2d::Extend(const QelBox2d& other)
{
    if (other.IsEmpty()) {
        SetEmpty();
        return;
    }
    if (IsEmpty()) return;
    Extend(other.min);
    Extend(other.max);
}

void QelBox2d::Intersect(const QelBox2d& other)
{
    if (other.IsEmpty()) return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    if (other.min.x > min.x) min.x = other.min.x;
    if (other.min.y > min.y) min.y = other.min.y;
    if (other.max.x < max.x) max.x = other.max.x;
    if (other.max.y < max.y) max.y = other.max.y;
}

QelBox2d QelBox2d::IntersectWithin(const QelBox2d& a, const QelBox2d& b, double tolerance)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const QelInterval x = QelInterval::IntersectWithin({a.min.x, a.max.x}, {b.min.x, b.max.x}, tolerance);
    const QelInterval y = QelInterval::IntersectWithin({a.min.y, a.max.y}, {b.min.y, b.max.y}, tolerance);
    return FromCorners({x.min, y.min}, {x.max, y.max});
}

bool QelBox2d::Contains(const QelPoint2d& p, double tolerance) const
{
    if (IsEmpty()) return true;
    return p.x >= min.x - tolerance && p.x <= max.x + tolerance && p.y >= min.y - tolerance &&
           p.y <= max.y + tolerance;
}

bool QelBox2d::Contains(const QelBox2d& other, double tolerance) const
{
    if (IsEmpty()) return true;
    if (other.IsEmpty()) return false;
    return other.min.x >= min.x - tolerance && other.max.x <= max.x + tolerance && other.min.y >= min.y - tolerance &&
           other.max.y <= max.y + tolerance;
}

bool QelBox2d::Overlaps(const QelBox2d& other, double tolerance) const
{
    if (IsEmpty() || other.IsEmpty()) return true;
    if (other.max.x <= min.x - tolerance || other.min.x >= max.x + tolerance) return false;
    if (other.max.y <= min.y - tolerance || other.min.y >= max.y + tolerance) return false;
    return true;
}

double QelBox2d::Distance(const QelPoint2d& p) const
{
    if (IsEmpty()) return 0.0;
    const double dx = AxisDistance(p.x, min.x, max.x);
    const double dy = AxisDistance(p.y, min.y, max.y);
    return std::sqrt(dx * dx + dy * dy);
}

double QelBox2d::Distance(const QelBox2d& other) const
{
    const double gx = QelInterval(min.x, max.x).Gap({other.min.x, other.max.x});
    const double gy = QelInterval(min.y, max.y).Gap({other.min.y, other.max.y});
    return std::sqrt(gx * gx + gy * gy);
}

int QelBox2d::OutCode(const QelPoint2d& p) const
{
    int code = 0;
    if (p.x < min.x)
        code = 1;
    else if (p.x > max.x)
        code = 2;
    if (p.y < min.y)
        code += 4;
    else if (p.y > max.y)
        code += 8;
    return code;
}

int QelBox2d::ClassifySegment(const QelPoint2d& p, const QelPoint2d& q) const
{
    const int c1 = OutCode(p);
    const int c2 = OutCode(q);
    if (c1 & c2) return 0;
    if (c1 == 0) return c2 == 0 ? 1 : 2;
    if (c2 == 0) return 2;
    if ((c1 == 1 && c2 == 2) || (c1 == 2 && c2 == 1) || (c1 == 4 && c2 == 8) || (c1 == 8 && c2 == 4)) return 3;
    return 4;
}

bool QelBox2d::IsHitByRay(const QelPoint2d& origin, const QelPoint2d& direction, double tMin, double tMax) const
{
    if (IsEmpty()) return true;
    const double origins[2] = {origin.x, origin.y};
    const double directions[2] = {direction.x, direction.y};
    const double lows[2] = {min.x, min.y};
    const double highs[2] = {max.x, max.y};
    double tNear = -std::numeric_limits<double>::infinity();
    double tFar = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(directions[axis]) < QelGeomTolerance::Linear) {
            // Parallel to this slab: the ray stays at the origin's coordinate, which must lie in it.
            if (origins[axis] < lows[axis] || origins[axis] > highs[axis]) return false;
            continue;
        }
        const double inverse = 1.0 / directions[axis];
        const double nearT = inverse * ((inverse >= 0.0 ? lows[axis] : highs[axis]) - origins[axis]);
        const double farT = inverse * ((inverse >= 0.0 ? highs[axis] : lows[axis]) - origins[axis]);
        if (nearT > tFar || tNear > farT) return false;
        if (nearT > tNear) tNear = nearT;
        if (farT < tFar) tFar = farT;
    }
    return tMax > tNear && tMin < tFar;
}

bool QelBox2d::IsEqual(const QelBox2d& o, double tolerance) const
{
    return min.IsEqual(o.min, tolerance) && max.IsEqual(o.max, tolerance);
}

// ---- QelBox3d

void QelBox3d::SetEmpty()
{
    min = {1.0, 1.0, 1.0};
    max = {0.0, 0.0, 0.0};
}

QelPoint3d QelBox3d::Center() const { return QelMidpoint(min, max); }

void QelBox3d::GetMinMax(QelPoint3d& lo, QelPoint3d& hi) const
{
    lo = min;
    hi = max;
}

QelPoint3d QelBox3d::Size() const
{
    if (IsEmpty()) return {-1.0, -1.0, -1.0};
    return max - min;
}

double QelBox3d::Volume() const
{
    if (IsEmpty()) return -1.0;
    const QelPoint3d s = Size();
    return s.x * s.y * s.z;
}

void QelBox3d::Extend(const QelPoint3d& p) { Extend(p.x, p.y, p.z); }
void QelBox3d::Extend(const QelPoint3f& p) { Extend(double(p.x), double(p.y), double(p.z)); }

void QelBox3d::Extend(double x, double y, double z)
{
    if (IsEmpty()) return;
    if (x < min.x) min.x = x;
    if (x > max.x) max.x = x;
    if (y < min.y) min.y = y;
    if (y > max.y) max.y = y;
    if (z < min.z) min.z = z;
    if (z > max.z) max.z = z;
}

void QelBox3d::Extend(const QelBox3d& other)
{
    if (other.IsEmpty()) {
        SetEmpty();
        return;
    }
    if (IsEmpty()) return;
    Extend(other.min);
    Extend(other.max);
}

QelBox3d QelBox3d::IntersectWithin(const QelBox3d& a, const QelBox3d& b, double tolerance)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const QelInterval x = QelInterval::IntersectWithin({a.min.x, a.max.x}, {b.min.x, b.max.x}, tolerance);
    const QelInterval y = QelInterval::IntersectWithin({a.min.y, a.max.y}, {b.min.y, b.max.y}, tolerance);
    const QelInterval z = QelInterval::IntersectWithin({a.min.z, a.max.z}, {b.min.z, b.max.z}, tolerance);
    return FromCorners({x.min, y.min, z.min}, {x.max, y.max, z.max});
}

bool QelBox3d::Contains(const QelPoint3d& p, double tolerance) const
{
    if (IsEmpty()) return true;
    return p.x >= min.x - tolerance && p.x <= max.x + tolerance && p.y >= min.y - tolerance &&
           p.y <= max.y + tolerance && p.z >= min.z - tolerance && p.z <= max.z + tolerance;
}

bool QelBox3d::Contains(const QelBox3d& other, double tolerance) const
{
    if (IsEmpty()) return true;
    if (other.IsEmpty()) return false;
    return Contains(other.min, tolerance) && Contains(other.max, tolerance);
}

bool QelBox3d::Overlaps(const QelBox3d& other, double tolerance) const
{
    if (IsEmpty() || other.IsEmpty()) return true;
    if (other.max.x <= min.x - tolerance || other.min.x >= max.x + tolerance) return false;
    if (other.max.y <= min.y - tolerance || other.min.y >= max.y + tolerance) return false;
    if (other.max.z <= min.z - tolerance || other.min.z >= max.z + tolerance) return false;
    return true;
}

double QelBox3d::Distance(const QelPoint3d& p) const
{
    if (IsEmpty()) return 0.0;
    const double dx = AxisDistance(p.x, min.x, max.x);
    const double dy = AxisDistance(p.y, min.y, max.y);
    const double dz = AxisDistance(p.z, min.z, max.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double QelBox3d::Distance(const QelBox3d& other) const
{
    const double gx = QelInterval(min.x, max.x).Gap({other.min.x, other.max.x});
    const double gy = QelInterval(min.y, max.y).Gap({other.min.y, other.max.y});
    const double gz = QelInterval(min.z, max.z).Gap({other.min.z, other.max.z});
    return std::sqrt(gx * gx + gy * gy + gz * gz);
}

bool QelBox3d::IsEqual(const QelBox3d& o, double tolerance) const
{
    return min.IsEqual(o.min, tolerance) && max.IsEqual(o.max, tolerance);
}
