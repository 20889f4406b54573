#include "sdk/formats/native/QelNativePropertyValue.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/formats/native/QelBinaryDataSink.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelProperty.h"

namespace {

template <typename T> void StoreNativeValue(QelProperty& property, const T& value)
{
    property.Set(&value, QelPropertyValueTraits<T>::kType, true);
}

template <typename T> void ReadNativeDoubles(QelNativeFile& file, QelProperty& property)
{
    T value;
    for (double& d : value.data) d = file.ReadDouble();
    StoreNativeValue(property, value);
}

} // namespace

int QelReadNativePropertyValue(QelNativeFile& file, QelProperty& property, QelValueType valueType,
                               const QelNativeValueEncoding& encoding)
{
    const bool asInt = encoding.narrowAsInt;
    switch (valueType) {
    case kQelValueByte:
        StoreNativeValue(property, static_cast<signed char>(asInt ? file.ReadInt() : file.ReadByte()));
        break;
    case kQelValueUByte:
        StoreNativeValue(property, static_cast<unsigned char>(asInt ? file.ReadInt() : file.ReadUByte()));
        break;
    case kQelValueShort: StoreNativeValue(property, static_cast<short>(asInt ? file.ReadInt() : file.ReadShort())); break;
    case kQelValueUShort:
        StoreNativeValue(property, static_cast<unsigned short>(asInt ? file.ReadInt() : file.ReadUShort()));
        break;
    case kQelValueUInteger: StoreNativeValue(property, file.ReadUInt()); break;
    case kQelValueLongLong: StoreNativeValue(property, static_cast<long long>(file.ReadLongLong())); break;
    case kQelValueULongLong: StoreNativeValue(property, static_cast<unsigned long long>(file.ReadULongLong())); break;
    case kQelValueHalfFloat: StoreNativeValue(property, QelHalfFloat(file.ReadFloat())); break;
    case kQelValueBool: StoreNativeValue(property, asInt ? file.ReadInt() != 0 : file.ReadBool()); break;
    case kQelValueInteger: StoreNativeValue(property, file.ReadInt()); break;
    case kQelValueFloat: StoreNativeValue(property, file.ReadFloat()); break;
    case kQelValueNumber: StoreNativeValue(property, file.ReadDouble()); break;
    case kQelValueVector2: ReadNativeDoubles<QelDouble2>(file, property); break;
    case kQelValueVector: ReadNativeDoubles<QelDouble3>(file, property); break;
    case kQelValueVector4: ReadNativeDoubles<QelDouble4>(file, property); break;
    case kQelValueMatrix: ReadNativeDoubles<QelDouble4x4>(file, property); break;
    case kQelValueEnum: {
        const int value = file.ReadInt();
        StoreNativeValue(property, value);
        return value;
    }
    case kQelValueString: StoreNativeValue(property, QelString(file.ReadString())); break;
    case kQelValueTime: StoreNativeValue(property, file.ReadTime()); break;
    case kQelValueBlob: {
        QelBlobDataSink sink;
        if (encoding.readBlob && encoding.readBlob(sink)) StoreNativeValue(property, sink.GetBlob());
        break;
    }
    case kQelValueDistance: {
        const float value = file.ReadFloat();
        const QelString unit = file.ReadString();
        StoreNativeValue(property, QelDistance(value, unit));
        break;
    }
    case kQelValueDateTime: {
        const QelString text = file.ReadString();
        QelDateTime value;
        if (!text.IsEmpty() && value.FromString(text)) StoreNativeValue(property, value);
        break;
    }
    default: break;
    }
    return 0;
}
