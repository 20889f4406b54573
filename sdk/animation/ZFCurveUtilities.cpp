// Whole-curve services: comparison, summaries, key-kind counts and time distances.
#include "sdk/animation/ZFCurveUtilities.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/object/QelStatus.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kSameEpsilon = 2.220446049250313e-16; // 2^-52

int32_t gMixedFlag = 0;

// a - b, held at the 64-bit limits instead of wrapping for times far apart.
int64_t SaturatedDifference(int64_t a, int64_t b)
{
    int64_t d = 0;
    if (__builtin_sub_overflow(a, b, &d)) return a > b ? INT64_MAX : -INT64_MAX;
    return d;
}

bool NearSame(double a, double b) { return std::fabs(a - b) <= kSameEpsilon; }

float WordFloat(const ZFCurveKeyData& d, int word) { return std::bit_cast<float>(d.mData[word]); }

bool NoKeys(uint32_t& mask, const ZFCurve* curve, QelStatus* status)
{
    mask = 0;
    if (curve && curve->GetKeyCount() > 0) return false;
    if (status) status->SetCodeAndMessage(1, "No keys");
    gMixedFlag = 0;
    return true;
}

// Or of (flags & bits) over the keys. The mixed flag goes up when a key differs from the first
// one: comparing with the running union would miss a break kind (0x900) following its plain kind
// (0x100), whose bits contain the union's.
bool Union(uint32_t& mask, const ZFCurve* curve, QelStatus* status, uint32_t bits)
{
    if (NoKeys(mask, curve, status)) return false;
    const uint32_t first = curve->GetKeyFlags(0) & bits;
    mask = first;
    for (int i = 1; i < curve->GetKeyCount(); ++i) {
        const uint32_t own = curve->GetKeyFlags(i) & bits;
        mask |= own;
        if (own != first) gMixedFlag = 1;
    }
    return true;
}


bool IsUserKind(uint32_t flags)
{
    const uint32_t kind = flags & ZFCurveKeyFlag::kBasicModeMask;
    return ZFCurveKeyFlag::IsCubic(flags) &&
           (kind == ZFCurveKeyFlag::kTangentUser || kind == ZFCurveKeyFlag::kTangentUserBreak);
}

// Number of samples start, start + step, ... below stop (at least 1), and whether stop itself
// falls off the grid; false when the span is empty, the step not positive or the count would
// not fit a curve.
bool SampleCount(QelTime start, QelTime stop, QelTime step, int64_t& count, bool& offGrid)
{
    if (start >= stop || step.Get() <= 0) return false;
    const uint64_t span = uint64_t(stop.Get()) - uint64_t(start.Get());
    const uint64_t n = span / uint64_t(step.Get()) + 1;
    if (n >= uint64_t(INT_MAX - 1)) return false;
    count = int64_t(n);
    offGrid = span % uint64_t(step.Get()) != 0;
    return true;
}

// Replaces target's keys by those of built (curve-level values of target stay as they are).
void TakeKeys(ZFCurve* target, const ZFCurve* built)
{
    target->ClearKeys();
    target->ReserveKeys(built->GetKeyCount(), false);
    target->BeginChanges();
    for (int i = 0; i < built->GetKeyCount(); ++i) target->SetKeyFrom(i, built, i);
    target->EndChanges();
}

// Runs fill on destination, or on a scratch curve whose keys are then moved into destination
// when destination is one of the inputs (clearing it first would destroy the input).
template <typename Fill>
void IntoDestination(ZFCurve* destination, bool aliased, Fill fill)
{
    if (!aliased) {
        fill(destination);
        return;
    }
    ZFCurve* scratch = ZFCurve::Create();
    if (!scratch) return;
    fill(scratch);
    TakeKeys(destination, scratch);
    ZFCurve::Destroy(scratch);
}

