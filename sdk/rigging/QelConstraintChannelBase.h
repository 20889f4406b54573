// QelConstraintChannelBase: what the position, rotation and scale constraints share. Each copies
// one transform channel ("Translation", "Rotation" or "Scaling", all (0, 0, 0) by default) from its
// weighted sources (the sources of "Source") onto the constrained object, per axis as "AffectX",
// "AffectY" and "AffectZ" allow. It is no registered class: the three concrete classes derive
// from it and are the constraint's children in the class table.
#pragma once

#include "sdk/rigging/QelConstraint.h"

class QelConstraintChannelBase : public QelConstraint {
public:
    void ConstructProperties(bool first) override;
    QelObject* GetConstrainedObject() const override { return GetReference(ConstrainedObject); }
    int GetConstraintSourceCount() const override { return CountSources(Source); }
    QelObject* GetConstraintSource(int index) const override { return SourceAt(Source, index); }

    void AddConstraintSource(QelObject* source, double weight = 100.0) { AddSource(Source, source, weight); }
    bool SetConstrainedObject(QelObject* object) { return ConstrainedObject.SetReference(object); }

    QelProperty AffectX;
    QelProperty AffectY;
    QelProperty AffectZ;
    QelProperty Channel; // "Translation", "Rotation" or "Scaling"
    QelProperty Source;
    QelProperty ConstrainedObject;

protected:
    QelConstraintChannelBase(QelManager* manager, const char* name, const char* channelName)
        : QelConstraint(manager, name), mChannelName(channelName)
    {
    }
    ~QelConstraintChannelBase() override = default;

private:
    const char* mChannelName;
};
