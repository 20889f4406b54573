// What the native-file fuzz targets share for animation: in a block, the curve record (when the
// block holds "Default") and every "Channel" tree, read with a status, evaluated, read again into
// what the first read made, and layered trees merged as the legacy readers do. The curve pools
// must exist.
#pragma once

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include "fuzz/FuzzScratch.h"

#include <cstdint>

namespace FuzzAnimation {

inline void CheckCurve(ZFCurve* curve)
{
    FuzzCheck(curve->CheckStorage());
    for (int i = 1; i < curve->GetKeyCount(); ++i) FuzzCheck(curve->GetKeyTime(i) > curve->GetKeyTime(i - 1));
    for (int64_t t : {int64_t(0), QelTime::kTicksPerSecond, -QelTime::kTicksPerSecond}) curve->Evaluate(QelTime(t));
}

inline void CheckTree(ZFCurveNode* node)
{
    const int count = node->GetValueCount();
    double* values = static_cast<double*>(QelCalloc(size_t(count) + 1, sizeof(double)));
    FuzzCheck(values != nullptr);
    FuzzCheck(node->Evaluate(values, QelTime(0), nullptr, true) <= values + count);
    QelFree(values);
}

} // namespace FuzzAnimation

// A curve record (the block holds "Default") and "Channel" trees of the current block. Each is read
// a second time into what the first read made, as defaults are read before values.
inline void FuzzReadAnimation(QelNativeFile& file)
{
    QelStatus status;
    if (ZFCurve* curve = ZFCurve::CreateFromRecord(&file, false, true, &status)) {
        FuzzAnimation::CheckCurve(curve);
        file.RewindBlock();
        curve->ReadRecordIfPresent(&file, false, true, &status);
        FuzzAnimation::CheckCurve(curve);
        ZFCurve::Destroy(curve);
    }
    file.RewindBlock();
    QelArray<ZFCurveNode*> trees;
    while (ZFCurveNode* node = ZFCurveNode::ReadNewChannel(&file, false, true, &status)) {
        FuzzAnimation::CheckTree(node);
        // Layered trees are merged into their base layer over a short span of their keys.
        QelTime start, stop;
        node->GetKeyTimeSpan(start, stop);
        if (node->GetNextLayer() && start <= stop) {
            const QelTime period(1539538600);
            int64_t span = 0;
            const bool wide = __builtin_sub_overflow(stop.Get(), start.Get(), &span) || span > 64 * period.Get();
            const QelTime end(wide && start.Get() < QelTime::kInfinite - 64 * period.Get() ? start.Get() + 64 * period.Get()
                                                                                           : stop.Get());
            node->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, start, end, period, nullptr, nullptr, true,
                             nullptr);
        }
        FuzzCheck(trees.Add(node) >= 0);
    }
    file.RewindBlock();
    for (int i = 0; i < trees.GetCount(); ++i) {
        ZFCurveNode::ReadChannelInto(trees[i], &file, false, (i & 1) != 0, true, &status);
        FuzzAnimation::CheckTree(trees[i]);
    }
    file.RewindBlock();
    if (trees.GetCount() > 0) {
        ZFCurveNode::ReadLayerInfo(trees[0], &file, false, &status);
        FuzzAnimation::CheckTree(trees[0]);
    }
    for (int i = 0; i < trees.GetCount(); ++i) ZFCurveNode::Destroy(trees[i]);
}
