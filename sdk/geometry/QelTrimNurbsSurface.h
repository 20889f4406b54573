// QelTrimNurbsSurface: a NURBS surface (its first QelNurbsSurface source object) cut by boundaries
// (its QelBoundary source objects, in connection order). Boundaries are grouped in trim regions:
// region r holds the boundaries after region r - 1's end up to its own end (region 0 from 0);
// each region's first boundary is its outer loop, the rest are holes. The surface owns only the
// region-end list; its control points are read from and written to the NURBS surface.
// Region lookups never leave the region list, nor the region they name.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelGeometry.h"

class QelBoundary;
class QelNurbsSurface;
class QelStatus;

class QelTrimNurbsSurface : public QelGeometry {
public:
    static QelClassId ClassId;

    static QelTrimNurbsSurface* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelTrimNurbsSurface* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another trimmed surface: destroys this one's boundaries, the geometry's copy, then the
    // flip flag and the region list; neither boundaries nor the NURBS surface are taken over.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::TrimNurbsSurface; }

    // Control points are the NURBS surface's: 0 and null without one (status 1 on the status form).
    int GetControlPointsCount() const override;
    QelVector4* GetControlPoints() const override;
    QelVector4* GetControlPoints(QelStatus* status) const;
    // Position and normal on the NURBS surface (never through an index-to-direct mapping);
    // nothing without one.
    void SetControlPointAt(const QelVector4& position, const QelVector4& normal, int index,
                           bool indexToDirect = false) override;
    using QelGeometryBase::SetControlPointAt;

    // Disconnects every NURBS surface, then connects the given one (none for null).
    void SetNurbsSurface(QelNurbsSurface* surface);
    QelNurbsSurface* GetNurbsSurface();
    const QelNurbsSurface* GetNurbsSurface() const;

    // Both make the next added boundary open a new region.
    void BeginTrimRegion() { mNewRegion = true; }
    void EndTrimRegion() { mNewRegion = true; }
    // Connects the boundary, marks it outer when it opens a region, and extends the regions.
    // False for null, a boundary without "OuterBoundary" or a refused connection.
    bool AddBoundary(QelBoundary* boundary);
    int GetTrimRegionCount() const { return mRegionEnds.GetCount(); }
    // -1 for a region outside the list.
    int GetBoundaryCount(int region) const;
    // Null for a region outside the list or an index outside that region.
    QelBoundary* GetBoundary(int index, int region);
    const QelBoundary* GetBoundary(int index, int region) const;
    // Over all regions; null outside.
    QelBoundary* GetBoundaryAt(int index) const;
    // The region list again from the boundaries' "OuterBoundary" flags (the first boundary is
    // made outer); whatever the flags, each region end names a boundary.
    void RebuildTrimRegions();
    // Destroys every boundary (not recursively), the last region's last boundary first, and
    // frees the region list.
    void ClearBoundaries();
    // Adds a clone (type 0, no container) of each of the other's boundaries, region by region.
    void CopyBoundaries(const QelTrimNurbsSurface& other);

    // Every region: boundaries present, the first counter-clockwise, each valid; and a NURBS
    // surface connected.
    bool IsValid(bool checkConnectivity) const;
    bool IsValid(int region, bool checkConnectivity) const;

    bool GetFlipNormals() const { return mFlipNormals; }
    void SetFlipNormals(bool flip) { mFlipNormals = flip; }

protected:
    QelTrimNurbsSurface(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelTrimNurbsSurface() override;

private:
    // The index among all boundaries of the region's first boundary; -1 outside the list.
    int GetRegionStart(int region) const;
    int GetAllBoundaryCount() const;

    QelArray<int> mRegionEnds;
    bool mFlipNormals = false;
    bool mNewRegion = true;
};
