// The constant key reducer ("Constant Key Reducer") at both filter levels: it removes the keys of
// flat stretches of a curve, keys that, with their two neighbours on each side inside the span,
// stay within a band of +-tolerance around the key's value and, when cubic, have flat automatic
// tangents. The scan runs from the last key of the span to the first, so removals never shift the
// indices still to visit. On a curve node the tolerance is the precision chosen from the node's
// name (rotation, scaling, translation or other). A curve whose every key is flat keeps its first
// key of the span (keep one key) or loses every key, its value surviving as the default value.
#pragma once

#include "sdk/animation/QelAnimCurveFilter.h"
#include "sdk/animation/ZFCurveFilter.h"

class QelIOSettings;

class QelAnimCurveFilterConstantKeyReducer : public QelAnimCurveFilter {
public:
    QelAnimCurveFilterConstantKeyReducer() = default;

    const char* GetName() const override { return "Constant Key Reducer"; }
    // Clears the status; false with "No key to be filtered" for a curve without keys.
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    // Whether ApplyToCurve would leave the curve without keys (every key of it in one flat run);
    // then the keys' value becomes the curve's default value.
    bool EmptiesCurve(QelAnimCurve* curve) const;
    // When EmptiesCurve holds, the reduction ApplyToCurve would make, with one pass over the keys
    // instead of two: true. Otherwise the curve is left as it is: false.
    bool EmptyCurve(QelAnimCurve* curve);
    // False, without touching the status, for a node that is not animated, uses a quaternion
    // interpolation or holds only constant keys; otherwise the curves are reduced with the
    // precision the node's name selects.
    bool ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr) override;
    void Reset() override;

    double GetTolerance() const { return mTolerance; }
    void SetTolerance(double tolerance) { mTolerance = tolerance; }
    bool GetKeepFirstAndLastKeys() const { return mKeepFirstAndLastKeys; }
    void SetKeepFirstAndLastKeys(bool on) { mKeepFirstAndLastKeys = on; }
    bool GetKeepOneKey() const { return mKeepOneKey; }
    void SetKeepOneKey(bool on) { mKeepOneKey = on; }
    void SetAutoTangentsOnly(bool autoTangentsOnly) { mAutoTangentsOnly = autoTangentsOnly; }
    void SetTranslationPrecision(double precision) { mTranslationPrecision = precision; }
    void SetRotationPrecision(double precision) { mRotationPrecision = precision; }
    void SetScalingPrecision(double precision) { mScalingPrecision = precision; }
    void SetOtherPrecision(double precision) { mOtherPrecision = precision; }
    double GetTranslationPrecision() const { return mTranslationPrecision; }
    double GetRotationPrecision() const { return mRotationPrecision; }
    double GetScalingPrecision() const { return mScalingPrecision; }
    double GetOtherPrecision() const { return mOtherPrecision; }
    // The four precisions of the export (or import) constant key reducer options; missing options
    // give 0.009 other, 0.00009 translation, 0.009 rotation and 0.004 scaling. The import form also
    // keeps one key of a constant curve.
    void SetPrecisionsFromIOSettings(bool isExport, const QelIOSettings* ioSettings);

private:
    // The single-precision constants widened to double.
    double mTolerance = double(0.009f);
    double mTranslationPrecision = double(0.00009f);
    double mRotationPrecision = double(0.009f);
    double mScalingPrecision = double(0.004f);
    double mOtherPrecision = double(0.009f);
    bool mKeepFirstAndLastKeys = false;
    bool mKeepOneKey = false;
    bool mAutoTangentsOnly = true;
};

class ZFCurveFilterConstantKeyReducer : public ZFCurveFilter {
public:
    ZFCurveFilterConstantKeyReducer() : ZFCurveFilter("Constant Key Reducer") {}

    using ZFCurveFilter::Apply;
    // False with "No key to be filtered" in the status for a curve without keys.
    bool Apply(ZFCurve* curve) override;
    // False for a null node, a quaternion interpolation or only constant keys; otherwise the tree's
    // curves are reduced with the precision the node's (or its parent's) name selects.
    bool Apply(ZFCurveNode* node, bool recursive) override;
    void Reset() override;

    double GetTolerance() const { return mTolerance; }
    void SetTolerance(double tolerance) { mTolerance = tolerance; }
    bool GetKeepFirstAndLastKeys() const { return mKeepFirstAndLastKeys; }
    void SetKeepFirstAndLastKeys(bool on) { mKeepFirstAndLastKeys = on; }
    bool GetKeepOneKey() const { return mKeepOneKey; }
    void SetKeepOneKey(bool on) { mKeepOneKey = on; }
    void SetAutoTangentsOnly(bool autoTangentsOnly) { mAutoTangentsOnly = autoTangentsOnly; }
    double GetTranslationPrecision() const { return mTranslationPrecision; }
    void SetTranslationPrecision(double precision) { mTranslationPrecision = precision; }
    double GetRotationPrecision() const { return mRotationPrecision; }
    void SetRotationPrecision(double precision) { mRotationPrecision = precision; }
    double GetScalingPrecision() const { return mScalingPrecision; }
    void SetScalingPrecision(double precision) { mScalingPrecision = precision; }
    double GetOtherPrecision() const { return mOtherPrecision; }
    void SetOtherPrecision(double precision) { mOtherPrecision = precision; }

private:
    double mTolerance = 0.009;
    double mTranslationPrecision = 0.00009;
    double mRotationPrecision = 0.009;
    double mScalingPrecision = 0.004;
    double mOtherPrecision = 0.009;
    bool mKeepFirstAndLastKeys = false;
    bool mKeepOneKey = false;
    bool mAutoTangentsOnly = true;
};
