// Property blocks of version-7 files: which properties of an object go into its "Properties70"
// block, one "P" record per property (name, type names, flag letters, values), and binary values
// written in pieces.
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/native/QelBinaryDataSource.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelDistance.h"
#include "sdk/object/QelHalfFloat.h"
#include "sdk/object/QelObject.h"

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

QelString FlagLetters(const QelProperty& property)
{
    const int bits = int(property.GetFlags());
    QelString flags;
    const bool animatable = (bits & kQelPropertyFlagAnimatable) != 0;
    if (animatable) flags += 'A';
    if (animatable && (bits & kQelPropertyFlagAnimated)) flags += '+';
    if (bits & kQelPropertyFlagUserDefined) flags += 'U';
    if (bits & kQelPropertyFlagHidden) flags += 'H';
    AppendFlagField(flags, 'L', (bits >> 7) & 15);
    AppendFlagField(flags, 'M', (bits >> 11) & 15);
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

bool QelNativeWriter7Impl::WriteObjectProperties(QelObject* object)
{
    if (!object) return true;
    const QelObject* source = object->GetReferenceSource();
    const QelObjectTypeEntry* type = mObjectTypes.Find(object->GetRuntimeClassId().GetFileTypeName(true));
    const bool templated = type && type->writeTemplate;
    constexpr int kLockAndMuteBits = 0x7f80;
    bool opened = false;
    for (QelProperty p = object->GetFirstProperty(); p.IsValid();) {
        const QelProperty property = p;
        p = object->GetNextProperty(p);
        // The cheap tests first: the look-up in the reference source builds the property's name.
        if (property.GetFlag(kQelPropertyFlagNotSavable)) continue;
        if (templated && property.HasDefaultValue() && (int(property.GetFlags()) & kLockAndMuteBits) == 0) continue;
        if (source) {
            // The same property of the reference source, by its place in the hierarchy.
            const QelProperty same = source->FindPropertyHierarchical(property.GetHierarchicalName(), true);
            if (same.IsValid() && property.CompareValue(same)) continue;
        }
        if (!opened) {
            mFile->BeginWriteField("Properties70");
            mFile->BeginWriteBlock();
            opened = true;
        }
        WriteProperty(property);
    }
    if (opened) {
        mFile->EndWriteBlock();
        mFile->EndWriteField();
    }
    return true;
}

void QelNativeWriter7Impl::StepProgress(QelObject* object)
{
    if (!mProgress || mProgressSuspended) return;
    mProgress->Update(1.0f, object ? object->GetName() : "");
    mAborted = mProgress->IsStopped();
}

bool QelNativeWriter7Impl::StepAndWriteObjectProperties(QelObject* object)
{
    StepProgress(object);
    return WriteObjectProperties(object);
}

void QelNativeWriter7Impl::WriteProperty(const QelProperty& property)
{
    if (!property.IsValid() || property.GetFlag(kQelPropertyFlagNotSavable)) return;
    const QelDataType dataType = property.GetDataType();
    const bool animatable = property.GetFlag(kQelPropertyFlagAnimatable);
    const char* typeName = animatable ? dataType.GetName() : dataType.GetFileTypeName();
    const char* ownName = dataType.GetName();
    QelNativeFile& f = *mFile;
    f.BeginWriteField("P");
    f.WriteString(property.GetHierarchicalName());
    f.WriteString(typeName);
    f.WriteString(QelStringCompareNoCase(ownName, typeName) != 0 ? ownName : "");
    f.WriteString(FlagLetters(property));

    // Animatable properties carrying their own limits add them after the value.
    const bool withLimits = animatable && property.GetFlag(kQelPropertyFlagUserDefined);
    switch (dataType.GetType()) {
    case kQelValueByte:
        WriteLimited<int8_t>(property, withLimits, property.Get<signed char>(), [&](int8_t v) { f.WriteByte(v); });
        break;
    case kQelValueUByte:
        WriteLimited<uint8_t>(property, withLimits, property.Get<unsigned char>(), [&](uint8_t v) { f.WriteUByte(v); });
        break;
    case kQelValueShort:
        WriteLimited<int16_t>(property, withLimits, property.Get<short>(), [&](int16_t v) { f.WriteShort(v); });
        break;
    case kQelValueUShort:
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
        WriteBinaryData(source);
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
    f.EndWriteField();
}

void QelNativeWriter7Impl::WriteBinaryData(QelBinaryDataSource& source)
{
    const int size = source.GetSize();
    mFile->WriteInt(size);
    mFile->BeginWriteBlock();
    const int chunk = mFile->GetBinaryBufferSizeLimit();
    if (size > 0) {
        mFile->BeginWriteField("BinaryData");
        const void* data = nullptr;
        int count = 0;
        while (source.NextChunk(data, count, chunk)) mFile->WriteBinaryBuffer(data, count);
        mFile->EndWriteField();
    }
    mFile->EndWriteBlock();
}
