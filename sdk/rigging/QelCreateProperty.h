// Typed property declaration for the constraint and character classes: create the property under
// the object's root (or find it by name), write its flags and default when construction is forced
// or the property is new, and mark it declared (flag 1) in every case. A property that existed
// keeps its value and flags. Classes with long property lists describe them as rows of
// QelPropertyRow and declare them in one call each.
#pragma once

#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"

#include <cstddef>

class QelObject;

QelProperty QelCreateNumberProperty(QelObject* object, const char* name, QelStandardDataType dataType,
                                    const double* defaultValue, bool force, QelPropertyFlags flags);
QelProperty QelCreateVectorProperty(QelObject* object, const char* name, QelStandardDataType dataType,
                                    const double* defaultValue, bool force, QelPropertyFlags flags);
QelProperty QelCreateBoolProperty(QelObject* object, const char* name, QelStandardDataType dataType,
                                  const bool* defaultValue, bool force, QelPropertyFlags flags);
QelProperty QelCreateIntegerProperty(QelObject* object, const char* name, QelStandardDataType dataType,
                                     const int* defaultValue, bool force, QelPropertyFlags flags);
// The words are appended (each once) after the default is written, in every case.
QelProperty QelCreateEnumProperty(QelObject* object, const char* name, const int* defaultValue, bool force,
                                  QelPropertyFlags flags, const char* const* words, int wordCount);
// An "object" property; its default is no source: with the owner's permission every source goes.
QelProperty QelCreateReferenceProperty(QelObject* object, const char* name, bool force, QelPropertyFlags flags);

// One row of a property table. The default is read as the data type's value type: value[0] for
// Bool (non-zero is true), Integer and Enum, Number and Weight; value[0..2] for the vector types.
struct QelPropertyRow {
    const char* name;
    QelStandardDataType dataType;
    double value[3];
    QelPropertyFlags flags; // beyond flag 1
    const char* const* words = nullptr; // Enum only
    int wordCount = 0;
};

QelProperty QelCreatePropertyFromRow(QelObject* object, const QelPropertyRow& row, bool force);

// Short names for the flag column of property tables: none, animatable, hidden, not savable.
namespace QelPropertyRowFlags {
inline constexpr QelPropertyFlags N = kQelPropertyFlagNone;
inline constexpr QelPropertyFlags A = kQelPropertyFlagAnimatable;
inline constexpr QelPropertyFlags H = kQelPropertyFlagHidden;
inline constexpr QelPropertyFlags S = kQelPropertyFlagNotSavable;
} // namespace QelPropertyRowFlags

// A row bound to the member handle that keeps the property.
template <typename T> struct QelMemberPropertyRow {
    QelProperty T::*member;
    QelPropertyRow row;
};

// Declares the rows in order and stores each result in its member.
template <typename T, size_t N>
void QelCreateMemberProperties(T* object, const QelMemberPropertyRow<T> (&rows)[N], bool force)
{
    for (const QelMemberPropertyRow<T>& row : rows)
        object->*row.member = QelCreatePropertyFromRow(object, row.row, force);
}
