// Writing the curve record of native files: the default value, the keys in the single-field form of
// the older writers (4004, 4005) or in the array form (4007, 4008) with one attribute entry per run
// of keys sharing a record, the extrapolations and the colour. ASCII files get comment lines that
// name the attribute flags and data words.
#include "sdk/animation/ZFCurve.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelNativeFile.h"

#include <charconv>
#include <cstring>

namespace {

using Flag = ZFCurveKeyFlag;

// Comments longer than this go out as one line each.
constexpr size_t kRecWriteCommentLineLength = 2048;

char RecWriteExtrapolationLetter(int mode)
{
    switch (mode) {
    case ZFCurve::kExtrapolationConstant: return 'C';
    case ZFCurve::kExtrapolationRepetition: return 'R';
    case ZFCurve::kExtrapolationMirror: return 'M';
    case ZFCurve::kExtrapolationKeepSlope: return 'K';
    default: return '0';
    }
}

// Written unless in the state of a new curve (constant, no count) or without a mode.
bool RecWriteWritesExtrapolation(int mode, uint32_t count)
{
    return mode != 0 && !(mode == ZFCurve::kExtrapolationConstant && count == 0);
}

// A comment that accumulates items and goes out a line at a time.
class RecWriteCommentLines {
public:
    RecWriteCommentLines(QelNativeFile* file, const char* fieldName) : mFile(file)
    {
        mText += fieldName;
        mText += ": ";
    }
    void Add(const QelString& item, const char* separator, bool last)
    {
        mText += item;
        if (!last) mText += separator;
        if (mText.Length() > kRecWriteCommentLineLength) Flush();
    }
    void Finish()
    {
        if (!mText.IsEmpty()) Flush();
    }

private:
    void Flush()
    {
        mFile->WriteComment(mText.Buffer());
        mText = QelString();
    }
    QelNativeFile* mFile;
    QelString mText;
};

// "%g" of the C locale, whatever the process locale.
QelString RecWriteNumber(double v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    QelString text;
    text.Append(buffer, size_t(result.ptr - buffer));
    return text;
}

const char* RecWriteFlagName(uint32_t bit, bool cubic)
{
    // 0x100 names the constant mode on constant keys and the automatic tangent on cubic ones.
    for (const ZFCurveKeyFlagName& n : kZFCurveKeyFlagNames) {
        if (n.value != bit) continue;
        if (bit == Flag::kConstantNext && cubic != (std::strcmp(n.name, "TangeantAuto") == 0)) continue;
        return n.name;
    }
    return nullptr;
}

QelString RecWriteFlagsItem(uint32_t f)
{
    QelString item;
    auto add = [&](const char* name) {
        item += name;
        item += '|';
    };
    for (uint32_t bit : {Flag::kConstant, Flag::kLinear, Flag::kCubic})
        if (f & bit) add(RecWriteFlagName(bit, false));
    if (Flag::IsConstant(f)) add((f & Flag::kConstantNext) ? "ConstantNext" : "ConstantStandard");
    if (Flag::IsCubic(f)) {
        for (uint32_t bit : {Flag::kTangentAuto, Flag::kTangentTCB, Flag::kTangentUser, Flag::kBreak, Flag::kClamp,
                             Flag::kTimeIndependent})
            if (f & bit) add(RecWriteFlagName(bit, true));
        if ((f & Flag::kTimeIndependent) && (f & Flag::kClampProgressive)) add("GenericClampProgressive");
        for (uint32_t bit : {Flag::kShowLeft, Flag::kShowRight})
            if (f & bit) add(RecWriteFlagName(bit, true));
    }
    for (uint32_t bit : {Flag::kWeightedRight, Flag::kWeightedNextLeft, Flag::kVelocityRight, Flag::kVelocityNextLeft,
                         Flag::kSelectLeft, Flag::kSelectRight, Flag::kMarked4Manipulation})
        if (f & bit) add(RecWriteFlagName(bit, false));
    // The last name keeps no separator.
    if (!item.IsEmpty()) {
        QelString cut;
        cut.Append(item.Buffer(), item.Length() - 1);
        return cut;
    }
    return item;
}

QelString RecWriteWordsItem(const ZFCurveKeyAttr& a)
{
    auto pair = [&](const char* name, double v, bool first) {
        QelString text(first ? "" : ", ");
        text += name;
        text += ':';
        text += RecWriteNumber(v);
        return text;
    };
    if (a.mFlags & Flag::kTangentTCB)
        return pair("TCBTension", a.GetFloat(0), true) + pair("TCBContinuity", a.GetFloat(1), false) +
               pair("TCBBias", a.GetFloat(2), false);
    if (a.mFlags & Flag::kTangentAuto)
        return pair("RightAuto", a.GetFloat(0), true) + pair("NextLeftAuto", a.GetFloat(1), false);
    return pair("RightSlope", a.GetFloat(0), true) + pair("NextLeftSlope", a.GetFloat(1), false) +
           pair("RightWeight", ZFCurveKeyAttr::StorageToReal(a.GetLow(2)), false) +
           pair("NextLeftWeight", ZFCurveKeyAttr::StorageToReal(a.GetHigh(2)), false) +
           pair("RightVelocity", ZFCurveKeyAttr::StorageToReal(a.GetLow(3)), false) +
           pair("NextLeftVelocity", ZFCurveKeyAttr::StorageToReal(a.GetHigh(3)), false);
}

// The weight letter and the weights the key's weighted bits call for.
void RecWriteWriteWeights(QelNativeFile* file, const ZFCurveKeyAttr& a)
{
    const bool right = (a.mFlags & Flag::kWeightedRight) != 0;
    const bool nextLeft = (a.mFlags & Flag::kWeightedNextLeft) != 0;
    file->WriteChar(right && nextLeft ? 'a' : right ? 'r' : nextLeft ? 'l' : 'n');
    if (right) file->WriteDouble(ZFCurveKeyAttr::StorageToReal(a.GetLow(2)));
    if (nextLeft) file->WriteDouble(ZFCurveKeyAttr::StorageToReal(a.GetHigh(2)));
}

} // namespace

