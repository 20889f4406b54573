// QelConstraint: the base of the constraints (aim, parent, position, rotation, scale, single-chain
// IK, custom) and of the character rig. A constraint is data: its settings are properties and its
// relations are connections to reference properties, so files store it entirely through its
// property table and connections; the SDK does not solve it. A source destroyed elsewhere simply
// leaves the reference property it was connected to.
// Every source added with a weight gets a "<source's current name>.Weight" property: renaming a
// source afterwards makes that weight unreachable under the new name.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/object/QelObject.h"

// Constraint types answered by QelConstraint::GetConstraintType.
inline constexpr int kQelConstraintBase = 0;
inline constexpr int kQelConstraintPosition = 1;
inline constexpr int kQelConstraintRotation = 2;
inline constexpr int kQelConstraintScale = 3;
inline constexpr int kQelConstraintParent = 4;
inline constexpr int kQelConstraintSingleChainIK = 5;
inline constexpr int kQelConstraintAim = 6;
inline constexpr int kQelConstraintCharacter = 7;
inline constexpr int kQelConstraintCustom = 8;

class QelConstraint : public QelObject {
public:
    static QelClassId ClassId;

    static QelConstraint* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelConstraint>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelConstraint* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelConstraint>(container, name);
    }
    // Also the allocate function of the run-time classes the readers register for unknown types.
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // "Active" true, "Lock" false, "Weight" 100 (animatable).
    void ConstructProperties(bool first) override;
    virtual int GetConstraintType() const { return kQelConstraintBase; }
    virtual QelObject* GetConstrainedObject() const { return nullptr; }
    virtual int GetConstraintSourceCount() const { return 0; }
    virtual QelObject* GetConstraintSource(int index) const { return nullptr; }

    // Nothing for a null source. Writes the weight to "<source name>.Weight" (made when missing,
    // animatable); an equal value is not written again.
    void SetSourceWeight(QelObject* source, double weight);
    // 100 for a null source or one without such a property.
    double GetSourceWeight(const QelObject* source) const;
    static QelString GetSourceWeightName(const QelObject* source);

    QelProperty Weight;
    QelProperty Active;
    QelProperty Lock;

protected:
    QelConstraint(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelConstraint() override = default;

    // What the concrete classes share: a source connected to the sources property with its weight
    // (nothing for null), the sources of any class, and the first source of a reference property
    // read after its read notification.
    void AddSource(QelProperty& sources, QelObject* source, double weight);
    static int CountSources(const QelProperty& sources) { return sources.GetSourceObjectCount(); }
    static QelObject* SourceAt(const QelProperty& sources, int index);
    static QelObject* GetReference(const QelProperty& property);
};
