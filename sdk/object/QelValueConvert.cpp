#include "sdk/object/QelValueConvert.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

template <typename T> T& At(void* p) { return *static_cast<T*>(p); }
template <typename T> const T& At(const void* p) { return *static_cast<const T*>(p); }

// Truncation toward zero; NaN and values outside the range give the lowest value (as the
// processor's truncating conversion does), never undefined behaviour.
int32_t TruncateTo32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return int32_t(value);
}

int64_t TruncateTo64(double value)
{
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(value);
}

uint64_t TruncateToUnsigned64(double value)
{
    constexpr double kHalf = 9223372036854775808.0; // 2^63
    if (value >= kHalf) return uint64_t(TruncateTo64(value - kHalf)) ^ (uint64_t(1) << 63);
    return uint64_t(TruncateTo64(value));
}

bool WriteBlob(void* dst, const void* bytes, int size)
{
    At<QelBlob>(dst) = QelBlob(bytes, size); // a new block, reference count 1
    return true;
}

QelString DoubleText(double value)
{
    return QelString(value); // "%f"
}

QelString ComponentsText(const double* values, int count)
{
    QelString text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ",";
        text += DoubleText(values[i]);
    }
    return text;
}

bool Fill(void* dst, int target, double value)
{
    if (target == kQelValueVector2) {
        At<QelDouble2>(dst) = QelDouble2(value, value);
        return true;
    }
    At<QelDouble3>(dst) = QelDouble3(value, value, value);
    return true;
}

// Integer sources (1..7, 9, 10, 17). Which destinations each accepts is the table's; the value
// is carried as a signed or unsigned 64-bit number so widening extends by the source's sign.
bool FromInteger(void* dst, int target, int source, int64_t value, const void* raw, int rawSize)
{
    const bool isUnsigned = source == kQelValueUByte || source == kQelValueUShort ||
                            source == kQelValueUInteger || source == kQelValueULongLong;
    const double asDouble = isUnsigned ? double(uint64_t(value)) : double(value);
    const bool wide = source == kQelValueLongLong || source == kQelValueULongLong;
    const bool word = source == kQelValueInteger || source == kQelValueEnum;
    switch (target) {
    case kQelValueByte:
    case kQelValueUByte:
        if (source != kQelValueByte && source != kQelValueUByte && source != kQelValueBool && !word) return false;
        At<uint8_t>(dst) = uint8_t(value);
        return true;
    case kQelValueShort:
        if (source == kQelValueUShort || source == kQelValueUInteger || wide) return false;
        At<uint16_t>(dst) = uint16_t(value);
        return true;
    case kQelValueUShort:
        if (source == kQelValueUInteger || wide) return false;
        At<uint16_t>(dst) = uint16_t(value);
        return true;
    case kQelValueUInteger:
    case kQelValueInteger:
    case kQelValueEnum: At<uint32_t>(dst) = uint32_t(value); return true;
    case kQelValueLongLong:
    case kQelValueULongLong: At<int64_t>(dst) = value; return true;
    case kQelValueHalfFloat: At<QelHalfFloat>(dst) = QelHalfFloat(float(asDouble)); return true;
    case kQelValueBool:
        if (source == kQelValueBool) At<bool>(dst) = At<bool>(raw);
        else At<bool>(dst) = value != 0;
        return true;
    case kQelValueFloat:
        if (wide) return false;
        At<float>(dst) = float(asDouble);
        return true;
    case kQelValueNumber: At<double>(dst) = asDouble; return true;
    case kQelValueVector2:
    case kQelValueVector: return Fill(dst, target, asDouble);
    case kQelValueString: {
        if (source == kQelValueBool) {
            At<QelString>(dst) = value ? "true" : "false";
            return true;
        }
        char text[32];
        if (isUnsigned) std::snprintf(text, sizeof text, "%llu", (unsigned long long)uint64_t(value));
        else std::snprintf(text, sizeof text, "%lld", (long long)value);
        At<QelString>(dst) = text;
        return true;
    }
    case kQelValueBlob: return WriteBlob(dst, raw, rawSize);
    default: return false;
    }
}

