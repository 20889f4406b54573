// The row-driven property declaration that the plain node attributes (light, skeleton, null, marker,
// LOD group, cached effect) share for their property tables.
#pragma once

#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelValueType.h"

class QelObject;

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
QelProperty QelDeclareAttributeProperty(QelObject* object, const QelAttributePropertyRow& row, bool forceSet);
// The row's default written through the property's change test; false when nothing changed.
bool QelWriteAttributePropertyDefault(QelProperty& property, const QelAttributePropertyRow& row, bool checkEqual);
