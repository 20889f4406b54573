// Curve-node values and candidates: the inverse of layer blending (what one layer must hold for a
// wanted total), writing values into a layer's curve caches, candidates held in the base node's
// cache and keyed from there, and snapshots of a tree's cache state.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeRotation.h"
#include "sdk/animation/ZFCurveNodeSnapshot.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <algorithm>
#include <cstring>

namespace {

using DepthGuard = ZFCurveNodeDepthGuard;
using ValueBuffer = ZFCurveNodeValueBuffer;
using Walk = ZFCurveNodeWalk;

// A layer node's own values (EvaluateLayer with its id) into a buffer sized for them; the count
// written.
int CandOwnLayerValues(ZFCurveNode* node, ValueBuffer& buffer, QelTime time, int* hint)
{
    if (buffer.size == 0) return 0;
    double* end = node->EvaluateLayer(buffer.data, time, node->GetLayerId(), hint);
    return int(end - buffer.data);
}

// Room for what any node of the chain writes: layer nodes read from files need not have the base's
// shape.
int CandChainCapacity(const ZFCurveNode* node)
{
    int most = 0;
    for (const ZFCurveNode* n = node; n; n = n->GetNextLayer())
        most = std::max({most, n->GetLayerValueCount(), n->GetValueCount()});
    return most + ZFCurveNode::kCacheSize;
}

// The rotation angles (or quaternion components) of a layer value start after its own curve's value.
int CandChannelOffset(const ZFCurveNode* node) { return node->GetCurve() ? 1 : 0; }

QelVector4 CandAngles(const double* v) { return QelVector4(v[0], v[1], v[2], 0.0); }

QelQuaternion CandEulerXYZToQuaternion(const double* angles)
{
    QelAffineMatrix m;
    m.SetRotation(CandAngles(angles));
    return m.GetQuaternion();
}

template <class Combine>
void CandFoldOtherLayers(ZFCurveNode* first, double* values, int count, QelTime time, int id, int* hint, Combine combine)
{
    for (ZFCurveNode* n = first; n; n = n->GetNextLayer()) {
        if (n->GetLayerId() == id) continue;
        ValueBuffer v(n->GetLayerValueCount());
        const int written = std::min(CandOwnLayerValues(n, v, time, hint), count);
        for (int i = 0; i < written; ++i) values[i] = combine(values[i], v.data[i]);
    }
}

// The layers of the chain whose id is below (or above) the id, in chain order.
template <class Use>
void CandForLayers(ZFCurveNode* first, int id, bool below, QelTime time, int* hint, Use use)
{
    for (ZFCurveNode* n = first; n; n = n->GetNextLayer()) {
        const int nid = n->GetLayerId();
        if (below ? nid >= id : nid <= id) continue;
        ValueBuffer v(n->GetLayerValueCount() + 4);
        CandOwnLayerValues(n, v, time, hint);
        use(n, v.data + CandChannelOffset(n));
    }
}

} // namespace

// ---- Cache fields ---------------------------------------------------------------------------------------

void ZFCurveNode::SetCachedValues(const double* values)
{
    if (values) std::memcpy(mCachedValues, values, sizeof(mCachedValues));
}

void ZFCurveNode::GetCachedValuesAndTime(double* values, QelTime& time) const
{
    if (values) std::memcpy(values, mCachedValues, sizeof(mCachedValues));
    time = mCachedTime;
}

double* ZFCurveNode::GetCandidateValues(double* out) const
{
    if (!out || mCacheStatus != kCacheValid) return out;
    const int count = (mCurve ? 1 : 0) + (mLayerType == kLayerQuaternion ? 3 : mChildren.GetCount());
    for (int i = 0; i < count && i < kCacheSize; ++i) *out++ = mCachedValues[i];
    return out;
}

double* ZFCurveNode::GetCurveCandidates(double* out, QelTime& time) const
{
    if (!out) return out;
    Walk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        if (const ZFCurve* c = n->GetCurve()) {
            *out++ = c->GetCachedValue();
            time = c->GetCachedTime();
        }
        return true;
    });
    return out;
}

// ---- What one layer must hold ---------------------------------------------------------------------------------

