// The gimbal killer ("Gimble Killer") at both filter levels: between two keys of an Euler rotation
// whose angle triples are too far apart, it inserts keys along the shortest rotation from one to
// the other, so interpolating the three angle curves no longer swings through a gimbal flip. The
// rotation at the original key times is kept (each key only takes its nearest equivalent triple);
// inserted keys are never closer than 1/1200 s to the previous one. The result replaces the span
// of the curves (with continuity offsets after an Euler rotation node). Failures leave the curves
// unchanged.
#pragma once

#include "sdk/animation/QelAnimCurveFilter.h"
#include "sdk/animation/ZFCurveFilter.h"

class QelAnimCurveFilterGimbleKiller : public QelAnimCurveFilter {
public:
    QelAnimCurveFilterGimbleKiller() = default;

    const char* GetName() const override { return "Gimble Killer"; }
    // A rotation needs its curves together: the single-curve, object and stack forms refuse.
    bool NeedApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    bool NeedApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool NeedApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    bool ApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool ApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr) override;
    // count == 3; the status is not touched.
    bool NeedApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
    // An animated rotation node with three channel curves, or a quaternion node with four.
    bool NeedApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr) override;
    // The node checks, then the filter on the channels' first curves in the node's rotation order.
    bool ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr) override;
    // Three curves (four after a quaternion node): X, Y, Z Euler angles in degrees.
    bool ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
    // Layer type 0, synchronize keys on, unbounded span; the rotation order stays.
    void Reset() override;

    bool GetSynchronizeKeys() const { return mSynchronizeKeys; }
    void SetSynchronizeKeys(bool on) { mSynchronizeKeys = on; }
    // What the last curve node applied to (or checked) recorded.
    int GetRotationOrder() const { return mRotationOrder; }
    int GetLayerType() const { return mLayerType; }

private:
    bool CheckNode(QelAnimCurveNode* node, bool apply, QelAnimCurve* curves[4], int& count, QelStatus* status);

    int mRotationOrder = 0;
    bool mSynchronizeKeys = true;
    int mLayerType = 0;
};

class ZFCurveFilterGimbleKiller : public ZFCurveFilter {
public:
    ZFCurveFilterGimbleKiller() : ZFCurveFilter("Gimble Killer") {}

    using ZFCurveFilter::NeedApply;
    // "Need 3 ZFCurve to apply a gimble killer filter": false.
    bool Apply(ZFCurve* curve) override;
    // Three curves X, Y, Z in rotation order XYZ, lent to a temporary rotation node.
    bool Apply(ZFCurve** curves, int count) override;
    // An Euler rotation node (layer type 2) with three children, in the node's rotation order.
    bool Apply(ZFCurveNode* node, bool recursive) override;
    void Reset() override;

    bool GetSynchronizeKeys() const { return mSynchronizeKeys; }
    void SetSynchronizeKeys(bool on) { mSynchronizeKeys = on; }

private:
    bool mSynchronizeKeys = true;
};
