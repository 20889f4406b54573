#include "sdk/rigging/QelCreateProperty.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelObject.h"

namespace {

// Create-or-find, then flags and default (when forced or new), then flag 1.
template <typename WriteDefault>
QelProperty Declare(QelObject* object, const char* name, QelStandardDataType dataType, bool force,
                    QelPropertyFlags flags, WriteDefault&& writeDefault)
{
    bool found = false;
    QelProperty property = QelProperty::Create(object, QelGetStandardDataType(dataType), name, "", true, &found);
    if (!property.IsValid()) return property;
    if (force || !found) {
        if (flags != kQelPropertyFlagNone) property.ModifyFlag(flags, true);
        writeDefault(property);
    }
    property.ModifyFlag(kQelPropertyFlagDeclared, true);
    return property;
}

// A property whose default is one value of the given value type.
template <typename T>
QelProperty DeclareScalar(QelObject* object, const char* name, QelStandardDataType dataType, const T* defaultValue,
                          QelValueType valueType, bool force, QelPropertyFlags flags)
{
    return Declare(object, name, dataType, force, flags,
                   [&](QelProperty& p) { p.Set(defaultValue, valueType, false); });
}

} // namespace

QelProperty QelCreateNumberProperty(QelObject* object, const char* name, QelStandardDataType dataType,
                                    const double* defaultValue, bool force, QelPropertyFlags flags)
{
    return DeclareScalar(object, name, dataType, defaultValue, kQelValueNumber, force, flags);
}

QelProperty QelCreateVectorProperty(QelObject* object, const char* name, QelStandardDataType dataType,
                                    const double* defaultValue, bool force, QelPropertyFlags flags)
{
    return Declare(object, name, dataType, force, flags, [&](QelProperty& p) {
        const QelDouble3 value(defaultValue[0], defaultValue[1], defaultValue[2]);
        p.Set(&value, kQelValueVector, false);
    });
}

QelProperty QelCreateBoolProperty(QelObject* object, const char* name, QelStandardDataType dataType,
                                  const bool* defaultValue, bool force, QelPropertyFlags flags)
{
    return DeclareScalar(object, name, dataType, defaultValue, kQelValueBool, force, flags);
}

QelProperty QelCreateIntegerProperty(QelObject* object, const char* name, QelStandardDataType dataType,
                                     const int* defaultValue, bool force, QelPropertyFlags flags)
{
    return DeclareScalar(object, name, dataType, defaultValue, kQelValueInteger, force, flags);
}

QelProperty QelCreateEnumProperty(QelObject* object, const char* name, const int* defaultValue, bool force,
                                  QelPropertyFlags flags, const char* const* words, int wordCount)
{
    QelProperty property = DeclareScalar(object, name, kQelDataTypeEnum, defaultValue, kQelValueEnum, force, flags);
    if (property.IsValid())
        for (int i = 0; i < wordCount; ++i) property.AddEnumValue(words[i]);
    return property;
}

QelProperty QelCreateReferenceProperty(QelObject* object, const char* name, bool force, QelPropertyFlags flags)
{
    return Declare(object, name, kQelDataTypeObject, force, flags, [](QelProperty& p) {
        if (p.NotifySetRequest()) p.DisconnectAllSourceObjects();
    });
}

QelProperty QelCreatePropertyFromRow(QelObject* object, const QelPropertyRow& row, bool force)
{
    switch (row.dataType) {
    case kQelDataTypeBool: {
        const bool value = row.value[0] != 0.0;
        return QelCreateBoolProperty(object, row.name, row.dataType, &value, force, row.flags);
    }
    case kQelDataTypeInteger: {
        const int value = int(row.value[0]);
        return QelCreateIntegerProperty(object, row.name, row.dataType, &value, force, row.flags);
    }
    case kQelDataTypeEnum: {
        const int value = int(row.value[0]);
        return QelCreateEnumProperty(object, row.name, &value, force, row.flags, row.words, row.wordCount);
    }
    case kQelDataTypeObject: return QelCreateReferenceProperty(object, row.name, force, row.flags);
    case kQelDataTypeVector:
    case kQelDataTypeTranslation:
        return QelCreateVectorProperty(object, row.name, row.dataType, row.value, force, row.flags);
    default: return QelCreateNumberProperty(object, row.name, row.dataType, row.value, force, row.flags);
    }
}
