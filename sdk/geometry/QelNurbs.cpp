#include "sdk/geometry/QelNurbs.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelNurbs::ClassId;

QelNurbs* QelNurbs::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelNurbs*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelNurbs* QelNurbs::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelNurbs*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelNurbs::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelNurbs));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelNurbs(manager, name), source);
}

QelNurbs::~QelNurbs()
{
    // Destruct normally ran; this covers an object whose construction was cut short.
    mGrid.Release();
}

QelObject& QelNurbs::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelNurbs& source = static_cast<const QelNurbs&>(other);
    mGrid.CopyFrom(*this, source.mGrid, true);
    QelGeometry::Copy(other);
    return *this;
}

void QelNurbs::Construct(const QelObject* source)
{
    QelGeometry::Construct(source);
    mGrid.Forget();
    Reset();
}

void QelNurbs::Destruct(bool recursive)
{
    Reset();
    QelGeometry::Destruct(recursive);
}

void QelNurbs::Reset()
{
    mGrid.Reset();
}

bool QelNurbs::SetOrder(int uOrder, int vOrder) { return mGrid.SetOrders(uOrder, vOrder); }

bool QelNurbs::InitControlPoints(int uCount, QelNurbsForm uForm, int vCount, QelNurbsForm vForm)
{
    return mGrid.InitControlPoints(*this, uCount, uForm, vCount, vForm, true);
}

int QelNurbs::GetUSpanCount() const { return GetControlPointsCount() > 0 ? mGrid.u.SpanCount() : -1; }

int QelNurbs::GetVSpanCount() const { return GetControlPointsCount() > 0 ? mGrid.v.SpanCount() : -1; }
