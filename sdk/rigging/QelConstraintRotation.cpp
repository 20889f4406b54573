#include "sdk/rigging/QelConstraintRotation.h"

#include "sdk/core/QelMemory.h"
#include "sdk/rigging/QelCreateOfClass.h"

#include <new>

QelClassId QelConstraintRotation::ClassId;

QelConstraintRotation* QelConstraintRotation::Create(QelManager* manager, const char* name)
{
    return QelCreateOfClass<QelConstraintRotation>(manager, name);
}

QelConstraintRotation* QelConstraintRotation::CreateInContainer(QelObject* container, const char* name)
{
    return QelCreateOfClassInContainer<QelConstraintRotation>(container, name);
}

QelObject* QelConstraintRotation::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintRotation));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintRotation(manager, name), source);
}
