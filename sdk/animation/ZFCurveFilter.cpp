#include "sdk/animation/ZFCurveFilter.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"

#include <cmath>

namespace {

constexpr const char* kCurveFilterAxisNames[3] = {"X", "Y", "Z"};

} // namespace

bool ZFCurveFilter::NeedApply(ZFCurve*) { return true; }

bool ZFCurveFilter::NeedApply(ZFCurve** curves, int count)
{
    if (!curves) return true;
    for (int i = 0; i < count; ++i)
        if (curves[i]) NeedApply(curves[i]);
    return true;
}

bool ZFCurveFilter::NeedApply(ZFCurveNode* node, bool recursive)
{
    QelArray<ZFCurve*> curves;
    CollectCurves(node, recursive, curves);
    for (int i = 0; i < curves.GetCount(); ++i) NeedApply(&curves[i], 1);
    return true;
}

bool ZFCurveFilter::Apply(ZFCurve** curves, int count)
{
    if (!curves) return true;
    for (int i = 0; i < count; ++i)
        if (curves[i]) Apply(curves[i]);
    return true;
}

bool ZFCurveFilter::Apply(ZFCurveNode* node, bool recursive)
{
    if (!node) return false;
    QelArray<ZFCurve*> curves;
    CollectCurves(node, recursive, curves);
    for (int i = 0; i < curves.GetCount(); ++i) Apply(curves[i]);
    return true;
}

void ZFCurveFilter::Reset()
{
    mStart = QelTime(QelTime::kMinusInfinite);
    mStop = QelTime(QelTime::kInfinite);
    mStatus.Clear();
}

int ZFCurveFilter::GetStartKeyIndex(const ZFCurve& curve) const
{
    const int n = curve.GetKeyCount();
    if (n <= 0) return -1;
    const QelTime first = curve.GetKeyTime(0);
    const QelTime t = mStart > first ? mStart : first;
    int cursor = 0;
    const double index = std::floor(curve.FindKeyIndex(t, &cursor));
    if (!(index > 0.0)) return 0; // NaN included
    return index > double(n - 1) ? n - 1 : int(index);
}

int ZFCurveFilter::GetStopKeyIndex(const ZFCurve& curve) const
{
    const int n = curve.GetKeyCount();
    if (n <= 0) return -1;
    const QelTime last = curve.GetKeyTime(n - 1);
    const QelTime t = mStop < last ? mStop : last;
    int cursor = 0;
    const double index = std::trunc(curve.FindKeyIndex(t, &cursor));
    if (!(index > 0.0)) return 0;
    return index > double(n - 1) ? n - 1 : int(index);
}

bool ZFCurveFilter::CollectCurves(ZFCurveNode* node, bool recursive, QelArray<ZFCurve*>& curves)
{
    curves.Clear();
    if (!node) return true;
    if (!recursive) {
        if (node->GetCurve()) return curves.Add(node->GetCurve()) >= 0;
        return true;
    }
    // Nodes are listed root first, later children before earlier ones; read backwards the list is
    // the post-order walk with children in order.
    QelArray<ZFCurveNode*> stack;
    QelArray<ZFCurveNode*> order;
    if (stack.Add(node) < 0) return false;
    while (stack.GetCount() > 0) {
        ZFCurveNode* current = stack.RemoveLast();
        if (order.Add(current) < 0) return false;
        for (int i = 0, n = current->GetCount(); i < n; ++i)
            if (ZFCurveNode* child = current->Get(i))
                if (stack.Add(child) < 0) return false;
    }
    for (int i = order.GetCount() - 1; i >= 0; --i)
        if (ZFCurve* curve = order[i]->GetCurve())
            if (curves.Add(curve) < 0) return false;
    return true;
}

bool ZFCurveFilter::ApplyOnRotationCurves(ZFCurve* const curves[3], int order)
{
    ZFCurveNode* node = ZFCurveNode::Create("R", ZFCurveNodeType::Find("Lcl Rotation"), ZFCurveNode::kLayerRotation, 0);
    if (!node) {
        mStatus.SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    const ZFCurveNodeType* number = ZFCurveNodeType::Find("Number");
    bool built = true;
    for (int i = 0; i < 3 && built; ++i) {
        ZFCurveNode* child = ZFCurveNode::Create(kCurveFilterAxisNames[i], number, 0, 0);
        if (!child) {
            built = false;
            break;
        }
        child->SetCurve(curves[i], false);
        if (node->Add(child) < 0) {
            child->SetCurve(nullptr, false);
            ZFCurveNode::Destroy(child);
            built = false;
        }
    }
    bool result = false;
    if (built) {
        node->SetRotationOrder(order);
        result = Apply(node, true);
    } else {
        mStatus.SetCode(kQelStatusInsufficientMemory);
    }
    // The curves are the caller's: detached before the node goes.
    for (int i = 0; i < node->GetCount(); ++i)
        if (ZFCurveNode* child = node->Get(i)) child->SetCurve(nullptr, false);
    ZFCurveNode::Destroy(node);
    return result;
}

void ZFCurveFilter::GetRotationCurves(const ZFCurveNode* node, ZFCurve* curves[3])
{
    for (int i = 0; i < 3; ++i) {
        const ZFCurveNode* child = node->FindDescendant(kCurveFilterAxisNames[i]);
        curves[i] = child ? child->GetCurve() : nullptr;
    }
}
