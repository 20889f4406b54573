// Taking keys from another curve: whole-curve copies that share every attribute record, pasting
// at a time offset, and replacing a time range, with the outer tangents of the border keys kept.
#include "sdk/animation/ZFCurve.h"

#include <cmath>
#include <cstring>

namespace {

using Flag = ZFCurveKeyFlag;

constexpr int64_t kPast = QelTime::kMinusInfinite;
constexpr int64_t kFuture = QelTime::kInfinite;

int64_t AddTicks(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r < kPast ? kPast : r;
    return b > 0 ? kFuture : kPast;
}

bool IsUserKey(uint32_t flags)
{
    const uint32_t basic = flags & Flag::kBasicModeMask;
    return basic == Flag::kTangentUser || basic == Flag::kTangentUserBreak;
}

bool HasUserOrAuto(uint32_t flags) { return (flags & (Flag::kTangentUser | Flag::kTangentAuto)) != 0; }

} // namespace

// How the range replacements change the pasted values and the keys after the range.
struct ZFCurve::RangeValueRule {
    enum Kind { kPlain, kBlended, kShifted } mKind = kPlain;
    float mStartFactor = 1.0f, mStopFactor = 1.0f;
    float mInside = 0.0f, mAfter = 0.0f;
    bool mReflectInside = false, mReflectAfter = false;
};

// ---- Whole-curve copies ----------------------------------------------------------------------------

ZFCurve* ZFCurve::Duplicate(QelTime start, QelTime stop) const
{
    ZFCurve* copy = Create();
    if (!copy) return nullptr;
    if (start.Get() <= kPast && stop.Get() >= kFuture) {
        copy->CopyFrom(this, true);
        return copy;
    }
    copy->mDefaultValue = mDefaultValue;
    copy->mOwnerTag = mOwnerTag;
    copy->mCachedTime = mCachedTime;
    copy->mCachedValue = mCachedValue;
    copy->mChangeCounter = mChangeCounter;
    return copy;
}

void ZFCurve::CopyFrom(const ZFCurve* source, bool withKeys)
{
    if (!source) return;
    BeginChanges();
    const bool self = source == this;
    if (!self) ClearKeys();
    mDefaultValue = source->mDefaultValue;
    const int n = source->mKeyCount;
    if (!(n > 0 && withKeys)) RecordChange(ZFCurveEventType::kDefaultValue, -1);
    // Copying a curve onto itself keeps its keys and their references as they are.
    if (withKeys && !self && n > 0) {
        if (!IsLocked()) GrowStorage(n, false);
        const int lastBlock = (n - 1) / kKeysPerBlock;
        // A locked curve without the storage (or a failed growth) receives no keys.
        if (mKeyCapacity >= n && mLastBlockIndex >= lastBlock) {
            for (int b = 0; b <= lastBlock; ++b)
                std::memcpy(static_cast<void*>(mBlockTable[b]), source->mBlockTable[b], kBlockBytes);
            // The source's slots past its last key hold no attribute; the copy keeps that.
            mKeyCount = n;
            for (int i = 0; i < n; ++i)
                if (ZFCurveKeyAttr* a = KeyAt(i).mAttr) ++a->mRefCount;
            RecordChange(ZFCurveEventType::kKeyAdded, 0);
            RecordChange(ZFCurveEventType::kKeyAdded, n - 1);
        }
    }
    std::memcpy(mColor, source->mColor, sizeof mColor);
    mOwnerTag = source->mOwnerTag;
    mPreMode = source->mPreMode;
    mPreCount = source->mPreCount;
    mPostMode = source->mPostMode;
    mPostCount = source->mPostCount;
    RecordChange(ZFCurveEventType::kKeyAttr, -1);
    const QelTime cachedTime = source->mCachedTime;
    const float cachedValue = source->mCachedValue;
    EndChanges();
    // Closing the bracket clears the cache; the copy takes the source's afterwards.
    mCachedTime = cachedTime;
    mCachedValue = cachedValue;
}

// ---- Pasting ---------------------------------------------------------------------------------------

