// Per-key attribute setters, the one-entry value cache with the shape-keeping key insertion, and
// whole-curve queries and storage services of the curve core.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurvePools.h"

#include <cmath>
#include <cstring>

namespace {

using Flag = ZFCurveKeyFlag;


// Weighted and velocity switches off, both weights 1/3, both velocities 0.
void ResetCubicSides(ZFCurveKeyAttr& v)
{
    v.mFlags &= ~(Flag::kWeightedMask | Flag::kVelocityMask);
    v.mData[2] = kZFCurveDefaultWeights;
    v.mData[3] = 0;
}

uint32_t TangentGroup(uint32_t interpolation, uint32_t mode)
{
    uint32_t group = mode & Flag::kTangentModeMask;
    if ((interpolation & Flag::kInterpolationMask) == Flag::kCubic && (mode & Flag::kTangentAuto))
        group |= Flag::kTimeIndependent;
    return group;
}

bool IsTcbMode(uint32_t mode) { return (mode & Flag::kBasicModeMask) == Flag::kTangentTCB; }

} // namespace

void ZFCurveKeyAttr::Set(uint32_t interpolation, uint32_t tangentMode, float data0, float data1,
                         uint32_t weightedBits, float rightWeight, float nextLeftWeight, float rightVelocity,
                         float nextLeftVelocity)
{
    const uint32_t interp = interpolation & Flag::kInterpolationMask;
    if (!Flag::IsCubic(mFlags) && interp == Flag::kCubic) ResetCubicSides(*this);
    mFlags = (mFlags & ~Flag::kInterpolationMask) | interp;
    mFlags = (mFlags & ~Flag::kTangentModeMask) | TangentGroup(interp, tangentMode);
    SetFloat(0, data0);
    SetFloat(1, data1);
    mFlags = (mFlags & ~Flag::kWeightedMask) | (weightedBits & Flag::kWeightedMask);
    SetLow(2, WeightToStorage(rightWeight));
    SetHigh(2, WeightToStorage(nextLeftWeight));
    SetLow(3, VelocityToStorage(rightVelocity));
    SetHigh(3, VelocityToStorage(nextLeftVelocity));
    mFlags &= ~Flag::kVisibilityMask;
}

// ---- Per-key setters ---------------------------------------------------------------------------------

void ZFCurve::SetKeyInterpolation(int index, uint32_t interpolation)
{
    if (!KeyAt(index).mAttr) return;
    ZFCurveKeyAttr v = AttrValue(index);
    const uint32_t interp = interpolation & Flag::kInterpolationMask;
    if (!Flag::IsCubic(v.mFlags) && interp == Flag::kCubic) ResetCubicSides(v);
    v.mFlags = (v.mFlags & ~Flag::kInterpolationMask) | interp;
    if (WriteAttr(index, v)) ClearCachedTime();
}

void ZFCurve::SetKeyConstantMode(int index, uint32_t mode)
{
    if (!KeyAt(index).mAttr) return;
    ZFCurveKeyAttr v = AttrValue(index);
    v.mFlags = (v.mFlags & ~Flag::kConstantNext) | (mode & Flag::kConstantNext);
    if (WriteAttr(index, v)) ClearCachedTime();
}

void ZFCurve::SetKeyTangentMode(int index, uint32_t mode, bool plain)
{
    if (!KeyAt(index).mAttr) return;
    ZFCurveKeyAttr v = AttrValue(index);
    uint32_t group = mode & Flag::kTangentModeMask;
    if (!plain && Flag::IsCubic(v.mFlags) && (mode & Flag::kTangentAuto)) group |= Flag::kTimeIndependent;
    v.mFlags = (v.mFlags & ~Flag::kTangentModeMask) | group;
    if (WriteAttr(index, v)) ClearCachedTime();
}

