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

bool IsNumericTarget(int type) { return (type >= 1 && type <= 12) || type == kQelValueEnum; }

// The narrowing gaps of the integer sources.
bool NumberPairAllowed(int source, int target)
{
    const bool narrow = target == kQelValueByte || target == kQelValueUByte || target == kQelValueShort ||
                        target == kQelValueUShort || target == kQelValueHalfFloat;
    switch (source) {
    case kQelValueShort: return target != kQelValueByte && target != kQelValueUByte;
    case kQelValueUShort: return target != kQelValueByte && target != kQelValueUByte && target != kQelValueShort;
    case kQelValueUInteger: return !narrow;
    case kQelValueLongLong:
    case kQelValueULongLong: return !narrow && target != kQelValueFloat;
    default: return true;
    }
}

// Truncation toward zero, low-order bytes kept; defined for every floating input.
template <typename T, typename S> T ToInteger(S value)
{
    if constexpr (std::is_floating_point_v<S>) {
        if (std::isnan(value)) return T(0);
        const double clamped = value < -9.2e18 ? -9.2e18 : (value > 9.2e18 ? 9.2e18 : double(value));
        return static_cast<T>(static_cast<int64_t>(clamped));
    } else {
        return static_cast<T>(value);
    }
}

template <typename S> QelString NumberText(S value)
{
    char text[32];
    if constexpr (std::is_same_v<S, bool>) {
        return QelString(value ? "true" : "false");
    } else if constexpr (std::is_floating_point_v<S>) {
        return QelString(double(value));
    } else if constexpr (std::is_signed_v<S>) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        return QelString(text);
    } else {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
        return QelString(text);
    }
}

template <typename S> bool FromNumber(void* dst, int target, S value, int source)
{
    if (IsNumericTarget(target) && !NumberPairAllowed(source, target)) return false;
    switch (target) {
    case kQelValueByte: At<int8_t>(dst) = ToInteger<int8_t>(value); return true;
    case kQelValueUByte: At<uint8_t>(dst) = ToInteger<uint8_t>(value); return true;
    case kQelValueShort: At<int16_t>(dst) = ToInteger<int16_t>(value); return true;
    case kQelValueUShort: At<uint16_t>(dst) = ToInteger<uint16_t>(value); return true;
    case kQelValueUInteger: At<uint32_t>(dst) = ToInteger<uint32_t>(value); return true;
    case kQelValueLongLong: At<int64_t>(dst) = ToInteger<int64_t>(value); return true;
    case kQelValueULongLong: At<uint64_t>(dst) = ToInteger<uint64_t>(value); return true;
    case kQelValueHalfFloat: At<QelHalfFloat>(dst) = QelHalfFloat(static_cast<float>(value)); return true;
    case kQelValueBool: At<bool>(dst) = value != S(0); return true;
    case kQelValueInteger:
    case kQelValueEnum: At<int32_t>(dst) = ToInteger<int32_t>(value); return true;
    case kQelValueFloat: At<float>(dst) = static_cast<float>(value); return true;
    case kQelValueNumber: At<double>(dst) = static_cast<double>(value); return true;
    case kQelValueVector2: At<QelDouble2>(dst) = QelDouble2(double(value), double(value)); return true;
    case kQelValueVector: At<QelDouble3>(dst) = QelDouble3(double(value), double(value), double(value)); return true;
    case kQelValueString: At<QelString>(dst) = NumberText(value); return true;
    case kQelValueBlob: At<QelBlob>(dst).Assign(&value, int(sizeof value)); return true;
    default: return false;
    }
}

QelString JoinComponents(const double* values, int count)
{
    QelString text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ",";
        text += QelString(values[i]);
    }
    return text;
}

// Vectors and the matrix: to double (first component), their own kind, string and blob; double3
// and double4 also convert into each other.
bool FromComponents(void* dst, int target, const double* values, int count, int source)
{
    switch (target) {
    case kQelValueNumber: At<double>(dst) = values[0]; return true;
    case kQelValueString: At<QelString>(dst) = JoinComponents(values, count); return true;
    case kQelValueBlob: At<QelBlob>(dst).Assign(values, int(sizeof(double)) * count); return true;
    default: break;
    }
    if (target == source) {
        std::memcpy(dst, values, sizeof(double) * size_t(count));
        return true;
    }
    if (source == kQelValueVector && target == kQelValueVector4) {
        std::memcpy(dst, values, sizeof(double) * 3); // the fourth component stays
        return true;
    }
    if (source == kQelValueVector4 && target == kQelValueVector) {
        std::memcpy(dst, values, sizeof(double) * 3);
        return true;
    }
    return false;
}

