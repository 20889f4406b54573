#include "sdk/rigging/QelBlendShape.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelShape.h"

#include <new>

QelClassId QelBlendShape::ClassId;
QelClassId QelBlendShapeChannel::ClassId;

// ---------------------------------------------------------------------------------------------
// QelBlendShape

QelBlendShape* QelBlendShape::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelBlendShape*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelBlendShape* QelBlendShape::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelBlendShape*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelBlendShape::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelBlendShape));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelBlendShape(manager, name), source);
}

QelStringList QelBlendShape::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Deformer");
    return flags;
}

bool QelBlendShape::SetGeometry(QelGeometry* geometry)
{
    return QelDeformerSetSingleDestination(this, geometry, QelGeometry::ClassId);
}

QelGeometry* QelBlendShape::GetGeometry() const { return GetDestinationObject<QelGeometry>(0); }

bool QelBlendShape::AddBlendShapeChannel(QelBlendShapeChannel* channel)
{
    return GetRootProperty().ConnectSourceObject(channel);
}

QelBlendShapeChannel* QelBlendShape::RemoveBlendShapeChannel(QelBlendShapeChannel* channel)
{
    return channel && GetRootProperty().DisconnectSourceObject(channel) ? channel : nullptr;
}

int QelBlendShape::GetBlendShapeChannelCount() const { return GetSourceObjectCount<QelBlendShapeChannel>(); }

QelBlendShapeChannel* QelBlendShape::GetBlendShapeChannel(int index) const
{
    return GetSourceObject<QelBlendShapeChannel>(index);
}

void QelBlendShape::Reset()
{
    // From the end: each removal moves the later channels down.
    for (int i = GetBlendShapeChannelCount() - 1; i >= 0; --i)
        if (QelBlendShapeChannel* channel = GetBlendShapeChannel(i)) GetRootProperty().DisconnectSourceObject(channel);
}

QelObject& QelBlendShape::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelBlendShape& source = static_cast<const QelBlendShape&>(other);
    Reset();
    QelObject::Copy(other);
    for (int i = 0; i < source.GetBlendShapeChannelCount(); ++i) {
        QelBlendShapeChannel* theirs = source.GetBlendShapeChannel(i);
        QelBlendShapeChannel* mine = QelBlendShapeChannel::Create(GetManager(), "");
        if (!theirs || !mine) continue;
        mine->Copy(*theirs);
        AddBlendShapeChannel(mine);
    }
    return *this;
}

QelObject* QelBlendShape::Clone(int cloneType, QelObject* container, QelCloneMap* cloneMap) const
{
    if (cloneType != 0) return QelObject::Clone(cloneType, container, cloneMap);
    if (!GetManager()) return nullptr;
    QelBlendShape* clone = QelCast<QelBlendShape>(GetManager()->CreateObject(GetClassId(), GetName(), container));
    if (!clone) return nullptr;
    clone->Reset();
    clone->QelObject::Copy(*this);
    for (int i = 0; i < GetBlendShapeChannelCount(); ++i) {
        const QelBlendShapeChannel* channel = GetBlendShapeChannel(i);
        QelObject* cloned = channel ? channel->Clone(0, container, cloneMap) : nullptr;
        if (!cloned) continue;
        clone->GetRootProperty().ConnectSourceObject(cloned);
        if (cloneMap) cloneMap->Record(channel, cloned);
    }
    return clone;
}

// ---------------------------------------------------------------------------------------------
// QelBlendShapeChannel

QelBlendShapeChannel* QelBlendShapeChannel::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelBlendShapeChannel*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelBlendShapeChannel* QelBlendShapeChannel::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelBlendShapeChannel*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelBlendShapeChannel::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelBlendShapeChannel));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelBlendShapeChannel(manager, name), source);
}

QelBlendShapeChannel::~QelBlendShapeChannel()
{
    mFullWeights.Clear();
    DeformPercent = QelProperty();
}

void QelBlendShapeChannel::Construct(const QelObject* source)
{
    QelSubDeformer::Construct(source);
    Reset();
}

void QelBlendShapeChannel::ConstructProperties(bool first)
{
    QelSubDeformer::ConstructProperties(first);
    bool found = false;
    DeformPercent = QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeNumber), "DeformPercent", "", true,
                                        &found);
    if (first || !found) {
        DeformPercent.ModifyFlag(kQelPropertyFlagAnimatable, true);
        const double zero = 0.0;
        DeformPercent.Set(&zero, kQelValueNumber, false);
    }
    DeformPercent.ModifyFlag(kQelPropertyFlagDeclared, true);
}

QelStringList QelBlendShapeChannel::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("SubDeformer");
    return flags;
}

