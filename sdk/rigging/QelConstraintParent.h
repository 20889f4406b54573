// QelConstraintParent: the constrained object (the child) follows its parents (the sources of
// "Source (Parent)") in translation and rotation, and in scaling when asked. Each parent carries
// a weight and two offsets, "<name>.Offset T" and "<name>.Offset R", made when it is added.
// The offset setters find those properties under the source's current name; the getters look
// under its initial name without the type prefix, the name the files store them by.
#pragma once

#include "sdk/rigging/QelCreateOfClass.h"
#include "sdk/core/QelVector4.h"
#include "sdk/rigging/QelConstraint.h"

class QelConstraintParent : public QelConstraint {
public:
    static QelClassId ClassId;

    static QelConstraintParent* Create(QelManager* manager, const char* name)
    {
        return QelCreateOfClass<QelConstraintParent>(manager, name);
    }
    // Null for a null container or one without manager.
    static QelConstraintParent* CreateInContainer(QelObject* container, const char* name)
    {
        return QelCreateOfClassInContainer<QelConstraintParent>(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    int GetConstraintType() const override { return kQelConstraintParent; }
    QelObject* GetConstrainedObject() const override { return GetReference(ConstrainedObject); }
    int GetConstraintSourceCount() const override { return CountSources(SourceParent); }
    QelObject* GetConstraintSource(int index) const override { return SourceAt(SourceParent, index); }
    // Nothing for a null source.
    virtual void SetRotationOffset(const QelObject* source, const QelVector4& offset);

    // Connects the parent with its weight and both offsets at (0, 0, 0, 1).
    void AddConstraintSource(QelObject* source, double weight = 100.0);
    bool SetConstrainedObject(QelObject* object) { return ConstrainedObject.SetReference(object); }
    void SetTranslationOffset(const QelObject* source, const QelVector4& offset);
    // (x, y, z, 1) of the stored offset; (0, 0, 0, 1) when there is none.
    QelVector4 GetTranslationOffset(const QelObject* source) const;
    QelVector4 GetRotationOffset(const QelObject* source) const;

    QelProperty AffectTranslationX;
    QelProperty AffectTranslationY;
    QelProperty AffectTranslationZ;
    QelProperty AffectRotationX;
    QelProperty AffectRotationY;
    QelProperty AffectRotationZ;
    QelProperty AffectScalingX;
    QelProperty AffectScalingY;
    QelProperty AffectScalingZ;
    QelProperty SourceParent;
    QelProperty ConstrainedObject;

protected:
    QelConstraintParent(QelManager* manager, const char* name) : QelConstraint(manager, name) {}
    ~QelConstraintParent() override = default;

private:
    void SetOffset(const QelObject* source, const char* suffix, const QelVector4& offset);
    QelVector4 GetOffset(const QelObject* source, const char* suffix) const;
};
