#include "sdk/geometry/QelGeometry.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelGeometry::ClassId;

QelGeometry* QelGeometry::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelGeometry*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelGeometry* QelGeometry::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelGeometry*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelGeometry::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelGeometry));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelGeometry(manager, name), source);
}

QelGeometry::~QelGeometry() { QelDeleteAndClear(mPivot); }

void QelGeometry::Construct(const QelObject* source)
{
    QelGeometryBase::Construct(source);
    QelDeleteAndClear(mPivot);
}

void QelGeometry::Destruct(bool recursive)
{
    QelDeleteAndClear(mPivot);
    QelGeometryBase::Destruct(recursive);
}

QelAffineMatrix& QelGeometry::GetPivot(QelAffineMatrix& matrix) const
{
    if (mPivot)
        matrix = *mPivot;
    else
        matrix.SetIdentity();
    return matrix;
}

bool QelGeometry::SetPivot(const QelAffineMatrix& matrix)
{
    if (!mPivot) mPivot = QelNew<QelAffineMatrix>();
    if (!mPivot) return false;
    *mPivot = matrix;
    return true;
}
