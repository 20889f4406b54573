#include "sdk/rigging/QelConstraintScale.h"

#include "sdk/core/QelMemory.h"
#include "sdk/rigging/QelCreateOfClass.h"

#include <new>

QelClassId QelConstraintScale::ClassId;

QelConstraintScale* QelConstraintScale::Create(QelManager* manager, const char* name)
{
    return QelCreateOfClass<QelConstraintScale>(manager, name);
}

QelConstraintScale* QelConstraintScale::CreateInContainer(QelObject* container, const char* name)
{
    return QelCreateOfClassInContainer<QelConstraintScale>(container, name);
}

QelObject* QelConstraintScale::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintScale));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintScale(manager, name), source);
}
