// Rotation keys for the curve filter tests: the same {x, y, z} keys built as a core rotation tree,
// as public curves in a scene, or as a rotation curve node on a node's "Lcl Rotation". Times come
// from Sec() of the curve-core support.
#pragma once

#include "ZFCurveTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <vector>

using RotationTriples = std::vector<std::vector<double>>; // one {x, y, z} per key

// A rotation tree "R" of the order with "X", "Y", "Z" children owning curves with the keys; null
// when the tree cannot be made.
inline ZFCurveNode* MakeRotationTree(const std::vector<double>& times, const RotationTriples& keys, int order)
{
    ZFCurveNode* r = ZFCurveNode::Create("R", ZFCurveNodeType::Find("Lcl Rotation"), ZFCurveNode::kLayerRotation, 0);
    if (!r) return nullptr;
    const char* names[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        ZFCurveNode* child = ZFCurveNode::Create(names[axis], ZFCurveNodeType::Find("Number"), 0, 0);
        ZFCurve* c = ZFCurve::Create();
        for (size_t k = 0; k < times.size(); ++k) c->AppendKey(Sec(times[k]), float(keys[k][axis]));
        child->SetCurve(c, true);
        r->Add(child);
    }
    r->SetRotationOrder(order);
    return r;
}

// A public curve "axis" in the scene holding the keys' values on one axis.
inline QelAnimCurve* MakeAxisCurve(QelScene* scene, const std::vector<double>& times, const RotationTriples& keys,
                                   int axis)
{
    QelAnimCurve* c = QelAnimCurve::Create(scene, "axis");
    if (!c) return nullptr;
    for (size_t k = 0; k < times.size(); ++k) {
        const QelTime t = Sec(times[k]);
        c->KeyAdd(t, QelAnimCurveKey(t, float(keys[k][axis])));
    }
    return c;
}

// A rotation curve node of the node's "Lcl Rotation" with a keyed curve on each of the first
// `channels` channels (handed back in `out`); null when any step fails.
inline QelAnimCurveNode* MakeRotationCurveNode(QelScene* scene, QelNode* node, const std::vector<double>& times,
                                               const RotationTriples& keys, QelAnimCurve* out[3], int channels = 3)
{
    QelAnimCurveNode* cn = QelAnimCurveNode::CreateTypedCurveNode(node->LclRotation, scene);
    if (!cn) return nullptr;
    for (int axis = 0; axis < channels; ++axis) {
        out[axis] = MakeAxisCurve(scene, times, keys, axis);
        if (!out[axis] || !cn->ConnectToChannel(out[axis], axis)) return nullptr;
    }
    return cn;
}

// One reading of keys for both curve levels, so a check can be written once for either.
inline int CurveKeyCount(const ZFCurve* c) { return c->GetKeyCount(); }
inline int CurveKeyCount(const QelAnimCurve* c) { return c->KeyGetCount(); }
inline QelTime CurveKeyTime(const ZFCurve* c, int key) { return c->GetKeyTime(key); }
inline QelTime CurveKeyTime(const QelAnimCurve* c, int key) { return c->KeyGetTime(key); }
inline float CurveKeyValue(const ZFCurve* c, int key) { return c->GetKeyValue(key); }
inline float CurveKeyValue(const QelAnimCurve* c, int key) { return c->KeyGetValue(key); }
