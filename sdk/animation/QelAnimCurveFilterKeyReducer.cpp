#include "sdk/animation/QelAnimCurveFilterKeyReducer.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveFilterKeySync.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/core/QelArray.h"
#include "sdk/object/QelStatus.h"

#include <cmath>

namespace {

constexpr const char* kKeyReducerNoKey = "No key were changed by filter";
constexpr const char* kKeyReducerEmptySpan = "Invalid Time Span. No key were changed by filter";

// A working core curve, destroyed on every path.
struct KeyReducerTemporary {
    ZFCurve* curve = ZFCurve::Create();
    ~KeyReducerTemporary()
    {
        if (curve) ZFCurve::Destroy(curve);
    }
    KeyReducerTemporary() = default;
    KeyReducerTemporary(const KeyReducerTemporary&) = delete;
    KeyReducerTemporary& operator=(const KeyReducerTemporary&) = delete;
};

struct KeyReducerRange {
    int a;
    int b;
};

// Adds the source key k to the fit in the initial key state; its index, -1 when memory ran out.
int KeyReducerInsert(ZFCurve* fit, const ZFCurve* source, int k)
{
    ZFCurveKeyData initial;
    initial.mTime = source->GetKeyTime(k);
    initial.mValue = source->GetKeyValue(k);
    initial.mFlags = kZFCurveDefaultKeyFlags;
    initial.mData[2] = kZFCurveDefaultWeights;
    return fit->AddKeyData(initial.mTime, initial);
}

// Key j of the fit becomes source key k as a cubic key with neutral weights.
void KeyReducerSet(ZFCurve* fit, int j, const ZFCurve* source, int k, uint32_t mode, float rightSlope,
                   float nextLeftSlope)
{
    fit->SetKey(j, source->GetKeyTime(k), source->GetKeyValue(k), ZFCurveKeyFlag::kCubic, mode, rightSlope,
                nextLeftSlope, 0, kZFCurveOneThird, kZFCurveOneThird, 0.0f, 0.0f);
}

// The fit of source keys i0..i1 into the empty curve fit. Each pass either stops a range or adds a
// key strictly inside it and splits it, so there are fewer passes than source keys; the ranges are
// kept on an explicit stack (left part first) since dense curves can nest deeply.
bool KeyReducerFit(const ZFCurve* source, ZFCurve* fit, int i0, int i1, double precision)
{
    const int j0 = KeyReducerInsert(fit, source, i0);
    if (j0 < 0) return false;
    KeyReducerSet(fit, j0, source, i0, ZFCurveKeyFlag::kTangentUser, source->GetRightSlope(i0),
                  source->GetLeftSlope(i1));
    const int j1 = KeyReducerInsert(fit, source, i1);
    if (j1 < 0) return false;
    KeyReducerSet(fit, j1, source, i1, ZFCurveKeyFlag::kTangentAuto, 0.0f, 0.0f);
    const double limit = precision * precision;
    QelArray<KeyReducerRange> ranges;
    if (i1 - i0 >= 2 && ranges.Add(KeyReducerRange{i0, i1}) < 0) return false;
    int cursor = 0;
    auto deviation = [&](int k) {
        const float d = fit->Evaluate(source->GetKeyTime(k), &cursor) - source->GetKeyValue(k);
        return d * d;
    };
    while (ranges.GetCount() > 0) {
        const KeyReducerRange r = ranges.RemoveLast();
        int w = r.a;
        float worst = deviation(r.a);
        for (int k = r.a + 1; k < r.b; ++k) {
            const float e = deviation(k);
            if (e > worst) {
                worst = e;
                w = k;
            }
        }
        // NaN deviations never win nor pass the test; a worst key at the range's own start (its
        // value cannot be reproduced at all) would split nothing.
        if (!(double(worst) > limit) || w == r.a) continue;
        const float left = source->GetLeftSlope(w);
        const float right = source->GetRightSlope(w);
        const uint32_t mode = left == right ? ZFCurveKeyFlag::kTangentUser : ZFCurveKeyFlag::kTangentUserBreak;
        const int j = KeyReducerInsert(fit, source, w);
        if (j < 0) return false;
        // The key before the new one holds the left slope of the key after it: the new key takes
        // that over, and the key before gets the new key's own left slope.
        const ZFCurveKeyAttr* before = j > 0 ? fit->GetKeyAttr(j - 1) : nullptr;
        KeyReducerSet(fit, j, source, w, mode, right, before ? before->GetFloat(1) : 0.0f);
        if (before) fit->SetKeyAttrFloat(j - 1, 1, left);
        if (r.b - w >= 2 && ranges.Add(KeyReducerRange{w, r.b}) < 0) return false;
        if (w - r.a >= 2 && ranges.Add(KeyReducerRange{r.a, w}) < 0) return false;
    }
    return true;
}

} // namespace

bool QelAnimCurveFilterKeyReducer::ApplyToCurve(QelAnimCurve* curve, QelStatus* status)
{
    if (status) status->Clear();
    ZFCurve* core = nullptr;
    if (!curve || QelAnimCurveFilter::GetZFCurves(&curve, 1, &core) != 1 || core->GetKeyCount() < 2) {
        ReportFailure(status, kKeyReducerNoKey);
        return false;
    }
    const int n = core->GetKeyCount();
    const QelTime first = core->GetKeyTime(0);
    const QelTime last = core->GetKeyTime(n - 1);
    const QelTime s0 = mStart > first ? mStart : first;
    const QelTime s1 = mStop < last ? mStop : last;
    // Compared as ticks: a difference of open span ends would overflow.
    if (!(s1 > s0)) {
        ReportFailure(status, kKeyReducerEmptySpan);
        return false;
    }
    int cursor = 0;
    const double x0 = std::floor(core->FindKeyIndex(s0, &cursor));
    const double x1 = std::ceil(core->FindKeyIndex(s1, &cursor));
    const int i0 = x0 > 0.0 ? (x0 < double(n - 1) ? int(x0) : n - 1) : 0;
    const int i1 = x1 > 0.0 ? (x1 < double(n - 1) ? int(x1) : n - 1) : 0;
    if (i1 <= i0) {
        ReportFailure(status, kKeyReducerEmptySpan);
        return false;
    }

    KeyReducerTemporary fit;
    if (!fit.curve) return false;
    fit.curve->CopyFrom(core, false);
    if (!KeyReducerFit(core, fit.curve, i0, i1, mPrecision)) return false;

    KeyReducerTemporary whole;
    if (!whole.curve) return false;
    whole.curve->CopyFrom(core, true);
    if (whole.curve->GetKeyCount() != n) return false;
    whole.curve->MergeKeys(fit.curve, core);
    return true;
}

bool QelAnimCurveFilterKeyReducer::ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status)
{
    if (!curves || count <= 0) return false;
    const bool result = QelAnimCurveFilter::ApplyToCurves(curves, count, nullptr);
    if (!mSynchronizeKeys || count == 1) return result;
    QelAnimCurveFilterKeySync sync;
    sync.SetStart(mStart);
    sync.SetStop(mStop);
    return sync.ApplyToCurves(curves, count, status);
}

void QelAnimCurveFilterKeyReducer::Reset()
{
    QelAnimCurveFilter::Reset();
    mPrecision = 1.0;
    mSynchronizeKeys = false;
}
