// The key synchronizer ("FCurve Key Synchronizer") at both filter levels: every time at which one
// of a set of curves has a key inside the span becomes a key time of every curve, keyed on the
// curve's existing shape with the value the curve had there before, so no curve changes shape.
// Each pass looks for a key time strictly after the previous key time plus one tick, so a key one
// tick after another curve's key is not copied. The core filter handles at most kMaxCurves curves.
#pragma once

#include "sdk/animation/QelAnimCurveFilter.h"
#include "sdk/animation/ZFCurveFilter.h"

class QelAnimCurveFilterKeySync : public QelAnimCurveFilter {
public:
    QelAnimCurveFilterKeySync() = default;

    const char* GetName() const override { return "FCurve Key Synchronizer"; }
    // One curve never needs synchronising.
    bool NeedApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    // False for fewer than two curves (status untouched); otherwise the status is cleared and the
    // answer is true, with a code-1 note saying why, when key counts or key times differ.
    bool NeedApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
    // Nothing to do on one curve: true.
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    // Clears the status; false with "No key were changed by filter" for fewer than two curves.
    bool ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
};

class ZFCurveFilterKeySync : public ZFCurveFilter {
public:
    static constexpr int kMaxCurves = 20;

    ZFCurveFilterKeySync() : ZFCurveFilter("FCurve Key Synchronizer") {}

    bool NeedApply(ZFCurve* curve) override;
    bool NeedApply(ZFCurve** curves, int count) override;
    // On the curves of the node's children; a node with kMaxCurves children or more is refused.
    bool NeedApply(ZFCurveNode* node, bool recursive) override;
    // Reports "No keys were changed by filter": false.
    bool Apply(ZFCurve* curve) override;
    // False for fewer than two curves or more than kMaxCurves, nothing changed.
    bool Apply(ZFCurve** curves, int count) override;
    // On the curves of the node's children (children without a curve are skipped).
    bool Apply(ZFCurveNode* node, bool recursive) override;
};