void ZFCurve::SetKeyBreak(int index, bool on)
{
    if (!KeyAt(index).mAttr) return;
    ZFCurveKeyAttr v = AttrValue(index);
    v.mFlags = on ? (v.mFlags | Flag::kBreak) : (v.mFlags & ~Flag::kBreak);
    if (WriteAttr(index, v)) ClearCachedTime();
}

void ZFCurve::SetKeyWeightedBits(int index, uint32_t bits, uint32_t mask)
{
    if (!KeyAt(index).mAttr) return;
    ZFCurveKeyAttr v = AttrValue(index);
    const uint32_t m = mask & Flag::kWeightedMask;
    v.mFlags = (v.mFlags & ~m) | (bits & m);
    if (WriteAttr(index, v)) ClearCachedTime();
}

void ZFCurve::SetKeyVelocityBits(int index, uint32_t bits, uint32_t mask)
{
    if (!KeyAt(index).mAttr) return;
    ZFCurveKeyAttr v = AttrValue(index);
    const uint32_t m = mask & Flag::kVelocityMask;
    v.mFlags = (v.mFlags & ~m) | (bits & m);
    if (WriteAttr(index, v)) ClearCachedTime();
}

void ZFCurve::SetKeyTangentVisibility(int index, uint32_t bits)
{
    const ZFCurveKeyAttr* a = KeyAt(index).mAttr;
    if (!a) return;
    const uint32_t wanted = (a->mFlags & ~Flag::kVisibilityMask) | (bits & Flag::kVisibilityMask);
    if (wanted == a->mFlags) return;
    if (ZFCurveKeyAttr* own = PrivateAttr(index)) {
        own->mFlags = wanted;
        RecordChange(ZFCurveEventType::kSelection, index);
    }
}

void ZFCurve::SetKeyAttrFloat(int index, int word, float value)
{
    if (word < 0 || word > 3 || !KeyAt(index).mAttr) return;
    ZFCurveKeyAttr v = AttrValue(index);
    if (v.GetFloat(word) == value) return;
    v.SetFloat(word, value);
    if (WriteAttr(index, v)) ClearCachedTime();
}

void ZFCurve::SetKeyAttrWord(int index, int column, float value)
{
    if (column < 0 || column > 5 || !KeyAt(index).mAttr) return;
    if (column < 2) {
        SetKeyAttrFloat(index, column, value);
        return;
    }
    ZFCurveKeyAttr v = AttrValue(index);
    const int word = column < 4 ? 2 : 3;
    const bool high = (column & 1) != 0;
    const int16_t current = high ? v.GetHigh(word) : v.GetLow(word);
    if (ZFCurveKeyAttr::StorageToReal(current) == value) return;
    const int16_t stored =
        word == 2 ? ZFCurveKeyAttr::WeightToStorage(value) : ZFCurveKeyAttr::VelocityToStorage(value);
    if (high) v.SetHigh(word, stored);
    else v.SetLow(word, stored);
    if (WriteAttr(index, v)) ClearCachedTime();
}

void ZFCurve::PutKeyTime(int index, QelTime time)
{
    KeyAt(index).mTime = time;
    ClearCachedTime();
    RecordChange(ZFCurveEventType::kKeyTime, index);
}

void ZFCurve::PutKeyValue(int index, float value)
{
    KeyAt(index).mValue = value;
    ClearCachedTime();
    RecordChange(ZFCurveEventType::kKeyValue, index);
}

void ZFCurve::SetKey(int index, QelTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                     float data0, float data1, uint32_t weightedBits, float rightWeight, float nextLeftWeight,
                     float rightVelocity, float nextLeftVelocity)
{
    // Slot i must exist; SetKeyAttr makes the same check before writing.
    if (index < 0 || index >= mKeyCapacity || index / kKeysPerBlock > mLastBlockIndex) return;
    ZFCurveKey& key = KeyAt(index);
    key.mTime = time;
    key.mValue = value;
    ZFCurveKeyAttr v{};
    v.mFlags = key.mAttr ? key.mAttr->mFlags : 0;
    if (key.mAttr) std::memcpy(v.mData, key.mAttr->mData, sizeof v.mData);
    v.Set(interpolation, tangentMode, data0, data1, weightedBits, rightWeight, nextLeftWeight, rightVelocity,
          nextLeftVelocity);
    ClearCachedTime();
    SetKeyAttr(index, v);
}

