// QelConstraintSingleChainIK: a joint chain from "First Joint" to "End Joint" driven by
// "Effector", with a pole vector (the sources of "Pole Vector Object", or "PoleVector") and a
// twist. "SolverType", "PoleVectorType" and "EvaluateTSAnim" are plain integers. The chain has no
// single constrained object: GetConstrainedObject answers null.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/rigging/QelConstraint.h"

class QelConstraintSingleChainIK : public QelConstraint {
public:
    static QelClassId ClassId;

    static QelConstraintSingleChainIK* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelConstraintSingleChainIK>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelConstraintSingleChainIK* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelConstraintSingleChainIK>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    int GetConstraintType() const override { return kQelConstraintSingleChainIK; }
    // The pole-vector objects, also through the base interface.
    int GetConstraintSourceCount() const override { return CountSources(PoleVectorObject); }
    QelObject* GetConstraintSource(int index) const override { return SourceAt(PoleVectorObject, index); }

    void AddConstraintSource(QelObject* source, double weight = 100.0) { AddSource(PoleVectorObject, source, weight); }
    bool SetFirstJointObject(QelObject* object) { return FirstJoint.SetReference(object); }
    QelObject* GetFirstJointObject() const { return GetReference(FirstJoint); }
    bool SetEndJointObject(QelObject* object) { return EndJoint.SetReference(object); }
    QelObject* GetEndJointObject() const { return GetReference(EndJoint); }
    bool SetEffectorObject(QelObject* object) { return Effector.SetReference(object); }
    QelObject* GetEffectorObject() const { return GetReference(Effector); }

    QelProperty PoleVectorType;
    QelProperty SolverType;
    QelProperty EvaluateTSAnim;
    QelProperty PoleVectorObject;
    QelProperty PoleVector;
    QelProperty Twist;
    QelProperty FirstJoint;
    QelProperty EndJoint;
    QelProperty Effector;

protected:
    QelConstraintSingleChainIK(QelManager* manager, const char* name) : QelConstraint(manager, name) {}
    ~QelConstraintSingleChainIK() override = default;
};
