#include "sdk/scene/QelOpticalReference.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"

#include <new>

QelClassId QelOpticalReference::ClassId;

QelOpticalReference* QelOpticalReference::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelOpticalReference*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelOpticalReference* QelOpticalReference::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelOpticalReference*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelOpticalReference::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelOpticalReference));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelOpticalReference(manager, name), source);
}

QelStringList QelOpticalReference::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Marker");
    return flags;
}
