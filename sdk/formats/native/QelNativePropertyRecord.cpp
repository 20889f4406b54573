// The property record shared by the version-6 and version-7 native writers.
#include "sdk/formats/native/QelNativePropertyRecord.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/native/QelBinaryDataSource.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelProperty.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

// The letter of a 4-bit lock or mute value: 1-9 digits, 10-14 "a"-"e", 15 none.
void AppendFlagField(QelString& flags, char letter, int value)
{
    if (value == 0) return;
    flags += letter;
    if (value < 10) flags += char('0' + value);
    else if (value < 15) flags += char('a' + value - 10);
}

QelString FlagLettersOf(const QelProperty& property, bool lockAndMute)
{
    const int bits = int(property.GetFlags());
    QelString flags;
    const bool animatable = (bits & kQelPropertyFlagAnimatable) != 0;
    if (animatable) flags += 'A';
    if (animatable && (bits & kQelPropertyFlagAnimated)) flags += '+';
    if (bits & kQelPropertyFlagUserDefined) flags += 'U';
    if (bits & kQelPropertyFlagHidden) flags += 'H';
    if (lockAndMute) {
        AppendFlagField(flags, 'L', (bits >> 7) & 15);
        AppendFlagField(flags, 'M', (bits >> 11) & 15);
    }
    return flags;
}

