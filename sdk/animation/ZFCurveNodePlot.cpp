// Layer plotting: the blended value of a curve node's layer chain sampled into plain keys, with an
// optional key reduction, stepped keys for nodes keyed only with constant keys, and the flag stage
// that clears, removes, pastes into or replaces layers with the plotted curves.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodePlotOptions.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/core/QelVector4.h"
#include "sdk/scene/QelRotationOrder.h"

#include <algorithm>
#include <cmath>

namespace {

using Flag = ZFCurveKeyFlag;
using ValueBuffer = ZFCurveNodeValueBuffer;
using Walk = ZFCurveNodeWalk;

// Stepped keys: the second key of a step follows its first by 1/120 s.
constexpr int64_t kPlotStepOffset = 384884650;
// More samples than this are refused: key intervals read from files could otherwise ask for
// billions of samples (hours of work, gigabytes of keys).
constexpr int64_t kPlotMaxSamples = int64_t(1) << 24;

int64_t PlotAddTicks(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? QelTime::kInfinite : QelTime::kMinusInfinite;
}

bool PlotIsLeaf(const ZFCurveNode* node) { return node->GetCount() == 0; }

// Channel c of a node: its children's curves, or its own curve for a node without children.
ZFCurve* PlotChannelCurve(const ZFCurveNode* node, int c)
{
    if (!node) return nullptr;
    if (PlotIsLeaf(node)) return c == 0 ? node->GetCurve() : nullptr;
    const ZFCurveNode* child = node->Get(c);
    return child ? child->GetCurve() : nullptr;
}

ZFCurveNode* PlotChannelNode(ZFCurveNode* node, int c)
{
    if (!node) return nullptr;
    if (PlotIsLeaf(node)) return c == 0 ? node : nullptr;
    return node->Get(c);
}

// Whether the curve has a key exactly at the time; its flags then.
bool PlotKeyFlagsAt(const ZFCurve* curve, QelTime time, uint32_t& flags)
{
    const int n = curve->GetKeyCount();
    if (n == 0) return false;
    const double d = curve->FindKeyIndex(time);
    if (d < 0 || d != std::floor(d) || d >= n) return false;
    const int k = int(d);
    if (curve->GetKeyTime(k) != time) return false;
    flags = curve->GetKeyFlags(k);
    return true;
}

// The channel curves of a tree taken out of it (the tree keeps no curve), in channel order.
void PlotTakeCurves(ZFCurveNode* tree, int channels, QelArray<ZFCurve*>& curves)
{
    for (int c = 0; c < channels; ++c) {
        ZFCurveNode* holder = PlotChannelNode(tree, c);
        ZFCurve* curve = holder ? holder->GetCurve() : nullptr;
        if (curve) holder->SetCurve(nullptr, false);
        if (curves.Add(curve) < 0) ZFCurve::Destroy(curve);
    }
}

// The values of a node's chain blended at a time, from the neutral value (at most four channels).
void PlotBlendedValues(ZFCurveNode* node, double* values, int width, QelTime time, const QelArray<int>* layerIds,
                   int* hint)
{
    std::fill_n(values, width, 0.0);
    node->GetNeutralValues(values);
    node->AccumulateLayers(values, time, layerIds, 0, hint);
}

// The sampling of plotting (with reduction, the reference tree keyed at the source key times and
// then reduced against the full sampling); the plotted curves are appended. False when the call
// is refused or memory runs out.
bool PlotSampleChain(ZFCurveNode* node, const QelArray<int>* layerIds, int targetLayerId, QelTime startTime,
                 QelTime stopTime, QelTime periodTime, ZFCurveNode* source, bool applyTimeWarp,
                 const ZFCurveNodePlotReduction* reduction, QelArray<ZFCurve*>& plotted)
{
    const bool reduce = reduction && reduction->mEnabled;
    const int n = node->GetChannelCount();
    const bool leaf = PlotIsLeaf(node);
    const int64_t start = startTime.Get();
    const int64_t stop = stopTime.Get();
    const int64_t period = periodTime.Get();
    const int64_t delta = reduce ? reduction->mProbeOffset.Get() : 0;
    if (period <= 0 || start <= QelTime::kMinusInfinite || stop >= QelTime::kInfinite || delta < 0) return false;
    if (start <= stop) {
        const __int128 samples = (__int128(stop) - start) / period;
        if (samples > kPlotMaxSamples) return false;
    }

    ZFCurveNode* sampled = node->CloneTree(false, false, true, -1);
    ZFCurveNode* reference = reduce ? node->CloneTree(false, false, true, -1) : nullptr;
    QelArray<ZFCurveNodeKeyCursor> cursors;
    QelArray<int> channels;
    QelArray<ZFCurveNode*> below, above;
    bool ok = sampled && (!reduce || reference);
    if (ok && reduce) {
        for (ZFCurveNode* layer = node; layer; layer = layer->GetNextLayer()) {
            const int count = layer->GetChannelCount();
            if (count > 4) continue; // wider nodes have no cursors (no source key times)
            for (int c = 0; c < count; ++c) cursors.Add(ZFCurveNodeKeyCursor{PlotChannelCurve(layer, c), 0, c});
        }
    }
    for (int c = 0; ok && c < n; ++c) ok = channels.Add(c) >= 0;
    ZFCurveNode* warp = applyTimeWarp ? node->GetTimeWarp() : nullptr;
    if (source) node->SplitLayers(layerIds, targetLayerId, below, above);

    const int width =
        std::max({4, n, sampled ? sampled->GetCurveCount() : 0, source ? source->GetLayerValueCount() : 0}) + 1;
    ValueBuffer value(width);
    ValueBuffer wanted(width);
    ValueBuffer warpValues(warp ? warp->GetCurveCount() + 1 : 1);
    ok = ok && value.size == width && wanted.size == width && warpValues.size > 0;
    double previous[4] = {0.0, 0.0, 0.0, 1.0};
    int accumulateHint = 0, sourceHint = 0, solveHint = 0, warpHint = 0;
    // A rotation sample is unrolled towards the one keyed just before it: those values are kept
    // here, not found and evaluated again in the sampled curves at every sample.
    const bool unroll = ok && !source && node->GetLayerType() == ZFCurveNode::kLayerRotation && !sampled->GetCurve() &&
                        sampled->GetCount() == 3;
    const int unrollCurves = unroll ? std::min(3, sampled->GetCurveCount()) : 0;
    double lastKeyed[3] = {0.0, 0.0, 0.0};
    const int skip = source && source->GetCurve() && !PlotIsLeaf(source) ? 1 : 0;

    if (ok && start <= stop) {
        int64_t g = start, k = start;
        int64_t kb = PlotAddTicks(k, -delta), ka = PlotAddTicks(k, delta), p = PlotAddTicks(start, -delta);
        int64_t t = start;
        do {
            t = g;
            if (reduce) {
                if (p < kb && kb < g) t = kb;
                else if (p < k && k < g) t = k;
                else if (p < ka) t = std::min(ka, g);
            }
            QelTime at(t);
            if (warp && warp->GetCurveCount() > 0) {
                warp->EvaluateCurves(warpValues.data, at, &warpHint);
                if (std::isfinite(warpValues.data[0])) at.SetSeconds(warpValues.data[0]);
            }
            double* v = value.data;
            if (!source) {
                PlotBlendedValues(node, v, width, at, layerIds, &accumulateHint);
                if (unroll) {
                    QelVector4 closest;
                    QelRotationOrder::ClosestEuler(sampled->GetRotationOrder(), closest, QelVector4(v[0], v[1], v[2], 0.0),
                                                   QelVector4(lastKeyed[0], lastKeyed[1], lastKeyed[2], 0.0));
                    v[0] = closest.x;
                    v[1] = closest.y;
                    v[2] = closest.z;
                }
            } else {
                std::fill_n(wanted.data, width, 0.0);
                std::fill_n(v, width, 0.0);
                source->EvaluateLayer(wanted.data, at, source->GetLayerId(), &sourceHint);
                node->SolveLayerValue(v, wanted.data + skip, at, below, above, targetLayerId, &solveHint, previous);
                std::copy_n(v, 4, previous);
            }
            const bool onKey = reduce && t == k;
            if (leaf) {
                if (ZFCurve* c = sampled->GetCurve()) c->AppendKey(QelTime(t), float(v[0]));
                if (onKey)
                    if (ZFCurve* c = reference->GetCurve()) c->AppendKey(QelTime(t), float(v[0]));
            } else {
                sampled->AppendKeys(QelTime(t), v, false);
                for (int i = 0; i < unrollCurves; ++i) lastKeyed[i] = float(v[i]); // as the keys hold them
                for (int i = 0; onKey && i < channels.GetCount(); ++i) {
                    const int c = channels[i];
                    if (c >= n) continue;
                    if (ZFCurve* curve = PlotChannelCurve(reference, c)) curve->AppendKey(QelTime(t), float(v[c]));
                }
            }
            if (reduce) {
                if (t >= k) {
                    k = ZFCurveNode::AdvanceKeyCursors(QelTime(t), cursors, channels).Get();
                    kb = k == QelTime::kInfinite ? k : PlotAddTicks(k, -delta);
                }
                if (t >= ka) ka = k == QelTime::kInfinite ? k : PlotAddTicks(k, delta);
            }
            if (t >= g) g = PlotAddTicks(g, period);
            p = t;
        } while (t <= stop && t < QelTime::kInfinite);

        if (reduce) {
            if (reduction->mMatchTangents)
                ZFCurveNode::MatchTangents(reference, sampled, reduction->mProbeOffset, reduction->mTangentTolerance);
            if (reduction->mRefine)
                ZFCurveNode::RefineKeys(reference, sampled, reduction->mRefineTolerance, reduction->mSubdivisions,
                                        reduction->mMatchInsertedTangents, reduction->mProbeOffset,
                                        reduction->mTangentTolerance, false, nullptr, nullptr);
        }
    }
    if (ok) PlotTakeCurves(reduce && !reduction->mKeepSamples ? reference : sampled, n, plotted);
    ZFCurveNode::Destroy(sampled);
    ZFCurveNode::Destroy(reference);
    return ok;
}

// The curves of a layer node's channels over start..stop replaced by the neutral plateau.
void PlotClearLayer(ZFCurveNode* layer, const double* neutral, int count, ZFCurve* plateau, QelTime start, QelTime stop)
{
    for (int c = 0; c < layer->GetChannelCount() && c < count; ++c) {
        ZFCurve* curve = PlotChannelCurve(layer, c);
        if (!curve) continue;
        plateau->SetDefaultValue(float(neutral[c]));
        plateau->SetCachedValue(QelTime(0), neutral[c]);
        curve->ReplaceRange(plateau, start, stop, false, true, QelTime(0));
    }
}

} // namespace

