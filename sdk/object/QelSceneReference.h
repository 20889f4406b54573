// QelSceneReference: a reference from a scene to another scene file: the file, the name space and
// node it is loaded under, its depth, loaded and locked states and its proxy state. Everything is
// held in properties.
#pragma once

#include "sdk/object/QelObject.h"

class QelSceneReference : public QelObject {
public:
    static QelClassId ClassId;

    static QelSceneReference* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelSceneReference* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;

    QelProperty ReferenceFilePath;  // "ZString"
    QelProperty ReferenceNameSpace; // "ZString"
    QelProperty ReferenceNodeName;  // "ZString"
    QelProperty ReferenceDepth;     // "Integer"
    QelProperty IsLoaded;           // "Bool"
    QelProperty IsLocked;           // "Bool"
    QelProperty IsOriginalProxy;    // "Bool"
    QelProperty IsActiveProxy;      // "Bool"
    QelProperty ProxyManagerName;   // "ZString"
    QelProperty ProxyTag;           // "ZString"

protected:
    QelSceneReference(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelSceneReference() override;
};
