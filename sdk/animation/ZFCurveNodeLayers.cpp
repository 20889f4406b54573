// Layer chains, evaluation and the evaluation cache of curve nodes.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeRotation.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <cmath>
#include <cstring>

namespace {

using Walk = ZFCurveNodeWalk;

using DepthGuard = ZFCurveNodeDepthGuard;
using ValueBuffer = ZFCurveNodeValueBuffer;

double NeutralChannel(int layerType, int channel)
{
    if (layerType == ZFCurveNode::kLayerMultiplicative) return 1.0;
    if (layerType == ZFCurveNode::kLayerQuaternion && channel == 3) return 1.0;
    return 0.0;
}

// Seconds from a time-warp value; non-finite values saturate instead of overflowing the conversion.
QelTime WarpedTime(double seconds, QelTime fallback)
{
    if (std::isnan(seconds)) return fallback;
    const double limit = double(QelTime::kInfinite) / double(QelTime::kTicksPerSecond);
    if (seconds >= limit) return QelTime(QelTime::kInfinite);
    if (seconds <= -limit) return QelTime(QelTime::kMinusInfinite);
    QelTime t;
    t.SetSeconds(seconds);
    return t;
}

} // namespace

// ---- Value counts -----------------------------------------------------------------------------------

int ZFCurveNode::GetValueCount() const
{
    return CountValues(DepthGuard::Remaining(), false);
}

int ZFCurveNode::GetLayerValueCount() const
{
    return CountValues(DepthGuard::Remaining(), true);
}

QelTime ZFCurveNodeWarpTime(ZFCurveNode* warp, QelTime time, bool useCache)
{
    if (!warp) return time;
    ValueBuffer values(warp->GetValueCount());
    if (values.size == 0) return time;
    int hint = 0;
    warp->Evaluate(values.data, time, &hint, useCache);
    return WarpedTime(values.data[0], time);
}

int ZFCurveNode::CountValues(int levels, bool layer) const
{
    // Post-order over the levels the evaluation will reach, with an explicit stack: a node writes its
    // curve value, then (Evaluate only) three values as a quaternion base node, else its children's
    // values.
    if (levels <= 0) return 0;
    struct Frame {
        const ZFCurveNode* node;
        int next;    // next child to visit
        int64_t sum; // children's values so far
    };
    // Every evaluation counts first: shallow trees (nearly all of them) take no allocation.
    struct Stack {
        Frame local[16];
        QelArray<Frame> deeper;
        int count = 0;
        Frame& Top() { return count <= 16 ? local[count - 1] : deeper[count - 17]; }
        bool Push(const Frame& f)
        {
            if (count >= 16 && deeper.Add(f) < 0) return false;
            if (count < 16) local[count] = f;
            ++count;
            return true;
        }
        void Pop()
        {
            if (count > 16) deeper.RemoveLast();
            --count;
        }
    } stack;
    if (!stack.Push(Frame{this, 0, 0})) return 0;
    int64_t result = 0;
    while (stack.count > 0) {
        Frame& f = stack.Top();
        const bool quaternion = !layer && f.node->mLayerType == kLayerQuaternion && f.node->mLayerId == 0;
        if (!quaternion && f.next < f.node->mChildren.GetCount() && stack.count < levels) {
            const ZFCurveNode* child = f.node->mChildren[f.next++];
            if (!stack.Push(Frame{child, 0, 0})) return 0;
            continue;
        }
        const int64_t own = (f.node->mCurve ? 1 : 0) + (quaternion ? 3 : f.sum);
        stack.Pop();
        if (stack.count == 0) result = own;
        else stack.Top().sum += own;
    }
    return result > INT32_MAX / 2 ? INT32_MAX / 2 : int(result);
}

int ZFCurveNode::GetChannelCount() const
{
    if (mChildren.GetCount() > 0) return mChildren.GetCount();
    return mCurve ? 1 : 0;
}

double* ZFCurveNode::GetNeutralValues(double* values) const
{
    if (!values) return values;
    int n = GetChannelCount();
    if (mLayerType == kLayerQuaternion) n = 4;
    for (int i = 0; i < n; ++i) *values++ = NeutralChannel(mLayerType, i);
    return values;
}

void ZFCurveNode::StoreCachedValue(int index, double value, QelTime time)
{
    if (index < 0 || index >= kCacheSize) return;
    mCachedValues[index] = value;
    mCachedTime = time;
    mCacheStatus = kCacheValid;
}

