// QelAnimCurveFilterMatrixConverter ("FCurve Matrix Converter"): re-expresses a node's translation,
// rotation and scaling animation when the matrices around those three components change (pivots,
// offsets, pre/post-rotation, rotation order). At every sample time the local matrix is composed
// from the source set and the animated values, then decomposed against the destination set into
// new values, written as keys; afterwards the rotation is unrolled and resampled and constant keys
// are removed. The filter works on nine curves (translation, rotation, scaling; X, Y, Z each) or on
// the three curve nodes that hold them.
//
// QelMatrixConverterSet: 13 matrix slots. A slot is "used" when the matrix last stored in it is
// not the identity (within 1e-6); once a slot is used the set is no longer all-identity until
// Reset. Slot 0 takes part in the composition whatever its flag.
#pragma once

#include "sdk/animation/QelAnimCurveFilter.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"
#include "sdk/scene/QelLimits.h"

class QelMatrixConverterSet {
public:
    static constexpr int kSlotCount = 13;

    QelMatrixConverterSet() { Reset(); }

    // A slot outside 0..12 is ignored.
    void SetMatrix(int slot, const QelAffineMatrix& matrix);
    // The identity for a slot outside 0..12.
    const QelAffineMatrix& GetMatrix(int slot) const;
    // True for an ignored slot (and for one outside 0..12).
    bool IsIdentity(int slot) const { return Valid(slot) ? mIdentity[slot] : true; }
    bool IsUsed(int slot) const { return !IsIdentity(slot); }
    bool IsAllIdentity() const { return mAllIdentity; }
    // The stored matrix when the slot is used, else the identity.
    QelAffineMatrix UsedOrIdentity(int slot) const;

    // Every slot back to the identity, every flag raised.
    void Reset();
    // All 13 stored matrices equal within 1e-6.
    bool Equals(const QelMatrixConverterSet& other) const;

    static bool Valid(int slot) { return slot >= 0 && slot < kSlotCount; }

private:
    QelAffineMatrix mMatrices[kSlotCount];
    bool mIdentity[kSlotCount];
    bool mAllIdentity = true;
};

// The static (unanimated) values converted along with the curves.
struct QelMatrixConverterValues {
    QelVector4 translation{0.0, 0.0, 0.0, 0.0};
    QelVector4 rotation{0.0, 0.0, 0.0, 0.0};
    QelVector4 scaling{1.0, 1.0, 1.0, 0.0};
};

class QelAnimCurveFilterMatrixConverter : public QelAnimCurveFilter {
public:
    // Curve order of the nine-curve forms.
    enum : int { kTranslationX, kTranslationY, kTranslationZ, kRotationX, kRotationY, kRotationZ,
                 kScalingX, kScalingY, kScalingZ, kCurveCount };

    QelAnimCurveFilterMatrixConverter() = default;
    ~QelAnimCurveFilterMatrixConverter() override = default;