void ZFCurve::SetKeyTCB(int index, QelTime time, float value, float tension, float continuity, float bias)
{
    if (index < 0 || index >= mKeyCapacity || index / kKeysPerBlock > mLastBlockIndex) return;
    ZFCurveKey& key = KeyAt(index);
    key.mTime = time;
    key.mValue = value;
    ZFCurveKeyAttr v{};
    v.mFlags = Flag::kCubic | Flag::kTangentTCB;
    v.SetFloat(0, tension);
    v.SetFloat(1, continuity);
    v.SetFloat(2, bias);
    v.mData[3] = 0;
    ClearCachedTime();
    SetKeyAttr(index, v);
}

// ---- Cached value and insertion ---------------------------------------------------------------------

float ZFCurve::EvaluateAndCache(QelTime time, int* cursor)
{
    if (time.Get() != mCachedTime.Get()) {
        mCachedValue = Evaluate(time, cursor);
        mCachedTime = time;
    }
    return mCachedValue;
}

bool ZFCurve::SetCachedValue(QelTime time, double value)
{
    mCachedTime = time;
    mCachedValue = float(value);
    return true;
}

bool ZFCurve::ClearCachedValue()
{
    ClearCachedTime();
    mCachedValue = 0.0f;
    return true;
}

int ZFCurve::InsertKey(QelTime time, int* cursor)
{
    const int n = mKeyCount;
    if (n == 0) {
        AddKey(time, cursor);
        return 0;
    }
    if (time.Get() > KeyAt(n - 1).mTime.Get()) return AddKey(time, cursor);
    int k = int(std::ceil(FindKeyIndex(time, cursor)));
    if (k > n - 1) k = n - 1;
    if (k < 0) k = 0;
    if (KeyAt(k).mTime.Get() == time.Get()) return k;
    const uint32_t flags = FlagsAt(k > 0 ? k - 1 : 0);
    if (mCachedTime.Get() != time.Get()) {
        const float value = Evaluate(time, cursor);
        mCachedValue = value;
        mCachedTime = time;
    }
    InsertKeyAtCachedValue(cursor, flags & Flag::kInterpolationMask, flags & Flag::kBasicModeMask, 0, true,
                           QelTime(QelTime::kInfinite), 0.0);
    return k;
}

