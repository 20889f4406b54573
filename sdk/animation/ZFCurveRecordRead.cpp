// Reading the curve record of native files: the default value, the keys in their single-field
// form (older files, with the conversion of the oldest notations) or array form (current files),
// the extrapolations and the colour. The bytes come from outside: counts, letters, runs and times
// are checked before use; a malformed key is dropped, arrays that disagree are cut to what they
// back, and either makes the record damaged (reported into the status when one is given).
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurvePools.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

using Flag = ZFCurveKeyFlag;

// Past this many dropped keys (times the key count) the keys go in one compaction instead of one
// removal each, so hostile records cannot cost quadratic time.
constexpr int64_t kRecReadRemovalBudget = int64_t(1) << 22;

int RecReadExtrapolationMode(char letter)
{
    switch (letter) {
    case 'C': return ZFCurve::kExtrapolationConstant;
    case 'R': return ZFCurve::kExtrapolationRepetition;
    case 'M': return ZFCurve::kExtrapolationMirror;
    case 'K': return ZFCurve::kExtrapolationKeepSlope;
    default: return 0;
    }
}

void RecReadSetMode(ZFCurveKeyAttr& a, uint32_t mode)
{
    a.mFlags = (a.mFlags & ~Flag::kTangentModeMask) | (mode & Flag::kTangentModeMask);
}

void RecReadSetInterpolation(ZFCurveKeyAttr& a, uint32_t interpolation)
{
    a.mFlags = (a.mFlags & ~Flag::kInterpolationMask) | interpolation;
}

// A key made cubic from another interpolation: weights and velocities back to their defaults.
void RecReadMakeCubic(ZFCurveKeyAttr& a)
{
    if (!Flag::IsCubic(a.mFlags)) {
        a.mFlags &= ~(Flag::kWeightedMask | Flag::kVelocityMask);
        a.mData[2] = kZFCurveDefaultWeights;
        a.mData[3] = 0;
    }
    RecReadSetInterpolation(a, Flag::kCubic);
}

uint32_t RecReadKind(uint32_t flags) { return flags & Flag::kBasicModeMask; }
bool RecReadIsCubicKind(uint32_t flags, uint32_t kind) { return Flag::IsCubic(flags) && RecReadKind(flags) == kind; }
bool RecReadIsCubicUser(uint32_t flags)
{
    return Flag::IsCubic(flags) && (RecReadKind(flags) == Flag::kTangentUser || RecReadKind(flags) == Flag::kTangentUserBreak);
}
bool RecReadIsCubicTcb(uint32_t flags) { return RecReadIsCubicKind(flags, Flag::kTangentTCB); }


void RecReadMarkDamaged(QelStatus* status, const char* what)
{
    if (status && status->IsSuccess()) status->SetCode(kQelStatusInvalidFile, "Corrupted animation curve record: %s", what);
}

} // namespace

// ---- Entry points ---------------------------------------------------------------------------------------

bool ZFCurve::ReadRecordIfPresent(QelNativeFile* file, bool defaultOnly, bool withColor, QelStatus* status)
{
    if (!file || !file->BeginReadField("Default")) return false;
    return ReadRecord(file, defaultOnly, withColor, status);
}

ZFCurve* ZFCurve::CreateFromRecord(QelNativeFile* file, bool defaultOnly, bool withColor, QelStatus* status)
{
    if (!file || !file->BeginReadField("Default")) return nullptr;
    ZFCurve* curve = Create();
    if (!curve) {
        file->EndReadField();
        if (status) status->SetCode(kQelStatusInsufficientMemory);
        return nullptr;
    }
    curve->ReadRecord(file, defaultOnly, withColor, status);
    return curve;
}

ZFCurve* ZFCurve::ReadOrCreateFromRecord(QelNativeFile* file, ZFCurve* curve, bool defaultOnly, bool withColor,
                                         QelStatus* status)
{
    if (!curve) return CreateFromRecord(file, defaultOnly, withColor, status);
    if (!file || !file->BeginReadField("Default")) return nullptr;
    curve->ClearKeys();
    curve->ReadRecord(file, defaultOnly, withColor, status);
    return curve;
}

