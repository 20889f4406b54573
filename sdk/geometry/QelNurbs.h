// QelNurbs: a tensor-product NURBS geometry. The control points (x, y, z, weight) form a grid of
// U count × V count in the geometry base, U running fastest. Per direction it keeps an order, a
// display step, a form and a knot vector, plus a multiplicity vector of count entries.
// Readers set the orders and then call InitControlPoints, which sizes the points and the vectors;
// the vectors are then filled in place. Orders may also change afterwards: the knot vectors are
// resized with them, so GetUKnotCount / GetVKnotCount always give the length of the vector
// (or the vector is null).
#pragma once

#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelNurbsDirection.h"

class QelNurbs : public QelGeometry {
public:
    static QelClassId ClassId;

    static QelNurbs* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelNurbs* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From a NURBS: flags, display mode, orders, steps, counts and forms, the knot and
    // multiplicity vectors, then the geometry's copy.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Nurbs; }

    // Frees the vectors; orders, counts and steps 0, forms open, display mode 4, flags off.
    // The control points are left alone.
    void Reset();

    // False, nothing changed, for a negative order or one needing more than
    // QelNurbsDirection::kMaxKnots knots; existing knot vectors follow the new knot counts.
    bool SetOrder(int uOrder, int vOrder);
    int GetUOrder() const { return mGrid.u.order; }
    int GetVOrder() const { return mGrid.v.order; }
    void SetStep(int uStep, int vStep)
    {
        mGrid.u.step = uStep;
        mGrid.v.step = vStep;
    }
    int GetUStep() const { return mGrid.u.step; }
    int GetVStep() const { return mGrid.v.step; }
    void SetSurfaceMode(int mode) { mGrid.surfaceMode = mode; }
    int GetSurfaceMode() const { return mGrid.surfaceMode; }

    // uCount × vCount control points, new knot vectors for the current orders (zeroed) and
    // multiplicity vectors of 1. False, nothing changed, for negative counts, a grid past
    // QelGeometryBase::kMaxControlPoints, knot counts past QelNurbsDirection::kMaxKnots or a
    // failed allocation.
    bool InitControlPoints(int uCount, QelNurbsForm uForm, int vCount, QelNurbsForm vForm);
    using QelGeometryBase::InitControlPoints;

    int GetUCount() const { return mGrid.u.count; }
    int GetVCount() const { return mGrid.v.count; }
    QelNurbsForm GetUForm() const { return QelNurbsForm(mGrid.u.form); }
    QelNurbsForm GetVForm() const { return QelNurbsForm(mGrid.v.form); }
    int GetUKnotCount() const { return mGrid.u.KnotCount(); }
    int GetVKnotCount() const { return mGrid.v.KnotCount(); }
    // Writable in place; null before InitControlPoints.
    double* GetUKnotVector() const { return mGrid.u.knots; }
    double* GetVKnotVector() const { return mGrid.v.knots; }
    int* GetUMultiplicityVector() const { return mGrid.u.multiplicity; }
    int* GetVMultiplicityVector() const { return mGrid.v.multiplicity; }
    // -1 without control points; else by form (see QelNurbsDirection::SpanCount).
    int GetUSpanCount() const;
    int GetVSpanCount() const;

    // Ask the native writers for a copy with U and V exchanged / with cluster indices remapped.
    void SetApplySwapUV(bool value) { mGrid.applySwapUV = value; }
    bool GetApplySwapUV() const { return mGrid.applySwapUV; }
    void SetApplySwapClusters(bool value) { mGrid.applySwapClusters = value; }
    bool GetApplySwapClusters() const { return mGrid.applySwapClusters; }

protected:
    QelNurbs(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelNurbs() override;

private:
    QelNurbsGrid mGrid;
};