// ---- Chain ----------------------------------------------------------------------------------------------

void ZFCurveNode::SetNextLayer(ZFCurveNode* node, bool destroyOld)
{
    if (node == mNextLayer) return;
    ZFCurveNode* old = mNextLayer;
    mNextLayer = node;
    if (destroyOld) Release(old);
    if (mOwner) mOwner->Notify(kChangeLayers);
}

ZFCurveNode* ZFCurveNode::FindLayerInChain(int id) const
{
    for (const ZFCurveNode* n = this; n; n = n->mNextLayer) {
        if (n->mLayerId == id) return const_cast<ZFCurveNode*>(n);
        if (n->mLayerId > id) return nullptr;
    }
    return nullptr;
}

ZFCurveNode* ZFCurveNode::FindLayer(int id) const
{
    return FindLayerInChain(EffectiveLayerId(id));
}

ZFCurveNode* ZFCurveNode::FindLayerBefore(int id) const
{
    if (id == 0) return nullptr;
    const ZFCurveNode* n = this;
    while (n->mNextLayer && n->mNextLayer->mLayerId < id) n = n->mNextLayer;
    return const_cast<ZFCurveNode*>(n);
}

ZFCurveNode* ZFCurveNode::CreateLayer(int id, bool destroyOld)
{
    if (!IsLayered()) return nullptr;
    ZFCurveNode* layer = CloneTree(false, false, true, id);
    if (!layer) return nullptr;
    SetNextLayer(layer, destroyOld);
    if (mCurve && layer->mCurve) {
        layer->mCurve->SetDefaultValue(float(NeutralChannel(mLayerType, 0)));
        layer->mCurve->SetColor(mCurve->GetColor());
    }
    const int n = mChildren.GetCount() < layer->mChildren.GetCount() ? mChildren.GetCount()
                                                                     : layer->mChildren.GetCount();
    for (int i = 0; i < n; ++i) {
        const ZFCurve* mine = mChildren[i]->mCurve;
        ZFCurve* theirs = layer->mChildren[i]->mCurve;
        if (!mine || !theirs) continue;
        theirs->SetDefaultValue(float(NeutralChannel(mLayerType, i)));
        theirs->SetColor(mine->GetColor());
    }
    return layer;
}

void ZFCurveNode::InsertLayer(int id)
{
    if (!IsLayered() || id == mLayerId) return;
    if (!mNextLayer) {
        if (id != 0 && CreateLayer(id, true) && mOwner) mOwner->Notify(kChangeLayers);
        return;
    }
    ZFCurveNode* p = mLayerId >= id ? this : FindLayerBefore(id);
    bool made = false;
    if (!p->mNextLayer) {
        made = p->CreateLayer(id, true) != nullptr;
    } else if (p->mNextLayer->mLayerId > id) {
        ZFCurveNode* old = p->mNextLayer;
        if (ZFCurveNode* layer = p->CreateLayer(id, false)) {
            layer->mNextLayer = old;
            made = true;
        }
    }
    if (made && mOwner) mOwner->Notify(kChangeLayers);
}

ZFCurveNode* ZFCurveNode::GetLayer(int id, bool create)
{
    const int eid = EffectiveLayerId(id);
    ZFCurveNode* n = FindLayerInChain(eid);
    if (!n && create) {
        InsertLayer(eid);
        n = FindLayerInChain(eid);
    }
    return n;
}

ZFCurveNode* ZFCurveNode::RemoveLayer(int id, bool destroy)
{
    if (id == 0) return nullptr;
    ZFCurveNode* p = this;
    while (p->mNextLayer && p->mNextLayer->mLayerId != id) p = p->mNextLayer;
    ZFCurveNode* n = p->mNextLayer;
    if (!n) return nullptr;
    p->mNextLayer = n->mNextLayer;
    n->mNextLayer = nullptr;
    n->mOwner = this;
    if (destroy) {
        Destroy(n);
        return nullptr;
    }
    return n;
}

ZFCurveNode* ZFCurveNode::CopyIntoLayer(int id, ZFCurveNode* source)
{
    ZFCurveNode* n = GetLayer(id, true);
    if (n && source) n->CopyContent(source, false);
    return n;
}

