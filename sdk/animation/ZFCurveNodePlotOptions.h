// Options of layer plotting (ZFCurveNode::PlotLayers): the key reduction that keeps keys at the
// source key times only and makes them follow the full sampling, and the interval and period of a
// plot. The constructors set the defaults.
#pragma once

#include "sdk/core/QelTime.h"

#include <cstdint>

class ZFCurve;

struct ZFCurveNodePlotReduction {
    static constexpr int64_t kDefaultProbeOffset = 384884650; // 1/120 s

    bool mEnabled = false;
    // Slopes of the reduced keys taken from the sampled curves.
    bool mMatchTangents = true;
    // Slope difference (value units per second) above which a slope is replaced.
    double mTangentTolerance = 1.0;
    // Offset of the extra samples around each source key time, and of the slope probes.
    QelTime mProbeOffset = QelTime(kDefaultProbeOffset);
    // Keys inserted where the reduced curve strays from the sampled one.
    bool mRefine = true;
    double mRefineTolerance = 0.25;
    bool mMatchInsertedTangents = true;
    // Parts each key interval is divided into while refining.
    int32_t mSubdivisions = 2;
    bool mReserved = true; // not consulted by plotting
    // Every sample plotted even with reduction on.
    bool mKeepSamples = false;

    ZFCurveNodePlotReduction() = default;
};

struct ZFCurveNodePlotOptions {
    QelTime mStart = QelTime(QelTime::kMinusInfinite);
    QelTime mStop = QelTime(QelTime::kInfinite);
    QelTime mPeriod = QelTime(1539538600); // 1/30 s
    ZFCurveNodePlotReduction mReduction;

    ZFCurveNodePlotOptions() = default;
};

// A source key cursor of reduced plotting: a channel's curve and the index of its next key.
struct ZFCurveNodeKeyCursor {
    ZFCurve* mCurve = nullptr;
    int32_t mNextKey = 0;
    int32_t mChannel = 0;
};
