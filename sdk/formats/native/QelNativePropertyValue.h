// QelNativePropertyValue: the value of a property record in a native file, by the property's base
// value type. The file versions agree on every value but the narrow ones and blobs: version 6 keeps
// bytes, shorts and bools as full ints, and each version reads its blob chunks its own way.
#pragma once

#include "sdk/object/QelValueType.h"

#include <functional>

class QelBinaryDataSink;
class QelNativeFile;
class QelProperty;

// How a file version stores what differs between versions.
struct QelNativeValueEncoding {
    // Bytes, shorts and bools written as full ints rather than at their own width.
    bool narrowAsInt = false;
    // Fills the sink with a blob's chunks; false leaves the property's value as it was.
    std::function<bool(QelBinaryDataSink&)> readBlob;
};

// Reads the value into the property; an enumeration's int is returned (0 otherwise).
int QelReadNativePropertyValue(QelNativeFile& file, QelProperty& property, QelValueType valueType,
                               const QelNativeValueEncoding& encoding);
