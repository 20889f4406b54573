#include "sdk/animation/QelAnimCurveFilterKeySync.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelArray.h"
#include "sdk/object/QelStatus.h"

#include <cmath>

namespace {

constexpr const char* kKeySyncNothingChanged = "No key were changed by filter";
constexpr const char* kKeySyncCoreNothingChanged = "No keys were changed by filter";
constexpr const char* kKeySyncCountDiffers = "Key count is different in the Curves to be filtered";
constexpr const char* kKeySyncNotSynchronized = "Keys are not synchronized";
constexpr const char* kKeySyncTooMany = "Curve count is too high. No support above 20 curves";

// The curve operations the synchronisation needs, for public and core curves alike. The keys
// themselves are rewritten on the core in both cases.
struct KeySyncOps {
    static int Count(const QelAnimCurve* c) { return c->KeyGetCount(); }
    static int Count(const ZFCurve* c) { return c->GetKeyCount(); }
    static QelTime Time(const QelAnimCurve* c, int i) { return c->KeyGetTime(i); }
    static QelTime Time(const ZFCurve* c, int i) { return c->GetKeyTime(i); }
    static double Find(const ZFCurve* c, QelTime t, int* hint) { return c->FindKeyIndex(t, hint); }
    static void Begin(QelAnimCurve* c) { c->KeyModifyBegin(); }
    static void Begin(ZFCurve* c) { c->BeginChanges(); }
    static void End(QelAnimCurve* c) { c->KeyModifyEnd(); }
    static void End(ZFCurve* c) { c->EndChanges(); }
    // QelAnimCurveZFCurve is the only implementation of the public curve; handing its core out
    // also pushes the curve's extrapolation into it.
    static ZFCurve* Core(QelAnimCurve* c) { return static_cast<QelAnimCurveZFCurve*>(c)->GetZFCurve(); }
    static ZFCurve* Core(ZFCurve* c) { return c; }
};

// Keys of the source kept after an insertion point while a curve is refilled. An insertion between
// two keys reads and writes only those keys and their own neighbours, so a few following keys
// stand for the rest of the curve without the insertion having to shift it.
constexpr int kKeySyncLookahead = 4;

enum KeySyncState { kKeySyncSynchronized, kKeySyncCountsDiffer, kKeySyncTimesDiffer };

// curves[0] is not null; null entries after it are skipped.
template <class Curve>
KeySyncState KeySyncCompare(Curve* const* curves, int count)
{
    const int keys = KeySyncOps::Count(curves[0]);
    for (int c = 1; c < count; ++c)
        if (curves[c] && KeySyncOps::Count(curves[c]) != keys) return kKeySyncCountsDiffer;
    for (int j = 0; j < keys; ++j) {
        const QelTime time = KeySyncOps::Time(curves[0], j);
        for (int c = 1; c < count; ++c)
            if (curves[c] && KeySyncOps::Time(curves[c], j) != time) return kKeySyncTimesDiffer;
    }
    return kKeySyncSynchronized;
}

// The first key time of the curve strictly after t; false when none. A key exactly at t (one
// tick after the previous pass's time) is passed over, but the keys after it still count.
template <class Curve>
bool KeySyncNextTime(const Curve* curve, QelTime t, int* hint, QelTime& next)
{
    const int n = KeySyncOps::Count(curve);
    if (n <= 0) return false;
    int i = 0;
    if (t.Get() > QelTime::kMinusInfinite) {
        const double index = std::ceil(KeySyncOps::Find(curve, t, hint));
        i = index > double(n - 1) ? n - 1 : (index > 0.0 ? int(index) : 0);
        // Past a key exactly at t, and past the key before t when a fraction too small for the
        // double index rounded down onto it.
        if (KeySyncOps::Time(curve, i) <= t && i < n - 1) ++i;
    }
    next = KeySyncOps::Time(curve, i);
    return next > t;
}

// The times every curve receives: the key times of the untouched copies inside the span, each
// search starting one tick after the previous time. False when the list cannot grow.
bool KeySyncMergedTimes(ZFCurve* const* copies, int count, QelTime start, QelTime stop, int* hints,
                        QelArray<QelTime>& times)
{
    // start - 1 cannot overflow: start is above the lowest value here.
    QelTime t = start.Get() > QelTime::kMinusInfinite ? QelTime(start.Get() - 1) : QelTime(QelTime::kMinusInfinite);
    while (t < stop) {
        bool found = false;
        QelTime next;
        for (int c = 0; c < count; ++c) {
            QelTime candidate;
            if (KeySyncNextTime(copies[c], t, &hints[c], candidate) && (!found || candidate < next)) {
                next = candidate;
                found = true;
            }
        }
        if (!found || next > stop) break;
        if (times.Add(next) < 0) return false;
        if (next >= stop) break; // also keeps next + 1 below the largest time
        t = QelTime(next.Get() + 1);
    }
    return true;
}

// One merged time on one curve: a key on the curve's current shape, valued from the copy.
void KeySyncInsert(ZFCurve* curve, const ZFCurve* copy, QelTime t, int* hint, int* copyHint)
{
    const float value = copy->Evaluate(t, copyHint);
    const int index = curve->InsertKey(t, hint);
    // An insertion that could not get an attribute leaves no key at t to write.
    if (index >= 0 && index < curve->GetKeyCount() && curve->GetKeyTime(index) == t) curve->PutKeyValue(index, value);
}

// Whether some merged time is not a key time of the copy.
bool KeySyncNeedsKeys(const ZFCurve* copy, const QelTime* times, int count)
{
    const int n = copy->GetKeyCount();
    int i = 0;
    for (int j = 0; j < count; ++j) {
        while (i < n && copy->GetKeyTime(i) < times[j]) ++i;
        if (i == n || copy->GetKeyTime(i) != times[j]) return true;
    }
    return false;
}

// Refills an emptied curve that has room for every key: the source's keys in order, each merged
// time inserted once the keys up to it and a few after it are in, so the keys, values and
// tangents are those of inserting the times one by one into the whole curve.
void KeySyncRefill(ZFCurve* curve, const ZFCurve* source, const ZFCurve* copy, const QelTime* times, int count,
                   int* copyHint)
{
    const int m = source->GetKeyCount();
    int appended = 0, after = 0, hint = -1;
    for (int j = 0; j < count; ++j) {
        const QelTime t = times[j];
        while (after < m && source->GetKeyTime(after) <= t) ++after;
        const int wanted = m - after > kKeySyncLookahead ? after + kKeySyncLookahead : m;
        for (; appended < wanted; ++appended) curve->AppendKeyFrom(source->GetKeyTime(appended), source, appended);
        KeySyncInsert(curve, copy, t, &hint, copyHint);
    }
    for (; appended < m; ++appended) curve->AppendKeyFrom(source->GetKeyTime(appended), source, appended);
}

// The synchronisation proper. hints holds 2 * count ints; work holds 3 * count pointers (cores,
// untouched copies, refill sources). The copies and every curve's key storage are secured before
// the first curve changes: false, with the curves as they were, when they cannot be. (A key whose
// attribute record is refused later is left out, as a single insertion would leave it.)
template <class Curve>
bool KeySyncRun(Curve* const* curves, int count, QelTime start, QelTime stop, int* hints, ZFCurve** work)
{
    ZFCurve** cores = work;
    ZFCurve** copies = work + count;
    ZFCurve** sources = work + 2 * count;
    for (int c = 0; c < 3 * count; ++c) work[c] = nullptr;
    for (int c = 0; c < 2 * count; ++c) hints[c] = -1;
    int* copyHints = hints + count;

    bool ready = true;
    int begun = 0;
    for (; begun < count && ready; ++begun) {
        KeySyncOps::Begin(curves[begun]);
        cores[begun] = KeySyncOps::Core(curves[begun]);
        copies[begun] =
            cores[begun] ? cores[begun]->Duplicate(QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite)) : nullptr;
        ready = copies[begun] != nullptr;
    }
    QelArray<QelTime> times;
    if (ready) ready = KeySyncMergedTimes(copies, count, start, stop, hints, times);
    const int t = times.GetCount();

