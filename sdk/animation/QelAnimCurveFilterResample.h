// Four public curve filters that change a curve's sampling, its time axis or its values:
// - QelAnimCurveFilterResample ("FCurve Resample"): the keys inside the span become keys at a fixed
//   period (the stop included); the keys outside the span stay;
// - QelAnimCurveFilterTSS ("TimeShiftAndScaleFilter"): every key moves in time by the shift;
// - QelAnimCurveFilterScale ("Filter Scale"): key values of the span (and, on a curve node, the
//   channel values) are multiplied by the factor;
// - QelAnimCurveFilterScaleCompensate ("ScaleCompensate"): a child's scaling curve divided by its
//   parent's, sample by sample.
// A refused operation reports code 1 with a fixed message and leaves the curve as it was; every
// temporary curve is destroyed before an operation returns.
#pragma once

#include "sdk/animation/QelAnimCurveFilter.h"

class QelIOSettings;

class QelAnimCurveFilterResample : public QelAnimCurveFilter {
public:
    QelAnimCurveFilterResample();

    const char* GetName() const override { return "FCurve Resample"; }
    // "Bad period" for a period that is not positive, or so small that the samples of the span
    // would not fit a curve; "Bad interval" for an empty span or an open side without keys.
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    void Reset() override;

    bool GetStartOnPeriod() const { return mStartOnPeriod; }
    void SetStartOnPeriod(bool on) { mStartOnPeriod = on; }
    QelTime GetPeriod() const { return mPeriod; }
    void SetPeriod(QelTime period) { mPeriod = period; }
    bool GetKeepKeyTypes() const { return mKeepKeyTypes; }
    void SetKeepKeyTypes(bool on) { mKeepKeyTypes = on; }

private:
    // One frame of the global time mode.
    static QelTime DefaultPeriod();

    bool mStartOnPeriod = false;
    QelTime mPeriod;
    bool mKeepKeyTypes = false;
};

class QelAnimCurveFilterTSS : public QelAnimCurveFilter {
public:
    const char* GetName() const override { return "TimeShiftAndScaleFilter"; }
    // Refused when the shift is 0, the curve has no key, or a key would leave the time range.
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    // The gathered forms run the base bodies without passing the caller's status on.
    bool ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
    bool ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr) override;
    bool ApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status = nullptr) override;
    bool ApplyToStack(QelAnimStack* stack, QelStatus* status = nullptr) override;
    // The shift and the scale; the span is left as it is.
    void Reset() override
    {
        mShift = QelTime(0);
        mScale = 1.0;
    }

    QelTime GetShift() const { return mShift; }
    void SetShift(QelTime shift) { mShift = shift; }
    // Kept for the legacy readers that carry it with the shift; keys are only shifted.
    double GetScale() const { return mScale; }
    void SetScale(double scale) { mScale = scale; }

private:
    QelTime mShift = QelTime(0);
    double mScale = 1.0;
};

class QelAnimCurveFilterScale : public QelAnimCurveFilter {
public:
    const char* GetName() const override { return "Filter Scale"; }
    // Refused for a factor of exactly 0 or 1. A negative factor also negates the slopes of the
    // cubic user and auto keys of the span, so the curve keeps its shape mirrored.
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    // Every channel value is multiplied (also when the factor makes the curves refuse), then the
    // first curve of each channel is filtered; true when every curve was.
    bool ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status = nullptr) override;
    void Reset() override;

    double GetFactor() const { return mFactor; }
    void SetFactor(double factor) { mFactor = factor; }

private:
    double mFactor = 1.0;
};

class QelAnimCurveFilterScaleCompensate : public QelAnimCurveFilter {
public:
    const char* GetName() const override { return "ScaleCompensate"; }
    // Works only on a pair of curves: always "This filter only works on 2 curves".
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    // curves[0] the child's scaling curve, curves[1] the parent's. The child is resampled over the
    // keys of both at the sampling rate and each sample divided by the parent's value there (a
    // parent value within 1e-6 of 0 counts as 1e-6 of its sign; one within 1e-6 of 1 leaves the
    // sample alone).
    virtual bool ApplyWithIOSettings(QelAnimCurve** curves, int count, QelIOSettings* ioSettings,
                                     QelStatus* status = nullptr);
};
