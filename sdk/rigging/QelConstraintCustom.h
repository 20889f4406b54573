// QelConstraintCustom: a bare constraint for data the SDK does not interpret; it has only the
// base's properties.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/rigging/QelConstraint.h"

class QelConstraintCustom : public QelConstraint {
public:
    static QelClassId ClassId;

    static QelConstraintCustom* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelConstraintCustom>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelConstraintCustom* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelConstraintCustom>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    int GetConstraintType() const override { return kQelConstraintCustom; }

protected:
    QelConstraintCustom(QelManager* manager, const char* name) : QelConstraint(manager, name) {}
    ~QelConstraintCustom() override = default;
};