    // Curves lacking a merged time are refilled: room for every key first, and when the first
    // time precedes every key its insertion reads the extrapolation, which may span the whole
    // curve, so it is made on a full copy that then serves as the source.
    for (int c = 0; c < count && ready && t > 0; ++c) {
        if (!KeySyncNeedsKeys(copies[c], times.GetArray(), t)) continue;
        const int64_t room = int64_t(copies[c]->GetKeyCount()) + t;
        ready = room <= INT32_MAX && cores[c]->GrowStorage(int(room), false);
        sources[c] = copies[c];
        if (ready && copies[c]->GetKeyCount() > 0 && times[0] < copies[c]->GetKeyTime(0)) {
            sources[c] = copies[c]->Duplicate(QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite));
            ready = sources[c] != nullptr;
            if (ready) {
                int hint = -1, copyHint = -1;
                sources[c]->ClearCachedValue();
                KeySyncInsert(sources[c], copies[c], times[0], &hint, &copyHint);
            }
        }
    }

    for (int c = 0; c < count && ready; ++c) {
        if (!sources[c]) {
            // Every time is a key already: only the values are written again.
            int hint = -1;
            for (int j = 0; j < t; ++j) KeySyncInsert(cores[c], copies[c], times[j], &hint, &copyHints[c]);
            continue;
        }
        const int first = sources[c] == copies[c] ? 0 : 1;
        // Cannot fail: the room exists. The copy keeps the attribute records alive.
        cores[c]->GrowStorage(copies[c]->GetKeyCount() + t, true);
        KeySyncRefill(cores[c], sources[c], copies[c], times.GetArray() + first, t - first, &copyHints[c]);
    }

    for (int c = 0; c < begun; ++c) {
        KeySyncOps::End(curves[c]);
        if (sources[c] && sources[c] != copies[c]) ZFCurve::Destroy(sources[c]);
        if (copies[c]) ZFCurve::Destroy(copies[c]);
    }
    return ready;
}

