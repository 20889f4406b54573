// The tangent operations of ZFCurve: derivatives of both sides of a key in every interpolation and
// tangent mode, the auto-value mapping and its inverse, clamping, TCB, weights and velocities.
#include "sdk/animation/ZFCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {


uint32_t Mode(uint32_t f) { return f & ZFCurveKeyFlag::kBasicModeMask; }
bool IsAuto(uint32_t f) { return Mode(f) == ZFCurveKeyFlag::kTangentAuto || Mode(f) == ZFCurveKeyFlag::kTangentAutoBreak; }
bool IsTcb(uint32_t f) { return Mode(f) == ZFCurveKeyFlag::kTangentTCB; }
bool IsUser(uint32_t f) { return Mode(f) == ZFCurveKeyFlag::kTangentUser || Mode(f) == ZFCurveKeyFlag::kTangentUserBreak; }
bool HasWeightableMode(uint32_t f)
{
    return (Mode(f) & (ZFCurveKeyFlag::kTangentAuto | ZFCurveKeyFlag::kTangentUser | ZFCurveKeyFlag::kBreak)) != 0;
}
bool IsProgressive(uint32_t f)
{
    const uint32_t both = ZFCurveKeyFlag::kClampProgressive | ZFCurveKeyFlag::kTimeIndependent;
    return (f & both) == both;
}
// The flatness of a cubic auto key read from its own record and the previous key's (null when
// that has none), which hold its auto values: 1 flat, 0 not, -1 when they are not stored there.
int StoredFlatAuto(const ZFCurveKeyAttr& key, bool firstKey, const ZFCurveKeyAttr* previous)
{
    if (key.GetFloat(0) != 0.0f) return 0;
    if (firstKey) return 1;
    const uint32_t pf = previous ? previous->mFlags : 0;
    if (ZFCurveKeyFlag::IsConstant(pf)) return 1;
    if (ZFCurveKeyFlag::IsLinear(pf)) return 0;
    if (!ZFCurveKeyFlag::IsCubic(pf)) return -1;
    if (IsTcb(pf)) return (key.mFlags & ZFCurveKeyFlag::kBreak) ? 0 : 1;
    return previous->GetFloat(1) == 0.0f ? 1 : 0;
}
bool Near(double a, double b) { return std::fabs(a - b) < 1e-5; }
double ZeroIfTiny(double v) { return std::fabs(v) < 1e-5 ? 0.0 : v; }

// Root of l A^2 + h A + c = 0 on the quadratic branches of the mapping.
double QuadraticRoot(double k, double h, double c, bool larger)
{
    const double l = k / 250000.0;
    double disc = h * h - 4.0 * l * c;
    if (disc < 0.0) disc = 0.0; // rounding at the branch boundary
    const double m = std::sqrt(disc);
    const double r1 = (m - h) / (2.0 * l);
    const double r2 = (-h - m) / (2.0 * l);
    return larger ? std::max(r1, r2) : std::min(r1, r2);
}

} // namespace

// ---- Auto-value mapping --------------------------------------------------------------------------------

double ZFCurve::AutoToLeftSlope(double a, double sL, double sR)
{
    if (Near(a, 100.0)) return sL;
    if (Near(a, -100.0)) return sR;
    double s = ((a + 100.0) / 100.0 * sL + (100.0 - a) / 100.0 * sR) / 2.0;
    if (a > 500.0) {
        const double q = (a - 500.0) / 500.0;
        s += q * q * (sL > sR ? 1000.0 : -1000.0);
    } else if (a < -500.0) {
        const double q = (a + 500.0) / -500.0;
        s += q * q * (sL > sR ? -1000.0 : 1000.0);
    }
    return s;
}

double ZFCurve::AutoToRightSlope(double a, double sL, double sR)
{
    double s = ((100.0 - a) / 100.0 * sL + (a + 100.0) / 100.0 * sR) / 2.0;
    // Equal segment slopes take the factors of the rising case.
    const bool rising = sL < sR || Near(sL, sR);
    if (a > 500.0) {
        const double q = (a - 500.0) / 500.0;
        s += q * q * (rising ? 1000.0 : -1000.0);
    } else if (a < -500.0) {
        const double q = (a + 500.0) / -500.0;
        s += q * q * (rising ? -1000.0 : 1000.0);
    }
    return s;
}

double ZFCurve::LeftSlopeToAuto(double slope, double sL, double sR)
{
    const double S = ZeroIfTiny(slope);
    const double L5 = ZeroIfTiny(AutoToLeftSlope(500.0, sL, sR));
    const double R5 = ZeroIfTiny(AutoToRightSlope(500.0, sL, sR));
    const bool falling = sL > sR;
    const double mid = (sL + sR) / 2.0;
    if ((falling && S > L5) || (!falling && S < L5)) {
        const double k = falling ? 1000.0 : -1000.0;
        const double h = (sL - sR) / 200.0 - 2.0 * k / 500.0;
        return QuadraticRoot(k, h, mid + k - S, true);
    }
    if ((falling && S < R5) || (!falling && S > R5)) {
        const double k = falling ? -1000.0 : 1000.0;
        const double h = (sL - sR) / 200.0 + 2.0 * k / 500.0;
        return QuadraticRoot(k, h, mid + k - S, false);
    }
    if (std::fabs(sL - sR) < 1e-5) return 0.0;
    return (200.0 * S - 100.0 * sL - 100.0 * sR) / (sL - sR);
}

