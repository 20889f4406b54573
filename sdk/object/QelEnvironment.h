// QelEnvironment: an environment object of a scene. It declares no property of its own; readers
// may add a bool "ProvidesLighting", which ProvidesLighting reads.
#pragma once

#include "sdk/object/QelObject.h"

class QelEnvironment : public QelObject {
public:
    static QelClassId ClassId;

    static QelEnvironment* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelEnvironment* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }

    // The value of the property "ProvidesLighting" read as a bool; false when there is none.
    bool ProvidesLighting() const;

protected:
    QelEnvironment(QelManager* manager, const char* name) : QelObject(manager, name) {}
};