// float (11) and double (12) sources.
bool FromFloating(void* dst, int target, int source, double value, const void* raw)
{
    switch (target) {
    case kQelValueByte: At<int8_t>(dst) = int8_t(TruncateTo32(value)); return true;
    case kQelValueShort: At<int16_t>(dst) = int16_t(TruncateTo32(value)); return true;
    case kQelValueInteger:
    case kQelValueEnum: At<int32_t>(dst) = TruncateTo32(value); return true;
    case kQelValueUByte: At<uint8_t>(dst) = uint8_t(TruncateTo64(value)); return true;
    case kQelValueUShort: At<uint16_t>(dst) = uint16_t(TruncateTo64(value)); return true;
    case kQelValueUInteger: At<uint32_t>(dst) = uint32_t(TruncateTo64(value)); return true;
    case kQelValueLongLong: At<int64_t>(dst) = TruncateTo64(value); return true;
    case kQelValueULongLong: At<uint64_t>(dst) = TruncateToUnsigned64(value); return true;
    case kQelValueHalfFloat: At<QelHalfFloat>(dst) = QelHalfFloat(float(value)); return true;
    case kQelValueBool: At<bool>(dst) = value != 0.0 || std::isnan(value); return true;
    case kQelValueFloat: At<float>(dst) = float(value); return true;
    case kQelValueNumber: At<double>(dst) = value; return true;
    case kQelValueVector2:
    case kQelValueVector: return Fill(dst, target, value);
    case kQelValueString: At<QelString>(dst) = DoubleText(value); return true;
    case kQelValueBlob: return WriteBlob(dst, raw, source == kQelValueFloat ? 4 : 8);
    default: return false;
    }
}

// double2, double3, double4 and the matrix.
bool FromComponents(void* dst, int target, int source, const double* values)
{
    const int count = source == kQelValueVector2 ? 2 : source == kQelValueVector ? 3 : source == kQelValueVector4 ? 4 : 16;
    switch (target) {
    case kQelValueNumber: At<double>(dst) = values[0]; return true;
    case kQelValueString: At<QelString>(dst) = ComponentsText(values, count < 16 ? count : 4); return true;
    case kQelValueBlob: return WriteBlob(dst, values, int(sizeof(double)) * count);
    default: break;
    }
    if (target == source) {
        std::memmove(dst, values, sizeof(double) * size_t(count));
        return true;
    }
    // double3 -> double4 keeps the destination's w; double4 -> double3 drops w.
    if ((source == kQelValueVector && target == kQelValueVector4) ||
        (source == kQelValueVector4 && target == kQelValueVector)) {
        std::memmove(dst, values, sizeof(double) * 3);
        return true;
    }
    return false;
}

bool FromString(void* dst, int target, const QelString& source)
{
    const char* text = source.Buffer();
    switch (target) {
    case kQelValueByte:
    case kQelValueUByte: At<uint8_t>(dst) = uint8_t(std::atoi(text)); return true;
    case kQelValueShort:
    case kQelValueUShort: At<uint16_t>(dst) = uint16_t(std::atoi(text)); return true;
    case kQelValueUInteger: At<uint32_t>(dst) = uint32_t(std::strtoul(text, nullptr, 10)); return true;
    case kQelValueLongLong: At<int64_t>(dst) = std::strtoll(text, nullptr, 10); return true;
    case kQelValueULongLong: At<uint64_t>(dst) = std::strtoull(text, nullptr, 10); return true;
    case kQelValueBool: At<bool>(dst) = std::strcmp(text, "true") == 0; return true;
    case kQelValueInteger:
    case kQelValueEnum: At<int32_t>(dst) = std::atoi(text); return true;
    case kQelValueNumber: At<double>(dst) = std::atof(text); return true;
    case kQelValueString:
        if (&At<QelString>(dst) != &source) At<QelString>(dst) = source;
        return true;
    case kQelValueBlob: return WriteBlob(dst, text, int(source.Length()));
    case kQelValueDateTime: return At<QelDateTime>(dst).FromString(text);
    default: return false;
    }
}

bool FromHalf(void* dst, int target, const QelHalfFloat& half)
{
    switch (target) {
    case kQelValueHalfFloat: At<QelHalfFloat>(dst) = half; return true;
    case kQelValueFloat: At<float>(dst) = half.ToFloat(); return true;
    case kQelValueNumber: At<double>(dst) = half.ToFloat(); return true;
    case kQelValueVector2:
    case kQelValueVector: return Fill(dst, target, half.ToFloat());
    case kQelValueString: At<QelString>(dst) = DoubleText(half.ToFloat()); return true;
    case kQelValueBlob: {
        const uint16_t bits = half.GetBits();
        return WriteBlob(dst, &bits, 2);
    }
    default: return false;
    }
}