void ZFCurveNode::SyncLayers(ZFCurveNode* source, bool moveCurves)
{
    if (!source || source == this) return;
    ZFCurveNode* position = this;
    ZFCurveNode* owner = mOwner;
    for (ZFCurveNode* l = source->mNextLayer; l;) {
        ZFCurveNode* t = position->mNextLayer;
        if (!t) {
            t = position->CreateLayer(l->mLayerId, true);
            if (!t) return;
            if (owner) owner->Notify(kChangeLayers);
        } else if (t->mLayerId > l->mLayerId) {
            ZFCurveNode* made = position->CreateLayer(l->mLayerId, false);
            if (!made) return;
            made->mNextLayer = t;
            t = made;
            if (owner) owner->Notify(kChangeLayers);
        } else if (t->mLayerId < l->mLayerId) {
            position->mNextLayer = t->mNextLayer;
            t->mNextLayer = nullptr;
            Destroy(t);
            if (owner) owner->Notify(kChangeLayers);
            continue;
        }
        t->CopyContent(l, moveCurves);
        position = t;
        l = l->mNextLayer;
    }
    if (ZFCurveNode* rest = position->mNextLayer) {
        position->mNextLayer = nullptr;
        Destroy(rest);
        if (owner) owner->Notify(kChangeLayers);
    }
}

bool ZFCurveNode::InvalidateCache(int id, bool following)
{
    struct Job {
        ZFCurveNode* node;
        int id;
        bool following;
    };
    QelArray<Job> stack;
    stack.Add(Job{this, id, following});
    while (stack.GetCount() > 0) {
        const Job job = stack.RemoveLast();
        ZFCurveNode* n = job.node;
        const int eid = n->EffectiveLayerId(job.id);
        while (n && n->mLayerId != eid) n = n->mNextLayer && n->mNextLayer->mLayerId <= eid ? n->mNextLayer : nullptr;
        if (!n) continue;
        n->mCachedTime = QelTime(QelTime::kInfinite);
        n->mCacheState = kCacheInvalid;
        n->mCacheStatus = kCacheInvalid;
        for (int i = 0; i < n->mChildren.GetCount(); ++i)
            if (stack.Add(Job{n->mChildren[i], job.id, job.following}) < 0) return true;
        if (job.following)
            for (ZFCurveNode* l = n->mNextLayer; l; l = l->mNextLayer)
                if (stack.Add(Job{l, l->mLayerId, false}) < 0) return true;
    }
    return true;
}

void ZFCurveNode::InvalidateLayers()
{
    for (ZFCurveNode* l = mNextLayer; l; l = l->mNextLayer) l->InvalidateCache(l->mLayerId, false);
}

// ---- Evaluation --------------------------------------------------------------------------------------------

