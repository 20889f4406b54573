// The property record shared by the native writers of versions 6 and 7: the flag letters and the
// values that follow a property's names. The two versions differ only in what they put before the
// values, in the lock and mute letters, and in version 6 passing narrow integers and their limits
// as full ints (its readers read them as such).
#pragma once

#include "sdk/core/QelString.h"

class QelBinaryDataSource;
class QelNativeFile;
class QelProperty;

struct QelNativePropertyEncoding {
    bool lockAndMuteLetters = true; // "L" and "M" letters after "A", "+", "U", "H"
    bool narrowAsInt = false;       // bytes and shorts (values and limits) as ints
};

// "A", "+" (animatable and animated), "U", "H", then the lock and mute letters when asked.
QelString QelNativePropertyFlagLetters(const QelProperty& property, bool lockAndMuteLetters);

// The value(s) of the property by its base type, then the limits of user-defined animatable
// properties (a property without finite limits has its value as both) and the "~"-joined texts of
// user-defined enumerations. Blobs go through QelWriteNativeBinaryData.
void QelWriteNativePropertyValues(QelNativeFile& file, const QelProperty& property,
                                  const QelNativePropertyEncoding& encoding);

// The size as an int value, then a block with one "BinaryData" field of raw pieces (none for an
// empty source).
void QelWriteNativeBinaryData(QelNativeFile& file, QelBinaryDataSource& source);
