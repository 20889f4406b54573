// The curve-node filter drivers: one core filter over a whole tree, configured from the
// process-wide curve-node settings read at the time of the call.
#include "sdk/animation/ZFCurveNode.h"

#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/QelAnimCurveFilterGimbleKiller.h"
#include "sdk/animation/ZFCurveFilterUnroll.h"

namespace {

constexpr int kNodeFiltersGimbleKiller = 1;
constexpr int kNodeFiltersUnroll = 2;

void NodeFiltersRun(ZFCurveFilter& filter, ZFCurveNode* node, QelTime start, QelTime stop)
{
    filter.SetStart(start);
    filter.SetStop(stop);
    filter.Apply(node, true);
}

} // namespace

void ZFCurveNode::ApplyRotationFilter(ZFCurveNode* node, QelTime start, QelTime stop)
{
    if (!node) return;
    switch (GetRotationFilterMode()) {
    case kNodeFiltersGimbleKiller: {
        ZFCurveFilterGimbleKiller filter;
        NodeFiltersRun(filter, node, start, stop);
        break;
    }
    case kNodeFiltersUnroll: {
        ZFCurveFilterUnroll filter; // precision and quality test from the settings
        NodeFiltersRun(filter, node, start, stop);
        break;
    }
    default:
        break;
    }
}

void ZFCurveNode::ApplyConstantKeyReducer(ZFCurveNode* node, QelTime start, QelTime stop)
{
    if (!node) return;
    ZFCurveFilterConstantKeyReducer reducer;
    reducer.SetKeepOneKey(GetReducerKeepOneKey());
    reducer.SetTranslationPrecision(GetReducerTranslationPrecision());
    reducer.SetRotationPrecision(GetReducerRotationPrecision());
    reducer.SetScalingPrecision(GetReducerScalingPrecision());
    reducer.SetOtherPrecision(GetReducerOtherPrecision());
    NodeFiltersRun(reducer, node, start, stop);
}
