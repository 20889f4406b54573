// Key editing of ZFCurve: adding, appending, replacing, moving, offsetting and removing keys,
// value and slope scaling, and interpolation or tangent-mode changes that keep the slopes. Every
// operation keeps key times strictly increasing (AppendKey alone admits an equal last time) and
// refuses, unchanged, what would break that.
#include "sdk/animation/ZFCurve.h"

#include "sdk/animation/ZFCurvePools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

using Wide = __int128;


bool IsWholeIndex(double x, int count) { return x >= 0.0 && x <= double(count - 1) && x == std::floor(x); }

ZFCurveKeyAttr AttrFromData(const ZFCurveKeyData& data)
{
    ZFCurveKeyAttr v{};
    v.mFlags = data.mFlags;
    std::memcpy(v.mData, data.mData, sizeof v.mData);
    return v;
}

// Weighted and velocity switches off, both weights 1/3, both velocities 0.
void CubicReset(ZFCurveKeyAttr& v)
{
    v.mFlags &= ~(ZFCurveKeyFlag::kWeightedMask | ZFCurveKeyFlag::kVelocityMask);
    v.mData[2] = kZFCurveDefaultWeights;
    v.mData[3] = 0;
}

} // namespace

// ---- Replacing and adding ----------------------------------------------------------------------------

bool ZFCurve::SetKeyData(int index, const ZFCurveKeyData& data)
{
    const int n = mKeyCount;
    if (index < 0 || index > n) return false;
    ClearCachedTime();
    if (index > 0 && KeyAt(index - 1).mTime >= data.mTime) return false;
    if (index < n - 1 && data.mTime >= KeyAt(index + 1).mTime) return false;
    if (index == n && !GrowStorage(n + 1, false)) return false;
    ZFCurveKey& key = KeyAt(index);
    key.mTime = data.mTime;
    key.mValue = data.mValue;
    SetKeyAttr(index, AttrFromData(data));
    return true;
}

bool ZFCurve::SetKeyFrom(int index, const ZFCurve* other, int otherIndex)
{
    const int n = mKeyCount;
    if (!other || otherIndex < 0 || otherIndex >= other->mKeyCount || index < 0 || index > n) return false;
    const ZFCurveKey source = other->KeyAt(otherIndex);
    if (index > 0 && KeyAt(index - 1).mTime >= source.mTime) return false;
    if (index < n - 1 && source.mTime >= KeyAt(index + 1).mTime) return false;
    if (index == n && !GrowStorage(n + 1, false)) return false;
    ZFCurveKey& key = KeyAt(index);
    if (key.mAttr != source.mAttr) {
        ZFCurveKeyAttr* shared = source.mAttr;
        if (shared) ++shared->mRefCount;
        else if (!(shared = ZFCurveAcquireDefaultKeyAttr())) return false;
        ZFCurveReleaseKeyAttr(key.mAttr);
        key.mAttr = shared;
    }
    key.mTime = source.mTime;
    key.mValue = source.mValue;
    ClearCachedTime();
    if (index < n) {
        RecordChange(ZFCurveEventType::kKeyReplaced, index);
    } else {
        mKeyCount = index + 1;
        RecordChange(ZFCurveEventType::kKeyAdded, index);
        RecordChange(ZFCurveEventType::kKeyAdded, index);
    }
    return true;
}

int ZFCurve::AddKeyData(QelTime time, const ZFCurveKeyData& data, int* cursor)
{
    const int n = mKeyCount;
    if (!GrowStorage(n + 1, false)) return -1;
    ClearCachedTime();
    int k = 0;
    if (n > 0) {
        const double x = FindKeyIndex(time, cursor);
        if (IsWholeIndex(x, n)) {
            ZFCurveKeyData replaced = data;
            replaced.mTime = time;
            return SetKeyData(int(x), replaced) ? int(x) : -1;
        }
        k = int(std::ceil(x));
    }
    InsertRecord(k, ZFCurveKey{time, nullptr, data.mValue});
    SetKeyAttr(k, AttrFromData(data));
    if (!KeyAt(k).mAttr) {
        RemoveRecord(k); // no record could be had: no key may stay without one
        return -1;
    }
    if (cursor) *cursor = k;
    RecordChange(ZFCurveEventType::kKeyAdded, k);
    return k;
}