// Interpolation, mode and slopes a kept-tangent sample at t takes from the source.
void KeptTangents(const ZFCurve* source, QelTime t, int* cursor, uint32_t& interpolation, uint32_t& mode,
                  float& right, float& left)
{
    interpolation = ZFCurveKeyFlag::kCubic;
    mode = ZFCurveKeyFlag::kTangentAuto;
    right = left = 0.0f;
    const double x = source->FindKeyIndex(t, cursor);
    if (x < 0.0 || x > double(source->GetKeyCount() - 1)) return;
    const uint32_t flags = source->GetKeyFlags(int(x));
    const uint32_t kind = flags & ZFCurveKeyFlag::kBasicModeMask;
    const uint32_t extras = flags & 0x7000u;
    if (!ZFCurveKeyFlag::IsCubic(flags)) {
        interpolation = flags & ZFCurveKeyFlag::kInterpolationMask;
        mode = kind;
    } else if (IsUserKind(flags)) {
        mode = kind | extras;
        right = source->EvaluateSlopeRight(t, cursor);
        left = source->EvaluateSlopeLeft(t, cursor);
    } else if (kind == ZFCurveKeyFlag::kTangentTCB) {
        mode = ZFCurveKeyFlag::kTangentAuto | extras;
    } else {
        mode = kind | extras;
    }
}

} // namespace

void ZFCurve::Resample(ZFCurve* destination, QelTime start, QelTime stop, QelTime step, uint32_t interpolation,
                       uint32_t tangentMode, bool includeStop) const
{
    int64_t n = 0;
    bool offGrid = false;
    if (!destination || !SampleCount(start, stop, step, n, offGrid)) return;
    const bool extra = includeStop && offGrid;
    IntoDestination(destination, destination == this, [&](ZFCurve* d) {
        d->ClearKeys();
        d->ReserveKeys(int(n) + (extra ? 1 : 0), false);
        if (d->GetKeyCapacity() < n + (extra ? 1 : 0)) return;
        d->BeginChanges();
        int cursor = 0;
        for (int64_t i = 0; i <= n; ++i) {
            if (i == n && !extra) break;
            const QelTime t = i == n ? stop : QelTime(start.Get() + i * step.Get());
            d->SetKey(int(i), t, Evaluate(t, &cursor), interpolation, tangentMode, 0, 0, 0, kZFCurveOneThird, kZFCurveOneThird, 0, 0);
        }
        d->EndChanges();
    });
}

void ZFCurve::ResampleKeepTangents(ZFCurve* destination, QelTime start, QelTime stop, QelTime step,
                                   bool includeStop) const
{
    int64_t n = 0;
    bool offGrid = false;
    if (!destination || !SampleCount(start, stop, step, n, offGrid)) return;
    const bool extra = includeStop && offGrid;
    IntoDestination(destination, destination == this, [&](ZFCurve* d) {
        d->ClearKeys();
        d->ReserveKeys(int(n) + (extra ? 1 : 0), false);
        if (d->GetKeyCapacity() < n + (extra ? 1 : 0)) return;
        d->BeginChanges();
        int cursor = 0;
        for (int64_t i = 0; i <= n; ++i) {
            if (i == n && !extra) break;
            const QelTime t = i == n ? stop : QelTime(start.Get() + i * step.Get());
            uint32_t interpolation = 0, mode = 0;
            float right = 0, left = 0;
            KeptTangents(this, t, &cursor, interpolation, mode, right, left);
            const int k = int(i);
            d->SetKey(k, t, Evaluate(t, &cursor), interpolation, mode, right, left, 0, kZFCurveOneThird, kZFCurveOneThird, 0, 0);
            if (IsUserKind(interpolation | mode)) {
                d->SetRightSlope(k, right);
                d->SetLeftSlope(k, left);
            }
        }
        d->EndChanges();
    });
}