bool FromTime(void* dst, int target, const QelTime& time)
{
    switch (target) {
    case kQelValueNumber: At<double>(dst) = time.GetSeconds(); return true;
    case kQelValueString: {
        char text[128];
        uint16_t size = sizeof text;
        text[0] = 0;
        const char* written = time.GetTimeString(text, size, 5);
        At<QelString>(dst) = written ? written : "";
        return true;
    }
    case kQelValueTime: At<QelTime>(dst) = time; return true;
    case kQelValueBlob: {
        const int64_t ticks = time.Get();
        return WriteBlob(dst, &ticks, 8);
    }
    default: return false;
    }
}

bool FromDistance(void* dst, int target, const QelDistance& distance)
{
    switch (target) {
    case kQelValueHalfFloat: At<QelHalfFloat>(dst) = QelHalfFloat(distance.GetValue()); return true;
    case kQelValueFloat: At<float>(dst) = distance.GetValue(); return true;
    case kQelValueNumber: At<double>(dst) = distance.GetValue(); return true;
    case kQelValueString: {
        QelString text = DoubleText(distance.GetValue());
        text += " ";
        text += distance.GetUnitName();
        At<QelString>(dst) = text;
        return true;
    }
    case kQelValueDistance: At<QelDistance>(dst) = distance; return true;
    default: return false;
    }
}

} // namespace

bool QelConvertValue(void* destination, QelValueType destinationType, const void* source, QelValueType sourceType)
{
    if (!destination || !source) return false;
    const int target = destinationType;
    const int from = sourceType;
    switch (from) {
    case kQelValueByte: return FromInteger(destination, target, from, At<int8_t>(source), source, 1);
    case kQelValueUByte: return FromInteger(destination, target, from, At<uint8_t>(source), source, 1);
    case kQelValueShort: return FromInteger(destination, target, from, At<int16_t>(source), source, 2);
    case kQelValueUShort: return FromInteger(destination, target, from, At<uint16_t>(source), source, 2);
    case kQelValueUInteger: return FromInteger(destination, target, from, At<uint32_t>(source), source, 4);
    case kQelValueInteger:
    case kQelValueEnum: return FromInteger(destination, target, from, At<int32_t>(source), source, 4);
    case kQelValueLongLong:
    case kQelValueULongLong:
        // The 64-bit sources have no byte, short or float destinations.
        if (target == kQelValueBool) {
            At<bool>(destination) = At<int64_t>(source) != 0;
            return true;
        }
        return FromInteger(destination, target, from, At<int64_t>(source), source, 8);
    case kQelValueBool: {
        // Any nonzero byte is true; a bool source widens as 0 or 1.
        const bool value = At<uint8_t>(source) != 0;
        if (target == kQelValueBool) {
            At<bool>(destination) = value;
            return true;
        }
        return FromInteger(destination, target, from, value ? 1 : 0, source, 1);
    }
    case kQelValueHalfFloat: return FromHalf(destination, target, At<QelHalfFloat>(source));
    case kQelValueFloat: return FromFloating(destination, target, from, At<float>(source), source);
    case kQelValueNumber:
        // The half of a double is that of the double taken as a float.
        return FromFloating(destination, target, from, At<double>(source), source);
    case kQelValueVector2: return FromComponents(destination, target, from, At<QelDouble2>(source).Buffer());
    case kQelValueVector: return FromComponents(destination, target, from, At<QelDouble3>(source).Buffer());
    case kQelValueVector4: return FromComponents(destination, target, from, At<QelDouble4>(source).Buffer());
    case kQelValueMatrix:
        if (target == kQelValueVector || target == kQelValueVector4) return false;
        return FromComponents(destination, target, from, At<QelDouble4x4>(source).data);
    case kQelValueString: return FromString(destination, target, At<QelString>(source));
    case kQelValueTime: return FromTime(destination, target, At<QelTime>(source));
    case kQelValueBlob:
        if (target == kQelValueString) {
            At<QelString>(destination) = "<blob>";
            return true;
        }
        if (target == kQelValueBlob) {
            At<QelBlob>(destination) = At<QelBlob>(source); // shared, reference count + 1
            return true;
        }
        return false;
    case kQelValueDistance: return FromDistance(destination, target, At<QelDistance>(source));
    case kQelValueDateTime:
        if (target == kQelValueString) {
            At<QelString>(destination) = At<QelDateTime>(source).ToString();
            return true;
        }
        if (target == kQelValueDateTime) {
            At<QelDateTime>(destination) = At<QelDateTime>(source);
            return true;
        }
        return false;
    // References and "no value" convert to nothing.
    default: return false;
    }
}
