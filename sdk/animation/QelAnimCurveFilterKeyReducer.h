// QelAnimCurveFilterKeyReducer ("Bezier Fit/Key Reducer"): replaces the keys of a curve inside the
// filter's span by as few cubic keys as reproduce every original key of the span within the
// precision. The fit starts from the two keys enclosing the span and adds back, by subdivision, the
// original key that deviates most until each range is close enough; it only ever keeps keys of the
// source, with their own slopes, so it stops after at most one pass per source key. Keys outside
// the span are merged back unchanged. With synchronize keys the reduced curves get common key
// times afterwards.
#pragma once

#include "sdk/animation/QelAnimCurveFilter.h"

class QelAnimCurveFilterKeyReducer : public QelAnimCurveFilter {
public:
    QelAnimCurveFilterKeyReducer() = default;

    const char* GetName() const override { return "Bezier Fit/Key Reducer"; }
    // Clears the status; false, curve unchanged, with fewer than two keys or an empty span.
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status = nullptr) override;
    // False for count <= 0. Reduces each curve (no status); with synchronize keys and more than one
    // curve, the key synchronizer's result with the caller's status.
    bool ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status = nullptr) override;
    void Reset() override;

    double GetPrecision() const { return mPrecision; }
    void SetPrecision(double precision) { mPrecision = precision; }
    bool GetSynchronizeKeys() const { return mSynchronizeKeys; }
    void SetSynchronizeKeys(bool on) { mSynchronizeKeys = on; }

private:
    double mPrecision = 1.0;
    bool mSynchronizeKeys = false;
};