double ZFCurve::RightSlopeToAuto(double slope, double sL, double sR)
{
    const double S = ZeroIfTiny(slope);
    const double L5 = ZeroIfTiny(AutoToLeftSlope(500.0, sL, sR));
    const double R5 = ZeroIfTiny(AutoToRightSlope(500.0, sL, sR));
    const bool falling = sL > sR;
    const double mid = (sL + sR) / 2.0;
    if ((falling && S < R5) || (!falling && S > R5)) {
        const double k = falling ? -1000.0 : 1000.0;
        const double h = (sR - sL) / 200.0 - 2.0 * k / 500.0;
        return QuadraticRoot(k, h, mid + k - S, true);
    }
    if ((falling && S > L5) || (!falling && S < L5)) {
        const double k = falling ? 1000.0 : -1000.0;
        const double h = (sR - sL) / 200.0 + 2.0 * k / 500.0;
        return QuadraticRoot(k, h, mid + k - S, false);
    }
    if (std::fabs(sL - sR) < 1e-5) return 0.0;
    return (200.0 * S - 100.0 * sL - 100.0 * sR) / (sR - sL);
}

// ---- Segment slopes and the automatic rules ------------------------------------------------------------

float ZFCurve::SegmentSlope(int i, int j) const
{
    const ZFCurveKey& a = KeyAt(i);
    const ZFCurveKey& b = KeyAt(j);
    const float dt = float(Seconds(a.mTime, b.mTime));
    // Keys sharing a time (bulk appends) have no slope between them.
    if (dt == 0.0f) return 0.0f;
    return (b.mValue - a.mValue) / dt;
}

void ZFCurve::SegmentSlopes(int i, float& sL, float& sR) const
{
    const bool hasPrev = i > 0;
    const bool hasNext = i < mKeyCount - 1;
    sR = hasNext ? SegmentSlope(i, i + 1) : 0.0f;
    sL = hasPrev ? SegmentSlope(i - 1, i) : sR;
    if (!hasNext) sR = sL;
}

float ZFCurve::ProgressiveClampSlope(int i) const
{
    if (i <= 0 || i >= mKeyCount - 1) return 0.0f;
    const float r = 3.0f * SegmentSlope(i, i + 1);
    const float l = 3.0f * SegmentSlope(i - 1, i);
    const float c = SegmentSlope(i - 1, i + 1);
    const bool negative = c < 0.0f;
    if ((r < 0.0f) != negative || (l < 0.0f) != negative) return 0.0f;
    return negative ? std::max({c, r, l}) : std::min({c, r, l});
}

float ZFCurve::CentralSlope(int i) const
{
    const int p = i > 0 ? i - 1 : i;
    const int n = i < mKeyCount - 1 ? i + 1 : i;
    return p == n ? 0.0f : SegmentSlope(p, n);
}

float ZFCurve::AutoSlopeByFlags(int i, uint32_t flags, float autoValue, bool left) const
{
    if (IsProgressive(flags)) return ProgressiveClampSlope(i);
    if ((flags & ZFCurveKeyFlag::kTimeIndependent) && std::fabs(autoValue) < 0.01f) return CentralSlope(i);
    float sL, sR;
    SegmentSlopes(i, sL, sR);
    return float(left ? AutoToLeftSlope(autoValue, sL, sR) : AutoToRightSlope(autoValue, sL, sR));
}

float ZFCurve::TcbLeftSlope(int i, const ZFCurveKeyAttr& tcb) const
{
    const float T = tcb.GetFloat(0), C = tcb.GetFloat(1), B = tcb.GetFloat(2);
    const float in = SegmentSlope(i - 1, i);
    if (i == mKeyCount - 1) return (1.0f - C) * (1.0f + B) * in * (1.0f - T);
    const float out = SegmentSlope(i, i + 1);
    return ((1.0f - C) * (1.0f + B) * in + (1.0f + C) * (1.0f - B) * out) * (1.0f - T) * 0.5f;
}

void ZFCurve::GetClampedSides(int index, bool& leftClamped, bool& rightClamped) const
{
    leftClamped = rightClamped = false;
    if (index < 0 || index >= mKeyCount) return;
    const uint32_t f = FlagsAt(index);
    if (!(f & ZFCurveKeyFlag::kTangentAuto) || !(f & ZFCurveKeyFlag::kClamp)) return;
    const bool brk = (f & ZFCurveKeyFlag::kBreak) != 0;
    const float v = KeyAt(index).mValue;
    const bool prevCubic = index >= 1 && ZFCurveKeyFlag::IsCubic(FlagsAt(index - 1));
    if (prevCubic && double(std::fabs(v - KeyAt(index - 1).mValue)) <= 1e-4) {
        leftClamped = true;
        if (!brk) {
            rightClamped = true;
            return;
        }
    }
    if (index + 1 < mKeyCount && double(std::fabs(v - KeyAt(index + 1).mValue)) <= 1e-4) {
        rightClamped = true;
        if (!brk && prevCubic) leftClamped = true;
    }
}