int ZFCurve::AddKeyFrom(QelTime time, const ZFCurve* other, int otherIndex, int* cursor)
{
    if (!other || otherIndex < 0 || otherIndex >= other->mKeyCount) return -1;
    const ZFCurveKey source = other->KeyAt(otherIndex);
    const int n = mKeyCount;
    if (!GrowStorage(n + 1, false)) return -1;
    ClearCachedTime();
    int k = 0;
    if (n > 0) {
        const double x = FindKeyIndex(time, cursor);
        if (IsWholeIndex(x, n)) {
            k = int(x);
            ZFCurveKey& key = KeyAt(k);
            key.mValue = source.mValue;
            if (key.mAttr != source.mAttr && source.mAttr) {
                ++source.mAttr->mRefCount;
                ZFCurveReleaseKeyAttr(key.mAttr);
                key.mAttr = source.mAttr;
            }
            return k;
        }
        k = int(std::ceil(x));
    }
    ZFCurveKeyAttr* shared = source.mAttr;
    if (shared) ++shared->mRefCount;
    else if (!(shared = ZFCurveAcquireDefaultKeyAttr())) return -1;
    InsertRecord(k, ZFCurveKey{time, shared, source.mValue});
    if (cursor) *cursor = k;
    RecordChange(ZFCurveEventType::kKeyAdded, k);
    return k;
}

int ZFCurve::AddKey(QelTime time, int* cursor)
{
    ZFCurveKeyData data;
    data.mTime = time;
    data.mValue = Evaluate(time, cursor);
    data.mFlags = kZFCurveDefaultKeyFlags;
    data.mData[2] = kZFCurveDefaultWeights;
    return AddKeyData(time, data, cursor);
}

int ZFCurve::AppendKey(QelTime time, float value)
{
    const int n = mKeyCount;
    if (n > 0 && time < KeyAt(n - 1).mTime) return -1;
    if (!GrowStorage(n + 1, false)) return -1;
    ZFCurveKeyAttr* attr = ZFCurveAcquireDefaultKeyAttr();
    if (!attr) return -1;
    KeyAt(n) = ZFCurveKey{time, attr, value};
    ++mKeyCount;
    ClearCachedTime();
    mChangeCounter = int32_t(uint32_t(mChangeCounter) + 1u);
    return n;
}

int ZFCurve::AppendKeyFrom(QelTime time, const ZFCurve* other, int otherIndex)
{
    const int n = mKeyCount;
    if (!other || otherIndex < 0 || otherIndex >= other->mKeyCount) return -1;
    if (n > 0 && time < KeyAt(n - 1).mTime) return -1;
    const ZFCurveKey source = other->KeyAt(otherIndex);
    if (!GrowStorage(n + 1, false)) return -1;
    ZFCurveKeyAttr* shared = source.mAttr;
    if (shared) ++shared->mRefCount;
    else if (!(shared = ZFCurveAcquireDefaultKeyAttr())) return -1;
    KeyAt(n) = ZFCurveKey{time, shared, source.mValue};
    ++mKeyCount;
    ClearCachedTime();
    RecordChange(ZFCurveEventType::kKeyAdded, n);
    return n;
}

int ZFCurve::AppendKeysFrom(const ZFCurve* other, int first, int count)
{
    const int n = mKeyCount;
    if (!other || other == this || first < 0 || count <= 0 || first > other->mKeyCount - count || count > INT_MAX - n)
        return -1;
    QelTime previous = n > 0 ? KeyAt(n - 1).mTime : other->KeyAt(first).mTime;
    for (int i = 0; i < count; ++i) {
        const QelTime t = other->KeyAt(first + i).mTime;
        if (t < previous) return -1;
        previous = t;
    }
    if (!GrowStorage(n + count, false)) return -1;
    for (int i = 0; i < count; ++i) {
        ZFCurveKey key = other->KeyAt(first + i);
        if (key.mAttr) {
            ++key.mAttr->mRefCount;
        } else if (!(key.mAttr = ZFCurveAcquireDefaultKeyAttr())) {
            // All or nothing: the records taken so far go back.
            for (int j = 0; j < i; ++j) ReleaseKeyAttr(KeyAt(n + j));
            return -1;
        }
        KeyAt(n + i) = key;
    }
    mKeyCount = n + count;
    ClearCachedTime();
    if (mPendingEvent.mLastIndex < n + count - 1) mPendingEvent.mLastIndex = n + count - 1;
    RecordChange(ZFCurveEventType::kKeyAdded, n);
    return n;
}

