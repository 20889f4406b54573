// QelConvertValue: converts one value of a QelValueType into another through a fixed table of
// pairs, one routine per source type. Unlisted pairs, the source types 0 (undefined) and 20
// (reference, not even to itself) and null pointers give false with the destination untouched.
// The destination holds one value of its type (QelValueTypeSize bytes; text, blob, distance and
// date-time destinations must be constructed objects). Floating values go to integers by
// truncation toward zero; one outside the integer range, or a NaN, gives the integer
// "indefinite" value (the lowest value of the 32- or 64-bit path), so no cast is undefined.
#pragma once

#include "sdk/object/QelValueType.h"

bool QelConvertValue(void* destination, QelValueType destinationType, const void* source, QelValueType sourceType);

// The property pages' older name for the same conversion.
inline bool QelValueConvert(void* destination, QelValueType destinationType, const void* source,
                            QelValueType sourceType)
{
    return QelConvertValue(destination, destinationType, source, sourceType);
}