void ZFCurveNode::SumOtherLayers(double* values, QelTime time, int layerId, int* hint)
{
    if (!values) return;
    CandFoldOtherLayers(this, values, GetLayerValueCount(), time, EffectiveLayerId(layerId), hint,
                    [](double a, double b) { return a + b; });
}

void ZFCurveNode::MultiplyOtherLayers(double* values, QelTime time, int layerId, int* hint)
{
    if (!values) return;
    CandFoldOtherLayers(this, values, GetLayerValueCount(), time, EffectiveLayerId(layerId), hint,
                    [](double a, double b) { return a * b; });
}

void ZFCurveNode::ComposeLayersBelow(QelAffineMatrix& matrix, QelTime time, int layerId, int* hint)
{
    CandForLayers(this, EffectiveLayerId(layerId), true, time, hint, [&](ZFCurveNode* n, const double* v) {
        QelAffineMatrix m;
        QelRotationOrder::EulerToMatrix(n->GetRotationOrder(), m, CandAngles(v));
        matrix = matrix * m;
    });
}

void ZFCurveNode::ComposeLayersAbove(QelAffineMatrix& matrix, QelTime time, int layerId, int* hint)
{
    CandForLayers(this, EffectiveLayerId(layerId), false, time, hint, [&](ZFCurveNode* n, const double* v) {
        QelAffineMatrix m;
        QelRotationOrder::EulerToMatrix(n->GetRotationOrder(), m, CandAngles(v));
        matrix = matrix * m;
    });
}

void ZFCurveNode::QuaternionLayersBelow(QelQuaternion& q, QelTime time, int layerId, int* hint)
{
    CandForLayers(this, EffectiveLayerId(layerId), true, time, hint,
              [&](ZFCurveNode*, const double* v) { q = q.Product(QelQuaternion(v[0], v[1], v[2], v[3])); });
}

void ZFCurveNode::QuaternionLayersAbove(QelQuaternion& q, QelTime time, int layerId, int* hint)
{
    CandForLayers(this, EffectiveLayerId(layerId), false, time, hint,
              [&](ZFCurveNode*, const double* v) { q = q.Product(QelQuaternion(v[0], v[1], v[2], v[3])); });
}

double* ZFCurveNode::GetLayerContribution(double* out, const double* total, QelTime time, int layerId, int* hint)
{
    if (!out || !total) return out;
    const int id = EffectiveLayerId(layerId);
    const int count = GetLayerValueCount();
    const int offset = CandChannelOffset(this);
    int localHint = 0;
    if (!hint) hint = &localHint;
    switch (mLayerType) {
    case kLayerNone:
    case kLayerAdditive:
    case kLayerMultiplicative: {
        const bool product = mLayerType == kLayerMultiplicative;
        ValueBuffer others(count);
        if (others.size < count) return out;
        if (product) {
            std::fill_n(others.data, count, 1.0);
            MultiplyOtherLayers(others.data, time, id, hint);
        } else {
            SumOtherLayers(others.data, time, id, hint);
        }
        for (int i = 0; i < count; ++i) out[i] = product ? total[i] / others.data[i] : total[i] - others.data[i];
        return out + count;
    }
    case kLayerRotation: {
        if (count < offset + 3) break;
        QelAffineMatrix t, above, below;
        QelRotationOrder::EulerToMatrix(mRotationOrder, t, CandAngles(total + offset));
        ComposeLayersAbove(above, time, id, hint);
        ComposeLayersBelow(below, time, id, hint);
        QelVector4 e;
        QelRotationOrder::MatrixToEuler(mRotationOrder, e, below.Inverse() * t * above.Inverse());
        std::copy_n(total, count, out);
        out[offset] = e.x;
        out[offset + 1] = e.y;
        out[offset + 2] = e.z;
        return out + count;
    }
    case kLayerQuaternion: {
        if (count < offset + 4) break;
        QelQuaternion wanted(total[offset], total[offset + 1], total[offset + 2], total[offset + 3]);
        QelQuaternion current(0, 0, 0, 1);
        for (int i = 0; i < 4 && i < mChildren.GetCount(); ++i)
            if (const ZFCurve* c = mChildren[i]->mCurve) current[i] = c->Evaluate(time, hint);
        if (wanted.DotProduct(current) < 0.0) wanted = -wanted;
        QelQuaternion below(0, 0, 0, 1), above(0, 0, 0, 1);
        QuaternionLayersBelow(below, time, id, hint);
        QuaternionLayersAbove(above, time, id, hint);
        below.Conjugate();
        above.Conjugate();
        const QelQuaternion q = below.Product(wanted).Product(above);
        std::copy_n(total, count, out);
        for (int i = 0; i < 4; ++i) out[offset + i] = q[i];
        return out + count;
    }
    default: break;
    }
    std::copy_n(total, count, out);
    return out + count;
}