bool ZFCurve::ReadRecord(QelNativeFile* file, bool defaultOnly, bool withColor, QelStatus* status)
{
    if (!file) return false;
    ClearKeys();
    SetSendChanges(false);
    mDefaultValue = float(file->ReadDouble());
    RecordChange(ZFCurveEventType::kDefaultValue, -1);
    file->EndReadField();
    if (!defaultOnly) {
        const int keyFormat = file->ReadIntField("KeyVer", 0);
        QelArray<int> dropped;
        bool damaged = false;
        if (keyFormat < kKeyFormatArrays) ReadKeyField(file, keyFormat, dropped, damaged);
        else damaged = !ReadKeyArrays(file, keyFormat);
        if (withColor && file->BeginReadField("Color")) {
            for (int i = 0; i < 3; ++i) mColor[i] = float(file->ReadDouble());
            file->EndReadField();
        }
        RemoveDroppedKeys(dropped);
        if (keyFormat < 4000 && mKeyCount > 0) ConvertOldestKeys();
        if (dropped.GetCount() > 0) damaged = true;
        if (damaged) RecReadMarkDamaged(status, "malformed keys were dropped");
    }
    DiscardPendingEvent();
    SetSendChanges(true);
    if (mKeyCount > 1) ReshareKeyAttrs(0, mKeyCount - 1);
    return true;
}

void ZFCurve::ReadExtrapolations(QelNativeFile* file)
{
    for (int side = 0; side < 2; ++side) {
        if (!file->BeginReadField(side == 0 ? "Pre-Extrapolation" : "Post-Extrapolation")) continue;
        if (file->BeginReadBlock()) {
            int& mode = side == 0 ? mPreMode : mPostMode;
            uint32_t& count = side == 0 ? mPreCount : mPostCount;
            mode = RecReadExtrapolationMode(file->ReadCharField("Type", '0'));
            RecordChange(ZFCurveEventType::kKeyAttr, -1);
            count = uint32_t(file->ReadIntField("Repetition", 0));
            RecordChange(ZFCurveEventType::kKeyAttr, -1);
            file->EndReadBlock();
        }
        file->EndReadField();
    }
}

// ---- Array form ---------------------------------------------------------------------------------------------

