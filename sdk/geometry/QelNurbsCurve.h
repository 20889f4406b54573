// QelNurbsCurve: one NURBS curve. The control points (x, y, z, weight) live in the geometry base;
// the curve adds an order, a form, a dimension, a display step and one knot vector.
// Invariant: when the knot vector exists, GetKnotCount is its allocated length; InitControlPoints
// sizes it by the knot-count rule and SetOrder / SetForm keep it sized to the rule (prefix kept,
// new knots 0), whatever order the readers set these in. Counts and orders are bounded before
// anything is allocated, and every knot test and the evaluation stay inside the vector.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometry.h"

class QelLine;

// The curve's own form codes (the NURBS and NURBS-surface forms count the other way round).
enum QelNurbsCurveForm : int {
    kQelNurbsCurveOpen = 0,
    kQelNurbsCurveClosed = 1,
    kQelNurbsCurvePeriodic = 2,
};

class QelNurbsCurve : public QelGeometry {
public:
    static QelClassId ClassId;
    // Knots are doubles: the largest count whose byte size still fits an int.
    static constexpr int kMaxKnots = 0x7fffffff / int(sizeof(double));
    // The order before one is set.
    static constexpr int kUnsetOrder = -1;

    static QelNurbsCurve* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelNurbsCurve* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another curve: its order, step, dimension, form, knots and then the geometry's copy.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::NurbsCurve; }

    // Knot count for n control points of this order and form, in 64 bits (any unknown form counts
    // as open): open n + p, closed n + p + 1, periodic n + 2p - 1.
    static int64_t KnotCountFor(int count, int order, int form);

    // Stores the form, sizes the control points and allocates a knot vector of the rule's count
    // (contents 0; none for a count of 0 or less). False, with the curve unchanged, for a negative
    // count or a knot count beyond kMaxKnots.
    bool InitControlPoints(int count, int form);
    // The geometry base's form (points only) stays reachable; the knot vector is left as it is.
    using QelGeometryBase::InitControlPoints;

    // The knot vector's length when it exists, else the rule's count (0 when that is negative).
    int GetKnotCount() const;
    // Null before InitControlPoints; GetKnotCount entries otherwise.
    double* GetKnotVector() const { return mKnots.GetCount() > 0 ? const_cast<double*>(mKnots.GetArray()) : nullptr; }
    // -1 without control points; open n - p + 1, closed n - p + 2, periodic n.
    int GetSpanCount() const;
    // Some weight differs from 1 by more than 1e-6.
    bool IsRational() const;
    // Interior knots, taken in groups of the degree, each group of one value.
    bool IsBezier() const;
    // The first order knots equal and the last order knots equal (exact comparison).
    bool HasFullEndKnots() const;

    // Appends the evaluated points (pointsPerInterval for each knot interval, one at the end) and
    // returns how many were appended; points at negative parameters or with negative w are left out.
    int EvaluatePoints(QelArray<QelVector4>& points, int pointsPerInterval) const;
    // A new line (same name, same manager, no container) through the evaluated points, drawn in
    // order as one polyline; null when no point was evaluated.
    QelLine* TessellateCurve(int pointsPerInterval) const;

    // Frees the knot vector and restores form 0, order -1, dimension 3, step 16.
    void Reset();

    int GetForm() const { return mForm; }
    // Resizes an existing knot vector to the new form's count; false (nothing changed) when that
    // count is beyond kMaxKnots or the storage cannot be had.
    bool SetForm(int form);
    int GetOrder() const { return mOrder; }
    // -1 (unset) or 0..kMaxKnots; other values are refused. Resizes an existing knot vector as
    // SetForm does.
    bool SetOrder(int order);
    int GetDimension() const { return mDimension; }
    void SetDimension(int dimension) { mDimension = dimension; }
    int GetStep() const { return mStep; }
    void SetStep(int step) { mStep = step; }

protected:
    QelNurbsCurve(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelNurbsCurve() override;

private:
    // Resizes an existing vector to the rule's count for this order and form (prefix kept).
    bool FitKnots(int order, int form);
    void ResetMembers();

    QelArray<double> mKnots;
    int mForm = kQelNurbsCurveOpen;
    int mOrder = kUnsetOrder;
    int mDimension = 3;
    int mStep = 16;
};
