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
    mU.Release();
    mV.Release();
}

QelObject& QelNurbs::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelNurbs& source = static_cast<const QelNurbs&>(other);
    Reset();
    mApplySwapUV = source.mApplySwapUV;
    mApplySwapClusters = source.mApplySwapClusters;
    mSurfaceMode = source.mSurfaceMode;
    mU.order = source.mU.order;
    mV.order = source.mV.order;
    mU.step = source.mU.step;
    mV.step = source.mV.step;
    if (InitControlPoints(source.mU.count, source.GetUForm(), source.mV.count, source.GetVForm())) {
        mU.CopyVectorsFrom(source.mU);
        mV.CopyVectorsFrom(source.mV);
    }
    QelGeometry::Copy(other);
    return *this;
}

void QelNurbs::Construct(const QelObject* source)
{
    QelGeometry::Construct(source);
    mU.knots = mV.knots = nullptr;
    mU.multiplicity = mV.multiplicity = nullptr;
    Reset();
}

void QelNurbs::Destruct(bool recursive)
{
    Reset();
    QelGeometry::Destruct(recursive);
}

void QelNurbs::Reset()
{
    mU.Reset();
    mV.Reset();
    mSurfaceMode = 4;
    mApplySwapUV = false;
    mApplySwapClusters = false;
}

bool QelNurbs::SetOrder(int uOrder, int vOrder) { return QelNurbsDirection::SetOrders(mU, uOrder, mV, vOrder); }

bool QelNurbs::InitControlPoints(int uCount, QelNurbsForm uForm, int vCount, QelNurbsForm vForm)
{
    return QelNurbsDirection::InitControlPoints(*this, mU, uCount, uForm, mV, vCount, vForm, true);
}

int QelNurbs::GetUSpanCount() const { return GetControlPointsCount() > 0 ? mU.SpanCount() : -1; }

int QelNurbs::GetVSpanCount() const { return GetControlPointsCount() > 0 ? mV.SpanCount() : -1; }
