// Plot key reduction: the reduced curves of a plot (keys at the source key times only) made to
// follow the sampled curves: key slopes from finite differences of the samples, and keys inserted
// where the reduced curve strays from the sampled one.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeWalk.h"

#include <cmath>

namespace {

// Intervals are not subdivided into steps of 1/120 s or less.
constexpr int64_t kReduceMinStep = 384884650;

double ReduceProbeSeconds(QelTime probe) { return double(probe.Get()) / double(QelTime::kTicksPerSecond); }

QelTime ReduceOffset(QelTime t, int64_t ticks)
{
    int64_t r = 0;
    if (__builtin_add_overflow(t.Get(), ticks, &r)) r = ticks > 0 ? QelTime::kInfinite : QelTime::kMinusInfinite;
    return QelTime(r);
}

} // namespace

void ZFCurveNode::MatchTangents(ZFCurveNode* reduced, ZFCurveNode* sampled, QelTime probe, double slopeTolerance)
{
    if (!reduced || !sampled || probe.Get() <= 0) return;
    ZFCurveNodeDepthGuard guard;
    if (!guard.ok) return;
    if (reduced->GetCount() != sampled->GetCount()) return;
    if (ZFCurve* r = reduced->GetCurve()) {
        if (ZFCurve* s = sampled->GetCurve())
            for (int k = 0; k < r->GetKeyCount(); ++k) MatchKeySlopes(k, r, s, probe, slopeTolerance);
        return;
    }
    for (int i = 0; i < reduced->GetCount(); ++i) MatchTangents(reduced->Get(i), sampled->Get(i), probe, slopeTolerance);
}

void ZFCurveNode::MatchKeySlopes(int index, ZFCurve* reduced, ZFCurve* sampled, QelTime probe, double slopeTolerance)
{
    if (!reduced || !sampled || probe.Get() <= 0) return;
    const int n = reduced->GetKeyCount();
    if (index < 0 || index >= n) return;
    const QelTime t = reduced->GetKeyTime(index);
    const double v = reduced->GetKeyValue(index);
    const double dt = ReduceProbeSeconds(probe);
    bool marked = false;
    double left = 0.0, right = 0.0;
    if (index > 0) {
        left = (v - sampled->Evaluate(ReduceOffset(t, -probe.Get()))) / dt;
        marked = std::fabs(left - reduced->GetLeftSlope(index)) > slopeTolerance;
    }
    if (index < n - 1) {
        right = (sampled->Evaluate(ReduceOffset(t, probe.Get())) - v) / dt;
        if (std::fabs(right - reduced->GetRightSlope(index)) > slopeTolerance) marked = true;
    }
    if (!marked) return;
    reduced->SetKeyTangentMode(index, ZFCurveKeyFlag::kTangentUserBreak, true);
    reduced->SetLeftSlope(index, float(left));
    reduced->SetRightSlope(index, float(right));
}

void ZFCurveNode::RefineKeys(ZFCurveNode* reduced, ZFCurveNode* sampled, double valueTolerance, int subdivisions,
                             bool matchInserted, QelTime probe, double slopeTolerance, bool keepChannelsInStep,
                             const QelArray<ZFCurve*>* otherReduced, const QelArray<ZFCurve*>* otherSampled)
{
    if (!reduced || !sampled || reduced->GetCount() != sampled->GetCount()) return;
    ZFCurveNodeDepthGuard guard;
    if (!guard.ok) return;
    if (ZFCurve* r = reduced->GetCurve()) {
        ZFCurve* s = sampled->GetCurve();
        if (!s) return;
        // Keys inserted by an interval raise the count: the walk goes on through them.
        for (int i = 1; i < r->GetKeyCount(); ++i)
            RefineInterval(r->GetKeyTime(i - 1), r->GetKeyTime(i), r, s, valueTolerance, subdivisions, matchInserted,
                           probe, slopeTolerance, keepChannelsInStep, otherReduced, otherSampled);
        return;
    }
    for (int i = 0; i < reduced->GetCount(); ++i) {
        QelArray<ZFCurve*> others, othersSampled;
        for (int j = 0; keepChannelsInStep && j < reduced->GetCount(); ++j) {
            if (reduced->Get(j) == reduced->Get(i)) continue;
            ZFCurve* r = reduced->Get(j)->GetCurve();
            ZFCurve* s = sampled->Get(j) ? sampled->Get(j)->GetCurve() : nullptr;
            if (!r || !s) continue;
            others.Add(r);
            othersSampled.Add(s);
        }
        RefineKeys(reduced->Get(i), sampled->Get(i), valueTolerance, subdivisions, matchInserted, probe, slopeTolerance,
                   keepChannelsInStep, &others, &othersSampled);
    }
}

void ZFCurveNode::RefineInterval(QelTime t0, QelTime t1, ZFCurve* reduced, ZFCurve* sampled, double valueTolerance,
                                 int subdivisions, bool matchInserted, QelTime probe, double slopeTolerance,
                                 bool keepChannelsInStep, const QelArray<ZFCurve*>* otherReduced,
                                 const QelArray<ZFCurve*>* otherSampled)
{
    if (t0 >= t1 || !reduced || !sampled || subdivisions <= 1) return;
    const int64_t step = int64_t((__int128(t1.Get()) - t0.Get()) / subdivisions);
    if (step <= kReduceMinStep) return;
    int reducedHint = 0, sampledHint = 0;
    for (int k = 0; k <= subdivisions - 2; ++k) {
        const QelTime a(int64_t(t0.Get() + __int128(k) * step));
        const QelTime b(int64_t(t0.Get() + __int128(k + 1) * step));
        const double sampledValue = sampled->Evaluate(b, &sampledHint);
        if (!(std::fabs(reduced->Evaluate(b, &reducedHint) - sampledValue) > valueTolerance)) continue;
        InsertReferenceKey(b, sampledValue, reduced, sampled, matchInserted, probe, slopeTolerance);
        if (keepChannelsInStep && otherReduced && otherSampled) {
            for (int i = 0; i < otherReduced->GetCount() && i < otherSampled->GetCount(); ++i) {
                ZFCurve* r = otherReduced->GetAt(i);
                ZFCurve* s = otherSampled->GetAt(i);
                if (r && s) InsertReferenceKey(b, s->Evaluate(b), r, s, matchInserted, probe, slopeTolerance);
            }
        }
        RefineInterval(a, b, reduced, sampled, valueTolerance, subdivisions, matchInserted, probe, slopeTolerance,
                       keepChannelsInStep, otherReduced, otherSampled);
        if (k == subdivisions - 2)
            RefineInterval(b, ReduceOffset(b, step), reduced, sampled, valueTolerance, subdivisions, matchInserted, probe,
                           slopeTolerance, keepChannelsInStep, otherReduced, otherSampled);
    }
}

void ZFCurveNode::InsertReferenceKey(QelTime time, double value, ZFCurve* reduced, ZFCurve* sampled, bool matchSlopes,
                                     QelTime probe, double slopeTolerance)
{
    if (!reduced) return;
    const int index = reduced->InsertKey(time);
    if (index < 0 || index >= reduced->GetKeyCount() || reduced->GetKeyTime(index) != time) return;
    reduced->PutKeyValue(index, float(value));
    if (matchSlopes) MatchKeySlopes(index, reduced, sampled, probe, slopeTolerance);
}