int ZFCurve::AppendKeys(const QelTime* times, const float* values, int count, const ZFCurveKeyAttr& attr)
{
    const int n = mKeyCount;
    if (count <= 0 || !times || !values || count > INT_MAX - n) return -1;
    if (n > 0 && times[0] < KeyAt(n - 1).mTime) return -1;
    // Four pairs to a test: the readers append whole blocks of rising times, and a branch per
    // pair cost more than the comparisons.
    int i = 1;
    for (; i + 3 < count; i += 4)
        if ((times[i] < times[i - 1]) | (times[i + 1] < times[i]) | (times[i + 2] < times[i + 1]) |
            (times[i + 3] < times[i + 2]))
            return -1;
    for (; i < count; ++i)
        if (times[i] < times[i - 1]) return -1;
    if (!GrowStorage(n + count, false)) return -1;
    ZFCurveKeyAttr* shared = ZFCurveNewKeyAttr();
    if (!shared) return -1;
    shared->mFlags = attr.mFlags;
    std::memcpy(shared->mData, attr.mData, sizeof shared->mData);
    shared->mRefCount = count;
    // Block by block: the readers append every frame of a take, and a lookup per key costs more
    // than the key's three stores.
    for (int i = 0; i < count;) {
        const int index = n + i;
        ZFCurveKey* slot = mBlockTable[index / kKeysPerBlock] + index % kKeysPerBlock;
        const int room = kKeysPerBlock - index % kKeysPerBlock;
        const int end = count - i < room ? count : i + room;
        // Field by field: a whole key built first goes through the stack on its way to the slot.
        for (; i < end; ++i, ++slot) {
            slot->mTime = times[i];
            slot->mAttr = shared;
            slot->mValue = values[i];
        }
    }
    mKeyCount = n + count;
    ClearCachedTime();
    // One event for the batch, spanning its indices.
    if (mPendingEvent.mLastIndex < n + count - 1) mPendingEvent.mLastIndex = n + count - 1;
    RecordChange(ZFCurveEventType::kKeyAdded, n);
    return n;
}

namespace {

// Hands over slots first..first + count - 1 in runs that stay inside one block: the slots, how
// many came before them and how many there are.
template <class Visit> void ZFCurveBlockRuns(ZFCurveKey* const* table, int first, int count, Visit visit)
{
    for (int done = 0; done < count;) {
        const int slot = first + done;
        const int offset = slot % ZFCurve::kKeysPerBlock;
        const int run = std::min(ZFCurve::kKeysPerBlock - offset, count - done);
        visit(&table[slot / ZFCurve::kKeysPerBlock][offset], done, run);
        done += run;
    }
}

} // namespace

// ---- Removing ------------------------------------------------------------------------------------------

bool ZFCurve::RemoveKey(int index)
{
    const int n = mKeyCount;
    if (index < 0 || index >= n) return false;
    BeginChanges();
    if (n == 1) {
        mDefaultValue = KeyAt(0).mValue;
        RecordChange(ZFCurveEventType::kDefaultValue, -1);
    }
    ZFCurveKeyAttr* removed = KeyAt(index).mAttr;
    if (index < n - 1) {
        // The following key's left side lives in the removed key's record: carry it over.
        const ZFCurveTangent left = GetLeftTangentToMove(index + 1, index - 1);
        RemoveRecord(index);
        SetLeftTangent(index, left, false);
    } else {
        RemoveRecord(index);
    }
    ZFCurveReleaseKeyAttr(removed);
    ClearCachedTime();
    RecordChange(ZFCurveEventType::kKeyRemoved, index);
    EndChanges();
    return true;
}

