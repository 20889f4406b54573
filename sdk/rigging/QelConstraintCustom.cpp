#include "sdk/rigging/QelConstraintCustom.h"

#include "sdk/core/QelMemory.h"
#include "sdk/rigging/QelCreateOfClass.h"

#include <new>

QelClassId QelConstraintCustom::ClassId;

QelConstraintCustom* QelConstraintCustom::Create(QelManager* manager, const char* name)
{
    return QelCreateOfClass<QelConstraintCustom>(manager, name);
}

QelConstraintCustom* QelConstraintCustom::CreateInContainer(QelObject* container, const char* name)
{
    return QelCreateOfClassInContainer<QelConstraintCustom>(container, name);
}

QelObject* QelConstraintCustom::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintCustom));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintCustom(manager, name), source);
}
