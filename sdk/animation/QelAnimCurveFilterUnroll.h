// QelAnimCurveFilterUnroll ("Unroll Filter"): the public form of the rotation unroll filter. It
// works on exactly three curves (X, Y, Z Euler angles), given directly or as the first curves of
// the channels of a rotation curve node; a single curve, an object or a stack are refused. The
// filter remembers the rotation order and layer type of the last curve node it checked: after an
// Euler rotation node (layer type 2) the result is written back with continuity offsets,
// otherwise each curve's span is plainly replaced. Failures leave the curves unchanged.
#pragma once

#include "sdk/animation/QelAnimCurveFilter.h"

class QelAnimCurveFilterUnroll : public QelAnimCurveFilter {
public:
    // Precision and quality test from the curve-node core's unroll settings.
    QelAnimCurveFilterUnroll();

    const char* GetName() const override { return "Unroll Filter"; }
    bool NeedApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    // True for exactly three curves.
    bool NeedApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
    // True for an animated Euler rotation node with three keyed channels.
    bool NeedApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr) override;
    bool NeedApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool NeedApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    bool ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
    bool ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr) override;
    bool ApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool ApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr) override;
    void Reset() override;

    double GetPrecision() const { return mPrecision; }
    void SetPrecision(double precision) { mPrecision = precision; }
    bool GetQualityTest() const { return mQualityTest; }
    void SetQualityTest(bool on) { mQualityTest = on; }
    bool GetForceAutoTangents() const { return mForceAutoTangents; }
    void SetForceAutoTangents(bool on) { mForceAutoTangents = on; }
    void SetRotationOrder(int order) { mRotationOrder = order; }

private:
    // The node checks; with apply the node's rotation order is recorded. Fills the three curves.
    bool CheckNode(QelAnimCurveNode* node, bool apply, QelAnimCurve* curves[3], QelStatus* status);

    double mPrecision = 0.25;
    bool mQualityTest = false;
    bool mForceAutoTangents = false;
    int mRotationOrder = 0;
    int mLayerType = 0;
};
