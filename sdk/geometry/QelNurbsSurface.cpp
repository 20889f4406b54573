#include "sdk/geometry/QelNurbsSurface.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"

#include <cmath>
#include <new>

QelClassId QelNurbsSurface::ClassId;

namespace {

// One direction of the knot check: within each window of the order knots after knot i, none
// smaller than knot i and at most order knots equal to it (within 1e-6).
bool NurbsSurfaceDirectionKnotsValid(const QelNurbsDirection& direction)
{
    const int64_t k = direction.KnotCount();
    const int64_t p = direction.order;
    if (k - p - 1 < 0) return true;
    const double* t = direction.knots;
    if (!t) return false;
    for (int64_t i = 0; i <= k - p - 1; ++i) {
        int64_t equal = 1;
        for (int64_t j = i + 1; j <= i + p && j < k; ++j) {
            if (t[j] < t[i]) return false;
            if (t[j] - t[i] < 1e-6) ++equal;
        }
        if (equal > p) return false;
    }
    return true;
}

} // namespace

QelNurbsSurface* QelNurbsSurface::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelNurbsSurface*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelNurbsSurface* QelNurbsSurface::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelNurbsSurface*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelNurbsSurface::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelNurbsSurface));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelNurbsSurface(manager, name), source);
}

QelNurbsSurface::~QelNurbsSurface()
{
    // Destruct normally ran; this covers an object whose construction was cut short.
    mGrid.Release();
}

QelObject& QelNurbsSurface::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelNurbsSurface& source = static_cast<const QelNurbsSurface&>(other);
    mGrid.CopyFrom(*this, source.mGrid, false);
    mFlipNormals = source.mFlipNormals;

    GetRootProperty().DisconnectAllSourceObjects(QelNode::ClassId);
    const int nodes = source.GetNodeCount();
    for (int i = 0; i < nodes; ++i) {
        const QelNode* node = source.GetNode(i);
        QelObject* clone = node ? node->Clone(0, nullptr, nullptr) : nullptr;
        if (clone && clone->GetClassId().Is(QelNode::ClassId) && !GetRootProperty().IsConnectedSourceObject(clone))
            GetRootProperty().ConnectSourceObject(clone);
    }
    QelGeometry::Copy(other);
    return *this;
}

void QelNurbsSurface::Construct(const QelObject* source)
{
    QelGeometry::Construct(source);
    mGrid.Forget();
    Reset();
}

void QelNurbsSurface::Destruct(bool recursive)
{
    Reset();
    QelGeometry::Destruct(recursive);
}

void QelNurbsSurface::Reset()
{
    mGrid.Reset();
    mFlipNormals = false;
}

bool QelNurbsSurface::SetOrder(int uOrder, int vOrder)
{
    return mGrid.SetOrders(uOrder, vOrder);
}

bool QelNurbsSurface::InitControlPoints(int uCount, QelNurbsForm uForm, int vCount, QelNurbsForm vForm)
{
    return mGrid.InitControlPoints(*this, uCount, uForm, vCount, vForm, false);
}

int QelNurbsSurface::GetUSpanCount() const { return GetControlPointsCount() > 0 ? mGrid.u.SpanCount() : -1; }

int QelNurbsSurface::GetVSpanCount() const { return GetControlPointsCount() > 0 ? mGrid.v.SpanCount() : -1; }

bool QelNurbsSurface::AddNode(QelNode* node)
{
    if (!node) return false;
    if (GetRootProperty().IsConnectedSourceObject(node)) return true;
    return GetRootProperty().ConnectSourceObject(node);
}

bool QelNurbsSurface::RemoveNode(QelNode* node) { return node && GetRootProperty().DisconnectSourceObject(node); }

int QelNurbsSurface::GetNodeCount() const { return GetRootProperty().GetSourceObjectCount(QelNode::ClassId); }

QelNode* QelNurbsSurface::GetNode(int index) const
{
    return index < 0 ? nullptr : static_cast<QelNode*>(GetRootProperty().GetSourceObject(QelNode::ClassId, index));
}

QelNode* QelNurbsSurface::GetNode(int index) { return static_cast<const QelNurbsSurface*>(this)->GetNode(index); }

bool QelNurbsSurface::IsRational() const
{
    const QelVector4* points = GetControlPoints();
    const int count = GetControlPointsCount();
    for (int i = 0; points && i < count; ++i) {
        if (std::fabs(points[i].w - 1.0) > 1e-6) return true;
    }
    return false;
}

bool QelNurbsSurface::IsValidKnotVector() const
{
    return NurbsSurfaceDirectionKnotsValid(mGrid.u) && NurbsSurfaceDirectionKnotsValid(mGrid.v);
}
