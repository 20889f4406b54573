// QelConstraintRotation: the constrained object takes the weighted rotation of its sources.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/rigging/QelConstraintChannelBase.h"

class QelConstraintRotation : public QelConstraintChannelBase {
public:
    static QelClassId ClassId;

    static QelConstraintRotation* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelConstraintRotation>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelConstraintRotation* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelConstraintRotation>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    int GetConstraintType() const override { return kQelConstraintRotation; }

protected:
    QelConstraintRotation(QelManager* manager, const char* name)
        : QelConstraintChannelBase(manager, name, "Rotation")
    {
    }
    ~QelConstraintRotation() override = default;
};
