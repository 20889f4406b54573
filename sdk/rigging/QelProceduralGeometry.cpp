#include "sdk/rigging/QelProceduralGeometry.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelProceduralGeometry::ClassId;

QelProceduralGeometry* QelProceduralGeometry::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelProceduralGeometry*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelProceduralGeometry* QelProceduralGeometry::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelProceduralGeometry*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelProceduralGeometry::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelProceduralGeometry));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelProceduralGeometry(manager, name), source);
}