// ---- Key interpolation tests -------------------------------------------------------------------------------

int ZFCurveNode::TestKeyInterpolation(uint32_t mask, bool withLayers, bool& all, bool& any) const
{
    Walk::Visit(this, nullptr, withLayers, [&](const ZFCurveNode* n, const uint8_t*) {
        if (const ZFCurve* c = n->mCurve) {
            for (int k = 0; k < c->GetKeyCount(); ++k) {
                any = true;
                if ((c->GetKeyFlags(k) & Flag::kInterpolationMask & mask) == 0) all = false;
            }
        }
        return true;
    });
    return mCurve ? mCurve->GetKeyCount() : 0;
}

bool ZFCurveNode::HasOnlyInterpolation(uint32_t mask, bool withLayers) const
{
    bool all = true, any = false;
    TestKeyInterpolation(mask, withLayers, all, any);
    return all && any;
}

QelTime ZFCurveNode::AdvanceKeyCursors(QelTime time, QelArray<ZFCurveNodeKeyCursor>& cursors, QelArray<int>& channels)
{
    QelTime result(QelTime::kInfinite);
    channels.RemoveAll();
    for (int i = 0; i < cursors.GetCount(); ++i) {
        ZFCurveNodeKeyCursor& cursor = cursors[i];
        if (!cursor.mCurve) continue;
        const int n = cursor.mCurve->GetKeyCount();
        // Past every key at or before the time, so the answer lies after it.
        while (cursor.mNextKey < n && time >= cursor.mCurve->GetKeyTime(cursor.mNextKey)) ++cursor.mNextKey;
        if (cursor.mNextKey >= n) continue;
        const QelTime keyTime = cursor.mCurve->GetKeyTime(cursor.mNextKey);
        if (keyTime < result) {
            result = keyTime;
            channels.RemoveAll();
            channels.Add(cursor.mChannel);
        } else if (keyTime == result && channels.Find(cursor.mChannel) < 0) {
            channels.Add(cursor.mChannel);
        }
    }
    return result;
}