bool ZFCurve::ReadKeyArrays(QelNativeFile* file, int keyFormat)
{
    if (!file->BeginReadField("KeyTime")) return true;
    int n = 0;
    const int64_t* times = file->ReadArrayLongLong(n);
    bool sound = true;
    if (n > 0 && !GrowStorage(n, false)) {
        file->EndReadField();
        return false;
    }
    // Slots are filled first and counted in once every key has its record.
    for (int i = 0; i < n; ++i) KeyAt(i) = ZFCurveKey{QelTime(times[i]), nullptr, 0.0f};
    file->EndReadField();
    if (n <= 0) return n == 0;

    int count = 0;
    if (file->BeginReadField("KeyValueFloat")) {
        const float* values = file->ReadArrayFloat(count);
        for (int i = 0; i < count && i < n; ++i) KeyAt(i).mValue = values[i];
        file->EndReadField();
    } else if (file->BeginReadField("KeyValueDouble")) {
        const double* values = file->ReadArrayDouble(count);
        for (int i = 0; i < count && i < n; ++i) KeyAt(i).mValue = float(values[i]);
        file->EndReadField();
    }
    if (count != n) sound = false;

    // The arrays are owned by the file until the next array read: each one is copied out.
    QelArray<uint32_t> flags, words, runs;
    auto copyOut = [&](const char* name, QelArray<uint32_t>& to, auto read) {
        if (!file->BeginReadField(name)) return;
        int m = 0;
        const auto* items = read(m);
        if (m > 0 && to.Resize(m)) std::memcpy(to.GetArray(), items, size_t(m) * sizeof(uint32_t));
        file->EndReadField();
    };
    copyOut("KeyAttrFlags", flags, [&](int& m) { return file->ReadArrayUInt(m); });
    if (file->IsBinary() || keyFormat == kKeyFormatFloatWords) {
        copyOut("KeyAttrDataFloat", words, [&](int& m) { return file->ReadArrayFloat(m); });
    } else {
        copyOut("KeyAttrDataFloat", words, [&](int& m) { return file->ReadArrayInt(m); });
    }
    copyOut("KeyAttrRefCount", runs, [&](int& m) { return file->ReadArrayUInt(m); });
    const int records = flags.GetCount();
    if (words.GetCount() != 4 * int64_t(records) || runs.GetCount() != records) sound = false;

    // Record i serves the next runs[i] keys; keys no run reaches keep the default attribute.
    int k = 0;
    for (int i = 0; i < records && k < n; ++i) {
        int64_t run = i < runs.GetCount() ? runs[i] : 0;
        if (run > n - k) {
            run = n - k;
            sound = false;
        }
        if (run <= 0) continue;
        ZFCurveKeyAttr* attr = ZFCurveNewKeyAttr();
        if (!attr) break;
        attr->mFlags = flags[i];
        for (int w = 0; w < 4; ++w) {
            const int64_t at = int64_t(4) * i + w;
            attr->mData[w] = at < words.GetCount() ? words[int(at)] : 0;
        }
        // A record equal to the default one is that one.
        ZFCurveKeyAttr* shared = ZFCurveSharedDefaultKeyAttr();
        if (shared && shared->Equals(*attr)) {
            attr->mRefCount = 1;
            ZFCurveReleaseKeyAttr(attr);
            attr = shared;
            attr->mRefCount += int32_t(run);
        } else {
            attr->mRefCount = int32_t(run);
        }
        for (int64_t j = 0; j < run; ++j) KeyAt(k++).mAttr = attr;
    }
    if (k < n) sound = false;
    for (; k < n; ++k) {
        KeyAt(k).mAttr = ZFCurveAcquireDefaultKeyAttr();
        if (!KeyAt(k).mAttr) break;
    }
    n = k;

    // Times must increase: a key at or before its predecessor is dropped.
    mKeyCount = CompactKeys(n, [&](int i, int kept) { return kept > 0 && KeyAt(i).mTime <= KeyAt(kept - 1).mTime; });
    if (mKeyCount < n) sound = false;
    ReadExtrapolations(file);
    return sound;
}

template <class Drop> int ZFCurve::CompactKeys(int count, Drop drop)
{
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        ZFCurveKey& key = KeyAt(i);
        if (drop(i, kept)) {
            ZFCurveReleaseKeyAttr(key.mAttr);
            key.mAttr = nullptr;
            continue;
        }
        if (kept != i) {
            KeyAt(kept) = key;
            key.mAttr = nullptr;
        }
        ++kept;
    }
    return kept;
}

// ---- Single-field form -------------------------------------------------------------------------------------

namespace {

// The cursor over the values of the "Key" field: typed checks in binary files, plain reads in ASCII.
struct RecReadKeyValues {
    QelNativeFile* file;
    bool binary;
    bool ticks; // ASCII times as ticks (sections of version 2001 and later)

    bool Remain() const { return file->GetRemainingValueCount() > 0; }
    char Type() const { return file->GetValueType(); }
    double Double() { return file->ReadDouble(); }
    // A letter: in binary files only a character value is one (nothing read otherwise).
    char Letter(char otherwise)
    {
        if (binary && (!Remain() || Type() != 'C')) return otherwise;
        return file->ReadChar();
    }
    // A time of the given binary type; false for a time that cannot be a key's.
    bool Time(char type, QelTime& time)
    {
        if (binary ? type == 'L' : ticks) {
            time = file->ReadTime();
            return time.Get() != INT64_MIN;
        }
        const double seconds = file->ReadDouble();
        // A time the ticks cannot hold would saturate to an end of the range, ahead of every
        // later key: such a key is dropped like any other bad one.
        const double ticks = seconds * double(QelTime::kTicksPerSecond);
        constexpr double kRange = 9223372036854775808.0; // 2^63
        if (!std::isfinite(seconds) || !(ticks > -kRange && ticks < kRange)) return false;
        time.SetSeconds(seconds);
        return time.Get() != INT64_MIN;
    }
};

} // namespace

