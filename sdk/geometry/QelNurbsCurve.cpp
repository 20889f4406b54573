#include "sdk/geometry/QelNurbsCurve.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelNurbsBasis.h"
#include "sdk/geometry/QelNurbsDirection.h"
#include "sdk/object/QelManager.h"

#include <cmath>
#include <cstring>
#include <new>

QelClassId QelNurbsCurve::ClassId;

QelNurbsCurve* QelNurbsCurve::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelNurbsCurve*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelNurbsCurve* QelNurbsCurve::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelNurbsCurve*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelNurbsCurve::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelNurbsCurve));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelNurbsCurve(manager, name), source);
}

QelNurbsCurve::~QelNurbsCurve() { mKnots.Clear(); }

// ---- object interface ----

QelObject& QelNurbsCurve::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelNurbsCurve& source = static_cast<const QelNurbsCurve&>(other);
    ResetMembers();
    mOrder = source.mOrder;
    mStep = source.mStep;
    mDimension = source.mDimension;
    mForm = source.mForm;
    // The other's vector is taken at its own length (it may have been sized before its points).
    if (InitControlPoints(source.GetControlPointsCount(), source.mForm)) mKnots = source.mKnots;
    return QelGeometry::Copy(other);
}

void QelNurbsCurve::Construct(const QelObject* source)
{
    QelGeometry::Construct(source);
    ResetMembers();
}

void QelNurbsCurve::Destruct(bool recursive)
{
    ResetMembers();
    QelGeometry::Destruct(recursive);
}

void QelNurbsCurve::Reset() { ResetMembers(); }

void QelNurbsCurve::ResetMembers()
{
    mKnots.Clear();
    mForm = kQelNurbsCurveOpen;
    mOrder = kUnsetOrder;
    mDimension = 3;
    mStep = 16;
}

// ---- knots ----

namespace {

// The same rules as the NURBS directions, whose form codes run the other way round.
int NurbsCurveDirectionForm(int form)
{
    switch (form) {
    case kQelNurbsCurveClosed:
        return kQelNurbsClosed;
    case kQelNurbsCurvePeriodic:
        return kQelNurbsPeriodic;
    default:
        return kQelNurbsOpen;
    }
}

} // namespace

int64_t QelNurbsCurve::KnotCountFor(int count, int order, int form)
{
    return QelNurbsDirection::KnotCountFor(NurbsCurveDirectionForm(form), order, count);
}

bool QelNurbsCurve::InitControlPoints(int count, int form)
{
    if (count < 0 || count > kMaxControlPoints) return false;
    const int64_t knotCount = KnotCountFor(count, mOrder, form);
    if (knotCount > kMaxKnots) return false;
    QelArray<double> knots;
    if (knotCount > 0 && !knots.Resize(int(knotCount))) return false;
    if (!QelGeometryBase::InitControlPoints(count)) return false;
    mForm = form;
    mKnots = static_cast<QelArray<double>&&>(knots);
    return true;
}

int QelNurbsCurve::GetKnotCount() const
{
    if (mKnots.GetCount() > 0) return mKnots.GetCount();
    const int64_t count = KnotCountFor(GetControlPointsCount(), mOrder, mForm);
    // Orders and control points are both bounded, so the rule stays within an int.
    return count > 0 ? int(count) : 0;
}

bool QelNurbsCurve::FitKnots(int order, int form)
{
    if (mKnots.GetCount() == 0) return true;
    const int64_t wanted = KnotCountFor(GetControlPointsCount(), order, form);
    if (wanted > kMaxKnots) return false;
    if (wanted <= 0) {
        mKnots.Clear();
        return true;
    }
    const int kept = mKnots.GetCount();
    if (!mKnots.Resize(int(wanted))) return false;
    // Resize zero-fills only past the old capacity; the count and capacity are equal here, but
    // the new tail is cleared explicitly so that this never depends on it.
    if (wanted > kept)
        std::memset(static_cast<void*>(mKnots.GetArray() + kept), 0, size_t(wanted - kept) * sizeof(double));
    return true;
}

bool QelNurbsCurve::SetOrder(int order)
{
    if (order < kUnsetOrder || order > kMaxKnots) return false;
    if (!FitKnots(order, mForm)) return false;
    mOrder = order;
    return true;
}

