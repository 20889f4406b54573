#include "sdk/rigging/QelConstraintPosition.h"

#include "sdk/core/QelMemory.h"

#include <new>

QelClassId QelConstraintPosition::ClassId;

QelObject* QelConstraintPosition::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintPosition));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintPosition(manager, name), source);
}

bool QelConstraintPosition::RemoveConstraintSource(QelObject* source)
{
    if (!source) return false;
    Source.DisconnectSourceObject(source);
    return true;
}
