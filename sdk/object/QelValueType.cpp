#include "sdk/object/QelValueType.h"
#include "sdk/object/QelValueStorage.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

struct ValueTypeRecord {
    QelValueType type;
    const char* name;
    int size;
    int components;
};

// Size is the storage of one value; components are the numeric components the code carries.
constexpr ValueTypeRecord kValueTypes[kQelValueTypeCount] = {
    {kQelValueUndefined, nullptr, 0, 0},
    {kQelValueByte, "Byte", 1, 1},
    {kQelValueUByte, "UByte", 1, 1},
    {kQelValueShort, "Short", 2, 1},
    {kQelValueUShort, "UShort", 2, 1},
    {kQelValueUInteger, "UInteger", 4, 1},
    {kQelValueLongLong, "LongLong", 8, 1},
    {kQelValueULongLong, "ULongLong", 8, 1},
    {kQelValueHalfFloat, "HalfFloat", 2, 1},
    {kQelValueBool, "Bool", 1, 1},
    {kQelValueInteger, "Integer", 4, 1},
    {kQelValueFloat, "Float", 4, 1},
    {kQelValueNumber, "Number", 8, 1},
    {kQelValueVector2, "Vector2", 16, 2},
    {kQelValueVector, "Vector", 24, 3},
    {kQelValueVector4, "Vector4", 32, 4},
    {kQelValueMatrix, "Matrix", 128, 16},
    {kQelValueEnum, "Enum", 4, 1},
    {kQelValueString, "ZString", 8, 0},
    {kQelValueTime, "Time", 8, 0},
    {kQelValueReference, "Reference", 8, 0},
    {kQelValueBlob, "Blob", 24, 0},
    {kQelValueDistance, "Distance", 24, 0},
    {kQelValueDateTime, "DateTime", 10, 0},
};

constexpr bool RowsInCodeOrder()
{
    for (int i = 0; i < kQelValueTypeCount; ++i)
        if (kValueTypes[i].type != i) return false;
    return true;
}
static_assert(RowsInCodeOrder());
static_assert(sizeof(QelString) == 8 && sizeof(QelTime) == 8 && sizeof(QelBlob) == 24 && sizeof(QelDateTime) == 10 &&
              sizeof(QelDistance) == 24 &&
              sizeof(QelHalfFloat) == 2 && sizeof(QelDouble4x4) == 128);

static_assert(alignof(QelDouble4x4) <= kQelValueStorageAlign && alignof(QelString) <= kQelValueStorageAlign &&
              alignof(QelTime) <= kQelValueStorageAlign && alignof(QelBlob) <= kQelValueStorageAlign &&
              alignof(QelDateTime) <= kQelValueStorageAlign && alignof(QelDistance) <= kQelValueStorageAlign &&
              alignof(double) <= kQelValueStorageAlign && alignof(uint64_t) <= kQelValueStorageAlign);

const ValueTypeRecord& Record(QelValueType type)
{
    return type > kQelValueUndefined && type < kQelValueTypeCount ? kValueTypes[type] : kValueTypes[0];
}

template <typename T> bool Equal(const void* a, const void* b)
{
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

} // namespace

const char* QelValueTypeName(QelValueType type)
{
    return Record(type).name;
}

int QelValueTypeSize(QelValueType type)
{
    return Record(type).size;
}

int QelValueTypeComponentCount(QelValueType type)
{
    return Record(type).components;
}

bool QelValueConstruct(QelValueType type, void* at)
{
    const ValueTypeRecord& record = Record(type);
    if (record.size == 0 || !at) return false;
    switch (record.type) {
    case kQelValueVector2: new (at) QelDouble2(); break;
    case kQelValueVector: new (at) QelDouble3(); break;
    case kQelValueVector4: new (at) QelDouble4(); break;
    case kQelValueMatrix: new (at) QelDouble4x4(); break;
    case kQelValueString: new (at) QelString(); break;
    case kQelValueTime: new (at) QelTime(); break;
    case kQelValueBlob: new (at) QelBlob(); break;
    case kQelValueDateTime: new (at) QelDateTime(); break;
    case kQelValueDistance: new (at) QelDistance(); break;
    default: std::memset(at, 0, size_t(record.size)); break;
    }
    return true;
}

void QelValueDestroy(QelValueType type, void* at)
{
    if (!at) return;
    switch (Record(type).type) {
    case kQelValueString: static_cast<QelString*>(at)->~QelString(); break;
    case kQelValueBlob: static_cast<QelBlob*>(at)->~QelBlob(); break;
    default: break; // plain storage: nothing to destroy
    }
}

void* QelValueAllocate(QelValueType type)
{
    const int size = Record(type).size;
    if (size == 0) return nullptr;
    void* storage = QelMalloc(size_t(size));
    if (storage) QelValueConstruct(type, storage);
    return storage;
}

bool QelValueFree(QelValueType type, void* value)
{
    if (Record(type).size == 0) return false;
    if (!value) return true;
    QelValueDestroy(type, value);
    QelFree(value);
    return true;
}

bool QelValueCompare(const void* a, const void* b, QelValueType type)
{
    if (!a || !b) return false;
    switch (Record(type).type) {
    case kQelValueByte:
    case kQelValueUByte:
    case kQelValueBool: return Equal<uint8_t>(a, b);
    case kQelValueShort:
    case kQelValueUShort: return Equal<uint16_t>(a, b);
    case kQelValueUInteger:
    case kQelValueInteger:
    case kQelValueEnum: return Equal<uint32_t>(a, b);
    case kQelValueLongLong:
    case kQelValueULongLong: return Equal<uint64_t>(a, b);
    case kQelValueHalfFloat: return Equal<QelHalfFloat>(a, b);
    case kQelValueFloat: return Equal<float>(a, b);
    case kQelValueNumber: return Equal<double>(a, b);
    case kQelValueVector2: return Equal<QelDouble2>(a, b);
    case kQelValueVector: return Equal<QelDouble3>(a, b);
    case kQelValueVector4: return Equal<QelDouble4>(a, b);
    case kQelValueMatrix: return Equal<QelDouble4x4>(a, b);
    case kQelValueString: return Equal<QelString>(a, b);
    case kQelValueTime: return static_cast<const QelTime*>(a)->Get() == static_cast<const QelTime*>(b)->Get();
    case kQelValueBlob: return Equal<QelBlob>(a, b);
    case kQelValueDistance: return Equal<QelDistance>(a, b);
    case kQelValueDateTime: return Equal<QelDateTime>(a, b);
    // References and "no value" never compare equal, so setting them is never skipped as unchanged.
    default: return false;
    }
}
