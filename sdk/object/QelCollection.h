// QelCollection: the base of every grouping object (documents and scenes, animation stacks and
// layers, display layers, libraries). Its members are the source objects of its root property, in
// connection order; membership is an ordinary connection, so the connection queries on the root
// property count and find members, and both owners are asked and told about every change.
// The collection adds no field. QelCollectionExclusive lets an object belong to only one
// collection of its class (or of a class derived from it).
#pragma once

#include "sdk/object/QelObject.h"

class QelCollection : public QelObject {
public:
    static QelClassId ClassId;

    // QelManager::CreateObject with this class, no container and no reference source.
    static QelCollection* Create(QelManager* manager, const char* name);
    // The same in the container's manager with the container; null without container or manager.
    static QelCollection* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }

    // Slots after QelObject's, in this order; derived classes add theirs after SetMembersObjectFlag8.
    // Disconnects every member, last first; true only when every disconnection succeeded.
    virtual bool Clear();
    // Connects the object as a member (default connection type); false for null or a refusal.
    // The same object added twice is two members.
    virtual bool AddMember(QelObject* object);
    // Removes one membership of the object; false when it is not a member or the removal is refused.
    virtual bool RemoveMember(QelObject* object);
    virtual bool IsMember(const QelObject* object) const;
    // Sets or clears object flag 0x8 on every member, in member order.
    virtual void SetMembersObjectFlag8(bool value);

protected:
    QelCollection(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelCollection() override = default;
};

class QelCollectionExclusive : public QelCollection {
public:
    static QelClassId ClassId;

    static QelCollectionExclusive* Create(QelManager* manager, const char* name);
    static QelCollectionExclusive* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // Refuses (false, nothing connected) an object that already belongs to a collection of this
    // collection's class or of a class derived from it; a plain collection does not count.
    bool AddMember(QelObject* object) override;

protected:
    QelCollectionExclusive(QelManager* manager, const char* name) : QelCollection(manager, name) {}
    ~QelCollectionExclusive() override = default;
};