void ZFCurve::GetKeyValues(int first, int last, float* out) const
{
    if (last < first) return;
    ZFCurveBlockRuns(mBlockTable, first, last - first + 1, [&](const ZFCurveKey* slots, int done, int run) {
        for (int i = 0; i < run; ++i) out[done + i] = slots[i].mValue;
    });
}

void ZFCurve::TakeTail(int first, ZFCurveKey* keys)
{
    const int n = mKeyCount;
    if (first < 0 || first >= n) return;
    ZFCurveBlockRuns(mBlockTable, first, n - first, [&](ZFCurveKey* slots, int done, int run) {
        std::copy(slots, slots + run, keys + done);
        // Slots past the count are kept zero.
        std::memset(static_cast<void*>(slots), 0, sizeof(ZFCurveKey) * size_t(run));
    });
    mKeyCount = first;
    ClearCachedTime();
}

bool ZFCurve::PutTail(const ZFCurveKey* keys, int count)
{
    const int n = mKeyCount;
    if (count <= 0) return true;
    if (!keys || count > INT_MAX - n || (n > 0 && keys[0].mTime < KeyAt(n - 1).mTime)) return false;
    if (!GrowStorage(n + count, false)) return false;
    ZFCurveBlockRuns(mBlockTable, n, count,
                     [&](ZFCurveKey* slots, int done, int run) { std::copy(keys + done, keys + done + run, slots); });
    mKeyCount = n + count;
    ClearCachedTime();
    return true;
}

bool ZFCurve::RemoveKeyRange(int first, int last)
{
    int n = mKeyCount;
    if (n == 0) return false;
    ClearCachedTime();
    const float firstValue = KeyAt(0).mValue;
    if (first < 0) first = 0;
    if (last > n - 1) last = n - 1;
    BeginChanges();
    if (first == last) {
        RemoveKey(first);
    } else if (first == 0 && last == n - 1) {
        ClearKeys();
    } else if (first < last) {
        const int lastAsked = last;
        const ZFCurveTangent saved = last + 1 < n ? GetLeftTangentToMove(last + 1, first - 1) : ZFCurveTangent{};
        for (int i = first; i <= last; ++i) ReleaseKeyAttr(KeyAt(i));
        // Whole blocks inside the range leave the table; the later ones move down.
        const int firstWhole = (first + kKeysPerBlock - 1) / kKeysPerBlock;
        const int lastWhole = (last + 1) / kKeysPerBlock - 1;
        const int dropped = lastWhole >= firstWhole ? lastWhole - firstWhole + 1 : 0;
        if (dropped > 0) {
            for (int b = firstWhole; b <= lastWhole; ++b) ZFCurveReturnBlock(mBlockTable[b], kBlockBytes);
            for (int b = firstWhole; b + dropped <= mLastBlockIndex; ++b) mBlockTable[b] = mBlockTable[b + dropped];
            for (int b = mLastBlockIndex - dropped + 1; b <= mLastBlockIndex; ++b) mBlockTable[b] = nullptr;
            mLastBlockIndex -= dropped;
            n -= dropped * kKeysPerBlock;
            last -= dropped * kKeysPerBlock;
        }
        const int gap = last - first + 1;
        // Block by block rather than a division a key: the keys after the range slide down in
        // runs that stay inside one source and one target block.
        for (int to = first, from = first + gap; from < n;) {
            const int toOffset = to % kKeysPerBlock, fromOffset = from % kKeysPerBlock;
            const int run = std::min({kKeysPerBlock - toOffset, kKeysPerBlock - fromOffset, n - from});
            const ZFCurveKey* source = &mBlockTable[from / kKeysPerBlock][fromOffset];
            std::copy(source, source + run, &mBlockTable[to / kKeysPerBlock][toOffset]);
            to += run;
            from += run;
        }
        const int newCount = n - gap;
        // Slots past the old count are already zero (every removal leaves them so): only the
        // vacated ones need clearing, not the whole reserve, which readers size for every frame.
        for (int i = newCount; i < n; ++i) std::memset(static_cast<void*>(&KeyAt(i)), 0, sizeof(ZFCurveKey));
        mKeyCount = newCount;
        if (first < newCount) SetLeftTangent(first, saved, false);
        RecordChange(ZFCurveEventType::kKeyRemoved, first);
        RecordChange(ZFCurveEventType::kKeyRemoved, lastAsked);
    }
    if (mKeyCount == 0) {
        mDefaultValue = firstValue;
        RecordChange(ZFCurveEventType::kDefaultValue, -1);
    }
    EndChanges();
    return true;
}