void ZFCurve::MergeKeys(const ZFCurve* other, ZFCurve* destination) const
{
    if (!other || !destination) return;
    const ZFCurve* a = this;
    const ZFCurve* b = other;
    if (a->mKeyCount == 0) {
        if (b->mKeyCount > 0 && destination != b) destination->CopyFrom(b, true);
        return;
    }
    if (b->mKeyCount == 0) {
        if (destination != a) destination->CopyFrom(a, true);
        return;
    }
    const QelTime first = b->GetKeyTime(0);
    const QelTime last = b->GetKeyTime(b->mKeyCount - 1);
    if (a->GetKeyTime(0) >= first && a->GetKeyTime(a->mKeyCount - 1) <= last) {
        if (destination != b) destination->CopyFrom(b, true);
        return;
    }
    int cursor = 0;
    const int e = int(std::ceil(a->FindKeyIndex(first, &cursor)));
    const int f = int(std::floor(a->FindKeyIndex(last, &cursor)));
    IntoDestination(destination, destination == a || destination == b, [&](ZFCurve* d) {
        d->ClearKeys();
        d->ReserveKeys(a->mKeyCount - 1 + e + b->mKeyCount - f, false);
        d->BeginChanges();
        int k = 0;
        for (int i = 0; i < e; ++i) d->SetKeyFrom(k++, a, i);
        for (int i = 0; i < b->mKeyCount; ++i) d->SetKeyFrom(k++, b, i);
        for (int i = f + 1; i < a->mKeyCount; ++i) d->SetKeyFrom(k++, a, i);
        if (k != d->mKeyCount) { // storage ran out part way: leave no half-merged seams
            d->EndChanges();
            return;
        }
        // The seams keep the user tangents A had where B's keys cut into it.
        if (e - 1 >= 0 && e < a->mKeyCount && IsUserKind(a->GetKeyFlags(e - 1))) {
            ZFCurveKeyAttr v = d->AttrValue(e - 1);
            v.SetFloat(1, a->EvaluateSlopeRight(first, &cursor));
            d->WriteAttr(e - 1, v);
        }
        if (f >= 0 && f < a->mKeyCount - 1 && IsUserKind(a->GetKeyFlags(f))) {
            const int h = e + b->mKeyCount - 1;
            d->SetKeyInterpolation(h, ZFCurveKeyFlag::kCubic);
            ZFCurveKeyAttr v = d->AttrValue(h);
            v.mFlags = (v.mFlags & ~0x7300u) | ZFCurveKeyFlag::kTangentUserBreak;
            d->WriteAttr(h, v);
            v.SetFloat(0, a->EvaluateSlopeLeft(last, &cursor));
            d->WriteAttr(h, v);
            v.SetFloat(1, a->AttrValue(f).GetFloat(1));
            d->WriteAttr(h, v);
        }
        d->EndChanges();
    });
}

void ZFCurveUtil::ResampleInPlace(ZFCurve* curve, QelTime step, QelTime start, QelTime stop, bool align)
{
    if (!curve || start >= stop || step.Get() <= 0) return;
    const int n = curve->GetKeyCount();
    if (start.Get() == kLowestTime) start = n > 0 ? curve->GetKeyTime(0) : QelTime(0);
    if (stop.Get() == kLargestTime) stop = n > 0 ? curve->GetKeyTime(n - 1) : start;
    int64_t t = start.Get();
    if (align && start.Get() % step.Get() != 0) {
        t = step.Get() * (start.Get() / step.Get());
        if (t < 1) t = start.Get();
        else if (__builtin_add_overflow(t, step.Get(), &t)) return;
    }
    if (t >= stop.Get()) return;
    ZFCurve* samples = ZFCurve::Create();
    if (!samples) return;
    int cursor = 0;
    while (t <= stop.Get()) {
        if (samples->AppendKey(QelTime(t), curve->Evaluate(QelTime(t), &cursor)) < 0) break;
        if (__builtin_add_overflow(t, step.Get(), &t)) break;
    }
    curve->ReplaceRange(samples, start, stop, true, true, QelTime(0));
    ZFCurve::Destroy(samples);
}

