#include "sdk/rigging/QelConstraintScale.h"

#include "sdk/core/QelMemory.h"

#include <new>

QelClassId QelConstraintScale::ClassId;

QelObject* QelConstraintScale::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintScale));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintScale(manager, name), source);
}
