// Whole-curve services of the curve core: in-place resampling, interpolation conversion,
// interpolation and tangent-mode summaries, key-kind counts, recursive interpolation setting over
// a curve-node tree and the distance of a time from the keys. The resampling, merging and
// comparing members live on ZFCurve itself (ZFCurve.h); their bodies are in ZFCurveUtilities.cpp.
#pragma once

#include "sdk/core/QelTime.h"

#include <cstdint>

class ZFCurve;
class ZFCurveNode;
class QelStatus;

// Order of the counts filled by ZFCurveUtil::CountKeysByKind.
enum ZFCurveKeyKind : int {
    kZFCurveKeyKindConstant = 0,
    kZFCurveKeyKindLinear,
    kZFCurveKeyKindAuto,      // cubic 0x100
    kZFCurveKeyKindAutoBreak, // cubic 0x900
    kZFCurveKeyKindUser,      // cubic 0x400
    kZFCurveKeyKindUserBreak, // cubic 0xC00
    kZFCurveKeyKindTCB,       // cubic 0x200
    kZFCurveKeyKindCount
};

struct ZFCurveUtil {
    // The lowest and largest times stand for the first and the last key where an operation says so.
    static constexpr int64_t kLowestTime = INT64_MIN + 1;
    static constexpr int64_t kLargestTime = INT64_MAX;

    // Resamples [start, stop] of the curve at step into its own keys (see ZFCurve::ReplaceRange).
    static void ResampleInPlace(ZFCurve* curve, QelTime step, QelTime start, QelTime stop, bool align);
    // Copies source into destination with every key turned to interpolation / mode; returns it.
    static ZFCurve* ConvertInterpolation(const ZFCurve* source, ZFCurve* destination,
                                         uint32_t interpolation, uint32_t mode, QelTime step);
    // Or of the interpolation bits (0xE) / tangent kinds (0xF00) of every key; false with status
    // code 1 "No keys" for a curve without keys.
    static bool GetInterpolationUnion(uint32_t& mask, const ZFCurve* curve, QelStatus* status);
    static bool GetTangentModeUnion(uint32_t& mask, const ZFCurve* curve, QelStatus* status);
    // 1 once a union operation met keys that differ; 0 after a union call on a curve without keys.
    static int32_t GetMixedFlag();
    // counts[kZFCurveKeyKindCount]; zeroed first; keys of other kinds are not counted.
    static bool CountKeysByKind(const ZFCurve* curve, int32_t* counts);
    // Children first, then the node's own curve; returns the node.
    static ZFCurveNode* SetInterpolationRecursive(uint32_t interpolation, uint32_t mode, ZFCurveNode* node);
    // The curve must hold a key. First key time - time when before it, else 0.
    static QelTime GetTimeBeforeFirstKey(const ZFCurve* curve, QelTime time);
    // Last key time - time (negative) when after it, else 0.
    static QelTime GetTimeAfterLastKey(const ZFCurve* curve, QelTime time);
};