bool ZFCurve::RemoveKeysBetween(QelTime start, QelTime stop, bool inclusive)
{
    const int n = mKeyCount;
    if (n == 0) return false;
    const double x0 = FindKeyIndex(start);
    int cursor = n - 1;
    const double x1 = FindKeyIndex(stop, &cursor);
    int first = int(std::ceil(x0));
    int last = int(std::floor(x1));
    if (!inclusive && IsWholeIndex(x0, n)) ++first;
    if (!inclusive && IsWholeIndex(x1, n)) --last;
    return RemoveKeyRange(first, last);
}

// ---- Moving --------------------------------------------------------------------------------------------

int ZFCurve::ReinsertKey(int index, QelTime time, float value)
{
    const int n = mKeyCount;
    const int64_t tolerance = GetKeyTimeTolerance().Get();
    int cursor = index;
    double x = FindKeyIndex(time, &cursor);
    // Never onto another key's time: step past taken times (each step passes one key).
    while (IsWholeIndex(x, n)) {
        if (time.Get() > INT64_MAX - tolerance) return -1;
        time = QelTime(time.Get() + tolerance);
        x = FindKeyIndex(time, &cursor);
    }
    ZFCurveKeyData data = GetKeyData(index);
    data.mTime = time;
    data.mValue = value;
    int next = int(std::ceil(x));
    if (next == index) next = index + 1; // landing just before itself: its follower stays
    const bool hasFollower = index + 1 < n;
    const bool hasNewFollower = next > 0 && next < n;
    const ZFCurveTangent movedLeft = GetLeftTangent(index);
    const ZFCurveTangent followerLeft = hasFollower ? GetLeftTangent(index + 1) : ZFCurveTangent{};
    const ZFCurveTangent newFollowerLeft = hasNewFollower ? GetLeftTangent(next) : ZFCurveTangent{};
    BeginChanges();
    RemoveKey(index);
    int insertCursor = 0;
    const int placed = AddKeyData(time, data, &insertCursor);
    if (placed >= 0) {
        if (hasFollower) SetLeftTangent(index >= placed ? index + 1 : index, followerLeft, false);
        if (hasNewFollower) SetLeftTangent(placed + 1, newFollowerLeft, false);
        if (placed > 0) SetLeftTangent(placed, movedLeft, false);
    }
    EndChanges();
    return placed;
}

int ZFCurve::SetKeyTime(int index, QelTime time)
{
    const int n = mKeyCount;
    if (index < 0 || index >= n) return -1;
    const Wide tolerance = GetKeyTimeTolerance().Get();
    BeginChanges();
    const Wide t = time.Get();
    const Wide d = t - Wide(KeyAt(index).mTime.Get());
    bool reinsert = false;
    if (d <= 0 && index > 0) reinsert = t - Wide(KeyAt(index - 1).mTime.Get()) < tolerance;
    if (d > 0 && index < n - 1) reinsert = Wide(KeyAt(index + 1).mTime.Get()) - t < tolerance;
    int result = index;
    if (reinsert) {
        result = ReinsertKey(index, time, KeyAt(index).mValue);
        if (result < 0) result = index; // no free time left above: the key stays
    } else {
        KeyAt(index).mTime = time;
        ClearCachedTime();
        RecordChange(ZFCurveEventType::kKeyTime, index);
    }
    EndChanges();
    return result;
}