// ---- Writing values into a layer ---------------------------------------------------------------------

const double* ZFCurveNode::SetValue(QelTime time, const double* values, int layerId)
{
    return WriteLayerValues(time, values, layerId, true);
}

const double* ZFCurveNode::WriteLayerValues(QelTime time, const double* values, int layerId, bool applyWarp)
{
    if (!values) return values;
    DepthGuard guard;
    if (!guard.ok) return values;
    if (applyWarp && mTimeWarp) time = ZFCurveNodeWarpTime(mTimeWarp, time, true);
    mCacheState = kCandidateNone;
    mCacheStatus = kCacheInvalid;
    const int id = EffectiveLayerId(layerId);
    if (mLayerId == id) {
        if (mCurve) {
            const double v = *values++;
            mCurve->SetCachedValue(time, v);
            if (mCurve->GetKeyCount() == 0) mCurve->SetDefaultValue(float(v));
        }
        for (int i = 0; i < mChildren.GetCount(); ++i) values = mChildren[i]->WriteLayerValues(time, values, id, true);
        return values;
    }
    // A chain only grows behind a node: ids below this node's are not written.
    if (id < mLayerId) return values;
    if (mNextLayer) {
        if (id < mNextLayer->mLayerId) {
            ZFCurveNode* old = mNextLayer;
            ZFCurveNode* made = CreateLayer(id, false);
            if (!made) return values;
            made->mNextLayer = old;
            if (mOwner) mOwner->Notify(kChangeLayers);
        }
        return mNextLayer->WriteLayerValues(time, values, id, true);
    }
    ZFCurveNode* made = CreateLayer(id, true);
    if (!made) return values;
    values = made->WriteLayerValues(time, values, id, true);
    if (mOwner) mOwner->Notify(kChangeLayers);
    return values;
}

// ---- Candidates ------------------------------------------------------------------------------------------

int ZFCurveNode::CandidateTotal(double* total, int count, const double* values, bool euler) const
{
    std::fill_n(total, count, 0.0);
    const int offset = CandChannelOffset(this);
    if (mLayerType == kLayerQuaternion && euler) {
        if (offset) total[0] = values[0];
        if (count < offset + 4) return count;
        const QelQuaternion q = CandEulerXYZToQuaternion(values + offset);
        for (int i = 0; i < 4; ++i) total[offset + i] = q[i];
        return count;
    }
    std::copy_n(values, std::min(count, int(kCacheSize)), total);
    return count;
}

void ZFCurveNode::CandidateContribution(double* out, int count, const double* values, bool euler, QelTime time,
                                        int layerId, int* hint)
{
    ValueBuffer total(count);
    if (total.size < count) return;
    CandidateTotal(total.data, count, values, euler);
    GetLayerContribution(out, total.data, time, layerId, hint);
    if (count <= kCacheSize) return;
    // The cache holds four values: the channels past them keep what the layer holds.
    ValueBuffer layer(std::max(count, CandChainCapacity(this)));
    if (layer.size < count) return;
    GetNeutralValues(layer.data);
    EvaluateLayer(layer.data, time, layerId, hint);
    std::copy(layer.data + kCacheSize, layer.data + count, out + kCacheSize);
}

