// QelNurbsSurface: the NURBS surface geometry, a near twin of QelNurbs (no multiplicity vectors,
// a flip-normals flag) that also holds nodes as source objects of its root property; they are
// cloned with the surface. Its GetNodeCount / GetNode answer those source nodes and hide the
// node-attribute forms (the nodes holding the surface) when called through this class.
// Knot vectors are null or exactly GetUKnotCount() / GetVKnotCount() long, as for QelNurbs.
#pragma once

#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelNurbsDirection.h"

class QelNode;

class QelNurbsSurface : public QelGeometry {
public:
    static QelClassId ClassId;

    static QelNurbsSurface* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelNurbsSurface* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From a NURBS surface: flags, display mode, orders, steps, counts, forms and knots; this
    // surface's nodes are disconnected and a clone of each of the other's is connected; then
    // the geometry's copy.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::NurbsSurface; }

    // Frees the knot vectors; orders, counts and steps 0, forms open, display mode 4, flags off.
    // The control points and nodes are left alone.
    void Reset();

    // As QelNurbs::SetOrder.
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

    // As QelNurbs::InitControlPoints, without multiplicity vectors.
    bool InitControlPoints(int uCount, QelNurbsForm uForm, int vCount, QelNurbsForm vForm);
    using QelGeometryBase::InitControlPoints;

    int GetUCount() const { return mGrid.u.count; }
    int GetVCount() const { return mGrid.v.count; }
    QelNurbsForm GetUForm() const { return QelNurbsForm(mGrid.u.form); }
    QelNurbsForm GetVForm() const { return QelNurbsForm(mGrid.v.form); }
    int GetUKnotCount() const { return mGrid.u.KnotCount(); }
    int GetVKnotCount() const { return mGrid.v.KnotCount(); }
    double* GetUKnotVector() const { return mGrid.u.knots; }
    double* GetVKnotVector() const { return mGrid.v.knots; }
    int GetUSpanCount() const;
    int GetVSpanCount() const;

    void SetApplySwapUV(bool value) { mGrid.applySwapUV = value; }
    bool GetApplySwapUV() const { return mGrid.applySwapUV; }
    void SetApplySwapClusters(bool value) { mGrid.applySwapClusters = value; }
    bool GetApplySwapClusters() const { return mGrid.applySwapClusters; }
    void SetFlipNormals(bool value) { mFlipNormals = value; }
    bool GetFlipNormals() const { return mFlipNormals; }

    // Nodes held by the surface. AddNode is true at once for a node already held.
    bool AddNode(QelNode* node);
    bool RemoveNode(QelNode* node);
    int GetNodeCount() const;
    // Null for a bad index.
    QelNode* GetNode(int index) const;
    QelNode* GetNode(int index);

    // Some control point's weight differs from 1 by more than 1e-6.
    bool IsRational() const;
    // Per direction, no knot is followed within the next order knots by a smaller one, and no
    // value repeats (within 1e-6) more than order times. False when a direction has knots to
    // check but no vector.
    bool IsValidKnotVector() const;

protected:
    QelNurbsSurface(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelNurbsSurface() override;

private:
    QelNurbsGrid mGrid;
    bool mFlipNormals = false;
};