// ---- Slopes ------------------------------------------------------------------------------------------------

float ZFCurve::GetRightSlope(int index) const
{
    const int n = mKeyCount;
    if (index < 0 || index >= n) return 0.0f;
    if (index == n - 1) return n > 1 ? GetLeftSlope(index) : 0.0f;
    const uint32_t f = FlagsAt(index);
    if (ZFCurveKeyFlag::IsLinear(f)) return SegmentSlope(index, index + 1);
    if (!ZFCurveKeyFlag::IsCubic(f)) return 0.0f;
    const ZFCurveKeyAttr& a = *KeyAt(index).mAttr; // a Cubic flag means a record exists
    if (IsAuto(f)) {
        bool l, r;
        GetClampedSides(index, l, r);
        if (r) return 0.0f;
        return AutoSlopeByFlags(index, f, a.GetFloat(0), false);
    }
    if (IsTcb(f)) {
        const float T = a.GetFloat(0), C = a.GetFloat(1), B = a.GetFloat(2);
        const float out = SegmentSlope(index, index + 1);
        if (index == 0) return (1.0f - C) * (1.0f - B) * out * (1.0f - T);
        const float in = SegmentSlope(index - 1, index);
        return ((1.0f + C) * (1.0f + B) * in + (1.0f - C) * (1.0f - B) * out) * (1.0f - T) * 0.5f;
    }
    if (IsUser(f)) return a.GetFloat(0);
    return 0.0f;
}

float ZFCurve::GetLeftSlope(int index) const
{
    const int n = mKeyCount;
    if (index < 0 || index >= n) return 0.0f;
    if (index == 0) return n > 1 ? GetRightSlope(0) : 0.0f;
    const uint32_t pf = FlagsAt(index - 1);
    if (ZFCurveKeyFlag::IsLinear(pf)) return SegmentSlope(index - 1, index);
    if (!ZFCurveKeyFlag::IsCubic(pf)) return 0.0f;
    const ZFCurveKeyAttr& pa = *KeyAt(index - 1).mAttr;
    const uint32_t f = FlagsAt(index);
    const bool last = index == n - 1;
    if (ZFCurveKeyFlag::IsCubic(f)) {
        const ZFCurveKeyAttr& a = *KeyAt(index).mAttr;
        if (IsAuto(f)) {
            bool l, r;
            GetClampedSides(index, l, r);
            if (l) return 0.0f;
            float A;
            if (IsTcb(pf)) A = (f & ZFCurveKeyFlag::kBreak) ? 100.0f : -(last ? 0.0f : a.GetFloat(0));
            else A = pa.GetFloat(1);
            return AutoSlopeByFlags(index, f, A, true);
        }
        if (IsTcb(f)) {
            // The right slope of the last key is its left slope: take the formula there.
            if (GetTcbLeftSlopeFromRight() && !last) return GetRightSlope(index);
            return TcbLeftSlope(index, a);
        }
        if (Mode(f) == ZFCurveKeyFlag::kTangentUser)
            return IsTcb(pf) ? (last ? 0.0f : a.GetFloat(0)) : pa.GetFloat(1);
        if (Mode(f) == ZFCurveKeyFlag::kTangentUserBreak) return IsTcb(pf) ? TcbLeftSlope(index, pa) : pa.GetFloat(1);
        return 0.0f;
    }
    if (ZFCurveKeyFlag::IsLinear(f) || ZFCurveKeyFlag::IsConstant(f)) {
        if (IsAuto(pf)) return AutoSlopeByFlags(index, pf, pa.GetFloat(1), true);
        if (IsTcb(pf)) return (ZFCurveKeyFlag::IsLinear(f) && !last) ? GetRightSlope(index) : 0.0f;
        if (IsUser(pf)) return pa.GetFloat(1);
    }
    return 0.0f;
}

// ---- Attribute writes ----------------------------------------------------------------------------------

ZFCurveKeyAttr ZFCurve::AttrValue(int index) const
{
    const ZFCurveKeyAttr* a = KeyAt(index).mAttr;
    return a ? *a : ZFCurveKeyAttr{};
}

bool ZFCurve::WriteAttr(int owner, const ZFCurveKeyAttr& wanted)
{
    const ZFCurveKeyAttr* a = KeyAt(owner).mAttr;
    if (a && a->mFlags == wanted.mFlags && std::memcmp(a->mData, wanted.mData, sizeof a->mData) == 0) return false;
    ZFCurveKeyAttr* own = PrivateAttr(owner);
    if (!own) return false;
    own->mFlags = wanted.mFlags;
    std::memcpy(own->mData, wanted.mData, sizeof own->mData);
    RecordChange(ZFCurveEventType::kKeyAttr, owner);
    return true;
}

