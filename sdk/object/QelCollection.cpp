#include "sdk/object/QelCollection.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelCollection::ClassId;
QelClassId QelCollectionExclusive::ClassId;

// ---------------------------------------------------------------------------------------------
// QelCollection

QelCollection* QelCollection::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCollection*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCollection* QelCollection::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCollection*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCollection::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCollection));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCollection(manager, name), source);
}

bool QelCollection::Clear() { return GetRootProperty().DisconnectAllSourceObjects(); }

bool QelCollection::AddMember(QelObject* object)
{
    return object && GetRootProperty().ConnectSourceObject(object, 0);
}

bool QelCollection::RemoveMember(QelObject* object)
{
    // Asking the owners about a connection that does not exist would tell them of a change that
    // never happens.
    if (!IsMember(object)) return false;
    return GetRootProperty().DisconnectSourceObject(object);
}

bool QelCollection::IsMember(const QelObject* object) const
{
    return object && GetRootProperty().IsConnectedSourceObject(object);
}

void QelCollection::SetMembersObjectFlag8(bool value)
{
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i)
        if (QelObject* member = root.GetSourceObject(i)) member->SetObjectFlag8(value);
}

// ---------------------------------------------------------------------------------------------
// QelCollectionExclusive

QelCollectionExclusive* QelCollectionExclusive::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelCollectionExclusive*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelCollectionExclusive* QelCollectionExclusive::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelCollectionExclusive*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelCollectionExclusive::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCollectionExclusive));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCollectionExclusive(manager, name), source);
}

bool QelCollectionExclusive::AddMember(QelObject* object)
{
    if (!object) return false;
    // This collection's own class, so a display layer excludes only display layers, not every
    // exclusive collection.
    const QelCriteria sameClass = QelCriteria::ObjectType(GetClassId());
    if (sameClass.IsEmpty()) return false; // cannot tell: refuse rather than break exclusivity
    if (object->GetRootProperty().GetDestinationObjectCount(sameClass) > 0) return false;
    return QelCollection::AddMember(object);
}