void ZFCurve::PasteKeys(const ZFCurve* source, QelTime time, const ZFCurveTangent& firstLeft)
{
    if (!source || source->mKeyCount == 0) return;
    const int m = source->mKeyCount;
    const int64_t offset = time.Get() - source->GetKeyTime(0).Get();
    int cursor = mSearchCursor;
    if (!IsLocked()) GrowStorage(int(std::min<int64_t>(int64_t(mKeyCount) + m, INT32_MAX)), false);
    BeginChanges();
    if (mKeyCount > 0 && GetKeyTime(mKeyCount - 1).Get() >= time.Get()) {
        for (int i = 0; i < m; ++i) {
            const int b = AddKeyFrom(QelTime(AddTicks(source->GetKeyTime(i).Get(), offset)), source, i, &cursor);
            if (b < 0) continue;
            if (b > 0 && KeyAt(b - 1).mAttr && KeyAt(b).mAttr) {
                // The key after b had its left side in key b - 1's record; it moves to key b's.
                const ZFCurveKeyAttr before = AttrValue(b - 1);
                if (AttrValue(b).mData[1] != before.mData[1]) SetKeyAttrFloat(b, 1, before.GetFloat(1));
                SetKeyAttrWord(b, 3, ZFCurveKeyAttr::StorageToReal(before.GetHigh(2)));
                SetKeyWeightedBits(b, before.mFlags, Flag::kWeightedNextLeft);
            }
            if (i > 0) {
                SetLeftWeight(b, source->GetLeftWeight(i), false);
                SetLeftWeighted(b, (source->GetKeyFlags(i - 1) & Flag::kWeightedNextLeft) != 0);
                SetLeftTangent(b, source->GetLeftTangent(i), false);
            } else {
                SetLeftTangent(b, firstLeft, false);
            }
        }
    } else {
        int first = -1;
        for (int i = 0; i < m; ++i) {
            const int b = AppendKeyFrom(QelTime(AddTicks(source->GetKeyTime(i).Get(), offset)), source, i);
            if (first < 0) first = b;
        }
        if (first >= 0) SetLeftTangent(first, firstLeft, false);
    }
    EndChanges();
    ClearCachedValue();
}

void ZFCurve::PasteKeysWithTangent(ZFCurve* destination, const ZFCurve* source, QelTime time, float slope,
                                   bool weighted, float weight)
{
    if (!destination) return;
    ZFCurveTangent side;
    side.mSlope = slope;
    side.mWeight = weight;
    side.mWeighted = weighted;
    destination->PasteKeys(source, time, side);
}

// ---- Range replacement ---------------------------------------------------------------------------

void ZFCurve::ReplaceRange(const ZFCurve* source, QelTime start, QelTime stop, bool keepRange, bool fill,
                           QelTime offset)
{
    ReplaceRangeWith(source, start, stop, keepRange, fill, offset, RangeValueRule{});
}

void ZFCurve::ReplaceRangeBlended(const ZFCurve* source, QelTime start, QelTime stop, float startFactor,
                                  float stopFactor, bool keepRange, bool fill, QelTime offset)
{
    RangeValueRule rule;
    rule.mKind = RangeValueRule::kBlended;
    rule.mStartFactor = startFactor;
    rule.mStopFactor = stopFactor;
    ReplaceRangeWith(source, start, stop, keepRange, fill, offset, rule);
}

void ZFCurve::ReplaceRangeShifted(const ZFCurve* source, QelTime start, QelTime stop, float insideOffset,
                                  float afterOffset, bool reflectInside, bool reflectAfter, bool keepRange,
                                  bool fill, QelTime offset)
{
    RangeValueRule rule;
    rule.mKind = RangeValueRule::kShifted;
    rule.mInside = insideOffset;
    rule.mAfter = afterOffset;
    rule.mReflectInside = reflectInside;
    rule.mReflectAfter = reflectAfter;
    ReplaceRangeWith(source, start, stop, keepRange, fill, offset, rule);
}

// A user key's right slope (word 0) and next-left slope (word 1), or only the latter.
void ZFCurve::NegateUserSlopes(int index, bool rightSide)
{
    if (index < 0 || index >= mKeyCount || !IsUserKey(FlagsAt(index))) return;
    const ZFCurveKeyAttr v = AttrValue(index);
    if (rightSide && v.GetFloat(0) != 0.0f) SetKeyAttrFloat(index, 0, -v.GetFloat(0));
    if (v.GetFloat(1) != 0.0f) SetKeyAttrFloat(index, 1, -v.GetFloat(1));
}