void ZFCurve::SetWordFloat(int owner, int word, float value)
{
    ZFCurveKeyAttr v = AttrValue(owner);
    if (v.GetFloat(word) == value) return;
    v.SetFloat(word, value);
    WriteAttr(owner, v);
}

void ZFCurve::SetFlagBits(int owner, uint32_t bits, bool on)
{
    ZFCurveKeyAttr v = AttrValue(owner);
    v.mFlags = on ? (v.mFlags | bits) : (v.mFlags & ~bits);
    WriteAttr(owner, v);
}

void ZFCurve::SetRightSlope(int index, float slope)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    const uint32_t f = FlagsAt(index);
    if (!ZFCurveKeyFlag::IsCubic(f)) return;
    if (IsAuto(f)) {
        float sL, sR;
        SegmentSlopes(index, sL, sR);
        SetWordFloat(index, 0, float(RightSlopeToAuto(slope, sL, sR)));
    } else if (IsUser(f)) {
        SetWordFloat(index, 0, slope);
    }
    ClearCachedTime();
}

void ZFCurve::SetRightAutoValue(int index, float autoValue)
{
    if (index < 0 || index >= mKeyCount) return;
    const uint32_t f = FlagsAt(index);
    if (!ZFCurveKeyFlag::IsCubic(f)) return;
    BeginChanges();
    if (IsAuto(f)) {
        SetWordFloat(index, 0, autoValue);
    } else if (IsUser(f) && index < mKeyCount - 1) {
        float sL, sR;
        SegmentSlopes(index, sL, sR);
        SetWordFloat(index, 0, float(AutoToRightSlope(autoValue, sL, sR)));
    }
    ClearCachedTime();
    EndChanges();
}

void ZFCurve::SetLeftSlope(int index, float slope)
{
    if (index < 1 || index > mKeyCount) return;
    BeginChanges();
    const int p = index - 1;
    const uint32_t pf = FlagsAt(p);
    const bool exists = index < mKeyCount;
    const uint32_t f = exists ? FlagsAt(index) : 0;
    if (ZFCurveKeyFlag::IsConstant(pf) || ZFCurveKeyFlag::IsLinear(pf)) {
        SetWordFloat(p, 1, slope);
    } else if (ZFCurveKeyFlag::IsCubic(pf) && !IsTcb(pf)) {
        const bool stored = IsAuto(pf) ? (!exists || (ZFCurveKeyFlag::IsCubic(f) && (f & ZFCurveKeyFlag::kTangentUser)))
                                       : (!exists || !ZFCurveKeyFlag::IsCubic(f) || (f & ZFCurveKeyFlag::kTangentUser));
        float value = slope;
        if (!stored) {
            float sL, sR;
            SegmentSlopes(index, sL, sR);
            value = float(LeftSlopeToAuto(slope, sL, sR));
        }
        SetWordFloat(p, 1, value);
    }
    if (exists && ZFCurveKeyFlag::IsCubic(f) && Mode(f) == ZFCurveKeyFlag::kTangentUser) SetRightSlope(index, slope);
    ClearCachedTime();
    EndChanges();
}

void ZFCurve::SetLeftAutoValue(int index, float autoValue)
{
    if (index < 1 || index > mKeyCount) return;
    BeginChanges();
    const int p = index - 1;
    const uint32_t pf = FlagsAt(p);
    const bool exists = index < mKeyCount;
    const uint32_t f = exists ? FlagsAt(index) : 0;
    if (ZFCurveKeyFlag::IsConstant(pf) || ZFCurveKeyFlag::IsLinear(pf)) {
        SetWordFloat(p, 1, autoValue);
    } else if (ZFCurveKeyFlag::IsCubic(pf) && !IsTcb(pf)) {
        const bool stored = IsAuto(pf) ? (!exists || !ZFCurveKeyFlag::IsCubic(f) || (f & ZFCurveKeyFlag::kTangentAuto))
                                       : (!exists || (ZFCurveKeyFlag::IsCubic(f) && IsAuto(f)));
        float value = autoValue;
        if (!stored) {
            float sL, sR;
            SegmentSlopes(index, sL, sR);
            value = float(AutoToLeftSlope(autoValue, sL, sR));
        }
        SetWordFloat(p, 1, value);
    }
    if (exists && ZFCurveKeyFlag::IsCubic(f) && Mode(f) == ZFCurveKeyFlag::kTangentUser) SetRightAutoValue(index, autoValue);
    ClearCachedTime();
    EndChanges();
}

float ZFCurve::GetRightAutoValue(int index, bool clampTest) const
{
    const int n = mKeyCount;
    if (index < 0 || index >= n) return 0.0f;
    const uint32_t f = FlagsAt(index);
    float sL, sR;
    if (ZFCurveKeyFlag::IsCubic(f) && IsAuto(f)) {
        bool l = false, r = false;
        if (clampTest) GetClampedSides(index, l, r);
        if (!r) return KeyAt(index).mAttr->GetFloat(0);
    } else if (index == n - 1) {
        return 0.0f;
    }
    SegmentSlopes(index, sL, sR);
    return float(RightSlopeToAuto(GetRightSlope(index), sL, sR));
}

