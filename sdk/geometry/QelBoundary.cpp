#include "sdk/geometry/QelBoundary.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelAttributeProperty.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr QelAttributePropertyRow kBoundaryOuterRow = {"OuterBoundary", kQelDataTypeBool, kQelValueBool,
                                                       {0.0, 0.0, 0.0}, false, nullptr, 0, false, 0.0, 0.0};
struct BoundaryPropertyRow {
    QelAttributePropertyRow row;
    QelProperty QelBoundary::*member;
};
constexpr BoundaryPropertyRow kBoundaryProperties[] = {{kBoundaryOuterRow, &QelBoundary::OuterBoundary}};
thread_local QelPropertyRowIds<1> gBoundaryRowIds;

// The double-precision epsilon: how close to vertical a segment must be to count as vertical.
constexpr double kBoundaryEpsilon = 2.220446049250313e-16;

bool BoundaryIsVertical(const QelVector4& from, const QelVector4& to)
{
    return std::fabs(to.x - from.x) <= kBoundaryEpsilon;
}

bool BoundaryWithin(double value, double a, double b)
{
    return value >= std::min(a, b) && value <= std::max(a, b);
}

} // namespace

QelClassId QelBoundary::ClassId;

QelBoundary* QelBoundary::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelBoundary*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelBoundary* QelBoundary::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelBoundary*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelBoundary::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelBoundary));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelBoundary(manager, name), source);
}

QelBoundary::~QelBoundary() { OuterBoundary = QelProperty(); }

// ---- object interface ----

QelObject& QelBoundary::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    ClearCurves();
    return QelGeometry::Copy(other);
}

void QelBoundary::ConstructProperties(bool first)
{
    QelGeometry::ConstructProperties(first);
    QelDeclareAttributeRows(this, kBoundaryProperties, gBoundaryRowIds, first);
}

void QelBoundary::Reset()
{
    if (OuterBoundary.IsValid()) OuterBoundary.Set(false);
}

// ---- curves ----

bool QelBoundary::AddCurve(QelNurbsCurve* curve)
{
    return curve && GetRootProperty().ConnectSourceObject(curve);
}

int QelBoundary::GetCurveCount() const { return GetSourceObjectCount<QelNurbsCurve>(); }

QelNurbsCurve* QelBoundary::GetCurve(int index)
{
    return index >= 0 && index < GetCurveCount() ? GetSourceObject<QelNurbsCurve>(index) : nullptr;
}

const QelNurbsCurve* QelBoundary::GetCurve(int index) const
{
    return index >= 0 && index < GetCurveCount() ? GetSourceObject<QelNurbsCurve>(index) : nullptr;
}

void QelBoundary::ClearCurves()
{
    for (int i = GetCurveCount() - 1; i >= 0; --i)
        if (QelNurbsCurve* curve = GetCurve(i)) curve->Destroy(false);
}

void QelBoundary::CopyCurves(const QelBoundary& other)
{
    if (&other == this) return;
    const int count = other.GetCurveCount();
    for (int i = 0; i < count; ++i) {
        const QelNurbsCurve* curve = other.GetCurve(i);
        QelObject* clone = curve ? curve->Clone(0, nullptr, nullptr) : nullptr;
        QelNurbsCurve* cloned = QelCast<QelNurbsCurve>(clone);
        if (!cloned || !AddCurve(cloned)) {
            if (clone) clone->Destroy(false);
        }
    }
}

// ---- shape queries ----

bool QelBoundary::IsValid(bool checkConnectivity) const
{
    const int count = GetCurveCount();
    for (int i = 0; i < count; ++i) {
        const QelNurbsCurve* curve = GetCurve(i);
        if (!curve || curve->GetDimension() != 2) return false;
    }
    if (count == 0) return false;
    if (count == 1) return GetCurve(0)->GetForm() != kQelNurbsCurveOpen;
    for (int i = 0; i < count; ++i)
        if (GetCurve(i)->GetForm() != kQelNurbsCurveOpen) return false;
    if (!checkConnectivity) return true;
    for (int i = 0; i < count; ++i) {
        const QelNurbsCurve* curve = GetCurve(i);
        const QelNurbsCurve* next = GetCurve((i + 1) % count);
        if (!curve->HasFullEndKnots() || !next->HasFullEndKnots()) continue;
        const QelVector4 end = curve->GetControlPointAt(curve->GetControlPointsCount() - 1);
        if (end != next->GetControlPointAt(0)) return false;
    }
    return true;
}