void ZFCurve::ReadKeyField(QelNativeFile* file, int keyFormat, QelArray<int>& dropped, bool& damaged)
{
    const int announced = file->ReadIntField("KeyCount", 0);
    if (announced <= 0) {
        damaged = damaged || announced < 0;
        return;
    }
    ClearKeys();
    if (!file->BeginReadField("Key")) {
        damaged = true;
        ReadExtrapolations(file);
        return;
    }
    RecReadKeyValues in{file, file->IsBinary(), file->GetCurrentSectionVersion() >= 2001};
    // Every key takes at least three values: storage is reserved for what the field can back.
    const int backed = std::min<int64_t>(announced, int64_t(file->GetRemainingValueCount()) / 3 + 1);
    ReserveKeys(backed, false);
    const char timeType = in.binary ? in.Type() : 0;
    char previousLetter = 0;
    // Times are checked against the last key kept, so the keys that stay always increase.
    bool anyKept = false;
    QelTime lastKept;

    for (int i = 0; i < announced; ++i) {
        if (!in.Remain()) {
            damaged = true; // fewer keys than announced
            break;
        }
        bool drop = false;
        // 1. Time: in binary files the values up to the next one of the time type are skipped.
        QelTime time(QelTime::kInfinite);
        if (in.binary) {
            while (in.Remain() && in.Type() != timeType) file->ReadTime();
            if (in.Remain()) drop = !in.Time(timeType, time);
            else drop = true;
        } else {
            drop = !in.Time(0, time);
        }
        // 2. Value.
        double value = 0.0;
        if (in.binary && (!in.Remain() || (in.Type() != 'D' && in.Type() != 'F'))) drop = true;
        else value = in.Double();

        if (!GrowStorage(i + 1, false)) break;
        ZFCurveKeyAttr* attr = ZFCurveNewKeyAttr();
        if (!attr) break;
        attr->mData[2] = kZFCurveDefaultWeights;
        attr->mRefCount = 1;
        KeyAt(i) = ZFCurveKey{time, attr, float(value)};
        mKeyCount = i + 1;
        ZFCurveKeyAttr& a = *attr;
        const bool hasPrevious = i > 0;
        auto previous = [&]() -> ZFCurveKeyAttr* { return hasPrevious ? PrivateAttr(i - 1) : nullptr; };
        const uint32_t previousFlags = hasPrevious ? FlagsAt(i - 1) : 0;

        // 3. Interpolation letter.
        const char letter = in.Letter(0);
        switch (letter) {
        case 'C':
        case 'A':
        case 'Z':
        case 'L': {
            RecReadSetInterpolation(a, letter == 'L' ? Flag::kLinear : Flag::kConstant);
            // 4. Constant mode; the oldest formats bend a previous automatic key's next side.
            if (letter != 'L') {
                const char mode = keyFormat >= 4004 ? in.Letter('s') : 's';
                a.mFlags = mode == 'n' ? (a.mFlags | Flag::kConstantNext) : (a.mFlags & ~Flag::kConstantNext);
            }
            if (keyFormat <= 4003 && Flag::IsCubic(previousFlags) && (previousFlags & Flag::kTangentAuto))
                if (ZFCurveKeyAttr* p = previous()) p->SetFloat(1, 100.0f);
            break;
        }
        case 'U':
            RecReadSetInterpolation(a, Flag::kCubic);
            drop = !ReadTangentLetters(in.file, in.binary, keyFormat, i) || drop;
            break;
        case 'T':
            RecReadSetInterpolation(a, Flag::kCubic);
            RecReadSetMode(a, Flag::kTangentTCB);
            for (int w = 0; w < 3; ++w) a.SetFloat(w, float(in.Double()));
            break;
        case 'B':
        case 'H':
        case 'I':
        case 'O':
        case 'R': {
            // 6. Old notation: a second letter, slopes split between this key and the previous one.
            RecReadSetInterpolation(a, Flag::kCubic);
            const char second = in.Letter(0);
            const bool previousTcb = RecReadIsCubicTcb(previousFlags);
            if (second == 'a' || second == 'A') {
                RecReadSetMode(a, Flag::kTangentAuto);
            } else if (second == 'b' || second == 'B') {
                RecReadSetMode(a, Flag::kTangentUserBreak);
                const float first = float(in.Double());
                if (!previousTcb)
                    if (ZFCurveKeyAttr* p = previous()) p->SetFloat(1, first);
                a.SetFloat(0, float(in.Double()));
            } else {
                RecReadSetMode(a, Flag::kTangentUser);
                const float slope = float(in.Double());
                if (!previousTcb)
                    if (ZFCurveKeyAttr* p = previous()) p->SetFloat(1, slope);
                a.SetFloat(0, slope);
            }
            if (hasPrevious && previousLetter == 'B') {
                const double dt = Seconds(KeyAt(i - 1).mTime, time);
                if (dt > 0.0) {
                    ZFCurveKeyAttr* p = previous();
                    const double pv = KeyAt(i - 1).mValue;
                    if (p) {
                        p->SetFloat(0, float((p->GetFloat(0) - pv) * 3.0 / dt));
                        p->SetFloat(1, letter == 'B' ? float((p->GetFloat(1) - value) * -3.0 / dt) : 0.0f);
                    }
                }
            }
            break;
        }
        default: drop = true; break;
        }
        previousLetter = letter;

        // 7. Time order.
        if (anyKept && time <= lastKept) drop = true;
        if (drop) {
            if (dropped.Add(i) < 0) damaged = true;
        } else {
            anyKept = true;
            lastKept = time;
        }

        // 8. Attribute sharing with the previous key's record or the default one.
        ZFCurveKeyAttr* own = KeyAt(i).mAttr;
        ZFCurveKeyAttr* shared = hasPrevious ? KeyAt(i - 1).mAttr : nullptr;
        if (!shared || !shared->Equals(*own)) shared = ZFCurveSharedDefaultKeyAttr();
        if (shared && shared != own && shared->Equals(*own)) {
            ++shared->mRefCount;
            ZFCurveReleaseKeyAttr(own);
            KeyAt(i).mAttr = shared;
        }
    }
    file->EndReadField();
    ReadExtrapolations(file);
}

