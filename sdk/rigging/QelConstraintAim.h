// QelConstraintAim: turns the constrained object towards its targets (the sources of
// "Aim At Object"), with an up direction given by "WorldUpType" (a plain integer, 4 by default),
// a world-up object or vector, and the aim and up vectors of the constrained object.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/rigging/QelConstraint.h"

class QelConstraintAim : public QelConstraint {
public:
    static QelClassId ClassId;

    static QelConstraintAim* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelConstraintAim>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelConstraintAim* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelConstraintAim>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    int GetConstraintType() const override { return kQelConstraintAim; }
    QelObject* GetConstrainedObject() const override { return GetReference(ConstrainedObject); }
    int GetConstraintSourceCount() const override { return CountSources(AimAtObject); }
    QelObject* GetConstraintSource(int index) const override { return SourceAt(AimAtObject, index); }

    void AddConstraintSource(QelObject* source, double weight = 100.0) { AddSource(AimAtObject, source, weight); }
    bool SetConstrainedObject(QelObject* object) { return ConstrainedObject.SetReference(object); }
    bool SetWorldUpObject(QelObject* object) { return WorldUpObject.SetReference(object); }
    QelObject* GetWorldUpObject() const { return GetReference(WorldUpObject); }

    QelProperty RotationOffset;
    QelProperty AimAtObject;
    QelProperty ConstrainedObject;
    QelProperty WorldUpType;
    QelProperty WorldUpObject;
    QelProperty WorldUpVector;
    QelProperty UpVector;
    QelProperty AimVector;
    QelProperty AffectX;
    QelProperty AffectY;
    QelProperty AffectZ;

protected:
    QelConstraintAim(QelManager* manager, const char* name) : QelConstraint(manager, name) {}
    ~QelConstraintAim() override = default;
};
