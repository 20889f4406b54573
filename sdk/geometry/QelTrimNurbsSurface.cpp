#include "sdk/geometry/QelTrimNurbsSurface.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"

#include <new>

QelClassId QelTrimNurbsSurface::ClassId;

QelTrimNurbsSurface* QelTrimNurbsSurface::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelTrimNurbsSurface*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelTrimNurbsSurface* QelTrimNurbsSurface::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelTrimNurbsSurface*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelTrimNurbsSurface::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelTrimNurbsSurface));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelTrimNurbsSurface(manager, name), source);
}

QelTrimNurbsSurface::~QelTrimNurbsSurface() { mRegionEnds.Clear(); }

// ---- object interface ----

QelObject& QelTrimNurbsSurface::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    ClearBoundaries();
    QelGeometry::Copy(other);
    const QelTrimNurbsSurface& source = static_cast<const QelTrimNurbsSurface&>(other);
    mFlipNormals = source.mFlipNormals;
    mRegionEnds = source.mRegionEnds;
    mNewRegion = true;
    return *this;
}

void QelTrimNurbsSurface::Construct(const QelObject* source)
{
    QelGeometry::Construct(source);
    mFlipNormals = false;
    mNewRegion = true;
    mRegionEnds.Clear();
}

// ---- control points of the NURBS surface ----

int QelTrimNurbsSurface::GetControlPointsCount() const
{
    const QelNurbsSurface* surface = GetNurbsSurface();
    return surface ? surface->GetControlPointsCount() : 0;
}

QelVector4* QelTrimNurbsSurface::GetControlPoints() const { return GetControlPoints(nullptr); }

QelVector4* QelTrimNurbsSurface::GetControlPoints(QelStatus* status) const
{
    const QelNurbsSurface* surface = GetNurbsSurface();
    if (!surface) {
        if (status) status->SetCode(kQelStatusFailure);
        return nullptr;
    }
    if (status) status->Clear();
    return surface->GetControlPoints();
}

void QelTrimNurbsSurface::SetControlPointAt(const QelVector4& position, const QelVector4& normal, int index,
                                            bool indexToDirect)
{
    if (QelNurbsSurface* surface = GetNurbsSurface()) surface->SetControlPointAt(position, normal, index, false);
}

// ---- NURBS surface ----

void QelTrimNurbsSurface::SetNurbsSurface(QelNurbsSurface* surface)
{
    GetRootProperty().DisconnectAllSourceObjects(QelNurbsSurface::ClassId);
    if (surface) GetRootProperty().ConnectSourceObject(surface);
}

QelNurbsSurface* QelTrimNurbsSurface::GetNurbsSurface() { return GetSourceObject<QelNurbsSurface>(0); }

const QelNurbsSurface* QelTrimNurbsSurface::GetNurbsSurface() const { return GetSourceObject<QelNurbsSurface>(0); }

// ---- boundaries and regions ----

int QelTrimNurbsSurface::GetAllBoundaryCount() const { return GetSourceObjectCount<QelBoundary>(); }

bool QelTrimNurbsSurface::AddBoundary(QelBoundary* boundary)
{
    if (!boundary || !boundary->OuterBoundary.IsValid()) return false;
    if (!GetRootProperty().ConnectSourceObject(boundary)) return false;
    // Without a region there is nothing to extend: the boundary opens the first one.
    const bool opens = mNewRegion || mRegionEnds.GetCount() == 0;
    if (opens) {
        const int count = mRegionEnds.GetCount();
        if (mRegionEnds.Add(count > 0 ? mRegionEnds[count - 1] : -1) < 0) {
            GetRootProperty().DisconnectSourceObject(boundary);
            return false;
        }
        mNewRegion = false;
    }
    boundary->OuterBoundary.Set(opens);
    ++mRegionEnds[mRegionEnds.GetCount() - 1];
    return true;
}

int QelTrimNurbsSurface::GetRegionStart(int region) const
{
    if (region < 0 || region >= mRegionEnds.GetCount()) return -1;
    return region == 0 ? 0 : mRegionEnds[region - 1] + 1;
}