// Truncation toward zero into the target width; values outside it saturate (a cast of those would
// be undefined). Doubles stay as they are.
template <typename T> T LimitAs(double value)
{
    if constexpr (std::is_floating_point_v<T>) {
        return T(value);
    } else {
        if (std::isnan(value)) return T(0);
        if (value <= double(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
        if (value >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        return T(value);
    }
}

// The lower and the upper limit, in the type T, when asked for. A property without any finite limit
// has its value as both; the property itself keeps the limits it has.
template <typename T, typename Write> void WriteLimits(const QelProperty& property, bool withLimits, T value, Write write)
{
    if (!withLimits) return;
    const double minimum = property.GetMinLimit(), maximum = property.GetMaxLimit();
    const bool noLower = !property.HasMinLimit() || (std::isinf(minimum) && minimum < 0);
    const bool noUpper = !property.HasMaxLimit() || (std::isinf(maximum) && maximum > 0);
    if (noLower && noUpper) {
        write(value);
        write(value);
    } else {
        write(LimitAs<T>(minimum));
        write(LimitAs<T>(maximum));
    }
}

template <typename T, typename V, typename Write>
void WriteLimited(const QelProperty& property, bool withLimits, V value, Write write)
{
    write(T(value));
    WriteLimits<T>(property, withLimits, T(value), write);
}

} // namespace

QelString QelNativePropertyFlagLetters(const QelProperty& property, bool lockAndMuteLetters)
{
    return FlagLettersOf(property, lockAndMuteLetters);
}

void QelWriteNativePropertyValues(QelNativeFile& f, const QelProperty& property, const QelNativePropertyEncoding& encoding)
{
    const QelDataType dataType = property.GetDataType();
    const bool animatable = property.GetFlag(kQelPropertyFlagAnimatable);
    const bool asInt = encoding.narrowAsInt;
    // Animatable properties carrying their own limits add them after the value.
    const bool withLimits = animatable && property.GetFlag(kQelPropertyFlagUserDefined);
    switch (dataType.GetType()) {
    case kQelValueByte:
        if (asInt) WriteLimited<int32_t>(property, withLimits, property.Get<signed char>(), [&](int32_t v) { f.WriteInt(v); });
        else WriteLimited<int8_t>(property, withLimits, property.Get<signed char>(), [&](int8_t v) { f.WriteByte(v); });
        break;
    case kQelValueUByte:
        if (asInt) WriteLimited<int32_t>(property, withLimits, property.Get<unsigned char>(), [&](int32_t v) { f.WriteInt(v); });
        else WriteLimited<uint8_t>(property, withLimits, property.Get<unsigned char>(), [&](uint8_t v) { f.WriteUByte(v); });
        break;
    case kQelValueShort:
        if (asInt) WriteLimited<int32_t>(property, withLimits, property.Get<short>(), [&](int32_t v) { f.WriteInt(v); });
        else WriteLimited<int16_t>(property, withLimits, property.Get<short>(), [&](int16_t v) { f.WriteShort(v); });
        break;
    case kQelValueUShort:
        if (asInt)
            WriteLimited<int32_t>(property, withLimits, property.Get<unsigned short>(), [&](int32_t v) { f.WriteInt(v); });
        else
            WriteLimited<uint16_t>(property, withLimits, property.Get<unsigned short>(),
                                   [&](uint16_t v) { f.WriteUShort(v); });
        break;
    case kQelValueUInteger:
        WriteLimited<uint32_t>(property, withLimits, property.Get<unsigned int>(), [&](uint32_t v) { f.WriteUInt(v); });
        break;
    case kQelValueLongLong:
        WriteLimited<int64_t>(property, withLimits, property.Get<long long>(), [&](int64_t v) { f.WriteLongLong(v); });
        break;
    case kQelValueULongLong:
        WriteLimited<uint64_t>(property, withLimits, property.Get<unsigned long long>(),
                               [&](uint64_t v) { f.WriteULongLong(v); });
        break;
    case kQelValueHalfFloat:
        // The value widened to a float, its limits as doubles.
        f.WriteFloat(property.Get<QelHalfFloat>().ToFloat());
        WriteLimits<double>(property, withLimits, double(property.Get<QelHalfFloat>().ToFloat()),
                            [&](double v) { f.WriteDouble(v); });
        break;
    case kQelValueBool:
        f.WriteBool(property.Get<bool>());
        break;
    case kQelValueInteger:
        WriteLimited<int32_t>(property, withLimits, property.Get<int>(), [&](int32_t v) { f.WriteInt(v); });
        break;
    case kQelValueFloat:
        f.WriteFloat(property.Get<float>());
        break;
    case kQelValueNumber:
        WriteLimited<double>(property, withLimits, property.Get<double>(), [&](double v) { f.WriteDouble(v); });
        break;
    case kQelValueVector2: {
        const QelDouble2 v = property.Get<QelDouble2>();
        for (double d : v.data) f.WriteDouble(d);
        break;
    }
    case kQelValueVector: {
        const QelDouble3 v = property.Get<QelDouble3>();
        for (double d : v.data) f.WriteDouble(d);
        break;
    }
    case kQelValueVector4: {
        const QelDouble4 v = property.Get<QelDouble4>();
        for (double d : v.data) f.WriteDouble(d);
        break;
    }
    case kQelValueMatrix: {
        const QelDouble4x4 v = property.Get<QelDouble4x4>();
        for (double d : v.data) f.WriteDouble(d);
        break;
    }
    case kQelValueEnum:
        f.WriteInt(property.Get<int>());
        break;
    case kQelValueString:
        f.WriteString(property.Get<QelString>());
        break;
    case kQelValueTime:
        f.WriteTime(property.Get<QelTime>());
        break;
    case kQelValueBlob: {
        QelBlobDataSource source(property);
        QelWriteNativeBinaryData(f, source);
        break;
    }
    case kQelValueDistance: {
        const QelDistance v = property.Get<QelDistance>();
        f.WriteFloat(v.GetValue());
        f.WriteString(v.GetUnitName());
        break;
    }
    case kQelValueDateTime:
        f.WriteString(property.Get<QelDateTime>().ToString());
        break;
    default:
        break;
    }
    if (dataType.GetType() == kQelValueEnum && property.GetFlag(kQelPropertyFlagUserDefined)) {
        QelString texts;
        for (int i = 0; i < property.GetEnumCount(); ++i) {
            if (i > 0) texts += '~';
            texts += property.GetEnumValue(i);
        }
        f.WriteString(texts);
    }
}

void QelWriteNativeBinaryData(QelNativeFile& file, QelBinaryDataSource& source)
{
    const int size = source.GetSize();
    file.WriteInt(size);
    file.BeginWriteBlock();
    const int chunk = file.GetBinaryBufferSizeLimit();
    if (size > 0) {
        file.BeginWriteField("BinaryData");
        const void* data = nullptr;
        int count = 0;
        while (source.NextChunk(data, count, chunk)) file.WriteBinaryBuffer(data, count);
        file.EndWriteField();
    }
    file.EndWriteBlock();
}