bool FromString(void* dst, int target, const QelString& source)
{
    const char* text = source.Buffer();
    switch (target) {
    case kQelValueByte: At<int8_t>(dst) = int8_t(std::atoi(text)); return true;
    case kQelValueUByte: At<uint8_t>(dst) = uint8_t(std::atoi(text)); return true;
    case kQelValueShort: At<int16_t>(dst) = int16_t(std::atoi(text)); return true;
    case kQelValueUShort: At<uint16_t>(dst) = uint16_t(std::atoi(text)); return true;
    case kQelValueInteger:
    case kQelValueEnum: At<int32_t>(dst) = std::atoi(text); return true;
    case kQelValueUInteger: At<uint32_t>(dst) = uint32_t(std::strtoul(text, nullptr, 10)); return true;
    case kQelValueLongLong: At<int64_t>(dst) = std::strtoll(text, nullptr, 10); return true;
    case kQelValueULongLong: At<uint64_t>(dst) = std::strtoull(text, nullptr, 10); return true;
    case kQelValueBool: At<bool>(dst) = std::strcmp(text, "true") == 0; return true;
    case kQelValueNumber: At<double>(dst) = std::atof(text); return true;
    case kQelValueString:
        if (&At<QelString>(dst) != &source) At<QelString>(dst) = source;
        return true;
    case kQelValueBlob: At<QelBlob>(dst).Assign(text, int(source.Length())); return true;
    case kQelValueDateTime: return At<QelDateTime>(dst).FromString(text);
    default: return false;
    }
}

} // namespace

bool QelValueConvert(void* destination, QelValueType destinationType, const void* source, QelValueType sourceType)
{
    if (!destination || !source) return false;
    const int target = destinationType;
    switch (int(sourceType)) {
    case kQelValueByte: return FromNumber(destination, target, At<int8_t>(source), sourceType);
    case kQelValueUByte: return FromNumber(destination, target, At<uint8_t>(source), sourceType);
    case kQelValueShort: return FromNumber(destination, target, At<int16_t>(source), sourceType);
    case kQelValueUShort: return FromNumber(destination, target, At<uint16_t>(source), sourceType);
    case kQelValueUInteger: return FromNumber(destination, target, At<uint32_t>(source), sourceType);
    case kQelValueLongLong: return FromNumber(destination, target, At<int64_t>(source), sourceType);
    case kQelValueULongLong: return FromNumber(destination, target, At<uint64_t>(source), sourceType);
    case kQelValueBool: return FromNumber(destination, target, At<bool>(source), sourceType);
    case kQelValueInteger:
    case kQelValueEnum: return FromNumber(destination, target, At<int32_t>(source), sourceType);
    case kQelValueFloat: return FromNumber(destination, target, At<float>(source), sourceType);
    case kQelValueNumber: return FromNumber(destination, target, At<double>(source), sourceType);
    case kQelValueHalfFloat: {
        const QelHalfFloat half = At<QelHalfFloat>(source);
        switch (target) {
        case kQelValueHalfFloat: At<QelHalfFloat>(destination) = half; return true;
        case kQelValueBlob: At<QelBlob>(destination).Assign(&half, int(sizeof half)); return true;
        case kQelValueFloat:
        case kQelValueNumber:
        case kQelValueVector2:
        case kQelValueVector:
        case kQelValueString: return FromNumber(destination, target, half.ToFloat(), kQelValueFloat);
        default: return false;
        }
    }
    case kQelValueVector2: return FromComponents(destination, target, At<QelDouble2>(source).Buffer(), 2, sourceType);
    case kQelValueVector: return FromComponents(destination, target, At<QelDouble3>(source).Buffer(), 3, sourceType);
    case kQelValueVector4: return FromComponents(destination, target, At<QelDouble4>(source).Buffer(), 4, sourceType);
    case kQelValueMatrix:
        if (target == kQelValueVector || target == kQelValueVector4) return false;
        return FromComponents(destination, target, At<QelDouble4x4>(source).data, 16, sourceType);
    case kQelValueString: return FromString(destination, target, At<QelString>(source));
    case kQelValueTime: {
        const QelTime& time = At<QelTime>(source);
        switch (target) {
        case kQelValueNumber: At<double>(destination) = time.GetSeconds(); return true;
        case kQelValueString: At<QelString>(destination) = time.GetTimeString(0, 5); return true;
        case kQelValueTime: At<QelTime>(destination) = time; return true;
        case kQelValueBlob: {
            const int64_t ticks = time.Get();
            At<QelBlob>(destination).Assign(&ticks, int(sizeof ticks));
            return true;
        }
        default: return false;
        }
    }
    case kQelValueBlob:
        if (target == kQelValueString) {
            At<QelString>(destination) = "<blob>";
            return true;
        }
        if (target == kQelValueBlob) {
            At<QelBlob>(destination) = At<QelBlob>(source); // shared, reference-counted
            return true;
        }
        return false;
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
    case kQelValueDistance: {
        const QelDistance& distance = At<QelDistance>(source);
        switch (target) {
        case kQelValueHalfFloat: At<QelHalfFloat>(destination) = QelHalfFloat(distance.ToInches()); return true;
        case kQelValueFloat: At<float>(destination) = distance.ToInches(); return true;
        case kQelValueNumber: At<double>(destination) = distance.ToInches(); return true;
        case kQelValueString: {
            QelString text(double(distance.GetValue()));
            text += " ";
            text += distance.GetUnitName();
            At<QelString>(destination) = text;
            return true;
        }
        case kQelValueDistance: At<QelDistance>(destination) = distance; return true;
        default: return false;
        }
    }
    // References and "no value" convert to nothing.
    default: return false;
    }
}
