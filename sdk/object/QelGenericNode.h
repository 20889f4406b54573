// QelGenericNode: a plain named object with no properties of its own, written to native files as
// "GenericNode". Readers make one for every generic node they meet; users hang their own
// properties on it. Its names carry no type prefix.
#pragma once

#include "sdk/object/QelObject.h"
#include "sdk/object/QelStringList.h"

class QelGenericNode : public QelObject {
public:
    static QelClassId ClassId;

    static QelGenericNode* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelGenericNode* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // The single item "GenericNode".
    QelStringList GetTypeFlags() const override;

protected:
    QelGenericNode(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelGenericNode() override = default;
};
