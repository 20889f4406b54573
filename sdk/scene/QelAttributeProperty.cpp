#include "sdk/scene/QelAttributeProperty.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"

bool QelWriteAttributePropertyDefault(QelProperty& property, const QelAttributePropertyRow& row, bool checkEqual)
{
    switch (row.valueType) {
    case kQelValueBool: {
        const bool v = row.value[0] != 0.0;
        return property.Set(&v, kQelValueBool, checkEqual);
    }
    case kQelValueInteger:
    case kQelValueEnum: {
        const int v = int(row.value[0]);
        return property.Set(&v, row.valueType, checkEqual);
    }
    case kQelValueFloat: {
        const float v = float(row.value[0]);
        return property.Set(&v, kQelValueFloat, checkEqual);
    }
    case kQelValueNumber: return property.Set(&row.value[0], kQelValueNumber, checkEqual);
    case kQelValueVector: {
        const QelDouble3 v(row.value[0], row.value[1], row.value[2]);
        return property.Set(&v, kQelValueVector, checkEqual);
    }
    case kQelValueString: {
        const QelString empty;
        return property.Set(&empty, kQelValueString, checkEqual);
    }
    default: return false;
    }
}
