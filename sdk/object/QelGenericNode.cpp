#include "sdk/object/QelGenericNode.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelGenericNode::ClassId;

QelGenericNode* QelGenericNode::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelGenericNode*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelGenericNode* QelGenericNode::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelGenericNode*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelGenericNode::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelGenericNode));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelGenericNode(manager, name), source);
}

QelStringList QelGenericNode::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("GenericNode");
    return flags;
}
