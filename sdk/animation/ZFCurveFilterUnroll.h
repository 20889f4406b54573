// ZFCurveFilterUnroll ("Unroll Filter"): removes the jumps of the three Euler angle curves of a
// rotation. Each key's triple becomes the equivalent triple (whole turns per angle, or the flipped
// representation) nearest the previous reference, so interpolation takes the short way. Works on a
// rotation curve-node tree (layer type 2 with "X", "Y", "Z" children carrying curves) or on three
// curves; the result is pasted back with continuity offsets so the keys around the span still
// join. The static members are the steps the public unroll and gimbal killer filters share:
// closest Euler step, quality measure, key unrolling and the Euler write-back.
#pragma once

#include "sdk/animation/ZFCurveFilter.h"

class ZFCurveFilterUnroll : public ZFCurveFilter {
public:
    // Precision and quality test from the curve-node core's unroll settings.
    ZFCurveFilterUnroll();

    // A single curve is never a rotation: "Works only on rotation CurveNodes".
    bool Apply(ZFCurve* curve) override;
    // Exactly three curves (X, Y, Z), unrolled in the filter's rotation order.
    bool Apply(ZFCurve** curves, int count) override;
    // An Euler rotation node, unrolled in the node's rotation order.
    bool Apply(ZFCurveNode* node, bool recursive) override;
    void Reset() override;

    double GetPrecision() const { return mPrecision; }
    void SetPrecision(double precision) { mPrecision = precision; }
    bool GetQualityTest() const { return mQualityTest; }
    void SetQualityTest(bool on) { mQualityTest = on; }

    // ---- Steps shared by the rotation filters --------------------------------------------------
    // The triple equivalent to v nearest p in the order (the spheric order copies v); true when
    // the flipped representation was taken.
    static bool ClosestStep(int order, const double v[3], const double p[3], double out[3]);
    // angle^2 / |n - p|^2, with angle the rotation from p to n (Euler XYZ, degrees) in degrees;
    // 100 when the two triples coincide.
    static double QualityMeasure(const double p[3], const double n[3]);
    // (flip, offset): the whole turns (plus a half turn per axis when flipped) that bring a next
    // to the reference b.
    static bool ContinuityOffset(int order, const double a[3], const double b[3], double offset[3]);

    // Called for each key the unrolling wrote in the flipped representation, with the key's index
    // in each curve (-1 where that curve has no key at the time).
    using FlipCallback = void (*)(const int keys[3], void* userData);
    struct UnrollSettings {
        int order = 0;
        bool qualityTest = false;
        double precision = 0.25;
        FlipCallback onFlip = nullptr;
        void* userData = nullptr;
    };
    // Unrolls keys first..last of curves[0] and the keys of the other two curves at the same
    // times, in place. The reference starts at (0, 0, 0), or at key first's own triple when first
    // is above 0; it follows each written triple (with the quality test, only those whose measure
    // reaches the precision).
    static void UnrollKeys(ZFCurve* const curves[3], int first, int last, const UnrollSettings& settings);
    // Whether UnrollKeys with the same arguments would write a value other than the key's own (to
    // the bit) or take a flipped representation; the curves are only read.
    static bool UnrollWouldChange(ZFCurve* const curves[3], int first, int last, const UnrollSettings& settings);
    // Whether the three curves hold as many keys at the same times, in strictly rising order:
    // key k of one curve is then key k of the others, for a search by time as well.
    static bool KeysAligned(const ZFCurve* const curves[3]);
    // Whether the curves are aligned (KeysAligned) and UnrollKeys over keys first..last would give
    // every key back to the bit, unflipped, but for -0 keys it turns to +0 (listed in zeros as
    // 3 * key + curve, at most kKeptZeros): each triple a plain step of less than a quarter turn
    // from the reference, with no gimbal angle and no whole-turn sizes. False only means the walk
    // must decide.
    static constexpr int kKeptZeros = 16;
    static bool KeysKept(const ZFCurve* const curves[3], int first, int last, const UnrollSettings& settings,
                         int zeros[kKeptZeros], int& zeroCount);
    // UnrollKeys on the curves themselves, writing only the keys whose value changes, for when a
    // write-back of unrolled copies would give the same keys. Refuses (false, the curves
    // untouched) when a curve has no key at one of curves[0]'s times in the span, when a key would
    // take the flipped representation, or when its value buffer cannot be had.
    // keptTried: UnrollKeptInPlace has already refused these arguments, so its pass is not repeated.
    static bool UnrollInPlace(ZFCurve* const curves[3], int first, int last, const UnrollSettings& settings,
                              bool keptTried = false);
    // The first step of UnrollInPlace alone: true, with only the -0 keys turned, when KeysKept
    // shows every key of a span of two or more would come back as it is (the curves are then
    // aligned); false, the curves untouched, otherwise.
    static bool UnrollKeptInPlace(ZFCurve* const curves[3], int first, int last, const UnrollSettings& settings);

    // Euler write-back: each target's span [start, stop] (moved by offset) is replaced by its
    // source's keys, the pasted keys shifted by the offset that joins them to the target before
    // the span (when a target has a key before it) and the target's keys after the span by the
    // one that joins them to the pasted keys; a flipped join mirrors the Y values. The triples are
    // the targets' values at start + offset and stop + offset and the sources' at start and stop.
    static void PasteEuler(int order, ZFCurve* const targets[3], const ZFCurve* const sources[3],
                           const double targetStart[3], const double targetStop[3], const double sourceStart[3],
                           const double sourceStop[3], bool keyBefore, QelTime start, QelTime stop, bool keepRange,
                           bool fill, QelTime offset);
    // The same with the triples evaluated on the curves themselves, keep range off, fill on and
    // no time offset.
    static void PasteEuler(int order, ZFCurve* const targets[3], const ZFCurve* const sources[3], QelTime start,
                           QelTime stop);

private:
    // The core algorithm on a checked Euler rotation node.
    bool UnrollNode(ZFCurveNode* node);

    double mPrecision = 0.25;
    bool mQualityTest = false;
    int mRotationOrder = 0;
};