bool ZFCurve::InsertKeyAtCachedValue(int* cursor, uint32_t interpolation, uint32_t tangentMode, uint32_t style,
                                     bool replaceWholeKey, QelTime time, double tolerance)
{
    if (time.Get() != QelTime::kInfinite) mCachedTime = time;
    if (!HasCachedValue()) return false;
    // Key changes clear the cache; keep what is being keyed.
    const QelTime t = mCachedTime;
    const float value = mCachedValue;
    const uint32_t interp = interpolation & Flag::kInterpolationMask;
    const bool cubic = interp == Flag::kCubic;
    const bool tcb = cubic && IsTcbMode(tangentMode);
    const bool flatStyle = style == kInsertFlatTension || style == kInsertFlatContinuity;

    // Attribute of a new key.
    float tension = 0.0f, continuity = 0.0f;
    if (style == kInsertFlatTension) tension = 1.0f;
    else if (style == kInsertFlatContinuity) continuity = -1.0f;
    ZFCurveKeyAttr attr{};
    if (tcb) {
        attr.mFlags = Flag::kCubic | Flag::kTangentTCB;
        attr.SetFloat(0, tension);
        attr.SetFloat(1, continuity);
    } else {
        uint32_t mode = tangentMode;
        float word0 = 0.0f;
        if (cubic && (tangentMode & Flag::kTangentAuto) && flatStyle) {
            mode |= Flag::kBreak;
            word0 = 100.0f;
        }
        attr.Set(interp, mode, word0, 0.0f, 0, kZFCurveOneThird, kZFCurveOneThird, 0.0f, 0.0f);
    }
    ZFCurveKeyData data;
    data.mTime = t;
    data.mValue = value;
    data.mFlags = attr.mFlags;
    std::memcpy(data.mData, attr.mData, sizeof data.mData);

    BeginChanges();
    if (mKeyCount == 0) {
        AddKeyData(t, data, cursor);
        EndChanges();
        return true;
    }

    const double x = FindKeyIndex(t);
    const int lo = int(std::floor(x + tolerance));
    const int hi = int(std::ceil(x - tolerance));
    const bool existing = lo == hi;
    int k = existing ? lo : -1;
    int prev = existing ? lo - 1 : lo;
    int next = existing ? hi + 1 : hi;
    if (existing && style == kInsertKeepShape) {
        EndChanges();
        return false;
    }
    const int n = mKeyCount;
    const bool hasPrev = prev >= 0 && prev < n;
    bool hasNext = next >= 0 && next < n;
    const ZFCurveTangent def;
    ZFCurveTangent prevLeft = def, prevRight = def, nextLeft = def, nextRight = def;
    if (hasPrev && hasNext) {
        prevLeft = GetLeftTangent(prev);
        prevRight = GetRightTangent(prev);
        nextLeft = GetLeftTangent(next);
        nextRight = GetRightTangent(next);
    } else if (hasPrev) {
        prevLeft = GetLeftTangent(prev);
        prevRight = prevLeft;
        nextLeft = prevLeft;
    } else if (hasNext) {
        nextRight = GetRightTangent(next);
        nextLeft = nextRight;
        prevRight = nextRight;
    }

    ZFCurveTangent left, right;
    if (!existing) {
        const float s = EvaluateSlopeLeft(t);
        left.mSlope = s;
        right.mSlope = s;
        k = AddKeyData(t, data, cursor);
        if (k < 0) {
            EndChanges();
            return false;
        }
        next = k + 1;
        hasNext = next < mKeyCount;
    } else {
        left = GetLeftTangent(k);
        right = GetRightTangent(k);
        if (!replaceWholeKey) {
            PutKeyValue(k, value);
            PutKeyTime(k, t);
        } else if (!tcb) {
            SetKey(k, t, value, interp, tangentMode, 0.0f, 0.0f, 0, kZFCurveOneThird, kZFCurveOneThird, 0.0f, 0.0f);
        } else {
            SetKeyTCB(k, t, value, tension, continuity, 0.0f);
        }
    }

    if (flatStyle) {
        left.mSlope = right.mSlope = 0.0f;
        left.mAutoValue = right.mAutoValue = 100.0f;
        if (cubic) {
            if (tcb) {
                SetKeyTangentMode(k, Flag::kTangentTCB, false);
                SetKeyAttrFloat(k, 2, 0.0f);
                SetKeyAttrFloat(k, 0, tension);
                SetKeyAttrFloat(k, 1, continuity);
            } else if (tangentMode & Flag::kTangentAuto) {
                SetKeyTangentMode(k, tangentMode | Flag::kBreak, false);
            } else {
                SetKeyTangentMode(k, Flag::kTangentUser, false);
            }
        }
    }
    SetLeftTangent(k, left, false);
    SetRightTangent(k, right, false);

    if (!existing) {
        if (hasNext) SetLeftTangent(next, nextLeft, false);
        if (mKeyCount >= 2) {
            if (!hasPrev && hasNext) {
                const uint32_t f = FlagsAt(next);
                const bool force = (f & Flag::kTangentUser) ||
                                   ((f & Flag::kTangentAuto) && GetRightAutoValue(next, false) != 0.0f);
                SetLeftTangent(next, nextLeft, force);
                if (force && !(f & Flag::kBreak)) SetRightTangent(next, nextLeft, force);
            } else if (hasPrev && !hasNext) {
                const uint32_t f = FlagsAt(prev);
                const bool force = (f & Flag::kTangentUser) ||
                                   ((f & Flag::kTangentAuto) && GetLeftAutoValue(prev, false) != 0.0f);
                SetRightTangent(prev, prevRight, force);
                if ((f & Flag::kTangentAuto) && (f & Flag::kBreak)) SetRightAutoValue(prev, 100.0f);
                if (force && !(f & Flag::kBreak)) SetLeftTangent(prev, prevRight, force);
            }
        }
    }
    if (!existing && style == kInsertKeepShape) KeepShape(k, prev, next, x, interp, tangentMode, left, right,
                                                           prevLeft, prevRight, nextLeft, nextRight);
    EndChanges();
    return true;
}

