#include "sdk/rigging/QelConstraintCustom.h"

#include "sdk/core/QelMemory.h"

#include <new>

QelClassId QelConstraintCustom::ClassId;

QelObject* QelConstraintCustom::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintCustom));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintCustom(manager, name), source);
}