bool ZFCurve::ReadTangentLetters(QelNativeFile* file, bool binary, int keyFormat, int i)
{
    RecReadKeyValues in{file, binary, false};
    ZFCurveKeyAttr& a = *KeyAt(i).mAttr; // private to the key being read
    const bool hasPrevious = i > 0;
    const uint32_t previousFlags = hasPrevious ? FlagsAt(i - 1) : 0;
    auto previous = [&]() -> ZFCurveKeyAttr* { return hasPrevious ? PrivateAttr(i - 1) : nullptr; };
    auto resetPreviousNextLeftWeight = [&]() {
        if (ZFCurveKeyAttr* p = previous()) {
            p->mFlags &= ~Flag::kWeightedNextLeft;
            p->SetHigh(2, int16_t(kZFCurveDefaultWeight));
        }
    };

    const char tangent = char(std::tolower(static_cast<unsigned char>(in.Letter('a'))));
    bool weights = false;
    bool clamp = false;
    switch (tangent) {
    case 'a':
        RecReadSetMode(a, Flag::kTangentAuto);
        a.SetFloat(0, keyFormat <= 4003 && Flag::IsLinear(previousFlags) ? -100.0f : 0.0f);
        a.SetFloat(1, keyFormat == 4000 ? float(in.Double()) : 0.0f);
        if (keyFormat >= 4002) resetPreviousNextLeftWeight();
        if (keyFormat <= 4003 && Flag::IsCubic(previousFlags) && (RecReadKind(previousFlags) & Flag::kTangentUser))
            if (ZFCurveKeyAttr* p = previous()) p->SetFloat(1, 0.0f);
        clamp = true;
        break;
    case 'd':
        RecReadSetMode(a, Flag::kTangentAuto);
        a.SetFloat(0, 0.0f);
        a.SetFloat(1, float(in.Double()));
        if (keyFormat >= 4002) resetPreviousNextLeftWeight();
        weights = keyFormat >= 4002;
        clamp = true;
        break;
    case 'p':
    case 'q':
        RecReadSetMode(a, tangent == 'p' ? Flag::kTangentAuto : Flag::kTangentAutoBreak);
        a.SetFloat(0, float(in.Double()));
        a.SetFloat(1, float(in.Double()));
        if (tangent == 'p' && hasPrevious && std::fabs(GetLeftAutoValue(i, false) + GetRightAutoValue(i, false)) > 0.001)
            RecReadSetMode(a, Flag::kTangentAutoBreak);
        weights = true;
        clamp = true;
        break;
    case 's':
    case 'b':
        RecReadSetMode(a, tangent == 's' ? Flag::kTangentUser : Flag::kTangentUserBreak);
        a.SetFloat(0, float(in.Double()));
        a.SetFloat(1, float(in.Double()));
        if (keyFormat <= 3999 && RecReadIsCubicKind(previousFlags, Flag::kTangentAuto))
            if (ZFCurveKeyAttr* p = previous()) p->SetFloat(1, a.GetFloat(0));
        weights = keyFormat >= 4002;
        break;
    case 't':
        RecReadSetMode(a, Flag::kTangentTCB);
        for (int w = 0; w < 3; ++w) a.SetFloat(w, float(in.Double()));
        break;
    default: return false;
    }
    if (weights) {
        const char w = in.Letter('n');
        const bool right = w == 'r' || w == 'a';
        const bool nextLeft = w == 'l' || w == 'a';
        a.mFlags = (a.mFlags & ~Flag::kWeightedMask) | (right ? Flag::kWeightedRight : 0u) |
                   (nextLeft ? Flag::kWeightedNextLeft : 0u);
        if (right) a.SetLow(2, ZFCurveKeyAttr::WeightToStorage(in.Double()));
        if (nextLeft) a.SetHigh(2, ZFCurveKeyAttr::WeightToStorage(in.Double()));
    }
    if (clamp && keyFormat >= 4005) {
        const char c = in.Letter(0);
        uint32_t bits = 0;
        if (c == 'n') bits = 0;
        else if (c == 'c') bits = Flag::kClamp;
        else if (keyFormat >= 4006 && c == 'i') bits = Flag::kTimeIndependent;
        else if (keyFormat >= 4006 && c == 'b') bits = Flag::kClamp | Flag::kTimeIndependent;
        else return false;
        a.mFlags = (a.mFlags & ~(Flag::kClamp | Flag::kTimeIndependent | Flag::kClampProgressive)) | bits;
    }
    return true;
}

