// QelObjectMetaData: a plain object whose only content is the properties readers or users add
// to it.
#pragma once

#include "sdk/object/QelObject.h"

class QelObjectMetaData : public QelObject {
public:
    static QelClassId ClassId;

    static QelObjectMetaData* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelObjectMetaData* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }

protected:
    QelObjectMetaData(QelManager* manager, const char* name) : QelObject(manager, name) {}
};
