// QelProcessor: an object that visits objects, one at a time or as the members of a collection, and
// does one job on each. The base fixes how a collection is walked (BeginCollection, every member in
// connection order, EndCollection) and leaves the work on one object to the subclasses.
// Subclasses declare their settings as properties of the processor itself.
#pragma once

#include "sdk/object/QelObject.h"

class QelProcessor : public QelObject {
public:
    static QelClassId ClassId;

    static QelProcessor* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelProcessor* Create(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }

    // BeginCollection; when it agrees, DoProcessCollection and then EndCollection, whose answer
    // does not count. The result is that of DoProcessCollection (false when Begin refused).
    bool ProcessCollection(QelObject* collection);
    bool ProcessObject(QelObject* object) { return DoProcessObject(object); }

    // Virtual operations after the object's, in slot order.
    virtual bool BeginCollection(QelObject* collection);
    virtual bool EndCollection(QelObject* collection);
    // The work on one object; the base does nothing and answers false.
    virtual bool DoProcessObject(QelObject* object);
    // Every source object of the collection's root property, of any class, in index order; true
    // whatever the objects' answers.
    virtual bool DoProcessCollection(QelObject* collection);

protected:
    QelProcessor(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelProcessor() override = default;

    // A setting of the processor: the property of that name below the root, created when missing;
    // the default is written when forced or when the property was just made; it is marked declared.
    QelProperty DeclareSetting(const char* name, bool value, bool force);
    QelProperty DeclareSetting(const char* name, const char* value, bool force);
};