void ZFCurve::ReplaceRangeWith(const ZFCurve* source, QelTime start, QelTime stop, bool keepRange, bool fill,
                               QelTime offset, const RangeValueRule& rule)
{
    if (!source) return;
    const int m = source->mKeyCount;
    if (m == 0 && mKeyCount == 0) return;
    BeginChanges();
    int64_t s0 = start.Get(), s1 = stop.Get();
    int64_t ds = s0, de = s1;
    if (m > 0) {
        if (s0 <= kPast) s0 = source->GetKeyTime(0).Get();
        if (s1 >= kFuture) s1 = source->GetKeyTime(m - 1).Get();
        ds = AddTicks(s0, offset.Get());
        de = AddTicks(s1, offset.Get());
    }

    int f = int(std::ceil(source->FindKeyIndex(QelTime(s0))));
    int g = int(std::floor(source->FindKeyIndex(QelTime(s1))));
    if (g > m - 1) g = m - 1;
    if (rule.mKind == RangeValueRule::kBlended) {
        int cursor = 0;
        source->FindKeyIndex(QelTime(AddTicks(s0, -1)), &cursor);
        const int h = cursor;
        source->FindKeyIndex(QelTime(s1), &cursor);
        const int last = cursor > m - 1 ? m - 1 : cursor;
        if (!keepRange) {
            if (h >= 0 && h < m) s0 = source->GetKeyTime(h).Get();
            if (last >= 0 && last < m) s1 = source->GetKeyTime(last).Get();
        }
    } else if (!keepRange) {
        if (f >= 0 && f < m) s0 = source->GetKeyTime(f).Get();
        if (g >= 0) s1 = source->GetKeyTime(g).Get();
    }
    const bool startInfinite = s0 <= kPast;
    const bool stopInfinite = s1 >= kFuture;

    // The outer slopes at the borders, before anything changes.
    int o = 0;
    if (mKeyCount > 0) {
        const double x = FindKeyIndex(QelTime(ds));
        o = int(std::ceil(x));
        if (o > mKeyCount - 1 || o < 0) o = 0;
    }
    const float sL = EvaluateSlopeLeft(QelTime(ds));
    const float sR = EvaluateSlopeRight(QelTime(de));
    RemoveKeysBetween(QelTime(AddTicks(ds, -1)), QelTime(AddTicks(de, 1)), false);

    if (f >= 0 && f < m) {
        ClearCachedTime();
        const bool shifted = rule.mKind == RangeValueRule::kShifted && std::fabs(rule.mInside) > 1e-6f;
        int first = -1, last = -1;
        for (int i = int(std::ceil(source->FindKeyIndex(QelTime(s0)))); i >= 0 && i < m; ++i) {
            const int64_t ts = source->GetKeyTime(i).Get();
            if (ts > s1) break;
            const int b = AddKeyFrom(QelTime(AddTicks(ts, offset.Get())), source, i);
            if (b < 0) continue;
            if (first < 0) first = b;
            last = b;
            const float sv = source->GetKeyValue(i);
            if (rule.mKind == RangeValueRule::kBlended) {
                const float r = s1 != s0 ? float(double(ts - s0) / double(s1 - s0)) : 0.0f;
                PutKeyValue(b, sv * ((1.0f - r) * rule.mStartFactor + r * rule.mStopFactor));
            } else if (shifted) {
                if (rule.mReflectInside) {
                    PutKeyValue(b, rule.mInside - sv);
                    NegateUserSlopes(b, true);
                } else {
                    PutKeyValue(b, rule.mInside + sv);
                }
            }
        }
        if (shifted && rule.mReflectInside && first > 0) NegateUserSlopes(first - 1, false);
        const int B = last;
        if (!startInfinite && o < mKeyCount) {
            if (rule.mKind == RangeValueRule::kBlended) {
                const double x = FindKeyIndex(QelTime(ds));
                const int at = int(std::ceil(x));
                if (at >= 0 && at < mKeyCount) SetLeftSlope(at, sL);
            } else if (GetKeyTime(o).Get() <= de) {
                const int target = (GetKeyTime(o).Get() < ds && o + 1 < mKeyCount) ? o + 1 : o;
                if (HasUserOrAuto(FlagsAt(target))) SetLeftSlope(target, sL);
            }
        }
        if (!stopInfinite && B >= 0 && HasUserOrAuto(FlagsAt(B))) SetRightSlope(B, sR);
        if (rule.mKind == RangeValueRule::kShifted && B >= 0 && std::fabs(rule.mAfter) > 1e-6f) {
            for (int j = B + 1; j < mKeyCount; ++j) {
                if (rule.mReflectAfter) {
                    PutKeyValue(j, rule.mAfter - GetKeyValue(j));
                    NegateUserSlopes(j, true);
                } else {
                    PutKeyValue(j, GetKeyValue(j) + rule.mAfter);
                }
            }
            if (rule.mReflectAfter) NegateUserSlopes(B, false);
        }
    } else if (fill) {
        const auto keyAt = [this](int64_t t, float value) {
            SetCachedValue(QelTime(t), value);
            InsertKeyAtCachedValue(nullptr, Flag::kCubic, Flag::kTangentUser, 0, true, QelTime(kFuture), 0.0);
            const double x = FindKeyIndex(QelTime(t));
            return std::floor(x) == x ? int(x) : -1;
        };
        if (!startInfinite) keyAt(AddTicks(ds, -1), Evaluate(QelTime(AddTicks(ds, -1))));
        if (!stopInfinite) keyAt(AddTicks(de, 1), Evaluate(QelTime(AddTicks(de, 1))));
        const float plateau = source->GetDefaultValue();
        const int A0 = keyAt(ds, plateau);
        const int B = keyAt(de, plateau);
        const int A = FindKeyIndex(QelTime(ds)) == double(A0) ? A0 : -1;
        if (!startInfinite && A >= 0) {
            if (A >= 1) SetKeyAttrFloat(A - 1, 1, 0.0f);
            SetRightSlope(A, 0.0f);
        }
        if (!stopInfinite && B >= 0) {
            SetRightSlope(B, 0.0f);
            if (B >= 1) SetKeyAttrFloat(B - 1, 1, 0.0f);
        }
    }
    EndChanges();
}