float ZFCurve::GetLeftAutoValue(int index, bool clampTest) const
{
    const int n = mKeyCount;
    if (index < 0 || index >= n) return 0.0f;
    const uint32_t f = FlagsAt(index);
    if (index == 0) return (ZFCurveKeyFlag::IsCubic(f) && IsAuto(f)) ? KeyAt(0).mAttr->GetFloat(0) : 0.0f;
    const uint32_t pf = FlagsAt(index - 1);
    if (ZFCurveKeyFlag::IsConstant(pf)) return 0.0f;
    if (ZFCurveKeyFlag::IsLinear(pf)) return 100.0f;
    if (ZFCurveKeyFlag::IsCubic(f) && IsAuto(f) && ZFCurveKeyFlag::IsCubic(pf)) {
        bool l = false, r = false;
        if (clampTest) GetClampedSides(index, l, r);
        if (!l) {
            if (IsTcb(pf)) return (f & ZFCurveKeyFlag::kBreak) ? 100.0f : -KeyAt(index).mAttr->GetFloat(0);
            return KeyAt(index - 1).mAttr->GetFloat(1);
        }
    }
    float sL, sR;
    SegmentSlopes(index, sL, sR);
    return float(LeftSlopeToAuto(GetLeftSlope(index), sL, sR));
}

// ---- Tangent records ---------------------------------------------------------------------------------

namespace {

// Whether SetLeftTangent writes a key's left side as its automatic value rather than its slope,
// for the key's flags f and those of the key before it, pf.
bool LeftSideIsAuto(uint32_t f, uint32_t pf)
{
    return (ZFCurveKeyFlag::IsCubic(f) && IsAuto(f)) || (!ZFCurveKeyFlag::IsCubic(f) && ZFCurveKeyFlag::IsCubic(pf) && IsAuto(pf));
}

} // namespace

ZFCurveTangent ZFCurve::GetLeftTangent(int index) const { return GetLeftTangentToMove(index, -1); }

ZFCurveTangent ZFCurve::GetLeftTangentToMove(int index, int previous) const
{
    ZFCurveTangent side;
    if (index < 0 || index >= mKeyCount) return side;
    const bool slopeUnread = previous >= 0 && previous < mKeyCount && LeftSideIsAuto(FlagsAt(index), FlagsAt(previous));
    if (!slopeUnread) side.mSlope = GetLeftSlope(index);
    side.mWeighted = IsLeftWeighted(index);
    side.mWeight = GetLeftWeight(index);
    side.mHasVelocity = IsLeftVelocity(index);
    side.mVelocity = GetLeftVelocity(index);
    side.mAutoValue = GetLeftAutoValue(index, false);
    return side;
}

ZFCurveTangent ZFCurve::GetRightTangent(int index) const
{
    ZFCurveTangent side;
    if (index < 0 || index >= mKeyCount) return side;
    side.mSlope = GetRightSlope(index);
    side.mWeighted = IsRightWeighted(index);
    side.mWeight = GetRightWeight(index);
    side.mHasVelocity = IsRightVelocity(index);
    side.mVelocity = GetRightVelocity(index);
    const uint32_t f = FlagsAt(index);
    if (ZFCurveKeyFlag::IsCubic(f) && IsAuto(f)) {
        side.mAutoValue = KeyAt(index).mAttr->GetFloat(0);
    } else if (index < mKeyCount - 1) {
        float sL, sR;
        SegmentSlopes(index, sL, sR);
        side.mAutoValue = float(RightSlopeToAuto(side.mSlope, sL, sR));
    }
    return side;
}

void ZFCurve::SetLeftTangent(int index, const ZFCurveTangent& side, bool slopeFlag)
{
    if (index <= 0 || index >= mKeyCount) return;
    const uint32_t f = FlagsAt(index);
    if (ZFCurveKeyFlag::IsCubic(f) && IsTcb(f)) return;
    BeginChanges();
    const uint32_t pf = FlagsAt(index - 1);
    // The left weight, velocity and their flags live in the previous key's record: one write leaves
    // it as SetLeftWeight, SetLeftWeighted, SetLeftVelocity and SetLeftVelocityMode in turn would,
    // and a key removal pays for one record copy and compare instead of four.
    if (ZFCurveKeyFlag::IsCubic(pf)) {
        ZFCurveKeyAttr v = AttrValue(index - 1);
        if (!IsTcb(pf)) {
            v.SetHigh(2, ZFCurveKeyAttr::WeightToStorage(side.mWeight));
            v.SetHigh(3, ZFCurveKeyAttr::VelocityToStorage(side.mVelocity));
        }
        const uint32_t weighted = side.mWeighted ? ZFCurveKeyFlag::kWeightedNextLeft : 0u;
        const uint32_t velocity = side.mHasVelocity ? ZFCurveKeyFlag::kVelocityNextLeft : 0u;
        v.mFlags = (v.mFlags & ~(ZFCurveKeyFlag::kWeightedNextLeft | ZFCurveKeyFlag::kVelocityNextLeft)) | weighted |
                   velocity;
        WriteAttr(index - 1, v);
    }
    if (!slopeFlag && LeftSideIsAuto(f, pf)) SetLeftAutoValue(index, side.mAutoValue);
    else SetLeftSlope(index, side.mSlope);
    EndChanges();
}

