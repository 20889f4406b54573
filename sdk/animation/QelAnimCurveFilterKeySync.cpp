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

// The curve operations the synchronisation needs, for public and core curves alike. The copy
// that keeps a curve's former shape is a core duplicate in both cases.
struct KeySyncOps {
    static int Count(const QelAnimCurve* c) { return c->KeyGetCount(); }
    static int Count(const ZFCurve* c) { return c->GetKeyCount(); }
    static QelTime Time(const QelAnimCurve* c, int i) { return c->KeyGetTime(i); }
    static QelTime Time(const ZFCurve* c, int i) { return c->GetKeyTime(i); }
    static double Find(const QelAnimCurve* c, QelTime t, int* hint) { return c->KeyFind(t, hint); }
    static double Find(const ZFCurve* c, QelTime t, int* hint) { return c->FindKeyIndex(t, hint); }
    static void Reserve(QelAnimCurve* c, int n) { c->ResizeKeyBuffer(n); }
    static void Reserve(ZFCurve* c, int n) { c->ReserveKeys(n, false); }
    static void Begin(QelAnimCurve* c) { c->KeyModifyBegin(); }
    static void Begin(ZFCurve* c) { c->BeginChanges(); }
    static void End(QelAnimCurve* c) { c->KeyModifyEnd(); }
    static void End(ZFCurve* c) { c->EndChanges(); }
    static ZFCurve* Copy(QelAnimCurve* c)
    {
        // QelAnimCurveZFCurve is the only implementation of the public curve.
        const ZFCurve* core = static_cast<QelAnimCurveZFCurve*>(c)->GetZFCurve();
        return core ? core->Duplicate(QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite)) : nullptr;
    }
    static ZFCurve* Copy(ZFCurve* c)
    {
        return c->Duplicate(QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite));
    }
    static int Insert(QelAnimCurve* c, QelTime t, int* hint) { return c->KeyInsert(t, hint); }
    static int Insert(ZFCurve* c, QelTime t, int* hint) { return c->InsertKey(t, hint); }
    static void SetValue(QelAnimCurve* c, int i, float v) { c->KeySetValue(i, v); }
    static void SetValue(ZFCurve* c, int i, float v) { c->PutKeyValue(i, v); }
};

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

// The synchronisation proper. hints and copyHints hold count ints, copies count pointers. False,
// with nothing changed, when a copy cannot be made.
template <class Curve>
bool KeySyncRun(Curve* const* curves, int count, QelTime start, QelTime stop, int* hints, int* copyHints,
                ZFCurve** copies)
{
    int most = 0;
    for (int c = 0; c < count; ++c) {
        hints[c] = copyHints[c] = -1;
        copies[c] = nullptr;
        if (KeySyncOps::Count(curves[c]) > most) most = KeySyncOps::Count(curves[c]);
    }
    bool copied = true;
    int begun = 0;
    for (; begun < count && copied; ++begun) {
        KeySyncOps::Reserve(curves[begun], most);
        KeySyncOps::Begin(curves[begun]);
        copies[begun] = KeySyncOps::Copy(curves[begun]);
        copied = copies[begun] != nullptr;
    }

    if (copied) {
        // start - 1 cannot overflow: start is above the lowest value here.
        QelTime t = start.Get() > QelTime::kMinusInfinite ? QelTime(start.Get() - 1) : QelTime(QelTime::kMinusInfinite);
        const QelTime s = stop;
        while (t < s) {
            bool found = false;
            QelTime next;
            for (int c = 0; c < count; ++c) {
                QelTime candidate;
                if (KeySyncNextTime(curves[c], t, &hints[c], candidate) && (!found || candidate < next)) {
                    next = candidate;
                    found = true;
                }
            }
            if (!found || next > s) break;
            t = next;
            for (int c = 0; c < count; ++c) {
                const float value = copies[c]->Evaluate(t, &copyHints[c]);
                const int index = KeySyncOps::Insert(curves[c], t, &hints[c]);
                // An insertion that could not grow the curve leaves no key at t to write.
                if (index >= 0 && index < KeySyncOps::Count(curves[c]) && KeySyncOps::Time(curves[c], index) == t)
                    KeySyncOps::SetValue(curves[c], index, value);
            }
            if (t >= s) break; // also keeps t + 1 below the largest time
            t = QelTime(t.Get() + 1);
        }
    }

    for (int c = 0; c < begun; ++c) {
        KeySyncOps::End(curves[c]);
        if (copies[c]) ZFCurve::Destroy(copies[c]);
        copies[c] = nullptr;
    }
    return copied;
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
        if (status) status->SetCodeAndMessage(kQelStatusFailure, kKeySyncCountDiffers);
        return true;
    case kKeySyncTimesDiffer:
        if (status) status->SetCodeAndMessage(kQelStatusFailure, kKeySyncNotSynchronized);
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
    QelArray<ZFCurve*> copies;
    if (n <= 1 || !hints.Resize(2 * n) || !copies.Resize(n) ||
        !KeySyncRun(list.GetArray(), n, mStart, mStop, hints.GetArray(), hints.GetArray() + n, copies.GetArray())) {
        if (status) status->SetCodeAndMessage(kQelStatusFailure, kKeySyncNothingChanged);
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
    int hints[kMaxCurves];
    int copyHints[kMaxCurves];
    ZFCurve* copies[kMaxCurves];
    if (n < 2 || !KeySyncRun(list, n, mStart, mStop, hints, copyHints, copies)) {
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