const double* ZFCurveNode::SetCandidate(QelTime time, const double* values, int layerId)
{
    if (!values || mLayerId != 0) return values;
    DepthGuard guard;
    if (!guard.ok) return values;
    const int id = EffectiveLayerId(layerId);
    if (mTimeWarp) time = ZFCurveNodeWarpTime(mTimeWarp, time, true);

    // Channels without a key in any layer: the target layer's default values must give the candidate.
    bool ownUnkeyed = false;
    if (!mParent && mCurve) {
        ownUnkeyed = true;
        for (const ZFCurveNode* n = this; n; n = n->mNextLayer)
            if (n->mCurve && n->mCurve->GetKeyCount() > 0) ownUnkeyed = false;
    }
    bool anyUnkeyed = ownUnkeyed;
    for (int i = 0; i < mChildren.GetCount() && !anyUnkeyed; ++i) anyUnkeyed = GetChannelKeyCount(i) == 0;
    if (anyUnkeyed) {
        const int count = GetLayerValueCount();
        ValueBuffer w(count);
        if (w.size == count) {
            int hint = 0;
            CandidateContribution(w.data, count, values, true, time, id, &hint);
            ZFCurveNode* layer = FindLayer(id);
            if (!layer) {
                InsertLayer(id);
                layer = FindLayer(id);
            }
            const int offset = CandChannelOffset(this);
            auto setDefault = [](ZFCurve* c, double v) {
                if (!c) return;
                c->SetDefaultValue(float(v));
                c->ClearCachedValue();
            };
            if (layer && ownUnkeyed && count > 0) setDefault(layer->mCurve, w.data[0]);
            for (int i = 0; layer && i < mChildren.GetCount() && i < layer->mChildren.GetCount(); ++i)
                if (offset + i < count && GetChannelKeyCount(i) == 0)
                    setDefault(layer->mChildren[i]->mCurve, w.data[offset + i]);
        }
    }

    mCacheState = kCandidatePending;
    mCacheStatus = kCacheValid;
    mCachedTime = time;
    int slot = 0;
    if (mCurve) mCachedValues[slot++] = *values++;
    if (mLayerType == kLayerQuaternion) {
        for (int i = 0; i < 3 && slot + i < kCacheSize; ++i) mCachedValues[slot + i] = values[i];
        const QelQuaternion q = CandEulerXYZToQuaternion(values);
        for (int i = 0; i < 4 && i < mChildren.GetCount(); ++i) {
            // A channel reads as many values as its layout holds: one component, the rest zero.
            ValueBuffer component(mChildren[i]->GetLayerValueCount() + 1);
            if (component.size == 0) continue;
            component.data[0] = q[i];
            mChildren[i]->SetCandidate(time, component.data, 0);
        }
        return values + 3;
    }
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        if (slot + i < kCacheSize) mCachedValues[slot + i] = *values;
        values = mChildren[i]->SetCandidate(time, values, 0);
    }
    return values;
}

void ZFCurveNode::CommitCandidate(int layerId)
{
    if (mLayerId != 0 || mCacheStatus != kCacheValid || mCacheState != kCandidatePending) return;
    const int id = EffectiveLayerId(layerId);
    const int count = GetLayerValueCount();
    ValueBuffer w(count);
    if (w.size < count) return;
    int hint = 0;
    const QelTime time = mCachedTime;
    // The cached values go into the helper through a copy: writing the layer resets the cache.
    double cached[kCacheSize];
    std::memcpy(cached, mCachedValues, sizeof(cached));
    CandidateContribution(w.data, count, cached, true, time, id, &hint);
    // The cached time is already warped.
    WriteLayerValues(time, w.data, id, false);
    mCacheState = kCandidateWritten;
    mCacheStatus = kCacheValid;
}

double* ZFCurveNode::GetCandidate(double* out, QelTime& time, int layerId)
{
    if (!out) return nullptr;
    const int id = EffectiveLayerId(layerId);
    if (mCacheState == kCandidatePending) {
        // A layer that exists takes the candidate; for a missing one it is computed, not written.
        if (FindLayerInChain(id)) {
            CommitCandidate(id);
        } else {
            time = mCachedTime;
            const int count = GetLayerValueCount();
            ValueBuffer w(count);
            if (w.size < count) return nullptr;
            int hint = 0;
            CandidateContribution(w.data, count, mCachedValues, true, time, id, &hint);
            std::copy_n(w.data, count, out);
            return out;
        }
    }
    ZFCurveNode* layer = FindLayerInChain(id);
    if (!layer) {
        GetNeutralValues(out);
        return nullptr;
    }
    return layer->GetCurveCandidates(out, time);
}