void ZFCurve::KeepShape(int k, int prev, int next, double x, uint32_t interp, uint32_t mode, ZFCurveTangent& left,
                        ZFCurveTangent& right, ZFCurveTangent& prevLeft, ZFCurveTangent& prevRight,
                        ZFCurveTangent& nextLeft, ZFCurveTangent& nextRight)
{
    const bool hasPrev = prev >= 0 && prev < k;
    const bool hasNext = next > k && next < mKeyCount;
    const bool cubic = interp == Flag::kCubic;
    bool split = false;
    if (cubic && !IsTcbMode(mode) && hasPrev && hasNext) {
        const uint32_t pf = FlagsAt(prev);
        const double u = x - double(prev);
        if (Flag::IsCubic(pf) && !IsTcbMode(pf) && ((pf | FlagsAt(k)) & Flag::kWeightedMask) && u > 0.0 && u < 1.0) {
            SetKeyWeightedBits(prev, Flag::kWeightedMask, Flag::kWeightedMask);
            SetKeyWeightedBits(k, Flag::kWeightedMask, Flag::kWeightedMask);
            // Split the weighted segment by de Casteljau at the parameter of the new key's time.
            const double h = prevRight.mWeight, j = nextLeft.mWeight;
            const double tau = WeightedSegmentParameter(float(h), float(j), float(u));
            const double a01 = tau * h, a12 = h + tau * (1.0 - j - h), a23 = 1.0 - (1.0 - tau) * j;
            const double b0 = a01 + tau * (a12 - a01), b1 = a12 + tau * (a23 - a12), mid = b0 + tau * (b1 - b0);
            prevRight.mWeight = float(a01 / u);
            left.mWeight = float((mid - b0) / u);
            right.mWeight = float((b1 - mid) / (1.0 - u));
            nextLeft.mWeight = float((1.0 - a23) / (1.0 - u));
            prevRight.mWeighted = left.mWeighted = right.mWeighted = nextLeft.mWeighted = true;
            split = true;
        }
    }
    // Auto keys get the auto values that reproduce their saved slopes.
    const auto refit = [this](int i, ZFCurveTangent& l, ZFCurveTangent& r) {
        float sL = 0.0f, sR = 0.0f;
        SegmentSlopes(i, sL, sR);
        l.mAutoValue = float(LeftSlopeToAuto(l.mSlope, sL, sR));
        r.mAutoValue = float(RightSlopeToAuto(r.mSlope, sL, sR));
        SetLeftTangent(i, l, false);
        SetRightTangent(i, r, false);
    };
    if (cubic && (mode & Flag::kTangentAuto)) refit(k, left, right);
    else if (split) {
        SetLeftTangent(k, left, false);
        SetRightTangent(k, right, false);
    }
    const auto isAuto = [](uint32_t f) { return Flag::IsCubic(f) && (f & Flag::kTangentAuto); };
    if (hasPrev) {
        if (isAuto(FlagsAt(prev))) refit(prev, prevLeft, prevRight);
        else if (split) SetRightTangent(prev, prevRight, false);
    }
    if (hasNext) {
        if (isAuto(FlagsAt(next))) refit(next, nextLeft, nextRight);
        else if (split) SetLeftTangent(next, nextLeft, false);
    }
    const auto fitTcb = [this](int i, const ZFCurveTangent& l, const ZFCurveTangent& r) {
        const uint32_t f = FlagsAt(i);
        if (!Flag::IsCubic(f) || !IsTcbMode(f)) return;
        double tension = 0.0, continuity = 0.0, bias = 0.0;
        ZFCurveNode::FitTcb(tension, continuity, bias, l.mSlope, r.mSlope, this, i);
        SetKeyAttrFloat(i, 0, float(tension));
        SetKeyAttrFloat(i, 1, float(continuity));
        SetKeyAttrFloat(i, 2, float(bias));
    };
    if (hasPrev) fitTcb(prev, prevLeft, prevRight);
    if (hasNext) fitTcb(next, nextLeft, nextRight);
    fitTcb(k, left, right);
}