    const char* GetName() const override { return "FCurve Matrix Converter"; }
    // Only the nine-curve and three-curve-node forms convert; the single curve, object and stack
    // forms answer false.
    bool NeedApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    bool NeedApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool NeedApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    bool ApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool ApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr) override;
    // Exactly nine curves ("9 curves required" otherwise), converted from the statics
    // translation 0, rotation 0, scaling 1; the converted statics are dropped.
    bool ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
    void Reset() override;

    // nodes: translation, rotation and scaling curve nodes. True when all three are given.
    virtual bool NeedApplyToCurveNodes(QelAnimCurveNode** nodes, QelStatus* status = nullptr);
    // Converts the nodes' nine curves and channel values, then unrolls and resamples the rotation,
    // reduces constant keys and removes the curves left without keys. False when nothing was
    // converted ("No key were changed by filter" when the two setups are the same).
    virtual bool ApplyToCurveNodes(QelAnimCurveNode** nodes, QelStatus* status = nullptr);

    // The nine curves with their statics, which are replaced by the converted ones. Refused with
    // "Bad period" when keys must be sampled and the period is not positive, and with "Too many
    // samples" when the samples would not fit a curve; the curves are then unchanged.
    bool ApplyToCurves(QelAnimCurve** curves, QelMatrixConverterValues& values, QelStatus* status = nullptr);

    // The local matrix from the source set and the values; raises convert translation when slot
    // 8, 11 or 12 of the source set is used.
    QelAffineMatrix Compose(const QelVector4& translation, const QelVector4& rotation, const QelVector4& scaling);
    // Values that the destination set composes back into the matrix; the rotation is in the
    // destination order.
    void Decompose(const QelAffineMatrix& matrix, QelVector4& translation, QelVector4& rotation,
                   QelVector4& scaling) const;

    // Source set (the pivot conversion fills it) and destination set.
    void SetMatrix(int slot, const QelAffineMatrix& matrix) { mSource.SetMatrix(slot, matrix); }
    const QelAffineMatrix& GetMatrix(int slot) const { return mSource.GetMatrix(slot); }
    void SetDestinationMatrix(int slot, const QelAffineMatrix& matrix) { mDestination.SetMatrix(slot, matrix); }
    const QelAffineMatrix& GetDestinationMatrix(int slot) const { return mDestination.GetMatrix(slot); }
    const QelMatrixConverterSet& GetSourceSet() const { return mSource; }
    const QelMatrixConverterSet& GetDestinationSet() const { return mDestination; }
    static bool SetsAreEqual(const QelMatrixConverterSet& a, const QelMatrixConverterSet& b) { return a.Equals(b); }

    void SetSourceRotationOrder(int order) { mSourceOrder = order; }
    int GetSourceRotationOrder() const { return mSourceOrder; }
    void SetDestinationRotationOrder(int order) { mDestinationOrder = order; }
    int GetDestinationRotationOrder() const { return mDestinationOrder; }

    // The sampling period; it must be positive for any keyed curve to be converted.
    void SetPeriod(QelTime period) { mPeriod = period; }
    QelTime GetPeriod() const { return mPeriod; }
    // Start on period (start truncated to a multiple of the period) and end at stop (last sample
    // exactly at the stop time).
    void SetConversionSwitches(bool startOnPeriod, bool endAtStop)
    {
        mStartOnPeriod = startOnPeriod;
        mEndAtStop = endAtStop;
    }
    bool GetStartOnPeriod() const { return mStartOnPeriod; }
    bool GetEndAtStop() const { return mEndAtStop; }
    void SetUnrollRotation(bool on) { mUnrollRotation = on; }
    bool GetUnrollRotation() const { return mUnrollRotation; }
    // Whether the constant key reducer runs on the nine curves after the conversion.
    void SetFilterFlag(bool on) { mReduceConstantKeys = on; }
    bool GetFilterFlag() const { return mReduceConstantKeys; }
    // Convert even when both setups are the same (a rotation order or interpolation changed).
    void SetOrderChange(bool on) { mForceConversion = on; }
    bool GetOrderChange() const { return mForceConversion; }
    // Whether translation curves are rewritten and translation limits applied; the composition
    // raises it when the source set moves the translation.
    void SetLimitReport(bool on) { mConvertTranslation = on; }
    bool GetLimitReport() const { return mConvertTranslation; }

    void SetTranslationLimits(const QelLimits& limits) { mTranslationLimits = limits; }
    void SetRotationLimits(const QelLimits& limits) { mRotationLimits = limits; }
    void SetScalingLimits(const QelLimits& limits) { mScalingLimits = limits; }

private:
    struct Sampler;

    QelVector4 LimitTranslation(const QelVector4& t) const;
    QelVector4 LimitRotation(const QelVector4& r) const { return mRotationLimits.Apply(r); }
    QelVector4 LimitScaling(const QelVector4& s) const;

    QelMatrixConverterSet mSource;
    QelMatrixConverterSet mDestination;
    QelTime mPeriod = QelTime(0);
    bool mStartOnPeriod = true;
    bool mUnrollRotation = true;
    bool mReduceConstantKeys = true;
    int mSourceOrder = 0;
    int mDestinationOrder = 0;
    bool mEndAtStop = true;
    bool mConvertTranslation = true;
    bool mForceConversion = false;
    QelLimits mTranslationLimits;
    QelLimits mRotationLimits;
    QelLimits mScalingLimits;
    // Set only for the length of one curve-node conversion.
    QelAnimCurveNode* mQuaternionNode = nullptr;
};