bool QelBlendShapeChannel::SetBlendShapeDeformer(QelBlendShape* blendShape)
{
    return QelDeformerSetSingleDestination(this, blendShape, QelBlendShape::ClassId);
}

QelBlendShape* QelBlendShapeChannel::GetBlendShapeDeformer() const { return GetDestinationObject<QelBlendShape>(0); }

bool QelBlendShapeChannel::AddTargetShape(QelShape* shape, double fullWeight)
{
    if (mFullWeights.Add(fullWeight) < 0) return false;
    if (GetRootProperty().ConnectSourceObject(shape)) return true;
    // A weight without its target would shift every later target's weight.
    mFullWeights.RemoveLast();
    return false;
}

QelShape* QelBlendShapeChannel::RemoveTargetShape(QelShape* shape)
{
    const int index = GetTargetShapeIndex(shape);
    if (index < 0) return nullptr;
    mFullWeights.RemoveAt(index);
    return GetRootProperty().DisconnectSourceObject(shape) ? shape : nullptr;
}

int QelBlendShapeChannel::GetTargetShapeCount() const { return GetSourceObjectCount<QelShape>(); }

QelShape* QelBlendShapeChannel::GetTargetShape(int index) const { return GetSourceObject<QelShape>(index); }

int QelBlendShapeChannel::GetTargetShapeIndex(const QelShape* shape) const
{
    if (!shape) return -1;
    const int count = GetTargetShapeCount();
    for (int i = 0; i < count; ++i)
        if (GetTargetShape(i) == shape) return i;
    return -1;
}

bool QelBlendShapeChannel::SetFullWeightCount(int count)
{
    const int kept = mFullWeights.GetCount();
    if (!mFullWeights.Resize(count)) return false;
    // The array zeroes only past its old capacity; slots freed by earlier removals hold old weights.
    for (int i = kept; i < count; ++i) mFullWeights[i] = 0.0;
    return true;
}

void QelBlendShapeChannel::Reset()
{
    const double zero = 0.0;
    if (DeformPercent.IsValid()) DeformPercent.Set(&zero, kQelValueNumber, true);
    mFullWeights.Clear();
    for (int i = GetTargetShapeCount() - 1; i >= 0; --i)
        if (QelShape* shape = GetTargetShape(i)) GetRootProperty().DisconnectSourceObject(shape);
}

QelObject& QelBlendShapeChannel::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelBlendShapeChannel& source = static_cast<const QelBlendShapeChannel&>(other);
    Reset();
    QelObject::Copy(other);
    const double percent = source.DeformPercent.Get<double>();
    DeformPercent.Set(&percent, kQelValueNumber, true);
    const int count = source.GetTargetShapeCount();
    for (int i = 0; i < count; ++i) {
        QelShape* theirs = source.GetTargetShape(i);
        QelShape* mine = QelShape::Create(GetManager(), "");
        if (!theirs || !mine) continue;
        // Without the flag the copy would also join the other channel, giving it a target
        // without a full weight.
        mine->SetObjectFlags(kQelObjectFlagClassPrivate, true);
        mine->Copy(*theirs);
        mine->SetObjectFlags(kQelObjectFlagClassPrivate, false);
        AddTargetShape(mine, i < source.GetFullWeightCount() ? source.mFullWeights[i] : 100.0);
    }
    mFullWeights = source.mFullWeights;
    return *this;
}

QelObject* QelBlendShapeChannel::Clone(int cloneType, QelObject* container, QelCloneMap* cloneMap) const
{
    if (cloneType != 0) return QelObject::Clone(cloneType, container, cloneMap);
    if (!GetManager()) return nullptr;
    QelBlendShapeChannel* clone =
        QelCast<QelBlendShapeChannel>(GetManager()->CreateObject(GetClassId(), GetName(), container));
    if (!clone) return nullptr;
    clone->Reset();
    clone->QelObject::Copy(*this);
    const int count = GetTargetShapeCount();
    for (int i = 0; i < count; ++i) {
        const QelShape* shape = GetTargetShape(i);
        QelShape* cloned = shape ? QelCast<QelShape>(shape->Clone(0, container, cloneMap)) : nullptr;
        if (!cloned) continue;
        if (clone->mFullWeights.Add(100.0) >= 0 && !clone->GetRootProperty().ConnectSourceObject(cloned))
            clone->mFullWeights.RemoveLast();
        if (cloneMap) cloneMap->Record(shape, cloned);
    }
    const double percent = DeformPercent.Get<double>();
    clone->DeformPercent.Set(&percent, kQelValueNumber, true);
    // The provisional weights give way to this channel's own.
    clone->mFullWeights = mFullWeights;
    return clone;
}
