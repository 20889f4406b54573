// ZFCurveFilter: base of the filters that rewrite core curves (ZFCurve) and curve-node trees
// (ZFCurveNode). Same shape as the public filters, with a name given at construction and a status
// of its own that every operation reports into (code 1 and a fixed English message on failure).
// A filter never owns the curves it works on. The tree walks use an explicit stack, so trees of
// any depth are safe: children first (when recursive), then the node's own curve. A subclass that
// overrides one form of NeedApply or Apply brings the others back with a using-declaration.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"
#include "sdk/object/QelStatus.h"

class ZFCurve;
class ZFCurveNode;

class ZFCurveFilter {
public:
    explicit ZFCurveFilter(const char* name) : mName(name) {}
    virtual ~ZFCurveFilter() = default;
    ZFCurveFilter(const ZFCurveFilter&) = default;
    ZFCurveFilter& operator=(const ZFCurveFilter&) = default;

    // Whether the filter would change the curves. The base answers true; the array and node forms
    // ask every curve in order and still answer true.
    virtual bool NeedApply(ZFCurve* curve);
    virtual bool NeedApply(ZFCurve** curves, int count);
    virtual bool NeedApply(ZFCurveNode* node, bool recursive);

    virtual bool Apply(ZFCurve* curve) = 0;
    // Apply on each non-null curve in order; true.
    virtual bool Apply(ZFCurve** curves, int count);
    // Apply on the children's curves first (when recursive), then the node's own curve; true
    // (false only for a null node).
    virtual bool Apply(ZFCurveNode* node, bool recursive);

    // Unbounded span and a cleared status; subclasses also restore their parameters.
    virtual void Reset();

    const char* GetName() const { return mName; }
    QelTime GetStart() const { return mStart; }
    void SetStart(QelTime start) { mStart = start; }
    QelTime GetStop() const { return mStop; }
    void SetStop(QelTime stop) { mStop = stop; }
    const QelStatus& GetStatus() const { return mStatus; }

    // The key range of the span on a curve: -1 without keys (or without curve); otherwise the
    // floor of the fractional key index at the later of start and the first key time (at least
    // 0), and that index at the earlier of stop and the last key time truncated towards zero (at
    // most n - 1): a stop between two keys yields the key before it.
    int GetStartKeyIndex(const ZFCurve& curve) const;
    int GetStopKeyIndex(const ZFCurve& curve) const;

protected:
    // The curves of the tree in the order of the node forms: children's subtrees first (when
    // recursive), then the node's own curve. False when memory ran out (curves then incomplete).
    static bool CollectCurves(ZFCurveNode* node, bool recursive, QelArray<ZFCurve*>& curves);

    // Lends three caller curves to a temporary rotation node ("R" with "X", "Y", "Z" children) in
    // the order and runs the node form of Apply on it; the curves stay the caller's. False with an
    // insufficient-memory status when the node can't be built.
    bool ApplyOnRotationCurves(ZFCurve* const curves[3], int order);
    // The curves of the node's "X", "Y" and "Z" descendants (null where a child or its curve is
    // missing).
    static void GetRotationCurves(const ZFCurveNode* node, ZFCurve* curves[3]);

    void ReportFailure(const char* message) { mStatus.SetCodeAndMessage(kQelStatusFailure, message); }

    const char* mName = nullptr;
    QelTime mStart = QelTime(QelTime::kMinusInfinite);
    QelTime mStop = QelTime(QelTime::kInfinite);
    QelStatus mStatus;
};