double* ZFCurveNode::Evaluate(double* values, QelTime time, int* hint, bool useCache)
{
    if (!values) return values;
    int localHint = 0;
    if (!hint) hint = &localHint;
    DepthGuard guard;
    if (!guard.ok) return values; // beyond the bound: the callers' counts left this level out
    // Levels this call may still descend, the same bound the counts below use.
    const int levels = kMaxDepth - DepthGuard::tDepth + 1;
    const int count = CountValues(levels, false);

    // 1. Time warp.
    if (mTimeWarp) time = ZFCurveNodeWarpTime(mTimeWarp, time, useCache);

    // 2. Cache hit: the values are cached in the order they are written, when they fit.
    const bool cacheable = mLayerId == 0 && count <= kCacheSize;
    if (useCache && cacheable && mCacheStatus == kCacheValid && mCachedTime == time) {
        std::memcpy(values, mCachedValues, sizeof(double) * size_t(count));
        return values + count;
    }

    double* out = values;
    // 3. Own curve.
    if (mCurve) *out++ = mCurve->Evaluate(time, hint);
    double* channels = out;

    // 4. Channels.
    const bool quaternionBase = mLayerType == kLayerQuaternion && mLayerId == 0;
    QelQuaternion q(0, 0, 0, 1);
    if (quaternionBase) {
        for (int i = 0; i < mChildren.GetCount(); ++i) {
            ZFCurveNode* child = mChildren[i];
            ValueBuffer v(child->CountValues(levels - 1, false));
            if (v.size == 0) continue;
            child->Evaluate(v.data, time, hint, useCache);
            if (i < 4) q[i] = v.data[0];
        }
    } else if (mLayerType == kLayerRotation && mChildren.GetCount() == 3 && count == (mCurve ? 4 : 3)) {
        EvaluateRotation(out, time, hint, useCache);
        out += 3;
    } else {
        for (int i = 0; i < mChildren.GetCount(); ++i) out = mChildren[i]->Evaluate(out, time, hint, useCache);
    }
    const int channelCount = int(out - channels);

    // 5. Layers.
    if (mNextLayer) {
        ZFCurveNode* next = mNextLayer;
        ValueBuffer layer(next->CountValues(levels - 1, false));
        if (layer.size > 0) {
            next->Evaluate(layer.data, time, nullptr, useCache);
            const double* lv = layer.data;
            if (mCurve && next->mCurve) {
                if (mLayerType == kLayerNone || mLayerType == kLayerAdditive) values[0] += lv[0];
                else if (mLayerType == kLayerMultiplicative) values[0] *= lv[0];
            }
            if (next->mCurve) ++lv;
            const int available = int(layer.data + layer.size - lv);
            int m = next->mChildren.GetCount();
            if (m > channelCount) m = channelCount;
            if (m > available) m = available;
            switch (mLayerType) {
            case kLayerNone:
            case kLayerAdditive:
                for (int i = 0; i < m; ++i) channels[i] += lv[i];
                break;
            case kLayerMultiplicative:
                for (int i = 0; i < m; ++i) channels[i] *= lv[i];
                break;
            case kLayerRotation:
                if (channelCount >= 3 && available >= 3) {
                    QelAffineMatrix base, over;
                    QelRotationOrder::EulerToMatrix(mRotationOrder, base, QelVector4(channels[0], channels[1], channels[2], 0));
                    QelRotationOrder::EulerToMatrix(mRotationOrder, over, QelVector4(lv[0], lv[1], lv[2], 0));
                    QelVector4 e;
                    QelRotationOrder::MatrixToEuler(mRotationOrder, e, base * over);
                    channels[0] = e.x;
                    channels[1] = e.y;
                    channels[2] = e.z;
                }
                break;
            case kLayerQuaternion:
                if (available >= 4) {
                    const QelQuaternion ql(lv[0], lv[1], lv[2], lv[3]);
                    if (quaternionBase) {
                        q = q.Product(ql);
                    } else if (channelCount >= 4) {
                        const QelQuaternion p = QelQuaternion(channels[0], channels[1], channels[2], channels[3]).Product(ql);
                        for (int i = 0; i < 4; ++i) channels[i] = p[i];
                    }
                }
                break;
            default:
                break;
            }
        }
    }

    // 6. Quaternion output.
    if (quaternionBase) {
        QelAffineMatrix m;
        m.SetQuaternion(q);
        const QelVector4 e = m.GetRotation();
        *out++ = e.x;
        *out++ = e.y;
        *out++ = e.z;
    }

    // 7. Cache store.
    const int written = int(out - values);
    if (useCache && cacheable && written == count) {
        std::memcpy(mCachedValues, values, sizeof(double) * size_t(count));
        mCachedTime = time;
        mCacheStatus = kCacheValid;
    }
    return out;
}

int ZFCurveNode::EvaluateLayerInto(double* values, QelTime time, int layerId, int* hint, bool cached)
{
    DepthGuard guard;
    if (!guard.ok) return 0;
    ZFCurveNode* n = this;
    const int id = EffectiveLayerId(layerId);
    while (n && n->mLayerId < id) n = n->mNextLayer;
    if (!n || n->mLayerId != id) return 0;
    double* out = values;
    if (n->mCurve) *out++ = n->mCurve->Evaluate(time, hint);
    if (n->mLayerType == kLayerRotation && n->mChildren.GetCount() == 3 && n->CountValues(kMaxDepth - DepthGuard::tDepth + 1, false) == (n->mCurve ? 4 : 3)) {
        n->EvaluateRotation(out, time, hint, cached);
        out += 3;
    } else {
        for (int i = 0; i < n->mChildren.GetCount(); ++i)
            out += n->mChildren[i]->EvaluateLayerInto(out, time, layerId, hint, cached);
    }
    return int(out - values);
}

double* ZFCurveNode::EvaluateLayer(double* values, QelTime time, int layerId, int* hint)
{
    if (!values) return values;
    int localHint = 0;
    return values + EvaluateLayerInto(values, time, layerId, hint ? hint : &localHint, false);
}

double* ZFCurveNode::EvaluateLayerCached(double* values, QelTime time, int layerId, int* hint)
{
    if (!values) return values;
    int localHint = 0;
    return values + EvaluateLayerInto(values, time, layerId, hint ? hint : &localHint, true);
}