ZFCurve* ZFCurveUtil::ConvertInterpolation(const ZFCurve* source, ZFCurve* destination, uint32_t interpolation,
                                           uint32_t mode, QelTime step)
{
    if (!source || !destination) return destination;
    // Converting a curve into itself reads from an untouched copy.
    ZFCurve* copy = nullptr;
    if (source == destination) {
        copy = ZFCurve::Create();
        if (!copy) return destination;
        copy->CopyFrom(source, true);
        source = copy;
    }
    destination->CopyFrom(source, true);
    const uint32_t wanted = interpolation & ZFCurveKeyFlag::kInterpolationMask;
    const uint32_t wantedKind = mode & ZFCurveKeyFlag::kBasicModeMask;
    const bool wantCubic = wanted == ZFCurveKeyFlag::kCubic;
    const int n = source->GetKeyCount();
    int cursor = 0;
    destination->BeginChanges();
    for (int j = 0; j < n; ++j) {
        const QelTime at = source->GetKeyTime(j);
        const QelTime end = j + 1 < n ? source->GetKeyTime(j + 1) : at;
        const uint32_t flags = source->GetKeyFlags(j);
        const uint32_t own = flags & ZFCurveKeyFlag::kInterpolationMask;
        const uint32_t kind = flags & ZFCurveKeyFlag::kBasicModeMask;
        const bool ownCubic = ZFCurveKeyFlag::IsCubic(flags);
        if ((own == wanted && !wantCubic) || (wantCubic && ownCubic && kind == wantedKind)) {
            destination->AddKeyFrom(at, source, j);
            continue;
        }
        const bool fromAuto = kind == ZFCurveKeyFlag::kTangentAuto || kind == ZFCurveKeyFlag::kTangentAutoBreak;
        const bool exact = wantCubic && ownCubic &&
                           ((wantedKind == ZFCurveKeyFlag::kTangentUser && fromAuto) ||
                            (wantedKind == ZFCurveKeyFlag::kTangentUserBreak &&
                             (fromAuto || kind == ZFCurveKeyFlag::kTangentUser)));
        if (exact) {
            ZFCurveKeyData key;
            const float right = source->GetRightSlope(j);
            const float nextLeft = j + 1 < n ? source->GetLeftSlope(j + 1) : 0.0f;
            ZFCurveKeyData::Set(key, at, source->GetKeyValue(j), ZFCurveKeyFlag::kCubic, mode, right, nextLeft, 0,
                                kZFCurveOneThird, kZFCurveOneThird, 0, 0);
            destination->AddKeyData(at, key);
            continue;
        }
        // Sampled every step up to the next key; a step that is not positive gives the one key.
        QelTime t = at;
        do {
            ZFCurveKeyData key;
            ZFCurveKeyData::Set(key, t, source->Evaluate(t, &cursor), interpolation, mode, 0, 0, 0, kZFCurveOneThird, kZFCurveOneThird,
                                0, 0);
            destination->AddKeyData(t, key);
            int64_t next = 0;
            if (step.Get() <= 0 || __builtin_add_overflow(t.Get(), step.Get(), &next)) break;
            t = QelTime(next);
        } while (t < end);
    }
    destination->EndChanges();
    ZFCurve::Destroy(copy);
    return destination;
}

ZFCurveNode* ZFCurveUtil::SetInterpolationRecursive(uint32_t interpolation, uint32_t mode, ZFCurveNode* node)
{
    if (!node) return node;
    for (int i = 0; i < node->GetCount(); ++i) SetInterpolationRecursive(interpolation, mode, node->Get(i));
    ZFCurve* curve = node->GetCurve();
    if (!curve) return node;
    curve->BeginChanges();
    for (int i = 0; i < curve->GetKeyCount(); ++i) {
        curve->SetKeyInterpolation(i, interpolation);
        ZFCurveKeyAttr v = curve->AttrValue(i);
        v.mFlags = (v.mFlags & ~ZFCurveKeyFlag::kTangentModeMask) | (mode & ZFCurveKeyFlag::kTangentModeMask);
        if (ZFCurveKeyFlag::IsCubic(v.mFlags) && (mode & ZFCurveKeyFlag::kTangentAuto))
            v.mFlags |= ZFCurveKeyFlag::kTimeIndependent;
        curve->WriteAttr(i, v);
    }
    curve->EndChanges();
    return node;
}