// ---- Stepped plotting --------------------------------------------------------------------------------------

void ZFCurveNode::PlotConstantKeys(ZFCurveNode* source, QelTime start, QelTime stop)
{
    if (!source) return;
    const int n = source->GetChannelCount();
    const bool sourceLeaf = PlotIsLeaf(source);
    const int width = std::max(4, n) + 1;
    ValueBuffer v(width), w(width);
    if (v.size < width || w.size < width) return;
    int hint = 0;
    const QelTime query(PlotAddTicks(start.Get(), -1));
    QelTime t = source->GetNextKeyTime(query, nullptr, true);
    if (t == query) return;
    while (t <= stop) {
        PlotBlendedValues(source, v.data, width, t, nullptr, &hint);
        bool nextSeen = false, standardSeen = false, allKeyed = true;
        for (const ZFCurveNode* layer = source; layer; layer = layer->GetNextLayer()) {
            for (int c = 0; c < n; ++c) {
                const ZFCurve* curve = PlotChannelCurve(layer, c);
                if (!curve) continue;
                uint32_t flags = 0;
                if (!PlotKeyFlagsAt(curve, t, flags)) {
                    allKeyed = false;
                    continue;
                }
                if (Flag::IsConstant(flags) && (flags & Flag::kConstantNext)) nextSeen = true;
                else standardSeen = true;
            }
        }
        const QelTime after(PlotAddTicks(t.Get(), kPlotStepOffset));
        const bool twoKeys = !(standardSeen && !nextSeen) && !(!standardSeen && nextSeen && allKeyed);
        if (nextSeen && (!allKeyed || standardSeen)) PlotBlendedValues(source, w.data, width, after, nullptr, &hint);
        else std::fill_n(w.data, width, 0.0);
        for (int c = 0; c < n; ++c) {
            ZFCurve* curve = sourceLeaf ? (c == 0 ? mCurve : nullptr) : PlotChannelCurve(this, c);
            if (!curve) continue;
            // The default key attribute made constant; ConstantNext only where every curve steps late.
            ZFCurveKeyData key;
            key.mTime = t;
            key.mValue = float(v.data[c]);
            key.mFlags = (kZFCurveDefaultKeyFlags & ~(Flag::kInterpolationMask | Flag::kConstantNext)) | Flag::kConstant;
            key.mData[2] = kZFCurveDefaultWeights;
            if (!twoKeys && nextSeen) key.mFlags |= Flag::kConstantNext;
            curve->AddKeyData(t, key);
            if (twoKeys) {
                ZFCurveKeyData second = key;
                second.mTime = after;
                second.mValue = float(w.data[c]);
                curve->AddKeyData(after, second);
            }
        }
        const QelTime next = source->GetNextKeyTime(after, nullptr, true);
        if (next == after) break;
        t = next;
    }
}