bool ZFCurveNode::KeyCandidate(int* hint, int layerId, const uint8_t* mask, bool neutral, uint32_t interpolation,
                               uint32_t tangentMode, uint32_t style, bool replaceWholeKey, QelTime time,
                               double tolerance)
{
    const int id = EffectiveLayerId(layerId);
    const QelTime unset(QelTime::kInfinite);
    const int capacity = CandChainCapacity(this);
    ValueBuffer v(capacity);
    ValueBuffer p(capacity);
    QelTime keyTime = unset;
    // Values as the base node gives them (quaternion nodes: Euler angles), or as the curves hold them.
    bool euler = true;
    if (v.size > 0 && p.size > 0) {
        if (mCacheStatus == kCacheValid) {
            keyTime = mCachedTime; // already warped
            if (mCacheState == kCandidateNone) {
                QelTime ignored;
                GetCurveCandidates(v.data, ignored);
                euler = false;
            } else {
                GetCandidateValues(v.data);
            }
        } else if (time != unset) {
            // Evaluate warps the time itself.
            Evaluate(v.data, time, hint, true);
        }
        if (time != unset) {
            keyTime = time;
            if (mOwner && mOwner->mTimeWarp) keyTime = ZFCurveNodeWarpTime(mOwner->mTimeWarp, keyTime, true);
        }
    }

    if (keyTime != unset && v.size > 0 && p.size > 0) {
        const int layerCount = GetLayerValueCount();
        ZFCurveNode* layer = FindLayer(id);
        const bool held = mCacheState == kCandidatePending || mCacheState == kCandidateWritten;
        auto closestToLayer = [&]() {
            ValueBuffer own(capacity);
            if (own.size == 0 || !layer) return;
            if (int(EvaluateLayer(own.data, keyTime, id, hint) - own.data) < layerCount) return;
            const int o = CandChannelOffset(this);
            QelVector4 closest;
            QelRotationOrder::ClosestEuler(mRotationOrder, closest, CandAngles(p.data + o), CandAngles(own.data + o));
            p.data[o] = closest.x;
            p.data[o + 1] = closest.y;
            p.data[o + 2] = closest.z;
        };
        if (!neutral) {
            CandidateContribution(p.data, layerCount, v.data, euler, keyTime, id, hint);
            if (mLayerType == kLayerRotation) {
                if (layer && held) closestToLayer();
                else EvaluateLayerCached(p.data, keyTime, id, hint);
            } else if (mCacheState == kCandidateNone) {
                EvaluateLayerCached(p.data, keyTime, id, hint);
            }
        } else {
            double* at = p.data;
            if (mCurve && mChildren.GetCount() > 0) *at++ = mLayerType == kLayerMultiplicative ? 1.0 : 0.0;
            GetNeutralValues(at);
            if (mLayerType == kLayerRotation && held) closestToLayer();
        }
        WriteLayerValues(keyTime, p.data, id, false);
        SetKeysFromCandidates(hint, id, mask, interpolation, tangentMode, style, replaceWholeKey, keyTime, tolerance);
    }
    if (mOwner) mOwner->InvalidateCache(0, true);
    return true;
}

void ZFCurveNode::SetKeysFromCandidates(int* hint, int layerId, const uint8_t* mask, uint32_t interpolation,
                                        uint32_t tangentMode, uint32_t style, bool replaceWholeKey, QelTime time,
                                        double tolerance)
{
    const int id = EffectiveLayerId(layerId);
    ZFCurveNode* node = this;
    while (node->mNextLayer && node->mNextLayer->mLayerId <= id) node = node->mNextLayer;
    if (node->mLayerId != id) return;
    Walk::Visit(node, mask, false, [&](const ZFCurveNode* n, const uint8_t* m) {
        if (Walk::UsesCurve(n, m))
            n->mCurve->InsertKeyAtCachedValue(hint, interpolation, tangentMode, style, replaceWholeKey, time, tolerance);
        return true;
    });
}

// ---- Snapshots ---------------------------------------------------------------------------------------------

ZFCurveNodeSnapshot* ZFCurveNodeSnapshot::Create() { return QelNew<ZFCurveNodeSnapshot>(); }

void ZFCurveNodeSnapshot::ReleaseRecords()
{
    QelArray<ZFCurveNodeSnapshot*> pending;
    auto take = [&](ZFCurveNodeSnapshot* r) {
        for (int i = 0; i < r->mChildren.GetCount(); ++i)
            if (r->mChildren[i]) pending.Add(r->mChildren[i]);
        r->mChildren.Clear();
        if (r->mNextLayer) pending.Add(r->mNextLayer);
        r->mNextLayer = nullptr;
    };
    take(this);
    while (pending.GetCount() > 0) {
        ZFCurveNodeSnapshot* r = pending.RemoveLast();
        take(r);
        QelDelete(r);
    }
}

