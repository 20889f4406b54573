// The 24 base value types every property value is stored as, and the operations on raw storage of
// one value: size, component count, allocation with the default content, release and equality.
// Codes outside 0..23 behave as code 0 (no value). Storage comes from QelMalloc; the classes of
// the codes that need construction (vectors, matrix, string, blob, distance, date-time) are built
// in place and destroyed by QelValueFree.
#pragma once

enum QelValueType : int {
    kQelValueUndefined = 0,
    kQelValueByte = 1,        // int8_t
    kQelValueUByte = 2,       // uint8_t
    kQelValueShort = 3,       // int16_t
    kQelValueUShort = 4,      // uint16_t
    kQelValueUInteger = 5,    // uint32_t
    kQelValueLongLong = 6,    // int64_t
    kQelValueULongLong = 7,   // uint64_t
    kQelValueHalfFloat = 8,   // QelHalfFloat
    kQelValueBool = 9,        // bool
    kQelValueInteger = 10,    // int32_t
    kQelValueFloat = 11,      // float
    kQelValueNumber = 12,     // double
    kQelValueVector2 = 13,    // QelDouble2
    kQelValueVector = 14,     // QelDouble3
    kQelValueVector4 = 15,    // QelDouble4
    kQelValueMatrix = 16,     // QelDouble4x4
    kQelValueEnum = 17,       // int32_t index
    kQelValueString = 18,     // QelString
    kQelValueTime = 19,       // QelTime
    kQelValueReference = 20,  // object pointer
    kQelValueBlob = 21,       // QelBlob
    kQelValueDistance = 22,   // QelDistance
    kQelValueDateTime = 23,   // QelDateTime
    kQelValueTypeCount = 24,
};

// The base data type name of a code ("Byte" ... "DateTime"); null for code 0 and unknown codes.
const char* QelValueTypeName(QelValueType type);
// Bytes of storage one value of the code occupies.
int QelValueTypeSize(QelValueType type);
// Numeric components the code carries (0 for the non-numeric codes).
int QelValueTypeComponentCount(QelValueType type);
// A new value holding the code's default; null for code 0 or a failed allocation.
void* QelValueAllocate(QelValueType type);
// Destroys and frees a value of QelValueAllocate. False for code 0; true otherwise (null does nothing).
bool QelValueFree(QelValueType type, void* value);
// Equality of two values of the code; "Reference" values and code 0 are never equal.
bool QelValueCompare(const void* a, const void* b, QelValueType type);