// ---- After reading --------------------------------------------------------------------------------------

void ZFCurve::RemoveDroppedKeys(const QelArray<int>& dropped)
{
    const int count = dropped.GetCount();
    if (count == 0) return;
    if (int64_t(count) * mKeyCount <= kRecReadRemovalBudget) {
        for (int j = count - 1; j >= 0; --j) RemoveKey(dropped[j]);
        return;
    }
    // Many dropped keys: one pass. The curve keeps what removal would leave of its default.
    if (count == mKeyCount) mDefaultValue = KeyAt(0).mValue;
    int next = 0;
    mKeyCount = CompactKeys(mKeyCount, [&](int i, int) {
        if (next >= count || dropped[next] != i) return false;
        ++next;
        return true;
    });
    ClearCachedTime();
}

void ZFCurve::ConvertOldestKeys()
{
    const int n = mKeyCount;
    auto flags = [&](int i) { return FlagsAt(i); };
    auto word = [&](int i, int w) { return KeyAt(i).mAttr->GetFloat(w); };
    auto edit = [&](int i) -> ZFCurveKeyAttr* { return PrivateAttr(i); };

    // 0. The last key becomes cubic automatic.
    if (ZFCurveKeyAttr* a = edit(n - 1)) {
        RecReadMakeCubic(*a);
        RecReadSetMode(*a, Flag::kTangentAuto);
    }
    // 1. Backward: slopes around automatic keys from their neighbours.
    for (int i = n - 1; i >= 1; --i) {
        const uint32_t f = flags(i);
        const uint32_t pf = flags(i - 1);
        if (RecReadIsCubicKind(f, Flag::kTangentUser) && RecReadIsCubicTcb(pf)) {
            if (ZFCurveKeyAttr* a = edit(i)) RecReadSetMode(*a, Flag::kTangentUserBreak);
        } else if (Flag::IsLinear(f) && RecReadIsCubicTcb(pf)) {
            const float v = GetRightSlope(i);
            if (ZFCurveKeyAttr* a = edit(i)) {
                RecReadMakeCubic(*a);
                RecReadSetMode(*a, Flag::kTangentUserBreak);
                a->SetFloat(0, v);
                a->SetFloat(1, v);
            }
        } else if (RecReadIsCubicKind(f, Flag::kTangentAuto)) {
            double d = 0.0;
            if (i + 1 == n - 1) {
                const double dt = Seconds(KeyAt(i).mTime, KeyAt(i + 1).mTime);
                d = dt > 0.0 ? (double(KeyAt(i + 1).mValue) - KeyAt(i).mValue) / dt : 0.0;
            } else if (i + 1 < n) {
                d = GetRightSlope(i + 1);
            }
            if (RecReadIsCubicUser(pf)) {
                const float previousWord = word(i - 1, 1);
                if (ZFCurveKeyAttr* a = edit(i)) {
                    RecReadSetMode(*a, Flag::kTangentUser);
                    a->SetFloat(0, previousWord);
                    a->SetFloat(1, float(d));
                }
            } else if (RecReadIsCubicTcb(pf)) {
                float tcb[3] = {word(i - 1, 0), word(i - 1, 1), word(i - 1, 2)};
                if (ZFCurveKeyAttr* a = edit(i)) {
                    RecReadSetMode(*a, Flag::kTangentTCB);
                    for (int w = 0; w < 3; ++w) a->SetFloat(w, tcb[w]);
                }
                if (i + 1 < n) {
                    const float left = GetLeftSlope(i);
                    if (ZFCurveKeyAttr* a = edit(i)) {
                        a->SetFloat(0, left);
                        RecReadSetMode(*a, Flag::kTangentUser);
                        a->SetFloat(1, float(d));
                    }
                }
            } else if (Flag::IsConstant(pf)) {
                if (ZFCurveKeyAttr* a = edit(i)) {
                    RecReadSetMode(*a, Flag::kTangentUser);
                    a->SetFloat(0, 0.0f);
                    a->SetFloat(1, float(d));
                }
            }
        }
    }
    // 2. Forward: an automatic key before a key that is not becomes a user key with its slopes.
    for (int j = 1; j < n; ++j) {
        if (!RecReadIsCubicKind(flags(j - 1), Flag::kTangentAuto) || RecReadIsCubicKind(flags(j), Flag::kTangentAuto)) continue;
        const float a = GetRightSlope(j - 1);
        const float b = GetRightSlope(j);
        if (ZFCurveKeyAttr* at = edit(j - 1)) {
            RecReadSetMode(*at, Flag::kTangentUser);
            at->SetFloat(0, a);
            at->SetFloat(1, b);
        }
    }
    // 3. Backward: TCB keys after user keys become user keys with break.
    for (int i = n - 1; i >= 1; --i) {
        if (!RecReadIsCubicTcb(flags(i)) || !RecReadIsCubicUser(flags(i - 1))) continue;
        const float v = GetRightSlope(i);
        double s = i + 1 < n ? GetLeftSlope(i + 1) : 0.0;
        if (i + 1 < n && !RecReadIsCubicTcb(flags(i + 1))) {
            const double t = word(i, 0), c = word(i, 1), b = word(i, 2);
            const double d1 = Seconds(KeyAt(i).mTime, KeyAt(i + 1).mTime);
            const double s1 = d1 > 0.0 ? (double(KeyAt(i + 1).mValue) - KeyAt(i).mValue) / d1 : 0.0;
            if (i + 2 < n) {
                const double d2 = Seconds(KeyAt(i + 1).mTime, KeyAt(i + 2).mTime);
                const double s2 = d2 > 0.0 ? (double(KeyAt(i + 2).mValue) - KeyAt(i + 1).mValue) / d2 : 0.0;
                s = (1 - t) * 0.5 * ((1 + b) * (1 - c) * s1 + (1 + c) * (1 - b) * s2);
            } else {
                s = (1 - t) * (1 + b) * (1 - c) * s1;
            }
        }
        if (ZFCurveKeyAttr* a = edit(i)) {
            RecReadSetMode(*a, Flag::kTangentUserBreak);
            a->SetFloat(0, v);
            a->SetFloat(1, float(s));
        }
    }
    ClearCachedTime();
}