// ---- Accessors and whole-curve services -----------------------------------------------------------

int32_t ZFCurve::SetShareThreshold(int32_t threshold)
{
    mShareThreshold = threshold < 3 ? 2 : threshold;
    return mShareThreshold;
}

bool ZFCurve::HasFlatAutoKeys() const
{
    for (int i = 1; i < mKeyCount; ++i) {
        const ZFCurveKeyAttr* a = KeyAt(i).mAttr;
        if (!a || !Flag::IsCubic(a->mFlags) || (a->mFlags & Flag::kBasicModeMask) != Flag::kTangentAuto) continue;
        if (a->GetFloat(0) == 0.0f && a->GetFloat(1) == 0.0f) return true;
    }
    return false;
}

int ZFCurve::GetSamplingKind(QelTime& firstTime, QelTime& firstInterval) const
{
    const int n = mKeyCount;
    if (n < 2) {
        if (n == 1) firstTime = KeyAt(0).mTime;
        return 1;
    }
    int answer = 2;
    firstTime = KeyAt(0).mTime;
    const int64_t first = KeyAt(1).mTime.Get() - KeyAt(0).mTime.Get();
    firstInterval = QelTime(first);
    for (int j = 1; j < n; ++j) {
        const uint32_t f = FlagsAt(j);
        const uint32_t basic = f & Flag::kBasicModeMask;
        if ((f & Flag::kInterpolationMask) != (FlagsAt(j - 1) & Flag::kInterpolationMask)) return 0;
        if (Flag::IsCubic(f) && basic != Flag::kTangentAuto && basic != Flag::kTangentAutoBreak) return 0;
        if (j >= 2) {
            const int64_t d = KeyAt(j).mTime.Get() - KeyAt(j - 1).mTime.Get();
            if (d < first - 1 || d > first + 1) answer = 1;
        }
    }
    return answer;
}

void ZFCurve::HideAllTangents()
{
    BeginChanges();
    for (int i = 0; i < mKeyCount; ++i) {
        if (!(FlagsAt(i) & Flag::kVisibilityMask)) continue;
        if (ZFCurveKeyAttr* a = PrivateAttr(i)) a->mFlags &= ~Flag::kVisibilityMask;
    }
    RecordChange(ZFCurveEventType::kSelection, -1);
    EndChanges();
}