bool ZFCurve::WriteRecord(QelNativeFile* file, bool defaultOnly, bool withColor, int keyFormat) const
{
    if (!file) return true;
    file->WriteDoubleField("Default", mDefaultValue);
    if (defaultOnly) return true;
    if (mKeyCount > 0) {
        file->WriteIntField("KeyVer", keyFormat);
        if (keyFormat < kKeyFormatArrays) {
            file->WriteIntField("KeyCount", mKeyCount);
            WriteKeyField(file, keyFormat);
        } else {
            WriteKeyArrays(file, keyFormat);
        }
        for (int side = 0; side < 2; ++side) {
            const int mode = side == 0 ? mPreMode : mPostMode;
            const uint32_t count = side == 0 ? mPreCount : mPostCount;
            if (!RecWriteWritesExtrapolation(mode, count)) continue;
            file->BeginWriteField(side == 0 ? "Pre-Extrapolation" : "Post-Extrapolation");
            file->BeginWriteBlock();
            file->WriteCharField("Type", RecWriteExtrapolationLetter(mode));
            file->WriteIntField("Repetition", int(count));
            file->EndWriteBlock();
            file->EndWriteField();
        }
    }
    if (withColor) {
        file->BeginWriteField("Color");
        for (float c : mColor) file->WriteDouble(c);
        file->EndWriteField();
    }
    return true;
}

void ZFCurve::WriteKeyField(QelNativeFile* file, int keyFormat) const
{
    file->BeginWriteField("Key");
    for (int i = 0; i < mKeyCount; ++i) {
        const ZFCurveKey& key = KeyAt(i);
        const ZFCurveKeyAttr& a = *key.mAttr;
        const uint32_t f = a.mFlags;
        file->WriteTime(key.mTime);
        file->WriteDouble(key.mValue);
        if (Flag::IsConstant(f)) {
            file->WriteChar('C');
            file->WriteChar((f & Flag::kConstantNext) ? 'n' : 's');
            continue;
        }
        if (Flag::IsLinear(f)) {
            file->WriteChar('L');
            continue;
        }
        file->WriteChar('U');
        const uint32_t kind = f & Flag::kBasicModeMask;
        if (kind == Flag::kTangentAuto || kind == Flag::kTangentAutoBreak) {
            if (keyFormat == kKeyFormatExplicitSlopes) {
                const bool previousBent = i > 0 && KeyAt(i - 1).mAttr->mData[1] != 0;
                const bool hasNext = i + 1 < mKeyCount;
                const uint32_t nextFlags = hasNext ? FlagsAt(i + 1) : 0;
                if (a.mData[0] != 0 || previousBent) {
                    file->WriteChar((f & Flag::kBreak) ? 'b' : 's');
                    file->WriteDouble(GetRightSlope(i));
                    file->WriteDouble(hasNext ? GetLeftSlope(i + 1) : 0.0);
                    RecWriteWriteWeights(file, a);
                } else if (hasNext && Flag::IsCubic(nextFlags) && (nextFlags & Flag::kTangentUser)) {
                    file->WriteChar('d');
                    file->WriteDouble(GetLeftSlope(i + 1));
                    RecWriteWriteWeights(file, a);
                } else {
                    file->WriteChar('a');
                }
            } else {
                if (a.mData[0] == 0 && a.mData[1] == 0) {
                    file->WriteChar('a');
                } else {
                    file->WriteChar(kind == Flag::kTangentAuto ? 'p' : 'q');
                    file->WriteDouble(a.GetFloat(0));
                    file->WriteDouble(a.GetFloat(1));
                    RecWriteWriteWeights(file, a);
                }
                file->WriteChar((f & Flag::kClamp) ? 'c' : 'n');
            }
        } else if (kind == Flag::kTangentTCB) {
            file->WriteChar('t');
            for (int w = 0; w < 3; ++w) file->WriteDouble(a.GetFloat(w));
        } else if (kind == Flag::kTangentUser || kind == Flag::kTangentUserBreak) {
            file->WriteChar(kind == Flag::kTangentUser ? 's' : 'b');
            file->WriteDouble(a.GetFloat(0));
            file->WriteDouble(a.GetFloat(1));
            RecWriteWriteWeights(file, a);
        }
    }
    file->EndWriteField();
}

