// QelAnimCurveFilter: base of the filters that rewrite the keys of public animation curves. A
// filter is a plain object made on the caller's stack; it owns only its parameters, never the
// curves it works on. It works inside the span [start, stop] (unbounded by default: minus
// infinite to infinite). The gathering operations collect the curves of a curve node, of an
// object's animated properties in a stack, or of a whole stack, and end in ApplyToCurves /
// NeedApplyToCurves; a concrete filter supplies at least ApplyToCurve. A status pointer may be
// null; a filter that fails reports code 1 with a fixed English message.
#pragma once

#include "sdk/core/QelTime.h"

class QelAnimCurve;
class QelAnimCurveNode;
class QelAnimStack;
class QelObject;
class QelStatus;
class ZFCurve;

class QelAnimCurveFilter {
public:
    QelAnimCurveFilter() = default;
    virtual ~QelAnimCurveFilter() = default;
    QelAnimCurveFilter(const QelAnimCurveFilter&) = default;
    QelAnimCurveFilter& operator=(const QelAnimCurveFilter&) = default;

    // The display name; null for the base.
    virtual const char* GetName() const { return nullptr; }

    // Whether the filter would change the curves; the base answers true for one curve and, for the
    // gathered forms, true after asking every curve (their answers are not combined).
    virtual bool NeedApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr);
    virtual bool NeedApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr);
    // False for a curve node that is not animated (status untouched).
    virtual bool NeedApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr);
    // False for a null object or stack.
    virtual bool NeedApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr);
    // False for a null stack.
    virtual bool NeedApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr);

    virtual bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) = 0;
    // ApplyToCurve on each curve in order with the same status (a later report overwrites an
    // earlier one); true.
    virtual bool ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr);
    virtual bool ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr);
    virtual bool ApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr);
    virtual bool ApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr);

    // Every parameter back to its constructor value; the base restores the unbounded span.
    virtual void Reset();

    QelTime GetStart() const { return mStart; }
    void SetStart(QelTime start) { mStart = start; }
    QelTime GetStop() const { return mStop; }
    void SetStop(QelTime stop) { mStop = stop; }

    // The key range of the span on a curve: -1 without keys (or without curve); otherwise the
    // floor of the fractional key index at the later of start and the first key time (at least
    // 0), and the ceiling of the one at the earlier of stop and the last key time (at most n - 1),
    // so a span lying between two keys yields the two keys that enclose it.
    int GetStartKeyIndex(QelAnimCurve& curve) const;
    int GetStopKeyIndex(QelAnimCurve& curve) const;

    // The widest span: start the lowest time + 1, stop the highest time. Null does nothing.
    static void ClearTimeSpan(QelAnimCurveFilter* filter);
    // Stores the core of each non-null curve into zfCurves (room for count entries); how many.
    static int GetZFCurves(QelAnimCurve** curves, int count, ZFCurve** zfCurves);

protected:
    // Code 1 and the message on the caller's status, when there is one.
    static void ReportFailure(QelStatus* status, const char* message);

    QelTime mStart = QelTime(QelTime::kMinusInfinite);
    QelTime mStop = QelTime(QelTime::kInfinite);
};