// ---- Plotting ---------------------------------------------------------------------------------------------

void ZFCurveNode::PlotLayers(const QelArray<int>* layerIds, int targetLayerId, uint32_t flags, QelTime start,
                             QelTime stop, QelTime period, ZFCurveNode* destination, ZFCurveNode* source,
                             bool applyTimeWarp, const ZFCurveNodePlotReduction* reduction)
{
    const bool reduce = reduction && reduction->mEnabled;
    const int n = GetChannelCount();
    QelArray<ZFCurve*> plotted;

    // 1. Nodes keyed only with constant keys plot as steps at their key times.
    if (reduce && !layerIds && HasOnlyInterpolation(Flag::kConstant, source == nullptr)) {
        ZFCurveNode* steps = CloneTree(false, false, false, -1);
        if (!steps) return;
        steps->CreateCurves();
        steps->PlotConstantKeys(this, start, stop);
        PlotTakeCurves(steps, n, plotted);
        Destroy(steps);
    } else if (!PlotSampleChain(this, layerIds, targetLayerId, start, stop, period, source, applyTimeWarp, reduction,
                            plotted)) {
        for (int j = 0; j < plotted.GetCount(); ++j) ZFCurve::Destroy(plotted[j]);
        return;
    }

    // 2. Flag stage.
    if (flags & kPlotClearLayers) {
        ValueBuffer neutral(std::max(n, 4) + 1);
        ZFCurve* plateau = ZFCurve::Create();
        if (plateau && neutral.size > 0) {
            GetNeutralValues(neutral.data);
            if (layerIds) {
                ZFCurveNode* at = this;
                for (int i = 0; i < layerIds->GetCount() && at; ++i) {
                    const int id = layerIds->GetAt(i);
                    while (at && at->mLayerId < id) at = at->mNextLayer; // forward only
                    if (at && at->mLayerId == id) PlotClearLayer(at, neutral.data, neutral.size, plateau, start, stop);
                }
            } else {
                const bool keepTarget = (flags & (kPlotPasteIntoTarget | kPlotReplaceTarget)) != 0;
                for (ZFCurveNode* l = this; l; l = l->mNextLayer)
                    if (!keepTarget || l->mLayerId != targetLayerId)
                        PlotClearLayer(l, neutral.data, neutral.size, plateau, start, stop);
            }
        }
        ZFCurve::Destroy(plateau);
    } else if ((flags & kPlotRemoveLayers) && layerIds) {
        ZFCurveNode* at = this;
        for (int i = 0; i < layerIds->GetCount() && at; ++i) {
            const int id = layerIds->GetAt(i);
            while (at && at->mLayerId < id) at = at->mNextLayer;
            if (!at || at->mLayerId != id) continue;
            if ((flags & kPlotPasteIntoTarget) && id == targetLayerId) continue;
            if (at != this) {
                ZFCurveNode* after = at->mNextLayer;
                RemoveLayer(id, true);
                at = after;
            } else {
                for (int c = 0; c < at->GetChannelCount(); ++c)
                    if (ZFCurve* curve = PlotChannelCurve(at, c)) curve->ClearKeys();
            }
        }
    }

    // Each plotted curve is owned here until a node takes it; a curve the destination took is
    // copied for the target layer.
    QelArray<ZFCurve*> given;
    for (int j = 0; j < n; ++j) {
        ZFCurve* c = j < plotted.GetCount() ? plotted[j] : nullptr;
        ZFCurveNode* holder = destination ? PlotChannelNode(destination, j) : nullptr;
        if (c && holder) {
            holder->ReplaceCurve(c);
            plotted[j] = nullptr;
        } else {
            c = nullptr;
        }
        given.Add(c);
    }
    auto curveFor = [&](int j) -> ZFCurve* {
        if (j < plotted.GetCount() && plotted[j]) {
            ZFCurve* c = plotted[j];
            plotted[j] = nullptr;
            return c;
        }
        const ZFCurve* c = j < given.GetCount() ? given[j] : nullptr;
        return c ? c->Duplicate(QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite)) : nullptr;
    };
    ZFCurveNode* target = nullptr;
    if (flags & (kPlotPasteIntoTarget | kPlotReplaceTarget)) target = GetLayer(targetLayerId, true);
    if (target && (flags & kPlotPasteIntoTarget)) {
        if (ZFCurveNode* copy = target->CloneTree(false, false, false, -1)) {
            for (int j = 0; j < n; ++j) {
                ZFCurveNode* holder = PlotChannelNode(copy, j);
                if (!holder) continue;
                if (ZFCurve* c = curveFor(j)) holder->ReplaceCurve(c);
            }
            target->Paste(copy, start, stop, false, true, QelTime(0));
            Destroy(copy);
        }
    } else if (target) {
        for (int j = 0; j < n; ++j) {
            ZFCurveNode* holder = PlotChannelNode(target, j);
            ZFCurve* c = holder ? curveFor(j) : nullptr;
            if (!c) continue;
            if (const ZFCurve* old = holder->GetCurve()) {
                c->SetColor(old->GetColor());
                c->SetOwnerTag(old->GetOwnerTag());
            }
            holder->ReplaceCurve(c);
        }
    }
    for (int j = 0; j < plotted.GetCount(); ++j) ZFCurve::Destroy(plotted[j]);
    InvalidateCache(0, true);
}
