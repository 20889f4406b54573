// Value algebra of a curve node's layer chain: combining and inverting channel-value vectors by layer
// type, accumulating a chain at a time, and solving the value one layer must hold.
#include "sdk/animation/ZFCurveNode.h"

#include "sdk/animation/ZFCurveNodeRotation.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <algorithm>

namespace {

constexpr int kMaxChannels = 4;

QelAffineMatrix RotationOf(const double* v)
{
    QelAffineMatrix m;
    m.SetRotation(QelVector4(v[0], v[1], v[2], 0.0));
    return m;
}

// Channel values of one layer of a node, at most four; missing channels stay 0. A node that has both
// its own curve and children writes its curve's value first: its channels are its children, so that
// leading value is skipped.
void EvaluateChannels(ZFCurveNode* node, double* out, QelTime time, int* hint)
{
    std::fill_n(out, kMaxChannels, 0.0);
    ZFCurveNodeValueBuffer scratch(std::max(node->GetLayerValueCount(), 0) + kMaxChannels + 1);
    if (scratch.size == 0) return;
    double* values = scratch.data;
    double* end = node->EvaluateLayer(values, time, node->GetLayerId(), hint);
    int written = end ? int(end - values) : 0;
    int first = (node->GetCurve() && node->GetCount() > 0) ? 1 : 0;
    const int count = std::min(std::max(written - first, 0), kMaxChannels);
    std::copy_n(values + first, count, out);
}

void NeutralChannels(const ZFCurveNode* node, double* out)
{
    std::fill_n(out, kMaxChannels, 0.0);
    ZFCurveNodeValueBuffer scratch(std::max(node->GetCount(), 0) + kMaxChannels + 1);
    if (scratch.size == 0) return;
    double* values = scratch.data;
    double* end = node->GetNeutralValues(values);
    const int count = end ? std::min(int(end - values), kMaxChannels) : 0;
    std::copy_n(values, std::max(count, 0), out);
}

// The operations handle at most four channels; a wider node uses its first four.
int Channels(const ZFCurveNode* node) { return std::min(node->GetChannelCount(), kMaxChannels); }

} // namespace

void ZFCurveNode::CombineValues(double* result, const double* a, const double* b) const
{
    switch (GetLayerType()) {
    case kLayerNone:
    case kLayerAdditive: AddValues(result, a, b); break;
    case kLayerRotation: ComposeRotationValues(result, a, b); break;
    case kLayerMultiplicative: MultiplyValues(result, a, b); break;
    case kLayerQuaternion: ComposeQuaternionValues(result, a, b); break;
    default: break;
    }
}

void ZFCurveNode::AddValues(double* result, const double* a, const double* b) const
{
    const int n = Channels(this);
    for (int i = 0; i < n; ++i) result[i] = a[i] + b[i];
}

void ZFCurveNode::ComposeRotationValues(double* result, const double* a, const double* b) const
{
    // Always X, Y, Z order here, whatever the node's own order.
    const QelVector4 angles = (RotationOf(a) * RotationOf(b)).GetRotation();
    result[0] = angles.x;
    result[1] = angles.y;
    result[2] = angles.z;
}

void ZFCurveNode::MultiplyValues(double* result, const double* a, const double* b) const
{
    const int n = Channels(this);
    for (int i = 0; i < n; ++i) result[i] = a[i] * b[i];
}

void ZFCurveNode::ComposeQuaternionValues(double* result, const double* a, const double* b) const
{
    const QelQuaternion p = QelQuaternion(a[0], a[1], a[2], a[3]).Product(QelQuaternion(b[0], b[1], b[2], b[3]));
    result[0] = p.x;
    result[1] = p.y;
    result[2] = p.z;
    result[3] = p.w;
}