int ZFCurve::MapRepeatedKeyIndex(int64_t a, int& phase) const
{
    const int64_t n = mKeyCount;
    if (a < 0 || n == 0) {
        phase = 0;
        return 0;
    }
    const int64_t m = n - 1;
    const int64_t pre = m * int64_t(mPreCount);
    const int64_t post = m * int64_t(mPostCount);
    if (a < pre) { // m > 0 here
        phase = 1;
        const int64_t r = a % m;
        switch (mPreMode) {
        case kExtrapolationConstant: return 0;
        case kExtrapolationRepetition: return int(r);
        case kExtrapolationMirror: {
            // The cycle next to the keys is mirrored, then every other one.
            const int64_t fromKeys = int64_t(mPreCount) - 1 - a / m;
            return int(fromKeys % 2 == 0 ? n - 1 - r : r);
        }
        default: return int(a);
        }
    }
    if (a < n + pre) {
        phase = 2;
        return int(a - pre);
    }
    if (a >= n + pre + post) {
        phase = 4;
        return int(n - 1);
    }
    phase = 3; // m > 0 here
    const int64_t v = (a + n - pre - 1) % m;
    switch (mPostMode) {
    case kExtrapolationConstant: return int(n - 1);
    case kExtrapolationRepetition: return int(v);
    case kExtrapolationMirror: {
        const int64_t cycle = (a - n - pre) / m;
        return int(cycle % 2 == 0 ? n - 1 - v : v);
    }
    default: return int(a);
    }
}

void ZFCurve::CopyKeyBlocks(const ZFCurveKey* const* blocks, int count)
{
    if (mKeyCount > 0) ClearKeys();
    if (count <= 0 || !blocks) return;
    if (!IsLocked()) GrowStorage(count, false);
    const int lastBlock = (count - 1) / kKeysPerBlock;
    // A locked curve that lacks the storage, or a failed growth, copies nothing.
    if (mKeyCapacity < count || mLastBlockIndex < lastBlock) return;
    for (int b = 0; b <= lastBlock; ++b) std::memcpy(static_cast<void*>(mBlockTable[b]), blocks[b], kBlockBytes);
    mKeyCount = count;
    // Slots past the copied keys hold no attribute.
    for (int s = count; s < (lastBlock + 1) * kKeysPerBlock; ++s) KeyAt(s).mAttr = nullptr;
    ZFCurveKeyAttr* shared = ZFCurveSharedDefaultKeyAttr();
    const ZFCurveKeyAttr* prevSource = nullptr;
    ZFCurveKeyAttr* prevOwn = nullptr;
    for (int i = 0; i < count; ++i) {
        ZFCurveKey& key = KeyAt(i);
        const ZFCurveKeyAttr* src = key.mAttr;
        ZFCurveKeyAttr* own = nullptr;
        if (prevOwn && src && prevSource && (src == prevSource || src->Equals(*prevSource))) {
            own = prevOwn;
            ++own->mRefCount;
        } else if (!src || (shared && (src == shared || shared->Equals(*src)))) {
            own = ZFCurveAcquireDefaultKeyAttr();
        } else if ((own = ZFCurveNewKeyAttr()) != nullptr) {
            own->mFlags = src->mFlags;
            std::memcpy(own->mData, src->mData, sizeof own->mData);
            own->mRefCount = 1;
        }
        if (!own) { // out of memory: keep the keys copied so far
            for (int j = i; j < count; ++j) KeyAt(j).mAttr = nullptr;
            mKeyCount = i;
            break;
        }
        key.mAttr = own;
        prevSource = src;
        prevOwn = own;
    }
    ClearCachedTime();
}

bool ZFCurve::CheckStorage() const
{
    if (!mBlockTable) return mKeyCount == 0 && mLastBlockIndex == -1;
    if (mLastBlockIndex == -1) return false;
    const int lastKeyBlock = mKeyCount > 0 ? (mKeyCount - 1) / kKeysPerBlock : -1;
    for (int b = 0; b < mKeyCapacity / kKeysPerBlock; ++b) {
        const bool expected = b <= lastKeyBlock || b <= mLastBlockIndex;
        if ((mBlockTable[b] != nullptr) != expected) return false;
    }
    return true;
}
