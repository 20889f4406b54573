#include "sdk/animation/ZFCurveFilterUnroll.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/QelAnimCurveFilterKeySync.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/scene/QelRotationOrder.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kUnrollNotRotation = "Works only on rotation CurveNodes";
constexpr const char* kUnrollNoKey = "No key to be filtered";
constexpr const char* kUnrollAxisNames[3] = {"X", "Y", "Z"};

// Fractional-part limit of the whole-turn count: halves round toward the reference only past it.
constexpr double kUnrollHalfTurn = 0.5000000000000002;
constexpr double kUnrollDegreesPerRadian = 57.29577951308232;
constexpr double kUnrollEpsilon = 2.220446049250313e-16; // 2^-52

// Index of the key of the curve exactly at time, or -1.
int UnrollKeyAt(const ZFCurve* curve, QelTime time, int* cursor)
{
    const int n = curve->GetKeyCount();
    if (n <= 0) return -1;
    const double x = curve->FindKeyIndex(time, cursor);
    if (!(x >= 0.0) || x > double(n - 1)) return -1;
    const int i = int(std::floor(x + 0.5));
    return curve->GetKeyTime(i) == time ? i : -1;
}

// Earliest first and latest last key time of the curves that have keys; false when none has.
bool UnrollKeySpan(const ZFCurve* const curves[3], QelTime& first, QelTime& last)
{
    bool found = false;
    for (int i = 0; i < 3; ++i) {
        const ZFCurve* c = curves[i];
        if (!c || c->GetKeyCount() == 0) continue;
        const QelTime a = c->GetKeyTime(0);
        const QelTime b = c->GetKeyTime(c->GetKeyCount() - 1);
        if (!found || a < first) first = a;
        if (!found || b > last) last = b;
        found = true;
    }
    return found;
}

} // namespace

ZFCurveFilterUnroll::ZFCurveFilterUnroll()
    : ZFCurveFilter("Unroll Filter"), mPrecision(ZFCurveNode::GetUnrollPrecision()),
      mQualityTest(ZFCurveNode::GetUnrollQualityTest())
{
}

void ZFCurveFilterUnroll::Reset()
{
    ZFCurveFilter::Reset();
    mPrecision = ZFCurveNode::GetUnrollPrecision();
    mQualityTest = ZFCurveNode::GetUnrollQualityTest();
    mRotationOrder = 0;
}

bool ZFCurveFilterUnroll::Apply(ZFCurve*)
{
    ReportFailure(kUnrollNotRotation);
    return false;
}

bool ZFCurveFilterUnroll::Apply(ZFCurve** curves, int count)
{
    if (!curves || count != 3) {
        ReportFailure(kUnrollNotRotation);
        return false;
    }
    // A rotation node lent the three curves, so the node algorithm (and its paste) does the work.
    return ApplyOnRotationCurves(curves, mRotationOrder);
}

bool ZFCurveFilterUnroll::Apply(ZFCurveNode* node, bool)
{
    if (!node || node->GetLayerType() != ZFCurveNode::kLayerRotation) {
        ReportFailure(kUnrollNotRotation);
        return false;
    }
    for (const char* name : kUnrollAxisNames) {
        const ZFCurveNode* child = node->FindDescendant(name);
        if (child && !child->GetCurve()) {
            ReportFailure(kUnrollNotRotation);
            return false;
        }
    }
    mRotationOrder = node->GetRotationOrder();
    return UnrollNode(node);
}

