// Curve-node services built on the curve copies: the even-spacing test and pasting a tree's keys
// over an interval, with rotation unrolling and quaternion length blending.
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveFilterUnroll.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeRotation.h"
#include "sdk/animation/ZFCurveNodeWalk.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector4.h"

#include <cmath>

namespace {

int64_t PasteAddTicks(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? QelTime::kInfinite : QelTime::kMinusInfinite;
}

// The first three values of a tree at a time (zero where the tree writes fewer).
void EvaluateTriple(ZFCurveNode* node, QelTime time, double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    const int count = node->GetValueCount();
    if (count <= 0) return;
    double local[16];
    double* values = count <= 16 ? local : static_cast<double*>(QelMalloc(sizeof(double) * size_t(count)));
    if (!values) return;
    node->Evaluate(values, time, nullptr, false);
    for (int i = 0; i < 3 && i < count; ++i) out[i] = values[i];
    if (values != local) QelFree(values);
}

ZFCurve* ChildCurve(const ZFCurveNode* node, int i)
{
    const ZFCurveNode* c = i < node->GetCount() ? node->Get(i) : nullptr;
    return c ? c->GetCurve() : nullptr;
}

} // namespace

bool ZFCurveNode::HasEvenSpacing(QelTime period) const
{
    bool found = false;
    ZFCurveNodeWalk::Visit(this, nullptr, false, [&](const ZFCurveNode* n, const uint8_t*) {
        const ZFCurve* c = n->GetCurve();
        if (!c) return true;
        QelTime average, shortest, longest;
        c->GetKeyIntervals(average, shortest, longest);
        found = average == shortest && shortest <= period && c->HasFlatAutoKeys();
        return !found;
    });
    return found;
}

void ZFCurveNode::Paste(ZFCurveNode* source, QelTime start, QelTime stop, bool useBounds, bool fill, QelTime offset)
{
    if (!source) return;
    const QelTime t0(PasteAddTicks(start.Get(), offset.Get()));
    const QelTime t1(PasteAddTicks(stop.Get(), offset.Get()));
    if (mLayerType == kLayerRotation) {
        double a[3], b[3], c[3], d[3];
        EvaluateTriple(this, t0, a);
        EvaluateTriple(this, t1, b);
        EvaluateTriple(source, start, c);
        EvaluateTriple(source, stop, d);
        bool keyBefore = false;
        ZFCurve* targets[3];
        const ZFCurve* sources[3];
        for (int i = 0; i < 3; ++i) {
            targets[i] = ChildCurve(this, i);
            sources[i] = ChildCurve(source, i);
            if (targets[i] && targets[i]->FindKeyIndex(t0) > 0.0) keyBefore = true;
        }
        ZFCurveFilterUnroll::PasteEuler(mRotationOrder, targets, sources, a, b, c, d, keyBefore, start, stop, useBounds,
                                        fill, offset);
        return;
    }
    if (mLayerType == kLayerQuaternion) {
        if (GetCount() != source->GetCount()) return;
        double q0[4] = {0, 0, 0, 0}, q1[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            if (const ZFCurve* curve = ChildCurve(this, i)) {
                q0[i] = curve->Evaluate(t0);
                q1[i] = curve->Evaluate(t1);
            }
        }
        const double l0 = std::sqrt(q0[0] * q0[0] + q0[1] * q0[1] + q0[2] * q0[2] + q0[3] * q0[3]);
        const double l1 = std::sqrt(q1[0] * q1[0] + q1[1] * q1[1] + q1[2] * q1[2] + q1[3] * q1[3]);
        for (int i = 0; i < 4; ++i) {
            ZFCurve* mine = ChildCurve(this, i);
            const ZFCurve* theirs = ChildCurve(source, i);
            if (mine && theirs)
                mine->ReplaceRangeBlended(theirs, start, stop, float(l0), float(l1), useBounds, fill, offset);
        }
        return;
    }
    // Plain trees: pair by pair, with an explicit stack since file trees may be deep.
    struct Pair {
        ZFCurveNode* mine;
        ZFCurveNode* theirs;
    };
    QelArray<Pair> stack;
    if (stack.Add(Pair{this, source}) < 0) return;
    while (stack.GetCount() > 0) {
        const Pair p = stack[stack.GetCount() - 1];
        stack.RemoveAt(stack.GetCount() - 1);
        if (p.mine != this && (p.mine->mLayerType == kLayerRotation || p.mine->mLayerType == kLayerQuaternion)) {
            p.mine->Paste(p.theirs, start, stop, useBounds, fill, offset);
            continue;
        }
        if (p.mine->mCurve && p.theirs->mCurve)
            p.mine->mCurve->ReplaceRange(p.theirs->mCurve, start, stop, useBounds, fill, offset);
        if (p.mine->GetCount() != p.theirs->GetCount()) continue;
        for (int i = p.mine->GetCount() - 1; i >= 0; --i) {
            ZFCurveNode* a = p.mine->Get(i);
            ZFCurveNode* b = p.theirs->Get(i);
            if (a && b && stack.Add(Pair{a, b}) < 0) return;
        }
    }
}
