#include "sdk/object/QelObjectMetaData.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelObjectMetaData::ClassId;

QelObjectMetaData* QelObjectMetaData::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelObjectMetaData*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelObjectMetaData* QelObjectMetaData::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelObjectMetaData*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelObjectMetaData::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelObjectMetaData));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelObjectMetaData(manager, name), source);
}