bool ZFCurveFilterUnroll::UnrollNode(ZFCurveNode* node)
{
    ZFCurve* curves[3];
    GetRotationCurves(node, curves);
    if (node->GetCount() != 3 || !curves[0] || !curves[1] || !curves[2]) {
        ReportFailure(kUnrollNotRotation);
        return false;
    }
    QelTime first, last;
    if (node->GetKeyCount(false) == 0 || !UnrollKeySpan(curves, first, last)) {
        ReportFailure(kUnrollNoKey);
        return false;
    }
    ZFCurveNode* copy = node->Clone(false);
    if (!copy) {
        mStatus.SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    ZFCurve* work[3];
    GetRotationCurves(copy, work);
    if (!work[0] || !work[1] || !work[2]) {
        ZFCurveNode::Destroy(copy);
        mStatus.SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    ZFCurveFilterKeySync sync;
    sync.SetStart(mStart);
    sync.SetStop(mStop);
    if (sync.NeedApply(work, 3)) sync.Apply(work, 3);

    const QelTime s0 = mStart > first ? mStart : first;
    const QelTime s1 = mStop < last ? mStop : last;
    const int j = int(work[0]->FindKeyIndex(s0));
    const int e = int(work[0]->FindKeyIndex(s1));
    if (j == -1) {
        ZFCurveNode::Destroy(copy);
        ReportFailure(kUnrollNoKey);
        return false;
    }
    UnrollSettings settings;
    settings.order = mRotationOrder;
    settings.qualityTest = mQualityTest;
    settings.precision = mPrecision;
    UnrollKeys(work, j, e, settings);
    // One key in the span (or a reversed span): nothing to join, nothing written back.
    if (e > j) node->Paste(copy, mStart, mStop, false, true, QelTime(0));
    ZFCurveNode::Destroy(copy);
    return true;
}

// ---- Shared steps ------------------------------------------------------------------------------

bool ZFCurveFilterUnroll::ClosestStep(int order, const double v[3], const double p[3], double out[3])
{
    QelVector4 closest;
    const bool flipped = QelRotationOrder::ClosestEuler(order, closest, QelVector4(v[0], v[1], v[2], 0.0),
                                                        QelVector4(p[0], p[1], p[2], 0.0));
    out[0] = closest.x;
    out[1] = closest.y;
    out[2] = closest.z;
    return flipped;
}

double ZFCurveFilterUnroll::QualityMeasure(const double p[3], const double n[3])
{
    const double d2 = (n[0] - p[0]) * (n[0] - p[0]) + (n[1] - p[1]) * (n[1] - p[1]) + (n[2] - p[2]) * (n[2] - p[2]);
    if (!(d2 > kUnrollEpsilon)) return 100.0;
    // Both triples are read as Euler XYZ whatever the order: only the size of the step matters.
    QelAffineMatrix mp, mn;
    mp.SetEulerXYZ(QelVector4(p[0], p[1], p[2], 0.0));
    mn.SetEulerXYZ(QelVector4(n[0], n[1], n[2], 0.0));
    const QelAffineMatrix r = mp.Inverse() * mn;
    // Rounding can push w a hair past 1; acos would answer NaN there.
    const double w = std::fmin(1.0, std::fmax(-1.0, r.GetQuaternionFromRotation().w));
    const double angle = 2.0 * std::acos(w) * kUnrollDegreesPerRadian;
    return angle * angle / d2;
}

bool ZFCurveFilterUnroll::ContinuityOffset(int order, const double a[3], const double b[3], double offset[3])
{
    double closest[3];
    const bool flip = ClosestStep(order, a, b, closest);
    const double w[3] = {flip ? a[0] + 180.0 : a[0], flip ? 180.0 - a[1] : a[1], flip ? a[2] + 180.0 : a[2]};
    for (int i = 0; i < 3; ++i) {
        const double q = (b[i] - w[i]) / 360.0;
        double k = std::trunc(q);
        const double frac = q - k;
        if (frac > kUnrollHalfTurn)
            k += 1.0;
        else if (frac < -kUnrollHalfTurn)
            k -= 1.0;
        offset[i] = 360.0 * k + (flip ? 180.0 : 0.0);
    }
    return flip;
}

namespace {

// The unrolling walk over keys first..last: step(keys, n, flipped) gets each key's triple as
// unrolled, and returns false to stop the walk.
template <class Step>
void UnrollWalk(ZFCurve* const curves[3], int first, int last, const ZFCurveFilterUnroll::UnrollSettings& settings,
                Step step, bool aligned = false)
{
    const int count = curves[0]->GetKeyCount();
    if (first < 0 || first >= count) return;
    if (last >= count) last = count - 1;
    // Keys are matched by time, not index: outside the synchronised span the curves may hold
    // different keys, so key k of the first curve need not be key k of the others. On aligned
    // curves (KeysAligned) the search would find key k itself.
    int cursors[3] = {0, 0, 0};
    auto triple = [&](int k, int keys[3], double v[3]) {
        const QelTime t = curves[0]->GetKeyTime(k);
        for (int i = 0; i < 3; ++i) {
            keys[i] = i == 0 || aligned ? k : UnrollKeyAt(curves[i], t, &cursors[i]);
            v[i] = keys[i] >= 0 ? double(curves[i]->GetKeyValue(keys[i])) : double(curves[i]->Evaluate(t, &cursors[i]));
        }
    };
    int keys[3];
    double p[3] = {0.0, 0.0, 0.0};
    if (first > 0) triple(first, keys, p);
    for (int k = first; k <= last; ++k) {
        double v[3], n[3];
        triple(k, keys, v);
        const bool flipped = ZFCurveFilterUnroll::ClosestStep(settings.order, v, p, n);
        if (!step(keys, n, flipped)) return;
        if (!settings.qualityTest || ZFCurveFilterUnroll::QualityMeasure(p, n) >= settings.precision)
            for (int i = 0; i < 3; ++i) p[i] = n[i];
    }
}

} // namespace

void ZFCurveFilterUnroll::UnrollKeys(ZFCurve* const curves[3], int first, int last, const UnrollSettings& settings)
{
    if (!curves[0] || !curves[1] || !curves[2]) return;
    if (first < 0 || first >= curves[0]->GetKeyCount()) return;
    for (int i = 0; i < 3; ++i) curves[i]->BeginChanges();
    UnrollWalk(curves, first, last, settings, [&](const int keys[3], const double n[3], bool flipped) {
        for (int i = 0; i < 3; ++i)
            if (keys[i] >= 0) curves[i]->PutKeyValue(keys[i], float(n[i]));
        if (flipped && settings.onFlip) settings.onFlip(keys, settings.userData);
        return true;
    });
    for (int i = 0; i < 3; ++i) curves[i]->EndChanges();
}

bool ZFCurveFilterUnroll::UnrollWouldChange(ZFCurve* const curves[3], int first, int last,
                                            const UnrollSettings& settings)
{
    if (!curves[0] || !curves[1] || !curves[2]) return false;
    bool changes = false;
    UnrollWalk(curves, first, last, settings, [&](const int keys[3], const double n[3], bool flipped) {
        for (int i = 0; i < 3; ++i) {
            if (keys[i] < 0) continue;
            const float was = curves[i]->GetKeyValue(keys[i]);
            const float now = float(n[i]);
            // Bits, not values: a zero that changes sign is a change.
            if (std::memcmp(&was, &now, sizeof was) != 0) changes = true;
        }
        changes = changes || flipped;
        return !changes;
    });
    return changes;
}

namespace {

// Walks the keys of three curves block by block (a key's place is then no division) while each
// key stands at one time in all three and the times strictly rise; visit(k, slot, keys) sees key
// k at keys[i][slot] and may end the walk by returning false. True when every key was visited.
// Inlined into each caller, so that the state its visit keeps across keys stays in registers.
template <typename Visit> [[gnu::always_inline]] inline bool WalkAlignedKeys(const ZFCurve* const curves[3], Visit&& visit)
{
    const int count = curves[0]->GetKeyCount();
    if (curves[1]->GetKeyCount() != count || curves[2]->GetKeyCount() != count) return false;
    QelTime previous;
    for (int start = 0; start < count; start += ZFCurve::kKeysPerBlock) {
        const int block = start / ZFCurve::kKeysPerBlock;
        const ZFCurveKey* keys[3] = {curves[0]->GetKeyBlock(block), curves[1]->GetKeyBlock(block),
                                     curves[2]->GetKeyBlock(block)};
        if (!keys[0] || !keys[1] || !keys[2]) return false;
        const int end = count - start < ZFCurve::kKeysPerBlock ? count : start + ZFCurve::kKeysPerBlock;
        for (int k = start; k < end; ++k) {
            const int slot = k - start;
            const QelTime t = keys[0][slot].mTime;
            if (keys[1][slot].mTime != t || keys[2][slot].mTime != t || (k > 0 && !(previous < t))) return false;
            previous = t;
            if (!visit(k, slot, keys)) return false;
        }
    }
    return true;
}

} // namespace

bool ZFCurveFilterUnroll::KeysAligned(const ZFCurve* const curves[3])
{
    if (!curves[0] || !curves[1] || !curves[2]) return false;
    return WalkAlignedKeys(curves, [](int, int, const ZFCurveKey* const*) { return true; });
}

namespace {

// Margins inside the closest-Euler step's own limits (a quarter turn squared, the gimbal
// tolerance, the exact whole turns): a key near one of them takes the full walk.
constexpr double kUnrollKeptCost = 8000.0;
constexpr double kUnrollKeptGimbal = 1e-5;
constexpr double kUnrollKeptRange = 1e8;

} // namespace

bool ZFCurveFilterUnroll::KeysKept(const ZFCurve* const curves[3], int first, int last, const UnrollSettings& settings,
                                   int zeros[kKeptZeros], int& zeroCount)
{
    zeroCount = 0;
    // With the quality test the reference may lag behind the keys; the walk alone knows it.
    if (settings.qualityTest) return false;
    double p[3] = {0.0, 0.0, 0.0};
    return WalkAlignedKeys(curves, [&](int k, int slot, const ZFCurveKey* const* keys) {
        if (k < first || k > last) return true;
        double v[3];
        double cost = 0.0;
        for (int i = 0; i < 3; ++i) {
            v[i] = double(keys[i][slot].mValue);
            const double d = (k == first && first > 0 ? v[i] : p[i]) - v[i];
            // Below 80 degrees either way an angle is within the range and near no gimbal angle:
            // the two tests below are for larger ones. (A zero set to +0 below stays small.)
            const double magnitude = std::fabs(v[i]);
            const bool small = magnitude < 80.0;
            if (!(d > -180.0 && d < 180.0) || !(small || magnitude < kUnrollKeptRange)) return false;
            // The plain step adds a zero signed as the distance: a -0 key becomes +0 unless the
            // distance is negative.
            if (v[i] == 0.0 && std::signbit(v[i]) && !std::signbit(d)) {
                if (zeroCount == kKeptZeros) return false;
                zeros[zeroCount++] = 3 * k + i;
                v[i] = 0.0;
            }
            cost += d * d;
            // Any axis, not just the order's middle one: a gimbal angle splits the outer angles'
            // step.
            if (!small) {
                const double wrapped = QelRotationOrder::WrapAngle(v[i]);
                if (!(std::fabs(wrapped - 90.0) > kUnrollKeptGimbal && std::fabs(wrapped - 270.0) > kUnrollKeptGimbal))
                    return false;
            }
        }
        if (!(cost < kUnrollKeptCost)) return false;
        for (int i = 0; i < 3; ++i) p[i] = v[i];
        return true;
    });
}

bool ZFCurveFilterUnroll::UnrollKeptInPlace(ZFCurve* const curves[3], int first, int last,
                                            const UnrollSettings& settings)
{
    if (!curves[0] || !curves[1] || !curves[2]) return false;
    const int count = curves[0]->GetKeyCount();
    if (first < 0 || first >= count) return false;
    if (last >= count) last = count - 1;
    if (last <= first) return false;
    int zeros[kKeptZeros];
    int zeroCount = 0;
    if (!KeysKept(curves, first, last, settings, zeros, zeroCount)) return false;
    for (int z = 0; z < zeroCount; ++z) {
        ZFCurve* curve = curves[zeros[z] % 3];
        curve->BeginChanges();
        curve->PutKeyValue(zeros[z] / 3, 0.0f);
        curve->EndChanges();
    }
    return true;
}

bool ZFCurveFilterUnroll::UnrollInPlace(ZFCurve* const curves[3], int first, int last, const UnrollSettings& settings,
                                        bool keptTried)
{
    if (!curves[0] || !curves[1] || !curves[2]) return false;
    const int count = curves[0]->GetKeyCount();
    if (first < 0 || first >= count) return false;
    if (last >= count) last = count - 1;
    // One key (or a reversed span) is left as it is.
    if (last <= first) return true;
    // Keys continuous already (as a reader keys them) would come back to the bit: one cheap pass
    // spares the walk its closest-Euler step a key.
    if (!keptTried && UnrollKeptInPlace(curves, first, last, settings)) return true;
    // The walk reads each key before it writes it, so the values wait in a buffer until the walk
    // has shown that no key flips.
    const size_t keys = size_t(last - first + 1);
    float* values = static_cast<float*>(QelMalloc(sizeof(float) * 3 * keys));
    if (!values) return false;
    bool usable = true;
    UnrollWalk(
        curves, first, last, settings,
        [&](const int at[3], const double n[3], bool flipped) {
            const int k = at[0];
            usable = !flipped && at[1] == k && at[2] == k;
            if (usable)
                for (int i = 0; i < 3; ++i) values[3 * size_t(k - first) + size_t(i)] = float(n[i]);
            return usable;
        },
        KeysAligned(curves));
    if (usable) {
        for (int i = 0; i < 3; ++i) {
            ZFCurve* curve = curves[i];
            bool open = false;
            for (int k = first; k <= last; ++k) {
                const float was = curve->GetKeyValue(k);
                const float now = values[3 * size_t(k - first) + size_t(i)];
                // Bits, not values: a zero that changes sign is written too.
                if (std::memcmp(&was, &now, sizeof was) == 0) continue;
                if (!open) curve->BeginChanges();
                open = true;
                curve->PutKeyValue(k, now);
            }
            if (open) curve->EndChanges();
        }
    }
    QelFree(values);
    return usable;
}

void ZFCurveFilterUnroll::PasteEuler(int order, ZFCurve* const targets[3], const ZFCurve* const sources[3],
                                     const double targetStart[3], const double targetStop[3],
                                     const double sourceStart[3], const double sourceStop[3], bool keyBefore,
                                     QelTime start, QelTime stop, bool keepRange, bool fill, QelTime offset)
{
    double d[3] = {sourceStop[0], sourceStop[1], sourceStop[2]};
    double inside[3] = {0.0, 0.0, 0.0}, after[3] = {0.0, 0.0, 0.0};
    bool flipInside = false;
    if (keyBefore) {
        flipInside = ContinuityOffset(order, sourceStart, targetStart, inside);
        d[0] += inside[0];
        d[1] = flipInside ? inside[1] - d[1] : d[1] + inside[1];
        d[2] += inside[2];
    }
    const bool flipAfter = ContinuityOffset(order, targetStop, d, after);
    for (int i = 0; i < 3; ++i) {
        if (!targets[i] || !sources[i]) continue;
        // Only the middle angle changes sign under the flipped representation.
        const bool reflectInside = i == 1 && flipInside;
        const bool reflectAfter = i == 1 && flipAfter;
        targets[i]->ReplaceRangeShifted(sources[i], start, stop, float(inside[i]), float(after[i]), reflectInside,
                                        reflectAfter, keepRange, fill, offset);
    }
}

void ZFCurveFilterUnroll::PasteEuler(int order, ZFCurve* const targets[3], const ZFCurve* const sources[3],
                                     QelTime start, QelTime stop)
{
    double a[3] = {0.0, 0.0, 0.0}, b[3] = {0.0, 0.0, 0.0}, f[3] = {0.0, 0.0, 0.0}, d[3] = {0.0, 0.0, 0.0};
    bool keyBefore = false;
    for (int i = 0; i < 3; ++i) {
        if (targets[i]) {
            a[i] = targets[i]->Evaluate(start);
            b[i] = targets[i]->Evaluate(stop);
            if (targets[i]->FindKeyIndex(start) > 0.0) keyBefore = true;
        }
        if (sources[i]) {
            f[i] = sources[i]->Evaluate(start);
            d[i] = sources[i]->Evaluate(stop);
        }
    }
    PasteEuler(order, targets, sources, a, b, f, d, keyBefore, start, stop, false, true, QelTime(0));
}