void ZFCurve::SetRightTangent(int index, const ZFCurveTangent& side, bool slopeFlag)
{
    if (index < 0 || index >= mKeyCount) return;
    const uint32_t f = FlagsAt(index);
    if (ZFCurveKeyFlag::IsCubic(f) && IsTcb(f)) return;
    BeginChanges();
    if (index < mKeyCount - 1) {
        if (ZFCurveKeyFlag::IsCubic(f)) {
            ZFCurveKeyAttr v = AttrValue(index);
            v.mFlags |= ZFCurveKeyFlag::kWeightedRight;
            v.SetLow(2, ZFCurveKeyAttr::WeightToStorage(side.mWeight));
            WriteAttr(index, v);
            SetRightWeighted(index, side.mWeighted);
            SetRightVelocity(index, side.mVelocity);
            SetRightVelocityMode(index, side.mHasVelocity);
        }
        if (slopeFlag || !ZFCurveKeyFlag::IsCubic(f) || !IsAuto(f)) SetRightSlope(index, side.mSlope);
        else SetRightAutoValue(index, side.mAutoValue);
    } else if (ZFCurveKeyFlag::IsCubic(f) && IsAuto(f)) {
        SetRightAutoValue(index, side.mAutoValue);
    }
    EndChanges();
}

void ZFCurve::OffsetLeftSlope(int index, float offset)
{
    if (index < 1 || index > mKeyCount) return;
    const uint32_t pf = FlagsAt(index - 1);
    if (!ZFCurveKeyFlag::IsCubic(pf) || !IsUser(pf)) return;
    SetWordFloat(index - 1, 1, KeyAt(index - 1).mAttr->GetFloat(1) + offset);
    ClearCachedTime();
}

void ZFCurve::OffsetRightSlope(int index, float offset)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    const uint32_t f = FlagsAt(index);
    if (!ZFCurveKeyFlag::IsCubic(f) || !IsUser(f)) return;
    SetWordFloat(index, 0, KeyAt(index).mAttr->GetFloat(0) + offset);
    ClearCachedTime();
}

void ZFCurve::ScaleKeySlope(int index, float factor)
{
    if (index < 0 || index >= mKeyCount) return;
    if (!(FlagsAt(index) & (ZFCurveKeyFlag::kTangentUser | ZFCurveKeyFlag::kBreak))) return;
    BeginChanges();
    SetRightSlope(index, GetRightSlope(index) * factor);
    SetLeftSlope(index, GetLeftSlope(index) * factor);
    EndChanges();
}

void ZFCurve::ScaleKeyTangent(int index, float factor)
{
    if (factor == 1.0f || index < 0 || index >= mKeyCount) return;
    const ZFCurveKeyAttr* a = KeyAt(index).mAttr;
    if (!a || !ZFCurveKeyFlag::IsCubic(a->mFlags)) return;
    ZFCurveKeyAttr v = *a;
    bool scaledRight = false;
    if (IsUser(v.mFlags)) {
        v.SetFloat(0, v.GetFloat(0) * factor);
        scaledRight = true;
    } else if (!IsAuto(v.mFlags)) {
        return;
    }
    if (scaledRight || (index + 1 < mKeyCount && IsUser(FlagsAt(index + 1)))) v.SetFloat(1, v.GetFloat(1) * factor);
    if (WriteAttr(index, v)) ClearCachedTime();
}

// ---- Handles --------------------------------------------------------------------------------------------

float ZFCurve::GetRightHandleValue(int index) const
{
    const int n = mKeyCount;
    if (n == 0 || index < 0 || index >= n) return 0.0f;
    const float v = KeyAt(index).mValue;
    const uint32_t f = FlagsAt(index);
    if (n == 1 || index == n - 1 || !(ZFCurveKeyFlag::IsLinear(f) || ZFCurveKeyFlag::IsCubic(f))) return v;
    return float(v + GetRightSlope(index) * Seconds(KeyAt(index).mTime, KeyAt(index + 1).mTime) / 3.0);
}

float ZFCurve::GetLeftHandleValue(int index) const
{
    const int n = mKeyCount;
    if (n == 0 || index < 0 || index >= n) return 0.0f;
    const float v = KeyAt(index).mValue;
    if (n == 1 || index == 0) return v;
    const uint32_t pf = FlagsAt(index - 1);
    if (!(ZFCurveKeyFlag::IsLinear(pf) || ZFCurveKeyFlag::IsCubic(pf))) return v;
    return float(v - GetLeftSlope(index) * Seconds(KeyAt(index - 1).mTime, KeyAt(index).mTime) / 3.0);
}

void ZFCurve::SetRightHandleValue(int index, float value)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    const double dt = Seconds(KeyAt(index).mTime, KeyAt(index + 1).mTime);
    if (dt == 0.0) return;
    SetRightSlope(index, float(3.0 * (double(value) - KeyAt(index).mValue) / dt));
}