bool QelBoundary::IsCounterClockwise() const
{
    QelArray<QelVector4> points;
    const int curveCount = GetCurveCount();
    for (int c = 0; c < curveCount; ++c) {
        const QelNurbsCurve* curve = GetCurve(c);
        const QelVector4* controls = curve ? curve->GetControlPoints() : nullptr;
        const int count = controls ? curve->GetControlPointsCount() : 0;
        for (int i = 0; i < count; ++i)
            if (points.Add(controls[i]) < 0) return false;
    }
    const int n = points.GetCount();
    if (n == 0) return false;

    int d = 0;
    for (int i = 1; i < n; ++i)
        if (points[i].x > points[d].x) d = i;
    const double x = points[d].x;
    int f = (d + n - 1) % n;
    for (int steps = 0; steps < n && points[f].x == x; ++steps) f = (f + n - 1) % n;
    int g = (d + 1) % n;
    for (int steps = 0; steps < n && points[g].x == x; ++steps) g = (g + 1) % n;
    if (points[f].x == x && points[g].x == x) return false;

    const QelVector4 a = points[f] - points[d];
    const QelVector4 b = points[g] - points[d];
    return a.x * b.y - a.y * b.x <= 0.0;
}

bool QelBoundary::SegmentsIntersect(const QelVector4& a, const QelVector4& b, const QelVector4& e,
                                    const QelVector4& f)
{
    QelVector4 first = b - a;
    QelVector4 second = f - e;
    first.Normalize();
    second.Normalize();
    if (second == first || second == -first) return false;

    // Both upright yet not parallel (they differ in z): no single crossing in the plane.
    if (BoundaryIsVertical(a, b) && BoundaryIsVertical(e, f)) return false;
    double x;
    double y;
    if (BoundaryIsVertical(a, b)) {
        x = b.x;
        y = e.y + (f.y - e.y) / (f.x - e.x) * (x - e.x);
    } else if (BoundaryIsVertical(e, f)) {
        x = f.x;
        y = a.y + (b.y - a.y) / (b.x - a.x) * (x - a.x);
    } else {
        const double slope1 = (b.y - a.y) / (b.x - a.x);
        const double slope2 = (f.y - e.y) / (f.x - e.x);
        // Directions that differ only in z still have the same slope in the plane.
        if (slope1 == slope2) return false;
        const double intercept1 = a.y - slope1 * a.x;
        const double intercept2 = e.y - slope2 * e.x;
        x = (intercept2 - intercept1) / (slope1 - slope2);
        y = slope2 * x + intercept2;
    }
    return BoundaryWithin(x, a.x, b.x) && BoundaryWithin(x, e.x, f.x) && BoundaryWithin(y, a.y, b.y) &&
           BoundaryWithin(y, e.y, f.y);
}

bool QelBoundary::IsPointInside(const QelVector4& point) const
{
    int crossings = 0;
    const int curveCount = GetCurveCount();
    for (int c = 0; c < curveCount; ++c) {
        const QelNurbsCurve* curve = GetCurve(c);
        const QelVector4* controls = curve ? curve->GetControlPoints() : nullptr;
        const int count = controls ? curve->GetControlPointsCount() : 0;
        for (int k = 1; k < count; ++k) {
            const QelVector4& q = controls[k - 1];
            const QelVector4& r = controls[k];
            QelVector4 top = point;
            top.y = std::max(std::max(q.y, r.y), point.y) + 1.0;
            const bool onVerticalEdge = std::fabs(r.x - q.x) <= kBoundaryEpsilon &&
                                        std::fabs(r.x - point.x) <= kBoundaryEpsilon &&
                                        BoundaryWithin(point.y, q.y, r.y);
            if (SegmentsIntersect(point, top, q, r) || onVerticalEdge) ++crossings;
        }
    }
    return crossings % 2 == 1;
}

QelVector4& QelBoundary::GetInteriorPoint(QelVector4& point) const
{
    const int curveCount = GetCurveCount();
    if (curveCount == 0) return point;
    const QelNurbsCurve* firstCurve = GetCurve(0);
    const QelNurbsCurve* lastCurve = GetCurve(curveCount - 1);
    const int firstCount = firstCurve->GetControlPointsCount();
    const int lastCount = lastCurve->GetControlPointsCount();
    if (firstCount < 2 || lastCount < 2) return point;

    const QelVector4 origin = firstCurve->GetControlPointAt(0);
    QelVector4 s = firstCurve->GetControlPointAt(1) - origin;
    QelVector4 e = lastCurve->GetControlPointAt(lastCount - 2) - lastCurve->GetControlPointAt(lastCount - 1);
    s.Normalize();
    e.Normalize();
    QelVector4 bisector = (s + e) / 2.0;
    bisector.Normalize();
    bisector.w = 0.0;
    if (s == e || s == -e) {
        // The legs are in line: step off sideways instead.
        if (std::fabs(s.x) <= kBoundaryEpsilon)
            bisector.Set(1.0, 0.0, 0.0, 0.0);
        else
            bisector.Set(-s.y, s.x, bisector.z, 0.0);
    }
    point = origin + bisector * 0.01;
    if (!IsPointInside(point)) point = origin - bisector * 0.01;
    return point;
}