void ZFCurveNode::InvertValue(double* result, const double* value) const
{
    const int n = Channels(this);
    switch (GetLayerType()) {
    case kLayerNone:
    case kLayerAdditive:
        for (int i = 0; i < n; ++i) result[i] = -value[i];
        break;
    case kLayerRotation: {
        const QelVector4 angles = RotationOf(value).Inverse().GetRotation();
        result[0] = angles.x;
        result[1] = angles.y;
        result[2] = angles.z;
        break;
    }
    case kLayerMultiplicative:
        for (int i = 0; i < n; ++i) result[i] = 1.0 / value[i];
        break;
    case kLayerQuaternion:
        result[0] = -value[0];
        result[1] = -value[1];
        result[2] = -value[2];
        result[3] = value[3];
        break;
    default: break;
    }
}

void ZFCurveNode::AccumulateLayers(double* running, QelTime time, const QelArray<int>* layerIds, int position,
                                   int* hint)
{
    int k = std::max(position, 0);
    for (ZFCurveNode* node = this; node; node = node->GetNextLayer()) {
        if (layerIds) {
            const int count = layerIds->GetCount();
            while (k < count && node->GetLayerId() > layerIds->GetAt(k)) ++k;
            if (k >= count) return;
            if (node->GetLayerId() < layerIds->GetAt(k)) continue;
        }
        double values[kMaxChannels];
        EvaluateChannels(node, values, time, hint);
        node->CombineValues(running, running, values);
        ++k;
    }
}

void ZFCurveNode::SplitLayers(const QelArray<int>* layerIds, int targetLayerId, QelArray<ZFCurveNode*>& below,
                              QelArray<ZFCurveNode*>& above)
{
    bool past = false;
    auto place = [&](ZFCurveNode* node) {
        const int id = node->GetLayerId();
        if (id == targetLayerId) {
            past = true;
            return true;
        }
        if (!past && id < targetLayerId) {
            below.Add(node);
            return true;
        }
        past = true;
        // A layer id 0 after the target starts another chain: the walk ends there.
        if (id == 0) return false;
        above.Add(node);
        return true;
    };
    if (!layerIds) {
        for (ZFCurveNode* node = this; node; node = node->GetNextLayer()) {
            if (!place(node)) return;
        }
        return;
    }
    for (int i = 0; i < layerIds->GetCount(); ++i) {
        ZFCurveNode* node = FindLayerInChain(layerIds->GetAt(i));
        if (node && !place(node)) return;
    }
}

void ZFCurveNode::SolveLayerValue(double* result, const double* wanted, QelTime time,
                                  const QelArray<ZFCurveNode*>& below, const QelArray<ZFCurveNode*>& above,
                                  int /*targetLayerId*/, int* hint, const double* previous)
{
    auto fold = [&](const QelArray<ZFCurveNode*>& nodes, double* total) {
        NeutralChannels(this, total);
        for (int i = 0; i < nodes.GetCount(); ++i) {
            ZFCurveNode* node = nodes.GetAt(i);
            if (!node) continue;
            double values[kMaxChannels];
            EvaluateChannels(node, values, time, hint);
            node->CombineValues(total, total, values);
        }
    };
    double b[kMaxChannels];
    double a[kMaxChannels];
    fold(below, b);
    fold(above, a);

    const int type = GetLayerType();
    const int n = type == kLayerQuaternion ? 4 : type == kLayerRotation ? 3 : Channels(this);
    double value[kMaxChannels] = {0.0, 0.0, 0.0, 0.0};
    std::copy_n(wanted, n, value);
    if (below.GetCount() > 0) {
        InvertValue(b, b);
        CombineValues(value, b, value);
    }
    if (above.GetCount() > 0) {
        InvertValue(a, a);
        CombineValues(value, value, a);
    }
    if (type == kLayerRotation && previous) {
        QelVector4 closest;
        QelRotationOrder::ClosestEuler(GetRotationOrder(), closest, QelVector4(value[0], value[1], value[2], 0.0),
                                       QelVector4(previous[0], previous[1], previous[2], 0.0));
        value[0] = closest.x;
        value[1] = closest.y;
        value[2] = closest.z;
    }
    std::copy_n(value, n, result);
}