int QelTrimNurbsSurface::GetBoundaryCount(int region) const
{
    const int start = GetRegionStart(region);
    return start < 0 ? -1 : mRegionEnds[region] - start + 1;
}

const QelBoundary* QelTrimNurbsSurface::GetBoundary(int index, int region) const
{
    if (index < 0 || index >= GetBoundaryCount(region)) return nullptr;
    return GetBoundaryAt(GetRegionStart(region) + index);
}

QelBoundary* QelTrimNurbsSurface::GetBoundary(int index, int region)
{
    return const_cast<QelBoundary*>(static_cast<const QelTrimNurbsSurface*>(this)->GetBoundary(index, region));
}

QelBoundary* QelTrimNurbsSurface::GetBoundaryAt(int index) const
{
    return index >= 0 && index < GetAllBoundaryCount() ? GetSourceObject<QelBoundary>(index) : nullptr;
}

void QelTrimNurbsSurface::RebuildTrimRegions()
{
    mRegionEnds.Clear();
    const int count = GetAllBoundaryCount();
    for (int i = 0; i < count; ++i) {
        QelBoundary* boundary = GetSourceObject<QelBoundary>(i);
        if (!boundary || !boundary->OuterBoundary.IsValid()) continue;
        const bool outer = boundary->OuterBoundary.Get<bool>();
        // Region ends name the boundary itself, so a boundary skipped above stays in the region
        // before it and no end ever points past the boundaries.
        if (mRegionEnds.GetCount() == 0) {
            if (!outer) boundary->OuterBoundary.Set(true);
            if (mRegionEnds.Add(i) < 0) return;
        } else if (outer) {
            if (mRegionEnds.Add(i) < 0) return;
        } else {
            mRegionEnds[mRegionEnds.GetCount() - 1] = i;
        }
    }
}

void QelTrimNurbsSurface::ClearBoundaries()
{
    for (int region = mRegionEnds.GetCount() - 1; region >= 0; --region)
        for (int index = GetBoundaryCount(region) - 1; index >= 0; --index)
            if (QelBoundary* boundary = GetBoundary(index, region)) boundary->Destroy(false);
    // Boundaries connected outside the region list go as well.
    for (int index = GetAllBoundaryCount() - 1; index >= 0; --index)
        if (QelBoundary* boundary = GetBoundaryAt(index)) boundary->Destroy(false);
    mRegionEnds.Clear();
}

void QelTrimNurbsSurface::CopyBoundaries(const QelTrimNurbsSurface& other)
{
    if (&other == this) return;
    const int regions = other.GetTrimRegionCount();
    for (int region = 0; region < regions; ++region) {
        mNewRegion = true;
        const int count = other.GetBoundaryCount(region);
        for (int index = 0; index < count; ++index) {
            const QelBoundary* boundary = other.GetBoundary(index, region);
            QelObject* clone = boundary ? boundary->Clone(0, nullptr, nullptr) : nullptr;
            if (!AddBoundary(QelCast<QelBoundary>(clone)) && clone) clone->Destroy(false);
        }
        mNewRegion = true;
    }
}

bool QelTrimNurbsSurface::IsValid(int region, bool checkConnectivity) const
{
    const int count = GetBoundaryCount(region);
    if (count < 1) return false;
    const QelBoundary* outer = GetBoundary(0, region);
    if (!outer || !outer->IsCounterClockwise()) return false;
    for (int index = 0; index < count; ++index) {
        const QelBoundary* boundary = GetBoundary(index, region);
        if (!boundary || !boundary->IsValid(checkConnectivity)) return false;
    }
    return GetNurbsSurface() != nullptr;
}

bool QelTrimNurbsSurface::IsValid(bool checkConnectivity) const
{
    const int regions = GetTrimRegionCount();
    for (int region = 0; region < regions; ++region)
        if (!IsValid(region, checkConnectivity)) return false;
    return true;
}
