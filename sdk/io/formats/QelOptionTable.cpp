#include "sdk/io/formats/QelOptionTable.h"

#include "sdk/scene/QelSystemUnit.h"

namespace QelOptionTable {

namespace {

constexpr int kSwitchFlags = Hidden | NotSaved | Disabled;

void AddItems(QelProperty& option, const char* const* items)
{
    if (items == kUnitItems) {
        for (const QelSystemUnit& unit : QelSystemUnit::PredefinedUnits) {
            const QelString label = unit.GetUnitLabel();
            if (!QelIOSettings::IsEnumItem(option, label)) option.AddEnumValue(label);
        }
        return;
    }
    for (; items && *items; ++items)
        if (!QelIOSettings::IsEnumItem(option, *items)) option.AddEnumValue(*items);
}

void StoreDefault(QelProperty& option, const DefaultValue& value)
{
    switch (value.kind) {
    case DefaultKind::None:
        break;
    case DefaultKind::Bool:
        option.Set(&value.boolean, kQelValueBool, false);
        break;
    case DefaultKind::Int:
        option.Set(&value.integer, kQelValueInteger, false);
        break;
    case DefaultKind::Number:
        option.Set(&value.number, kQelValueNumber, false);
        break;
    case DefaultKind::Text: {
        const QelString text(value.text);
        option.Set(&text, kQelValueString, false);
        break;
    }
    case DefaultKind::Time: {
        const QelTime time(value.ticks);
        option.Set(&time, kQelValueTime, false);
        break;
    }
    }
}

} // namespace

QelProperty AddOptionRow(QelIOSettings& settings, const OptionRow& row)
{
    const QelDataType& type = QelGetStandardDataType(row.type);
    const bool visible = !(row.flags & Hidden);
    const bool savable = !(row.flags & NotSaved);
    const bool enabled = !(row.flags & Disabled);
    QelProperty property;
    if (!row.parent) {
        property = settings.AddRootGroup(row.key, type, row.label);
    } else {
        const QelProperty parent = settings.GetProperty(row.parent);
        if (!parent.IsValid()) return QelProperty();
        property = row.group ? settings.AddGroup(parent, row.key, type, row.label, visible, savable, enabled)
                             : settings.AddOption(parent, row.key, type, row.label, nullptr, visible, savable, enabled);
    }
    if (!property.IsValid()) return property;
    if (const int display = row.flags & ~kSwitchFlags) property.ModifyFlag(QelPropertyFlags(display), true);
    if (row.group) return property;
    AddItems(property, row.items);
    // An enumeration's default is an item index: its items come first.
    StoreDefault(property, row.value);
    if (row.limited) {
        property.SetMinLimit(row.minimum);
        property.SetMaxLimit(row.maximum);
    }
    return property;
}

} // namespace QelOptionTable
