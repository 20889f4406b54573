// ZFCurveNodeSnapshot: the cache state of a curve-node tree saved by ZFCurveNode::SaveState and
// given back by ZFCurveNode::RestoreState, so interactive editing can try candidates and return.
// One record per node: the node's candidate cache, its curve's value cache and default value, one
// record per child (any number of children) and the record of the node's next layer. A record owns
// the records below it; Destroy frees the whole web without recursion.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"

#include <cstdint>

struct ZFCurveNodeSnapshot {
    int32_t mCacheState = 1;
    int32_t mCacheStatus = 1;
    double mCachedValues[4] = {0.0, 0.0, 0.0, 0.0};
    QelTime mCachedTime = QelTime(QelTime::kInfinite);
    bool mHasCurve = false;
    double mCurveCachedValue = 0.0;
    double mCurveDefaultValue = 0.0;
    QelTime mCurveCachedTime = QelTime(QelTime::kInfinite);
    QelArray<ZFCurveNodeSnapshot*> mChildren;
    ZFCurveNodeSnapshot* mNextLayer = nullptr;
    int32_t mLayerId = 0;

    // Null when memory runs out.
    static ZFCurveNodeSnapshot* Create();
    // Frees the record with its child and next-layer records; null does nothing.
    static void Destroy(ZFCurveNodeSnapshot* snapshot);
    // Frees the child and next-layer records, keeping this one.
    void ReleaseRecords();
};
