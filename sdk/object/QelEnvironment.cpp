#include "sdk/object/QelEnvironment.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelEnvironment::ClassId;

QelEnvironment* QelEnvironment::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelEnvironment*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelEnvironment* QelEnvironment::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelEnvironment*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelEnvironment::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelEnvironment));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelEnvironment(manager, name), source);
}

bool QelEnvironment::ProvidesLighting() const
{
    const QelProperty property = FindProperty("ProvidesLighting");
    return property.IsValid() && property.Get<bool>();
}