// The non-null curves of an array.
void KeySyncGather(QelAnimCurve** curves, int count, QelArray<QelAnimCurve*>& out)
{
    if (!curves) return;
    for (int i = 0; i < count; ++i)
        if (curves[i]) out.Add(curves[i]);
}

// The curves of the node's children, in order, at most kMaxCurves; how many there are in all.
int KeySyncChildCurves(const ZFCurveNode* node, ZFCurve** curves)
{
    int found = 0;
    for (int i = 0, n = node->GetCount(); i < n; ++i) {
        const ZFCurveNode* child = node->Get(i);
        ZFCurve* curve = child ? child->GetCurve() : nullptr;
        if (!curve) continue;
        if (found < ZFCurveFilterKeySync::kMaxCurves) curves[found] = curve;
        ++found;
    }
    return found;
}

} // namespace

// ---- Public level -------------------------------------------------------------------------------

bool QelAnimCurveFilterKeySync::NeedApplyToCurve(QelAnimCurve*, QelStatus*) { return false; }

bool QelAnimCurveFilterKeySync::NeedApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status)
{
    QelArray<QelAnimCurve*> list;
    KeySyncGather(curves, count, list);
    if (list.GetCount() <= 1) return false;
    if (status) status->Clear();
    switch (KeySyncCompare(list.GetArray(), list.GetCount())) {
    case kKeySyncCountsDiffer:
        ReportFailure(status, kKeySyncCountDiffers);
        return true;
    case kKeySyncTimesDiffer:
        ReportFailure(status, kKeySyncNotSynchronized);
        return true;
    case kKeySyncSynchronized: break;
    }
    return false;
}

bool QelAnimCurveFilterKeySync::ApplyToCurve(QelAnimCurve*, QelStatus*) { return true; }

bool QelAnimCurveFilterKeySync::ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status)
{
    if (status) status->Clear();
    QelArray<QelAnimCurve*> list;
    KeySyncGather(curves, count, list);
    const int n = list.GetCount();
    QelArray<int> hints;
    QelArray<ZFCurve*> work;
    if (n <= 1 || !hints.Resize(2 * n) || !work.Resize(3 * n) ||
        !KeySyncRun(list.GetArray(), n, mStart, mStop, hints.GetArray(), work.GetArray())) {
        ReportFailure(status, kKeySyncNothingChanged);
        return false;
    }
    return true;
}

// ---- Core level -----------------------------------------------------------------------------------

bool ZFCurveFilterKeySync::NeedApply(ZFCurve*) { return false; }

bool ZFCurveFilterKeySync::NeedApply(ZFCurve** curves, int count)
{
    if (!curves) return false;
    int first = 0;
    while (first < count && !curves[first]) ++first;
    if (first >= count) return false;
    const KeySyncState state = KeySyncCompare(curves + first, count - first);
    if (state == kKeySyncCountsDiffer) return true;
    if (KeySyncOps::Count(curves[first]) == 0) return false;
    return state == kKeySyncTimesDiffer;
}

bool ZFCurveFilterKeySync::NeedApply(ZFCurveNode* node, bool)
{
    if (!node) return false;
    if (node->GetCount() >= kMaxCurves) {
        ReportFailure(kKeySyncTooMany);
        return false;
    }
    ZFCurve* curves[kMaxCurves];
    const int n = KeySyncChildCurves(node, curves);
    return NeedApply(curves, n);
}

bool ZFCurveFilterKeySync::Apply(ZFCurve*)
{
    ReportFailure(kKeySyncCoreNothingChanged);
    return false;
}

bool ZFCurveFilterKeySync::Apply(ZFCurve** curves, int count)
{
    ZFCurve* list[kMaxCurves];
    int n = 0;
    for (int i = 0; curves && i < count; ++i) {
        if (!curves[i]) continue;
        // The storage is fixed: refuse rather than write past it.
        if (n == kMaxCurves) {
            ReportFailure(kKeySyncTooMany);
            return false;
        }
        list[n++] = curves[i];
    }
    int hints[2 * kMaxCurves];
    ZFCurve* work[3 * kMaxCurves];
    if (n < 2 || !KeySyncRun(list, n, mStart, mStop, hints, work)) {
        ReportFailure(kKeySyncNothingChanged);
        return false;
    }
    return true;
}

bool ZFCurveFilterKeySync::Apply(ZFCurveNode* node, bool)
{
    if (!node) return false;
    ZFCurve* curves[kMaxCurves];
    const int n = KeySyncChildCurves(node, curves);
    if (n > kMaxCurves) {
        ReportFailure(kKeySyncTooMany);
        return false;
    }
    return Apply(curves, n);
}