bool ZFCurve::OffsetKeys(bool selectedOnly, QelTime timeOffset, float valueOffset)
{
    const int n = mKeyCount;
    const Wide dt = timeOffset.Get();
    if (!selectedOnly && n > 0 &&
        (Wide(KeyAt(n - 1).mTime.Get()) + dt > Wide(INT64_MAX) || Wide(KeyAt(0).mTime.Get()) + dt < Wide(INT64_MIN)))
        return false; // the times would wrap and lose their order
    BeginChanges();
    ClearCachedTime();
    if (n == 0) {
        if (!selectedOnly) {
            mDefaultValue += valueOffset;
            RecordChange(ZFCurveEventType::kDefaultValue, -1);
        }
        EndChanges();
        return true;
    }
    const Wide tolerance = GetKeyTimeTolerance().Get();
    const bool forward = dt >= 1;
    const auto visit = [&](int i) {
        ZFCurveKey& key = KeyAt(i);
        const Wide moved = Wide(key.mTime.Get()) + dt;
        if (!selectedOnly) {
            key.mTime = QelTime(int64_t(moved));
            key.mValue += valueOffset;
            RecordChange(ZFCurveEventType::kKeyTime, i);
            RecordChange(ZFCurveEventType::kKeyValue, i);
            return;
        }
        if (!(FlagsAt(i) & ZFCurveKeyFlag::kSelectKey)) return;
        if (moved > Wide(INT64_MAX) || moved < Wide(INT64_MIN)) return; // cannot move without wrapping
        bool reinsert = false;
        if (forward) reinsert = i + 1 < mKeyCount && Wide(KeyAt(i + 1).mTime.Get()) - moved < tolerance;
        else reinsert = i > 0 && moved - Wide(KeyAt(i - 1).mTime.Get()) < tolerance;
        if (reinsert) {
            ReinsertKey(i, QelTime(int64_t(moved)), key.mValue + valueOffset);
            return;
        }
        key.mTime = QelTime(int64_t(moved));
        key.mValue += valueOffset;
        RecordChange(ZFCurveEventType::kKeyTime, i);
        RecordChange(ZFCurveEventType::kKeyValue, i);
    };
    if (forward) {
        for (int i = n - 1; i >= 0; --i) visit(i);
    } else {
        for (int i = 0; i < mKeyCount; ++i) visit(i);
    }
    EndChanges();
    return true;
}

// ---- Values and slopes -------------------------------------------------------------------------------

bool ZFCurve::SetKeyValues(bool selectedOnly, float value)
{
    BeginChanges();
    ClearCachedTime();
    if (mKeyCount == 0 && !selectedOnly) {
        mDefaultValue = value;
        RecordChange(ZFCurveEventType::kDefaultValue, -1);
    }
    for (int i = 0; i < mKeyCount; ++i) {
        if (selectedOnly && !(FlagsAt(i) & ZFCurveKeyFlag::kSelectKey)) continue;
        ZFCurveKey& key = KeyAt(i);
        if (key.mValue == value) continue;
        key.mValue = value;
        RecordChange(ZFCurveEventType::kKeyValue, i);
    }
    EndChanges();
    return true;
}

bool ZFCurve::ScaleKeyValues(bool selectedOnly, float factor) { return ScaleKeys(selectedOnly, factor, true, false); }

bool ZFCurve::ScaleKeySlopes(bool selectedOnly, float factor) { return ScaleKeys(selectedOnly, factor, false, true); }

bool ZFCurve::ScaleKeyValuesAndSlopes(bool selectedOnly, float factor)
{
    return ScaleKeys(selectedOnly, factor, true, true);
}

// The default value follows unless only selected keys are asked for; scaling slopes alone leaves
// an empty curve's default value alone.
bool ZFCurve::ScaleKeys(bool selectedOnly, float factor, bool values, bool slopes)
{
    BeginChanges();
    ClearCachedTime();
    if (!selectedOnly && (values || mKeyCount > 0)) ScaleDefaultValue(factor);
    for (int i = 0; i < mKeyCount; ++i) {
        if (selectedOnly && !(FlagsAt(i) & ZFCurveKeyFlag::kSelectKey)) continue;
        if (values) ScaleKeyValue(i, factor);
        if (slopes) ScaleKeyTangent(i, factor);
    }
    EndChanges();
    return true;
}

