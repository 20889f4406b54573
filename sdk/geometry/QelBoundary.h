// QelBoundary: one closed trimming loop in a surface's parameter plane, made of planar NURBS
// curves: its QelNurbsCurve source objects, in connection order. Its own control points are not
// used. The "OuterBoundary" flag says whether the loop opens a trim region (the outer loop) or is
// a hole in it. The shape queries work on the curves' control points in x and y.
#pragma once

#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometry.h"

class QelNurbsCurve;

class QelBoundary : public QelGeometry {
public:
    static QelClassId ClassId;

    static QelBoundary* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelBoundary* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another boundary: destroys this one's curves, then the geometry's copy; the other's
    // curves are not taken over (CopyCurves clones them).
    QelObject& Copy(const QelObject& other) override;
    void ConstructProperties(bool first) override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Boundary; }

    // Connects the curve as a source object; false for null or a refused connection.
    bool AddCurve(QelNurbsCurve* curve);
    int GetCurveCount() const;
    // Null outside 0..GetCurveCount()-1.
    QelNurbsCurve* GetCurve(int index);
    const QelNurbsCurve* GetCurve(int index) const;
    // Destroys every curve (not recursively), the last first.
    void ClearCurves();
    // Connects a clone (type 0, no container) of each of the other's curves.
    void CopyCurves(const QelBoundary& other);

    // Planar curves (dimension 2): one closed or periodic curve, or several open ones; with
    // connectivity, consecutive curves (the last before the first) that both have full end knots
    // must meet, the end of one on the start of the next within 1e-6.
    bool IsValid(bool checkConnectivity) const;
    // Taken at the control point of greatest x; false without curves or for a vertical loop.
    bool IsCounterClockwise() const;
    // Vertical-ray crossing count over the control polygon of each curve: odd is inside.
    bool IsPointInside(const QelVector4& point) const;
    // A point 0.01 from the first control point, along the bisector of the loop's first and last
    // legs, on the inside where that one is inside. point is left alone when the first or the last
    // curve has fewer than two control points.
    QelVector4& GetInteriorPoint(QelVector4& point) const;
    // Segments a-b and e-f meet in x and y, ends included; parallel ones never do.
    static bool SegmentsIntersect(const QelVector4& a, const QelVector4& b, const QelVector4& e, const QelVector4& f);

    // "OuterBoundary" false (written only when it changes).
    void Reset();

    QelProperty OuterBoundary;

protected:
    QelBoundary(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelBoundary() override;
};