void ZFCurve::SetLeftHandleValue(int index, float value)
{
    if (index < 1 || index >= mKeyCount) return;
    const double dt = Seconds(KeyAt(index - 1).mTime, KeyAt(index).mTime);
    if (dt == 0.0) return;
    SetLeftSlope(index, float(3.0 * (double(KeyAt(index).mValue) - value) / dt));
}

// ---- Weights and velocities ------------------------------------------------------------------------------

bool ZFCurve::IsLeftWeighted(int index) const
{
    return index >= 1 && index <= mKeyCount && (FlagsAt(index - 1) & ZFCurveKeyFlag::kWeightedNextLeft);
}

bool ZFCurve::IsRightWeighted(int index) const
{
    if (index < 0 || index >= mKeyCount - 1) return false;
    const uint32_t f = FlagsAt(index);
    return ZFCurveKeyFlag::IsCubic(f) && HasWeightableMode(f) && (f & ZFCurveKeyFlag::kWeightedRight);
}

float ZFCurve::GetLeftWeight(int index) const
{
    return IsLeftWeighted(index) ? ZFCurveKeyAttr::StorageToReal(KeyAt(index - 1).mAttr->GetHigh(2)) : kZFCurveOneThird;
}

float ZFCurve::GetRightWeight(int index) const
{
    return IsRightWeighted(index) ? ZFCurveKeyAttr::StorageToReal(KeyAt(index).mAttr->GetLow(2)) : kZFCurveOneThird;
}

void ZFCurve::SetLeftWeighted(int index, bool on)
{
    if (index < 1 || index > mKeyCount || !ZFCurveKeyFlag::IsCubic(FlagsAt(index - 1))) return;
    SetFlagBits(index - 1, ZFCurveKeyFlag::kWeightedNextLeft, on);
}

void ZFCurve::SetRightWeighted(int index, bool on)
{
    if (index < 0 || index >= mKeyCount - 1 || !ZFCurveKeyFlag::IsCubic(FlagsAt(index))) return;
    SetFlagBits(index, ZFCurveKeyFlag::kWeightedRight, on);
}

void ZFCurve::StoreWeight(int owner, bool right, float weight, bool compensate)
{
    ZFCurveKeyAttr v = AttrValue(owner);
    int16_t stored;
    if (!compensate) {
        stored = ZFCurveKeyAttr::WeightToStorage(weight);
    } else {
        float w = std::isnan(weight) ? kZFCurveOneThird : std::min(weight, 0.99f);
        const float scaled = w * kZFCurveWeightScale;
        stored = scaled >= 1.0f ? int16_t(scaled) : int16_t(1);
        // Very light weights keep slope x weight as asked by scaling the stored slope.
        if (w < 0.010001f) {
            const int word = right ? 0 : 1;
            v.SetFloat(word, v.GetFloat(word) * (scaled / float(stored)));
        }
    }
    v.mFlags |= right ? ZFCurveKeyFlag::kWeightedRight : ZFCurveKeyFlag::kWeightedNextLeft;
    if (right) v.SetLow(2, stored);
    else v.SetHigh(2, stored);
    WriteAttr(owner, v);
}

void ZFCurve::SetLeftWeight(int index, float weight, bool compensate)
{
    if (index < 1 || index > mKeyCount) return;
    const uint32_t pf = FlagsAt(index - 1);
    if (!ZFCurveKeyFlag::IsCubic(pf) || IsTcb(pf)) return;
    BeginChanges();
    StoreWeight(index - 1, false, weight, compensate);
    EndChanges();
}

void ZFCurve::SetRightWeight(int index, float weight, bool compensate)
{
    if (index < 0 || index >= mKeyCount - 1) return;
    const uint32_t f = FlagsAt(index);
    if (!ZFCurveKeyFlag::IsCubic(f) || IsTcb(f)) return;
    BeginChanges();
    StoreWeight(index, true, weight, compensate);
    EndChanges();
}

bool ZFCurve::IsLeftVelocity(int index) const
{
    return index >= 1 && index <= mKeyCount && (FlagsAt(index - 1) & ZFCurveKeyFlag::kVelocityNextLeft);
}

bool ZFCurve::IsRightVelocity(int index) const
{
    if (index < 0 || index >= mKeyCount - 1) return false;
    const uint32_t f = FlagsAt(index);
    return ZFCurveKeyFlag::IsCubic(f) && HasWeightableMode(f) && (f & ZFCurveKeyFlag::kVelocityRight);
}

float ZFCurve::GetLeftVelocity(int index) const
{
    return IsLeftVelocity(index) ? ZFCurveKeyAttr::StorageToReal(KeyAt(index - 1).mAttr->GetHigh(3)) : 0.0f;
}

float ZFCurve::GetRightVelocity(int index) const
{
    return IsRightVelocity(index) ? ZFCurveKeyAttr::StorageToReal(KeyAt(index).mAttr->GetLow(3)) : 0.0f;
}

