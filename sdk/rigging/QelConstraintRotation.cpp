#include "sdk/rigging/QelConstraintRotation.h"

#include "sdk/core/QelMemory.h"

#include <new>

QelClassId QelConstraintRotation::ClassId;

QelObject* QelConstraintRotation::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintRotation));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintRotation(manager, name), source);
}