bool ZFCurve::HasSameKeys(const ZFCurve* other) const
{
    if (!other) return false;
    if (!NearSame(mDefaultValue, other->mDefaultValue) || mKeyCount != other->mKeyCount) return false;
    for (int i = 0; i < mKeyCount; ++i) {
        const ZFCurveKeyData a = GetKeyData(i);
        const ZFCurveKeyData b = other->GetKeyData(i);
        if (!NearSame(a.mTime.GetSeconds(), b.mTime.GetSeconds()) || !NearSame(a.mValue, b.mValue)) return false;
        if ((a.mFlags & ZFCurveKeyFlag::kInterpolationMask) != (b.mFlags & ZFCurveKeyFlag::kInterpolationMask))
            return false;
        if (!ZFCurveKeyFlag::IsCubic(a.mFlags)) continue;
        const uint32_t kind = a.mFlags & ZFCurveKeyFlag::kBasicModeMask;
        if (kind != (b.mFlags & ZFCurveKeyFlag::kBasicModeMask)) return false;
        int words = 0;
        if (kind == ZFCurveKeyFlag::kTangentTCB) words = 3;
        else if (kind == ZFCurveKeyFlag::kTangentUser || kind == ZFCurveKeyFlag::kTangentUserBreak) words = 2;
        for (int w = 0; w < words; ++w)
            if (!NearSame(WordFloat(a, w), WordFloat(b, w))) return false;
    }
    return true;
}

bool ZFCurveUtil::GetInterpolationUnion(uint32_t& mask, const ZFCurve* curve, QelStatus* status)
{
    return Union(mask, curve, status, ZFCurveKeyFlag::kInterpolationMask);
}

bool ZFCurveUtil::GetTangentModeUnion(uint32_t& mask, const ZFCurve* curve, QelStatus* status)
{
    return Union(mask, curve, status, ZFCurveKeyFlag::kBasicModeMask);
}

int32_t ZFCurveUtil::GetMixedFlag() { return gMixedFlag; }

bool ZFCurveUtil::CountKeysByKind(const ZFCurve* curve, int32_t* counts)
{
    if (!counts) return true;
    for (int k = 0; k < kZFCurveKeyKindCount; ++k) counts[k] = 0;
    if (!curve) return true;
    for (int i = 0; i < curve->GetKeyCount(); ++i) {
        const uint32_t flags = curve->GetKeyFlags(i);
        if (ZFCurveKeyFlag::IsConstant(flags)) {
            ++counts[kZFCurveKeyKindConstant];
        } else if (ZFCurveKeyFlag::IsLinear(flags)) {
            ++counts[kZFCurveKeyKindLinear];
        } else if (ZFCurveKeyFlag::IsCubic(flags)) {
            switch (flags & ZFCurveKeyFlag::kBasicModeMask) {
            case ZFCurveKeyFlag::kTangentAuto: ++counts[kZFCurveKeyKindAuto]; break;
            case ZFCurveKeyFlag::kTangentAutoBreak: ++counts[kZFCurveKeyKindAutoBreak]; break;
            case ZFCurveKeyFlag::kTangentUser: ++counts[kZFCurveKeyKindUser]; break;
            case ZFCurveKeyFlag::kTangentUserBreak: ++counts[kZFCurveKeyKindUserBreak]; break;
            case ZFCurveKeyFlag::kTangentTCB: ++counts[kZFCurveKeyKindTCB]; break;
            default: break;
            }
        }
    }
    return true;
}

QelTime ZFCurveUtil::GetTimeBeforeFirstKey(const ZFCurve* curve, QelTime time)
{
    if (!curve || curve->GetKeyCount() < 1) return QelTime(0);
    const int64_t first = curve->GetKeyTime(0).Get();
    return QelTime(time.Get() < first ? SaturatedDifference(first, time.Get()) : 0);
}

QelTime ZFCurveUtil::GetTimeAfterLastKey(const ZFCurve* curve, QelTime time)
{
    if (!curve || curve->GetKeyCount() < 1) return QelTime(0);
    const int64_t last = curve->GetKeyTime(curve->GetKeyCount() - 1).Get();
    return QelTime(time.Get() > last ? SaturatedDifference(last, time.Get()) : 0);
}