void ZFCurve::SetLeftVelocityMode(int index, bool on)
{
    if (index < 1 || index > mKeyCount || !ZFCurveKeyFlag::IsCubic(FlagsAt(index - 1))) return;
    SetFlagBits(index - 1, ZFCurveKeyFlag::kVelocityNextLeft, on);
}

void ZFCurve::SetRightVelocityMode(int index, bool on)
{
    if (index < 0 || index >= mKeyCount - 1 || !ZFCurveKeyFlag::IsCubic(FlagsAt(index))) return;
    SetFlagBits(index, ZFCurveKeyFlag::kVelocityRight, on);
}

void ZFCurve::SetLeftVelocity(int index, float velocity)
{
    if (index < 1 || index > mKeyCount) return;
    const uint32_t pf = FlagsAt(index - 1);
    if (!ZFCurveKeyFlag::IsCubic(pf) || IsTcb(pf)) return;
    BeginChanges();
    ZFCurveKeyAttr v = AttrValue(index - 1);
    v.mFlags |= ZFCurveKeyFlag::kVelocityNextLeft;
    v.SetHigh(3, ZFCurveKeyAttr::VelocityToStorage(velocity));
    WriteAttr(index - 1, v);
    EndChanges();
}

void ZFCurve::SetRightVelocity(int index, float velocity)
{
    if (index < 0 || index >= mKeyCount - 1 || !ZFCurveKeyFlag::IsCubic(FlagsAt(index))) return;
    BeginChanges();
    ZFCurveKeyAttr v = AttrValue(index);
    v.mFlags |= ZFCurveKeyFlag::kVelocityRight;
    v.SetLow(3, ZFCurveKeyAttr::VelocityToStorage(velocity));
    WriteAttr(index, v);
    EndChanges();
}

bool ZFCurve::IsFlatAutoKey(int index) const
{
    if (index < 0 || index >= mKeyCount) return false;
    const uint32_t f = FlagsAt(index);
    if (!(f & ZFCurveKeyFlag::kCubic) || !(f & ZFCurveKeyFlag::kTangentAuto)) return false;
    if (ZFCurveKeyFlag::IsCubic(f) && IsAuto(f)) {
        const ZFCurveKeyAttr* previous = index > 0 ? KeyAt(index - 1).mAttr : nullptr;
        const int stored = StoredFlatAuto(*KeyAt(index).mAttr, index == 0, previous);
        if (stored >= 0) return stored == 1;
    }
    return GetLeftAutoValue(index, false) == 0.0f && GetRightAutoValue(index, false) == 0.0f;
}

namespace {

// The tangents worked out, for a key whose records do not settle it. Out of line: the common
// keys need none of its registers.
[[gnu::noinline]] bool FlatKeyByTangents(const ZFCurve& curve, int index, bool autoTangentsOnly)
{
    return autoTangentsOnly ? curve.IsFlatAutoKey(index)
                            : curve.GetLeftAutoValue(index, false) == 0.0f && curve.GetRightAutoValue(index, false) == 0.0f;
}

// The test of one key of AreFlatKeys, given its record and the record before it.
[[gnu::always_inline]] inline bool FlatKey(const ZFCurve& curve, int index, const ZFCurveKeyAttr* attr,
                                           const ZFCurveKeyAttr* before, bool autoTangentsOnly)
{
    const uint32_t f = attr ? attr->mFlags : 0;
    if (!ZFCurveKeyFlag::IsCubic(f)) return true;
    if (IsAuto(f)) {
        const int stored = StoredFlatAuto(*attr, index == 0, before);
        if (stored >= 0) return stored == 1;
    }
    return FlatKeyByTangents(curve, index, autoTangentsOnly);
}

} // namespace

bool ZFCurve::IsFlatKey(int index, bool autoTangentsOnly) const
{
    if (index < 0 || index >= mKeyCount) return false;
    const int block = index / kKeysPerBlock;
    const int slot = index % kKeysPerBlock;
    const ZFCurveKeyAttr* before = nullptr;
    if (slot > 0) before = mBlockTable[block][slot - 1].mAttr;
    else if (block > 0) before = mBlockTable[block - 1][kKeysPerBlock - 1].mAttr;
    return FlatKey(*this, index, mBlockTable[block][slot].mAttr, before, autoTangentsOnly);
}

bool ZFCurve::AreFlatKeys(int first, int last, bool autoTangentsOnly) const
{
    if (first < 0 || last >= mKeyCount) return false;
    const ZFCurveKeyAttr* previous = first > 0 ? KeyAt(first - 1).mAttr : nullptr;
    // Block by block: the keys are read in place, not through an index each.
    for (int i = first; i <= last;) {
        const ZFCurveKey* block = mBlockTable[i / kKeysPerBlock];
        const int end = std::min(last + 1, (i / kKeysPerBlock + 1) * kKeysPerBlock);
        for (int j = i % kKeysPerBlock; i < end; ++i, ++j) {
            const ZFCurveKeyAttr* attr = block[j].mAttr;
            const ZFCurveKeyAttr* before = previous;
            previous = attr;
            if (!FlatKey(*this, i, attr, before, autoTangentsOnly)) return false;
        }
    }
    return true;
}
