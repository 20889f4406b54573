#include "sdk/animation/QelAnimCurveFilter.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelArray.h"
#include "sdk/object/QelStatus.h"

#include <cmath>

namespace {

// Every curve of every channel, channels in order, each channel's curves in connection order.
void AnimCurveFilterGatherNode(const QelAnimCurveNode* node, QelArray<QelAnimCurve*>& curves)
{
    for (int c = 0, channels = node->GetChannelsCount(); c < channels; ++c)
        for (int k = 0, n = node->GetCurveCount(c); k < n; ++k)
            if (QelAnimCurve* curve = node->GetCurve(c, k)) curves.Add(curve);
}

} // namespace

bool QelAnimCurveFilter::NeedApplyToCurve(QelAnimCurve*, QelStatus*) { return true; }

bool QelAnimCurveFilter::NeedApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status)
{
    if (!curves) return true;
    for (int i = 0; i < count; ++i)
        if (curves[i]) NeedApplyToCurve(curves[i], status);
    return true;
}

bool QelAnimCurveFilter::NeedApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status)
{
    if (!node || !node->IsAnimated(false)) return false;
    QelArray<QelAnimCurve*> curves;
    AnimCurveFilterGatherNode(node, curves);
    return NeedApplyToCurves(curves.GetArray(), curves.GetCount(), status);
}

bool QelAnimCurveFilter::NeedApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status)
{
    if (!object || !stack) return false;
    QelArray<QelAnimCurve*> curves;
    QelAnimCurveNode::GetAllCurves(object, stack, curves);
    return NeedApplyToCurves(curves.GetArray(), curves.GetCount(), status);
}

bool QelAnimCurveFilter::NeedApplyToStack(QelAnimStack* stack, QelStatus* status)
{
    if (!stack) return false;
    QelArray<QelAnimCurve*> curves;
    QelAnimCurveNode::GetAllCurves(stack, curves);
    return NeedApplyToCurves(curves.GetArray(), curves.GetCount(), status);
}

bool QelAnimCurveFilter::ApplyToCurves(QelAnimCurve** curves, int count, QelStatus* status)
{
    if (!curves) return true;
    for (int i = 0; i < count; ++i)
        if (curves[i]) ApplyToCurve(curves[i], status);
    return true;
}

bool QelAnimCurveFilter::ApplyToCurveNode(QelAnimCurveNode* node, QelStatus* status)
{
    if (!node || !node->IsAnimated(false)) return false;
    QelArray<QelAnimCurve*> curves;
    AnimCurveFilterGatherNode(node, curves);
    return ApplyToCurves(curves.GetArray(), curves.GetCount(), status);
}

bool QelAnimCurveFilter::ApplyToObject(QelObject* object, QelAnimStack* stack, QelStatus* status)
{
    if (!object || !stack) return false;
    QelArray<QelAnimCurve*> curves;
    QelAnimCurveNode::GetAllCurves(object, stack, curves);
    return ApplyToCurves(curves.GetArray(), curves.GetCount(), status);
}

bool QelAnimCurveFilter::ApplyToStack(QelAnimStack* stack, QelStatus* status)
{
    if (!stack) return false;
    QelArray<QelAnimCurve*> curves;
    QelAnimCurveNode::GetAllCurves(stack, curves);
    return ApplyToCurves(curves.GetArray(), curves.GetCount(), status);
}

void QelAnimCurveFilter::Reset()
{
    mStart = QelTime(QelTime::kMinusInfinite);
    mStop = QelTime(QelTime::kInfinite);
}

int QelAnimCurveFilter::GetStartKeyIndex(QelAnimCurve& curve) const
{
    const int n = curve.KeyGetCount();
    if (n <= 0) return -1;
    const QelTime first = curve.KeyGetTime(0);
    const QelTime t = mStart > first ? mStart : first;
    const double index = std::floor(curve.KeyFind(t));
    if (!(index > 0.0)) return 0; // NaN included
    return index > double(n - 1) ? n - 1 : int(index);
}

int QelAnimCurveFilter::GetStopKeyIndex(QelAnimCurve& curve) const
{
    const int n = curve.KeyGetCount();
    if (n <= 0) return -1;
    const QelTime last = curve.KeyGetTime(n - 1);
    const QelTime t = mStop < last ? mStop : last;
    const double index = std::ceil(curve.KeyFind(t));
    if (!(index > 0.0)) return 0;
    return index > double(n - 1) ? n - 1 : int(index);
}

void QelAnimCurveFilter::ClearTimeSpan(QelAnimCurveFilter* filter)
{
    if (!filter) return;
    filter->SetStart(QelTime(INT64_MIN + 1));
    filter->SetStop(QelTime(INT64_MAX));
}

int QelAnimCurveFilter::GetZFCurves(QelAnimCurve** curves, int count, ZFCurve** zfCurves)
{
    if (!curves || !zfCurves) return 0;
    int stored = 0;
    for (int i = 0; i < count; ++i) {
        if (!curves[i]) continue;
        // QelAnimCurveZFCurve is the only implementation of the public curve.
        if (ZFCurve* core = static_cast<QelAnimCurveZFCurve*>(curves[i])->GetZFCurve()) zfCurves[stored++] = core;
    }
    return stored;
}

void QelAnimCurveFilter::ReportFailure(QelStatus* status, const char* message)
{
    if (status) status->SetCodeAndMessage(kQelStatusFailure, message);
}
