// QelConstraintPosition: the constrained object takes the weighted translation of its sources.
// Sources can be removed again.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/rigging/QelConstraintChannelBase.h"

class QelConstraintPosition : public QelConstraintChannelBase {
public:
    static QelClassId ClassId;

    static QelConstraintPosition* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelConstraintPosition>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelConstraintPosition* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelConstraintPosition>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    int GetConstraintType() const override { return kQelConstraintPosition; }
    // False for null; otherwise disconnects the source from "Source" and answers true.
    bool RemoveConstraintSource(QelObject* source);

protected:
    QelConstraintPosition(QelManager* manager, const char* name)
        : QelConstraintChannelBase(manager, name, "Translation")
    {
    }
    ~QelConstraintPosition() override = default;
};
