#include "sdk/rigging/QelConstraint.h"

#include "sdk/core/QelMemory.h"
#include "sdk/rigging/QelCreateProperty.h"

#include <new>

QelClassId QelConstraint::ClassId;

QelObject* QelConstraint::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraint));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraint(manager, name), source);
}

void QelConstraint::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    const bool active = true;
    const bool locked = false;
    const double weight = 100.0;
    Active = QelCreateBoolProperty(this, "Active", kQelDataTypeBool, &active, first, kQelPropertyFlagNone);
    Lock = QelCreateBoolProperty(this, "Lock", kQelDataTypeBool, &locked, first, kQelPropertyFlagNone);
    Weight = QelCreateNumberProperty(this, "Weight", kQelDataTypeWeight, &weight, first, kQelPropertyFlagAnimatable);
}

QelString QelConstraint::GetSourceWeightName(const QelObject* source)
{
    QelString name(source ? source->GetName() : "");
    name += ".Weight";
    return name;
}

void QelConstraint::SetSourceWeight(QelObject* source, double weight)
{
    if (!source) return;
    const QelString name = GetSourceWeightName(source);
    QelProperty property = QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeNumber), name.Buffer(), "");
    if (!property.IsValid()) return;
    property.ModifyFlag(kQelPropertyFlagAnimatable, true);
    property.Set(&weight, kQelValueNumber, true);
}

double QelConstraint::GetSourceWeight(const QelObject* source) const
{
    if (!source) return 100.0;
    const QelProperty property = FindProperty(GetSourceWeightName(source).Buffer(), true);
    return property.IsValid() ? property.Get<double>() : 100.0;
}

void QelConstraint::AddSource(QelProperty& sources, QelObject* source, double weight)
{
    if (!source) return;
    sources.ConnectSourceObject(source);
    SetSourceWeight(source, weight);
}

QelObject* QelConstraint::SourceAt(const QelProperty& sources, int index)
{
    return index >= 0 && index < sources.GetSourceObjectCount() ? sources.GetSourceObject(index) : nullptr;
}

QelObject* QelConstraint::GetReference(const QelProperty& property)
{
    property.NotifyGetRequest();
    return property.GetSourceObject(0);
}
