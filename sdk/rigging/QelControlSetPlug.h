// QelControlSetPlug: a character's control rig carried as connections, so that it can be stored
// and connected like any object. It has one "object" property per body part (every node id but
// 70-87, 96 and 97, named after the node, user tag 1000 + id) and one per effector (named after the
// effector, user tag 1000 + id, sources: the effector node, then its auxiliary pivots in order).
// A character connected to a plug copies these bindings into its control set at that moment.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/core/QelArray.h"
#include "sdk/object/QelObject.h"

class QelControlSetPlug : public QelObject {
public:
    static QelClassId ClassId;

    static QelControlSetPlug* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelControlSetPlug>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelControlSetPlug* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelControlSetPlug>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // The object part, then the 181 link and 44 effector properties.
    void Construct(const QelObject* source) override;
    // "UseAxis" true, "ControlSetType" 0 ("Node", "FK IK", "IK Only"), "Character" without source.
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;

    // In creation (id) order.
    QelArray<QelProperty>& GetLinkProperties() { return mLinkProperties; }
    const QelArray<QelProperty>& GetLinkProperties() const { return mLinkProperties; }
    QelArray<QelProperty>& GetEffectorProperties() { return mEffectorProperties; }
    const QelArray<QelProperty>& GetEffectorProperties() const { return mEffectorProperties; }

    QelProperty ControlSetType;
    QelProperty UseAxis;
    QelProperty Character;

protected:
    QelControlSetPlug(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelControlSetPlug() override;

private:
    QelArray<QelProperty> mLinkProperties;
    QelArray<QelProperty> mEffectorProperties;
};