void ZFCurveNodeSnapshot::Destroy(ZFCurveNodeSnapshot* snapshot)
{
    if (!snapshot) return;
    snapshot->ReleaseRecords();
    QelDelete(snapshot);
}

void ZFCurveNode::SaveState(ZFCurveNodeSnapshot* snapshot) const
{
    if (!snapshot) return;
    struct Job {
        const ZFCurveNode* node;
        ZFCurveNodeSnapshot* record;
    };
    QelArray<Job> stack;
    snapshot->ReleaseRecords();
    stack.Add(Job{this, snapshot});
    while (stack.GetCount() > 0) {
        const Job job = stack.RemoveLast();
        ZFCurveNodeSnapshot* r = job.record;
        for (const ZFCurveNode* n = job.node; n && r; n = n->mNextLayer) {
            r->mLayerId = n->mLayerId;
            r->mCacheState = n->mCacheState;
            r->mCacheStatus = n->mCacheStatus;
            std::memcpy(r->mCachedValues, n->mCachedValues, sizeof(r->mCachedValues));
            r->mCachedTime = n->mCachedTime;
            r->mHasCurve = n->mCurve != nullptr;
            if (n->mCurve) {
                r->mCurveCachedValue = n->mCurve->GetCachedValue();
                r->mCurveCachedTime = n->mCurve->GetCachedTime();
                r->mCurveDefaultValue = n->mCurve->GetDefaultValue();
            }
            for (int i = 0; i < n->mChildren.GetCount(); ++i) {
                ZFCurveNodeSnapshot* c = ZFCurveNodeSnapshot::Create();
                if (!c) break;
                if (r->mChildren.Add(c) < 0) {
                    QelDelete(c);
                    break;
                }
                stack.Add(Job{n->mChildren[i], c});
            }
            if (!n->mNextLayer) break;
            r->mNextLayer = ZFCurveNodeSnapshot::Create();
            r = r->mNextLayer;
        }
    }
}

void ZFCurveNode::RestoreState(const ZFCurveNodeSnapshot* snapshot, bool removeExtraLayers)
{
    if (!snapshot) return;
    if (removeExtraLayers && mLayerId == 0) {
        for (ZFCurveNode* previous = this; previous->mNextLayer;) {
            ZFCurveNode* layer = previous->mNextLayer;
            bool saved = false;
            for (const ZFCurveNodeSnapshot* r = snapshot; r && !saved; r = r->mNextLayer)
                saved = r->mLayerId == layer->mLayerId;
            if (saved) {
                previous = layer;
                continue;
            }
            previous->mNextLayer = layer->mNextLayer;
            layer->mNextLayer = nullptr;
            Destroy(layer);
            if (mOwner) mOwner->Notify(kChangeLayers);
        }
    }
    struct Job {
        ZFCurveNode* node;
        const ZFCurveNodeSnapshot* record;
    };
    QelArray<Job> stack;
    stack.Add(Job{this, snapshot});
    while (stack.GetCount() > 0) {
        const Job job = stack.RemoveLast();
        ZFCurveNode* n = job.node;
        for (const ZFCurveNodeSnapshot* r = job.record; n && r; n = n->mNextLayer, r = r->mNextLayer) {
            n->mCacheState = r->mCacheState;
            n->mCacheStatus = r->mCacheStatus;
            std::memcpy(n->mCachedValues, r->mCachedValues, sizeof(n->mCachedValues));
            n->mCachedTime = r->mCachedTime;
            if (n->mCurve && r->mHasCurve) {
                n->mCurve->SetDefaultValue(float(r->mCurveDefaultValue));
                n->mCurve->SetCachedValue(r->mCurveCachedTime, r->mCurveCachedValue);
            }
            for (int i = 0; i < n->mChildren.GetCount() && i < r->mChildren.GetCount(); ++i)
                if (r->mChildren[i]) stack.Add(Job{n->mChildren[i], r->mChildren[i]});
        }
    }
}
