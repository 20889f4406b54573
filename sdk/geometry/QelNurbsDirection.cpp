#include "sdk/geometry/QelNurbsDirection.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelGeometryBase.h"

#include <cstring>

namespace {

// A zeroed block of count items; null for count 0 (ok stays true) or a failed allocation.
template <typename T> T* NurbsDirectionAllocate(int64_t count, bool& ok)
{
    if (count <= 0) return nullptr;
    T* block = static_cast<T*>(QelCalloc(size_t(count), sizeof(T)));
    if (!block) ok = false;
    return block;
}

} // namespace

int64_t QelNurbsDirection::KnotCountFor(int form, int order, int count)
{
    switch (form) {
    case kQelNurbsPeriodic: return int64_t(count) + 2 * int64_t(order) - 1;
    case kQelNurbsClosed: return int64_t(count) + order + 1;
    default: return int64_t(count) + order;
    }
}

int QelNurbsDirection::KnotCount() const
{
    const int64_t knotCount = KnotCountFor(form, order, count);
    return knotCount < 0 ? 0 : int(knotCount);
}

int QelNurbsDirection::SpanCount() const
{
    switch (form) {
    case kQelNurbsPeriodic: return count;
    case kQelNurbsClosed: return count - order + 2;
    default: return count - order + 1;
    }
}

void QelNurbsDirection::Release()
{
    QelFreeAndClear(knots);
    QelFreeAndClear(multiplicity);
}

void QelNurbsDirection::Reset()
{
    Release();
    order = 0;
    count = 0;
    step = 0;
    form = kQelNurbsOpen;
}

bool QelNurbsDirection::SetOrders(QelNurbsDirection& u, int uOrder, QelNurbsDirection& v, int vOrder)
{
    if (uOrder < 0 || vOrder < 0) return false;
    const int64_t uKnots = KnotCountFor(u.form, uOrder, u.count);
    const int64_t vKnots = KnotCountFor(v.form, vOrder, v.count);
    if (uKnots > kMaxKnots || vKnots > kMaxKnots) return false;

    // New blocks first, so a failed allocation leaves both directions as they were.
    bool ok = true;
    double* uNew = u.knots ? NurbsDirectionAllocate<double>(uKnots, ok) : nullptr;
    double* vNew = v.knots ? NurbsDirectionAllocate<double>(vKnots, ok) : nullptr;
    if (!ok) {
        QelFree(uNew);
        QelFree(vNew);
        return false;
    }
    QelNurbsDirection* directions[2] = {&u, &v};
    double* blocks[2] = {uNew, vNew};
    const int orders[2] = {uOrder, vOrder};
    for (int d = 0; d < 2; ++d) {
        QelNurbsDirection& direction = *directions[d];
        if (direction.knots) {
            const int64_t newCount = KnotCountFor(direction.form, orders[d], direction.count);
            const int64_t kept = newCount < direction.KnotCount() ? newCount : direction.KnotCount();
            if (kept > 0) std::memcpy(blocks[d], direction.knots, size_t(kept) * sizeof(double));
            QelFree(direction.knots);
            direction.knots = blocks[d];
        }
        direction.order = orders[d];
    }
    return true;
}

bool QelNurbsDirection::InitControlPoints(QelGeometryBase& geometry, QelNurbsDirection& u, int uCount, int uForm,
                                          QelNurbsDirection& v, int vCount, int vForm, bool multiplicities)
{
    if (uCount < 0 || vCount < 0 || u.order < 0 || v.order < 0) return false;
    const int64_t points = int64_t(uCount) * vCount;
    if (points > QelGeometryBase::kMaxControlPoints) return false;
    const int64_t uKnots = KnotCountFor(uForm, u.order, uCount);
    const int64_t vKnots = KnotCountFor(vForm, v.order, vCount);
    if (uKnots > kMaxKnots || vKnots > kMaxKnots) return false;

    bool ok = true;
    double* uKnotBlock = NurbsDirectionAllocate<double>(uKnots, ok);
    double* vKnotBlock = NurbsDirectionAllocate<double>(vKnots, ok);
    int* uMultiplicity = multiplicities ? NurbsDirectionAllocate<int>(uCount, ok) : nullptr;
    int* vMultiplicity = multiplicities ? NurbsDirectionAllocate<int>(vCount, ok) : nullptr;
    if (!ok || !geometry.QelGeometryBase::InitControlPoints(int(points))) {
        QelFree(uKnotBlock);
        QelFree(vKnotBlock);
        QelFree(uMultiplicity);
        QelFree(vMultiplicity);
        return false;
    }
    for (int i = 0; uMultiplicity && i < uCount; ++i) uMultiplicity[i] = 1;
    for (int i = 0; vMultiplicity && i < vCount; ++i) vMultiplicity[i] = 1;

    u.Release();
    v.Release();
    u.count = uCount;
    u.form = uForm;
    u.knots = uKnotBlock;
    u.multiplicity = uMultiplicity;
    v.count = vCount;
    v.form = vForm;
    v.knots = vKnotBlock;
    v.multiplicity = vMultiplicity;
    return true;
}

void QelNurbsDirection::CopyVectorsFrom(const QelNurbsDirection& other)
{
    if (order != other.order || count != other.count || form != other.form) return;
    if (knots && other.knots) std::memcpy(knots, other.knots, size_t(KnotCount()) * sizeof(double));
    if (multiplicity && other.multiplicity) std::memcpy(multiplicity, other.multiplicity, size_t(count) * sizeof(int));
}

void QelNurbsGrid::Release()
{
    u.Release();
    v.Release();
}

void QelNurbsGrid::Reset()
{
    u.Reset();
    v.Reset();
    surfaceMode = 4;
    applySwapUV = false;
    applySwapClusters = false;
}

void QelNurbsGrid::Forget()
{
    u.knots = v.knots = nullptr;
    u.multiplicity = v.multiplicity = nullptr;
}

void QelNurbsGrid::CopyFrom(QelGeometryBase& geometry, const QelNurbsGrid& other, bool multiplicities)
{
    Reset();
    applySwapUV = other.applySwapUV;
    applySwapClusters = other.applySwapClusters;
    surfaceMode = other.surfaceMode;
    u.order = other.u.order;
    v.order = other.v.order;
    u.step = other.u.step;
    v.step = other.v.step;
    if (InitControlPoints(geometry, other.u.count, other.u.form, other.v.count, other.v.form, multiplicities)) {
        u.CopyVectorsFrom(other.u);
        v.CopyVectorsFrom(other.v);
    }
}
