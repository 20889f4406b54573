// QelLegacyAnim: what the older native readers and writers (and the exporters that share their
// layout) need of the animation objects: whether objects and properties are animated, sharing one
// property's animation with another, merging the layers of legacy core trees into their base,
// splitting a stack into takes, and comparing and re-keying curves. Results follow the SDK's
// rules: null inputs give false or nothing; SplitTakes answers a code.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"

class QelAnimCurve;
class QelAnimLayer;
class QelAnimStack;
class QelObject;
class QelProperty;

// One take of a split: a stack of this name keeps the keys of start..stop (both included).
struct QelLegacyTake {
    const char* name = nullptr;
    QelTime start;
    QelTime stop;
};

class QelLegacyAnim {
public:
    // SplitTakes results.
    static constexpr int kSplitDone = 0;
    static constexpr int kSplitNothingToDo = 1;
    static constexpr int kSplitCreationFailed = 2;
    static constexpr int kSplitCurveNodeSkipped = 3;

    // Some animatable property has a curve node whose channel has a first curve with a key.
    static bool IsObjectAnimated(const QelObject* object);
    // The channel (null or "" for channel 0) of the property's first curve node has a first curve
    // with a key.
    static bool IsPropertyAnimated(const QelObject* object, const char* propertyName, const char* channelName);
    // In every layer of the stack where the source property has a curve node, the destination's
    // curve node (made when missing) gets the same curves on the same channels (shared, not copied).
    static void ShareAnimation(QelProperty& destination, const QelProperty& source, QelAnimStack* stack);
    // For each property of the object whose curve node in the layer has a layered core tree (as its
    // builder left it, not rebuilt): the
    // layers are plotted into the base curves over the keys of the tree's time warp (or its own),
    // at the process-wide plot period; then the rotation filter of the settings and, when asked by
    // the settings, the constant key reducer.
    static void MergeLayers(QelObject* object, QelAnimLayer* layer);
    // One stack per take in the container (appended to stacks), each with a copy of the source
    // stack's layers and curve nodes holding the keys within the take.
    static int SplitTakes(QelObject* container, const QelLegacyTake* takes, int count, QelAnimStack* source,
                          QelArray<QelAnimStack*>& stacks);

    // Default values, keys, interpolations, tangent modes and the values those modes use equal
    // within 2^-52; false for a null curve.
    static bool CurvesEqual(QelAnimCurve* a, QelAnimCurve* b);
    // The target's keys replaced by the source's values every period from start (a last key at
    // stop when the period does not divide the span and end is set), of the given interpolation and
    // tangent mode; nothing unless start < stop and period >= 1.
    static void RekeyInto(QelAnimCurve* source, QelAnimCurve* target, QelTime start, QelTime stop, QelTime period,
                          uint32_t interpolation, uint32_t tangentMode, bool end);
    // The same, each key taking the kind of the source key it falls on (user slopes from the source).
    static void RekeyKeepingTangents(QelAnimCurve* source, QelAnimCurve* target, QelTime start, QelTime stop,
                                     QelTime period, bool end);
    // The curve re-keyed every period from start to stop inclusive (the smallest and largest times
    // mean its first and last key); snap moves the start up to a multiple of the period.
    static void RekeyInPlace(QelAnimCurve* curve, QelTime period, QelTime start, QelTime stop, bool snap);
};