bool QelNurbsCurve::SetForm(int form)
{
    if (!FitKnots(mOrder, form)) return false;
    mForm = form;
    return true;
}

int QelNurbsCurve::GetSpanCount() const
{
    QelNurbsDirection shape;
    shape.count = GetControlPointsCount();
    if (shape.count <= 0) return -1;
    shape.order = mOrder;
    shape.form = NurbsCurveDirectionForm(mForm);
    return shape.SpanCount();
}

bool QelNurbsCurve::IsRational() const
{
    const QelVector4* points = GetControlPoints();
    const int count = GetControlPointsCount();
    for (int i = 0; points && i < count; ++i)
        if (std::fabs(points[i].w - 1.0) > 1e-6) return true;
    return false;
}

bool QelNurbsCurve::IsBezier() const
{
    const int degree = mOrder - 1;
    const int count = mKnots.GetCount();
    if (degree < 1 || count < 2 || (count - 2) % degree != 0) return false;
    const double* knots = mKnots.GetArray();
    for (int first = 1; first + degree - 1 <= count - 2; first += degree)
        for (int i = first + 1; i < first + degree; ++i)
            if (knots[i] != knots[i - 1]) return false;
    return true;
}

bool QelNurbsCurve::HasFullEndKnots() const
{
    const int count = mKnots.GetCount();
    const int order = mOrder;
    // A vector shorter than the order has no full ends to compare.
    if (count <= 0 || order <= 0 || order > count) return false;
    const double* knots = mKnots.GetArray();
    for (int i = 1; i < order; ++i)
        if (knots[i] != knots[0]) return false;
    const double last = knots[count - 1];
    for (int i = count - order; i < count - 1; ++i)
        if (knots[i] != last) return false;
    return true;
}

// ---- evaluation ----

int QelNurbsCurve::EvaluatePoints(QelArray<QelVector4>& points, int pointsPerInterval) const
{
    const int controlCount = GetControlPointsCount();
    const QelVector4* controls = GetControlPoints();
    const int knotCount = mKnots.GetCount();
    if (!controls || controlCount <= 0 || knotCount <= 0 || mOrder < 1) return 0;

    int64_t effective = controlCount;
    if (mForm == kQelNurbsCurveClosed) effective += 1;
    else if (mForm == kQelNurbsCurvePeriodic) effective += mOrder - 1;
    const int64_t wanted = effective + 1;
    const int used = wanted < knotCount ? int(wanted) : knotCount;
    const double* knots = mKnots.GetArray();
    // The point routine takes the effective count as its last span: the end parameter falls in
    // that (empty) span, where the last basis value picks the closing control point.
    const int lastSpan = int(effective < INT32_MAX ? effective : INT32_MAX);

    int appended = 0;
    for (int t = 0; t < used;) {
        const double u = knots[t];
        int next = t + 1;
        while (next < used && knots[next] == u) ++next;
        // The final run, the one that reaches the last used knot, gives the end point only.
        const bool last = next >= used;
        const int count = last ? 1 : pointsPerInterval;
        const double w = last ? u : knots[next];
        for (int j = 0; j < count; ++j) {
            const double parameter = u + double(j) * (w - u) / double(count);
            if (parameter < 0.0) continue;
            double out[4];
            QelNurbsCurvePoint(lastSpan, controlCount, mForm, mOrder - 1, parameter, knots, knotCount,
                               controls[0].Buffer(), out);
            if (out[3] < 0.0) continue;
            if (points.Add(QelVector4(out[0], out[1], out[2], out[3])) < 0) return appended;
            ++appended;
        }
        t = next;
    }
    return appended;
}

QelLine* QelNurbsCurve::TessellateCurve(int pointsPerInterval) const
{
    QelArray<QelVector4> points;
    const int count = EvaluatePoints(points, pointsPerInterval);
    if (count <= 0) return nullptr;
    QelLine* line = QelLine::Create(GetManager(), GetName());
    if (!line) return nullptr;
    if (!line->SetControlPointCount(count) || !line->SetIndexArraySize(count)) {
        line->Destroy();
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        line->SetControlPointAt(points[i], i);
        line->SetPointIndexAt(i, i, false);
    }
    line->AddEndPoint(count - 1);
    return line;
}
