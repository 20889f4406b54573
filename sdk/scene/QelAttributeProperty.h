// The row-driven property declaration that the plain node attributes (light, skeleton, null, marker,
// LOD group, cached effect) share for their property tables.
#pragma once

#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelPropertyRowIds.h"
#include "sdk/object/QelValueType.h"

#include <cstddef>

// One declared property of a node attribute: found or created by name and data type with an empty
// label; flags (animatable or none) and default written when forceSet is set or the property is
// new; the class-declared flag always; enumeration texts appended once; limits set when asked.
struct QelAttributePropertyRow {
    const char* name;
    QelStandardDataType dataType;
    QelValueType valueType; // Bool, Integer, Enum, Float, Number, Vector or String
    double value[3];
    bool animatable;
    const char* const* enumTexts;
    int enumCount;
    bool hasLimits;
    double minimum, maximum;
};
// The row's default written through the property's change test; false when nothing changed.
bool QelWriteAttributePropertyDefault(QelProperty& property, const QelAttributePropertyRow& row, bool checkEqual);

// A whole table (rows holding the declaration in row and the owner's member in member), each row
// declared as the row says; an object made from a class template that the table knows takes each
// property by its id instead of looking its name up.
template <typename Owner, typename Row, size_t N>
void QelDeclareAttributeRows(Owner* owner, const Row (&rows)[N], QelPropertyRowIds<int(N)>& ids, bool forceSet)
{
    ids.Begin(owner, forceSet);
    for (size_t r = 0; r < N; ++r) {
        const QelAttributePropertyRow& row = rows[r].row;
        bool found = false;
        QelProperty property = ids.Declare(int(r), owner, row.dataType, row.name, found);
        if (property.IsValid()) {
            if (forceSet || !found) {
                property.ModifyFlag(kQelPropertyFlagAnimatable, row.animatable);
                QelWriteAttributePropertyDefault(property, row, false);
            }
            ids.MarkDeclared(property);
            ids.AddEnumTexts(property, row.enumTexts, row.enumCount);
            if (row.hasLimits) property.SetLimits(row.minimum, row.maximum);
        }
        owner->*rows[r].member = property;
    }
    ids.End();
}
