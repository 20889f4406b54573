// QelConstraintScale: the constrained object takes the weighted scaling of its sources. Its
// "Scaling" offset starts at (0, 0, 0) like the other two channels.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/rigging/QelConstraintChannelBase.h"

class QelConstraintScale : public QelConstraintChannelBase {
public:
    static QelClassId ClassId;

    static QelConstraintScale* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelConstraintScale>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelConstraintScale* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelConstraintScale>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    int GetConstraintType() const override { return kQelConstraintScale; }

protected:
    QelConstraintScale(QelManager* manager, const char* name) : QelConstraintChannelBase(manager, name, "Scaling") {}
    ~QelConstraintScale() override = default;
};
