// QelConstraintCustom: a bare constraint for data the SDK does not interpret; it has only the
// base's properties.
#pragma once

#include "sdk/rigging/QelConstraint.h"

class QelConstraintCustom : public QelConstraint {
public:
    static QelClassId ClassId;

    static QelConstraintCustom* Create(QelManager* manager, const char* name);
    static QelConstraintCustom* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    int GetConstraintType() const override { return kQelConstraintCustom; }

protected:
    QelConstraintCustom(QelManager* manager, const char* name) : QelConstraint(manager, name) {}
    ~QelConstraintCustom() override = default;
};
