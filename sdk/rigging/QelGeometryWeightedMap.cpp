#include "sdk/rigging/QelGeometryWeightedMap.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelWeightedMapping.h"

#include <new>

QelClassId QelGeometryWeightedMap::ClassId;

QelGeometryWeightedMap* QelGeometryWeightedMap::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelGeometryWeightedMap*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelGeometryWeightedMap* QelGeometryWeightedMap::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelGeometryWeightedMap*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelGeometryWeightedMap::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelGeometryWeightedMap));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelGeometryWeightedMap(manager, name), source);
}

QelGeometryWeightedMap::~QelGeometryWeightedMap() { QelDeleteAndClear(mMapping); }

void QelGeometryWeightedMap::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    QelDeleteAndClear(mMapping);
}

void QelGeometryWeightedMap::Destruct(bool recursive)
{
    QelDeleteAndClear(mMapping);
    QelObject::Destruct(recursive);
}

bool QelGeometryWeightedMap::SetValues(const QelWeightedMapping* mapping)
{
    // The given mapping may be the owned one (SetValues(GetValues())): copy before freeing.
    QelWeightedMapping* copy = nullptr;
    if (mapping) {
        copy = QelNew<QelWeightedMapping>(mapping->GetElementCount(QelWeightedMapping::kSource),
                                          mapping->GetElementCount(QelWeightedMapping::kDestination));
        if (copy) *copy = *mapping;
    }
    QelDeleteAndClear(mMapping);
    mMapping = copy;
    return !mapping || copy;
}

QelGeometry* QelGeometryWeightedMap::GetSourceGeometry() const { return GetSourceObject<QelGeometry>(0); }

QelGeometry* QelGeometryWeightedMap::GetDestinationGeometry() const { return GetDestinationObject<QelGeometry>(0); }

QelObject& QelGeometryWeightedMap::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    SetValues(static_cast<const QelGeometryWeightedMap&>(other).mMapping);
    return *this;
}