void ZFCurve::WriteKeyArrays(QelNativeFile* file, int keyFormat) const
{
    const int n = mKeyCount;
    QelArray<int64_t> times;
    QelArray<float> values;
    QelArray<uint32_t> flags, words, runs;
    QelArray<const ZFCurveKeyAttr*> records;
    if (!times.Resize(n) || !values.Resize(n)) return;
    for (int i = 0; i < n; ++i) {
        const ZFCurveKey& key = KeyAt(i);
        times[i] = key.mTime.Get();
        values[i] = key.mValue;
        // One entry per run of keys pointing at the same record.
        if (i > 0 && key.mAttr == KeyAt(i - 1).mAttr) {
            ++runs[runs.GetCount() - 1];
            continue;
        }
        records.Add(key.mAttr);
        flags.Add(key.mAttr->mFlags);
        for (uint32_t w : key.mAttr->mData) words.Add(w);
        runs.Add(1);
    }
    const bool floatWords = file->IsBinary() || keyFormat == kKeyFormatFloatWords;

    file->BeginWriteField("KeyTime");
    file->WriteArrayLongLong(n, times.GetArray());
    file->EndWriteField();
    file->BeginWriteField("KeyValueFloat");
    file->WriteArrayFloat(n, values.GetArray());
    file->EndWriteField();
    if (!file->IsBinary()) {
        RecWriteCommentLines comment(file, "KeyAttrFlags");
        for (int r = 0; r < flags.GetCount(); ++r) comment.Add(RecWriteFlagsItem(flags[r]), ", ", r + 1 == flags.GetCount());
        comment.Finish();
    }
    file->BeginWriteField("KeyAttrFlags");
    file->WriteArrayUInt(flags.GetCount(), flags.GetArray());
    file->EndWriteField();
    if (!file->IsBinary() && keyFormat != kKeyFormatFloatWords) {
        RecWriteCommentLines comment(file, "KeyAttrDataFloat");
        for (int r = 0; r < records.GetCount(); ++r)
            comment.Add(RecWriteWordsItem(*records[r]), "; ", r + 1 == records.GetCount());
        comment.Finish();
    }
    file->BeginWriteField("KeyAttrDataFloat");
    // The words go out bit for bit, as floats or as integers.
    static_assert(sizeof(float) == sizeof(uint32_t) && sizeof(int) == sizeof(uint32_t));
    QelArray<float> asFloats;
    QelArray<int> asInts;
    if (floatWords && asFloats.Resize(words.GetCount())) {
        std::memcpy(asFloats.GetArray(), words.GetArray(), size_t(words.GetCount()) * sizeof(float));
        file->WriteArrayFloat(asFloats.GetCount(), asFloats.GetArray());
    } else if (!floatWords && asInts.Resize(words.GetCount())) {
        std::memcpy(asInts.GetArray(), words.GetArray(), size_t(words.GetCount()) * sizeof(int));
        file->WriteArrayInt(asInts.GetCount(), asInts.GetArray());
    }
    file->EndWriteField();
    file->BeginWriteField("KeyAttrRefCount");
    file->WriteArrayUInt(runs.GetCount(), runs.GetArray());
    file->EndWriteField();
}