void ZFCurve::ScaleDefaultValue(float factor)
{
    mDefaultValue *= factor;
    RecordChange(ZFCurveEventType::kDefaultValue, -1);
}

void ZFCurve::ScaleKeyValue(int index, float factor)
{
    ZFCurveKey& key = KeyAt(index);
    const float scaled = key.mValue * factor;
    ClearCachedTime();
    if (scaled == key.mValue) return;
    key.mValue = scaled;
    RecordChange(ZFCurveEventType::kKeyValue, index);
}

// ---- Interpolation and tangent modes --------------------------------------------------------------------

void ZFCurve::SetKeysInterpolation(bool selectedOnly, uint32_t interpolation)
{
    const uint32_t wanted = interpolation & ZFCurveKeyFlag::kInterpolationMask;
    BeginChanges();
    ClearCachedTime();
    for (int i = mKeyCount - 1; i >= 0; --i) {
        const uint32_t f = FlagsAt(i);
        if (selectedOnly && !(f & ZFCurveKeyFlag::kSelectKey)) continue;
        if ((f & ZFCurveKeyFlag::kInterpolationMask) == wanted) continue;
        const bool hasNext = i + 1 < mKeyCount;
        const float s1 = hasNext ? GetRightSlope(i) : 0.0f;
        const float s2 = hasNext ? GetLeftSlope(i + 1) : 0.0f;
        ZFCurveKeyAttr v = AttrValue(i);
        v.mData[0] = v.mData[1] = 0;
        if (!ZFCurveKeyFlag::IsCubic(f) && wanted == ZFCurveKeyFlag::kCubic) CubicReset(v);
        v.mFlags = (v.mFlags & ~(ZFCurveKeyFlag::kInterpolationMask | ZFCurveKeyFlag::kVisibilityMask)) | wanted;
        WriteAttr(i, v);
        if (hasNext) {
            HideKeyTangents(i + 1);
            SetRightSlope(i, s1);
            SetLeftSlope(i + 1, s2);
        }
    }
    EndChanges();
}

void ZFCurve::SetKeysTangentMode(bool selectedOnly, uint32_t mode)
{
    BeginChanges();
    ClearCachedTime();
    for (int i = mKeyCount - 1; i >= 0; --i) {
        const uint32_t f = FlagsAt(i);
        if (selectedOnly && !(f & ZFCurveKeyFlag::kSelectKey)) continue;
        if ((f & ZFCurveKeyFlag::kBasicModeMask) == (mode & ZFCurveKeyFlag::kBasicModeMask)) continue;
        const bool hasNext = i + 1 < mKeyCount;
        const float s1 = GetRightSlope(i);
        const float s2 = hasNext ? GetLeftSlope(i + 1) : 0.0f;
        ZFCurveKeyAttr v = AttrValue(i);
        v.mData[0] = v.mData[1] = 0;
        uint32_t bits = mode & ZFCurveKeyFlag::kTangentModeMask;
        if (ZFCurveKeyFlag::IsCubic(f) && (mode & ZFCurveKeyFlag::kTangentAuto)) bits |= ZFCurveKeyFlag::kTimeIndependent;
        v.mFlags = (v.mFlags & ~(ZFCurveKeyFlag::kTangentModeMask | ZFCurveKeyFlag::kVisibilityMask)) | bits;
        WriteAttr(i, v);
        if (hasNext) HideKeyTangents(i + 1);
        SetRightSlope(i, s1);
        if (hasNext) SetLeftSlope(i + 1, s2);
    }
    EndChanges();
}

void ZFCurve::HideKeyTangents(int index)
{
    if (!(FlagsAt(index) & ZFCurveKeyFlag::kVisibilityMask)) return;
    if (ZFCurveKeyAttr* attr = PrivateAttr(index)) {
        attr->mFlags &= ~ZFCurveKeyFlag::kVisibilityMask;
        RecordChange(ZFCurveEventType::kSelection, index);
    }
}
