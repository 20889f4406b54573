#include "sdk/rigging/QelShape.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelBlendShape.h"

#include <new>

QelClassId QelShape::ClassId;

QelShape* QelShape::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelShape*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelShape* QelShape::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelShape*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelShape::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelShape));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelShape(manager, name), source);
}

QelShape::~QelShape() { mIndices.Clear(); }

QelStringList QelShape::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Shape");
    return flags;
}

bool QelShape::SetBlendShapeChannel(QelBlendShapeChannel* channel)
{
    return QelDeformerSetSingleDestination(this, channel, QelBlendShapeChannel::ClassId);
}

QelBlendShapeChannel* QelShape::GetBlendShapeChannel() const { return GetDestinationObject<QelBlendShapeChannel>(0); }

QelGeometry* QelShape::GetBaseGeometry() const
{
    const QelBlendShapeChannel* channel = GetBlendShapeChannel();
    const QelBlendShape* blendShape = channel ? channel->GetBlendShapeDeformer() : nullptr;
    return blendShape ? blendShape->GetGeometry() : nullptr;
}

void QelShape::AddControlPointIndex(int index)
{
    if (index >= 0) mIndices.Add(index);
}

bool QelShape::SetControlPointIndicesCount(int count)
{
    const int kept = mIndices.GetCount();
    if (!mIndices.Resize(count)) return false;
    // The array zeroes only past its old capacity.
    for (int i = kept; i < count; ++i) mIndices[i] = 0;
    return true;
}

void QelShape::Reset()
{
    mIndices.Clear();
    SetBlendShapeChannel(nullptr);
}

QelObject& QelShape::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelShape& source = static_cast<const QelShape&>(other);
    Reset();
    QelGeometryBase::Copy(other);
    if (!GetObjectFlags(kQelObjectFlagClassPrivate))
        if (QelBlendShapeChannel* channel = source.GetBlendShapeChannel()) SetBlendShapeChannel(channel);
    mIndices = source.mIndices;
    return *this;
}

QelObject* QelShape::Clone(int cloneType, QelObject* container, QelCloneMap* cloneMap) const
{
    if (cloneType != 0) return QelObject::Clone(cloneType, container, cloneMap);
    if (!GetManager()) return nullptr;
    QelShape* clone = QelCast<QelShape>(GetManager()->CreateObject(GetClassId(), GetName(), container));
    if (!clone) return nullptr;
    clone->SetObjectFlags(kQelObjectFlagClassPrivate, true);
    clone->Copy(*this);
    clone->SetObjectFlags(kQelObjectFlagClassPrivate, false);
    if (cloneMap) cloneMap->Record(this, clone);
    return clone;
}
