#include "sdk/rigging/QelDeformer.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"

#include <new>

bool QelDeformerSetSingleDestination(QelObject* object, QelObject* target, const QelClassId& classId)
{
    if (!object) return false;
    QelProperty& root = object->GetRootProperty();
    QelObject* current = root.GetDestinationObject(classId, 0);
    if (target && current == target) return true;
    if (current) root.DisconnectDestinationObject(current);
    return target ? root.ConnectDestinationObject(target) : true;
}

QelClassId QelDeformer::ClassId;
QelClassId QelSubDeformer::ClassId;

// -------------------------------------------------------------------------------------------------
// QelDeformer

QelDeformer* QelDeformer::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelDeformer*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelDeformer* QelDeformer::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelDeformer*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelDeformer::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelDeformer));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelDeformer(manager, name), source);
}

void QelDeformer::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mMultiLayer = false;
}

QelStringList QelDeformer::GetTypeFlags() const { return QelStringList(); }

// -------------------------------------------------------------------------------------------------
// QelSubDeformer

QelSubDeformer* QelSubDeformer::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelSubDeformer*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelSubDeformer* QelSubDeformer::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelSubDeformer*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelSubDeformer::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSubDeformer));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSubDeformer(manager, name), source);
}

void QelSubDeformer::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mMultiLayer = false;
}

QelStringList QelSubDeformer::GetTypeFlags() const { return QelStringList(); }
