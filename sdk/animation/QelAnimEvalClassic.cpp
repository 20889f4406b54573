#include "sdk/animation/QelAnimEvalClassic.h"

#include "sdk/animation/QelAnimEvalCurveNode.h"
#include "sdk/animation/QelAnimEvalTransform.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimLayerBlend.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelValueHolder.h"
#include "sdk/scene/QelNode.h"

#include <new>
#include <utility>

QelClassId QelAnimEvalClassic::ClassId;

namespace {

QelAffineMatrix LocalScalingMatrix(const QelVector4& s)
{
    QelAffineMatrix m;
    m.SetScaling(s);
    return m;
}

bool AnimEvalClassicIsUnset(const QelTime& time) { return time == QelTime(QelTime::kInfinite); }

// The running x, y, z (and w) of a vector as doubles, and back.
void AnimEvalClassicToArray(const QelVector4& v, double (&out)[4])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

void AnimEvalClassicFromArray(QelVector4& v, const double* values, int count)
{
    double* const targets[4] = {&v.x, &v.y, &v.z, &v.w};
    for (int i = 0; i < count && i < 4; ++i) *targets[i] = values[i];
}

// The value type a property of n components is read and written in.
QelValueType AnimEvalClassicReadType(int n)
{
    switch (n) {
    case 1: return kQelValueNumber;
    case 2: return kQelValueVector2;
    case 3: return kQelValueVector;
    case 4: return kQelValueVector4;
    case 16: return kQelValueMatrix;
    default: return kQelValueUndefined;
    }
}

bool AnimEvalClassicGrow(double*& buffer, int& capacity, int count)
{
    if (count <= capacity) return true;
    void* grown = QelRealloc(buffer, size_t(count) * sizeof(double));
    if (!grown) return false;
    buffer = static_cast<double*>(grown);
    capacity = count;
    return true;
}

QelVector4 Direction(const QelVector4& to, const QelVector4& from)
{
    QelVector4 d(to.x - from.x, to.y - from.y, to.z - from.z, 0.0);
    d.Normalize();
    return d;
}

} // namespace

QelAnimEvalClassic::QelAnimEvalClassic(QelManager* manager, const char* name) : QelAnimEvaluator(manager, name) {}

QelAnimEvalClassic::~QelAnimEvalClassic() = default;

QelAnimEvalClassic* QelAnimEvalClassic::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelAnimEvalClassic*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelAnimEvalClassic* QelAnimEvalClassic::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelAnimEvalClassic*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelAnimEvalClassic::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelAnimEvalClassic));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelAnimEvalClassic(manager, name), source);
}

void QelAnimEvalClassic::Construct(const QelObject* source)
{
    QelAnimEvaluator::Construct(source);
    mPropertyAccumulator = nullptr;
    mPropertyAccumulatorCapacity = 0;
    mChannelScratch = nullptr;
    mChannelScratchCapacity = 0;
    // Evaluators are rebuilt by whoever needs one; the writers leave them out.
    SetObjectFlags(kQelObjectFlagSavable, false);
}

void QelAnimEvalClassic::Destruct(bool recursive)
{
    QelFree(mPropertyAccumulator);
    mPropertyAccumulator = nullptr;
    mPropertyAccumulatorCapacity = 0;
    QelFree(mChannelScratch);
    mChannelScratch = nullptr;
    mChannelScratchCapacity = 0;
    QelAnimEvaluator::Destruct(recursive);
}

QelNode* QelAnimEvalClassic::ParentOf(QelNode* node) const
{
    return mParentMemo.node == node ? mParentMemo.parent : node->GetParent();
}

void QelAnimEvalClassic::EvaluateNodeTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time,
                                               int pivotSet, bool applyTarget)
{
    if (!node) return;
    // Taken after the pivot set is loaded: a node whose state was still the default one may
    // have just been given its own.
    if (pivotSet == 1) node->SetPivotSet(1);
    state.transformState = &std::as_const(*node).GetTransformState();
    // The parent query walks connections; the steps below share one answer. A target's
    // evaluation nests in here, hence the save and restore.
    const ParentMemo saved = mParentMemo;
    mParentMemo = {node, node->GetParent()};
    QelAnimStack* stack = GetCurrentStack();
    ComputeLocalTRS(state, node, time, stack);
    // Written only when it changes, so that a node left at the defaults keeps sharing them.
    const int inheritType = node->InheritType.Get<int>();
    if (state.transformState->GetInheritType() != inheritType) {
        node->GetTransformState().SetInheritType(inheritType);
        state.transformState = &std::as_const(*node).GetTransformState();
    }
    ComputeGlobalTransform(state, node, time, stack, pivotSet, applyTarget);
    ComputeLocalTransform(state, node, time, stack, pivotSet, applyTarget);
    if (pivotSet == 1) node->SetPivotSet(0);
    mParentMemo = saved;
    state.evaluated = true;
}

void QelAnimEvalClassic::ComputeLocalTRS(QelNodeEvalState& state, QelNode* node, const QelTime& time,
                                         QelAnimStack* stack)
{
    QelVector4 t(node->LclTranslation.Get<QelDouble3>());
    QelVector4 r(node->LclRotation.Get<QelDouble3>());
    QelVector4 s(node->LclScaling.Get<QelDouble3>());
    // Without a stack, and at the unset time, the static values stand.
    if (stack && !AnimEvalClassicIsUnset(time)) {
        const QelProperty* const properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
        QelVector4* const running[3] = {&t, &r, &s};
        bool animated[3] = {false, false, false};
        const int layerCount = stack->GetLayerCount();
        for (int i = 0; i < layerCount && !(animated[0] && animated[1] && animated[2]); ++i) {
            const QelAnimLayer* layer = stack->GetLayer(i);
            if (!layer || layer->IsMuted()) continue;
            for (int k = 0; k < 3; ++k)
                if (!animated[k]) animated[k] = HasCurveNode(*properties[k], layer);
        }
        // An animated value starts from nothing, scaling included.
        for (int k = 0; k < 3; ++k)
            if (animated[k]) *running[k] = QelVector4(0.0, 0.0, 0.0, 1.0);
        // The first layer writes, later ones blend; the test is on the index, so behind a muted
        // first layer the second one still blends.
        for (int i = 0; i < layerCount; ++i) {
            const QelAnimLayer* layer = stack->GetLayer(i);
            if (!layer || layer->IsMuted()) continue;
            BlendTRSLayer(state, node, t, r, s, time, layer, i > 0);
        }
    }

    const QelTransformState& ts = std::as_const(*node).GetTransformState();
    // A limit record without bounds clamps nothing, so its switch need not be read; the rotation
    // switch still matters when the clamp goes through the rotation space.
    const bool spaceForLimits = node->IsRotationSpaceForLimitOnly(0);
    if (ts.GetTranslationLimits().GetAnyMinMaxActive() && node->TranslationActive.Get<bool>())
        t = QelAnimApplyLimits(ts.GetTranslationLimits(), t);
    if ((spaceForLimits || ts.GetRotationLimits().GetAnyMinMaxActive()) && node->RotationActive.Get<bool>()) {
        if (spaceForLimits) {
            // Clamp in the rotation space, report in the plain one.
            QelAffineMatrix m;
            QelAnimRotationToMatrix(ts, m, r, false);
            QelAnimMatrixToRotation(ts, r, m, true);
            r = QelAnimApplyLimits(ts.GetRotationLimits(), r);
            QelAnimRotationToMatrix(ts, m, r, true);
            QelAnimMatrixToRotation(ts, r, m, false);
            r.w = 1.0;
        } else {
            r = QelAnimApplyLimits(ts.GetRotationLimits(), r);
        }
    }
    if (ts.GetScalingLimits().GetAnyMinMaxActive() && node->ScalingActive.Get<bool>())
        s = QelAnimApplyLimits(ts.GetScalingLimits(), s);
    state.localTranslation = t;
    state.localRotation = r;
    state.localScaling = s;
}

void QelAnimEvalClassic::ComputeGlobalTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time,
                                                QelAnimStack* stack, int pivotSet, bool applyTarget)
{
    const QelTransformState& ts = std::as_const(*node).GetTransformState();
    QelVector4 position(0.0, 0.0, 0.0, 0.0);
    QelAffineMatrix rotation;
    QelAffineMatrix scaling;
    if (QelNode* parent = ParentOf(node)) {
        const QelNodeEvalState* ps = GetNodeEvalState(parent, time, pivotSet, applyTarget, false);
        QelAffineMatrix rl;
        QelAnimRotationToMatrix(ts, rl, state.localRotation, false);
        QelAffineMatrix rp;
        rp.SetRotation(ps->globalTransform.GetRotation());
        rotation = rp * rl;
        const QelAffineMatrix pn = rp.Inverse() * ps->globalTransform;
        const QelAffineMatrix sl = LocalScalingMatrix(state.localScaling);
        QelAnimComputeScaling(ts, scaling, pn, sl, rl, ps->localScaling);
        QelVector4 local;
        QelAnimAddPivotTerms(ts, local, state.localTranslation, rl, sl);
        position = ps->globalTransform.TransformPoint(local);
    } else {
        QelAnimRotationToMatrix(ts, rotation, state.localRotation, false);
        scaling = LocalScalingMatrix(state.localScaling);
        QelAnimAddPivotTerms(ts, position, state.localTranslation, rotation, scaling);
    }

    QelNode* target = applyTarget ? node->GetTarget() : nullptr;
    if (target) {
        const QelVector4 targetPosition =
            GetNodeEvalState(target, time, pivotSet, false, false)->globalTransform.GetTranslation();
        const QelVector4 x = Direction(targetPosition, position);
        QelVector4 y(0.0, 1.0, 0.0, 1.0);
        if (QelNode* up = node->GetTargetUp())
            y = Direction(GetNodeEvalState(up, time, pivotSet, false, false)->globalTransform.GetTranslation(),
                          position);
        QelVector4 z = x.CrossProduct(y);
        if (z.DotProduct(x) < -1e-6) z = -z;
        y = z.CrossProduct(x);
        if (y.DotProduct(z) < -1e-6) y = -y;
        y.Normalize();
        z.Normalize();
        QelAffineMatrix frame;
        frame.SetRow(0, QelVector4(x.x, x.y, x.z, 0.0));
        frame.SetRow(1, QelVector4(y.x, y.y, y.z, 0.0));
        frame.SetRow(2, QelVector4(z.x, z.y, z.z, 0.0));
        QelAffineMatrix post;
        post.SetRotation(node->GetPostTargetRotation());
        rotation = frame * post;
    }
    QelAnimComposeGlobal(ts, state.globalTransform, position, rotation, scaling);
}

void QelAnimEvalClassic::ComputeLocalTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time,
                                               QelAnimStack* stack, int pivotSet, bool applyTarget)
{
    if (QelNode* parent = ParentOf(node)) {
        const QelNodeEvalState* ps = GetNodeEvalState(parent, time, pivotSet, applyTarget, false);
        state.localTransform = ps->globalTransform.Inverse() * state.globalTransform;
    } else {
        state.localTransform = state.globalTransform;
    }
}

bool QelAnimEvalClassic::HasCurveNode(const QelProperty& property, const QelAnimLayer* layer)
{
    return GetPropertyCurveNode(property, layer) != nullptr;
}

void QelAnimEvalClassic::BlendTRSLayer(QelNodeEvalState& state, QelNode* node, QelVector4& translation,
                                       QelVector4& rotation, QelVector4& scaling, const QelTime& time,
                                       const QelAnimLayer* layer, bool blend)
{
    if (!node || !layer) return;
    const QelProperty* const properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    QelVector4* const running[3] = {&translation, &rotation, &scaling};
    for (int k = 0; k < 3; ++k) {
        if (!blend) {
            // The running vector holds four values; channels past them are not read.
            const int count = EvaluateLayerCurveNode(*properties[k], layer, time);
            AnimEvalClassicFromArray(*running[k], mChannelScratch, count);
            continue;
        }
        double values[4];
        AnimEvalClassicToArray(*running[k], values);
        BlendLayerChannels(values, 3, *properties[k], &state, time, layer, k);
        AnimEvalClassicFromArray(*running[k], values, 3);
    }
}

void QelAnimEvalClassic::BlendLayerChannels(double* values, int m, const QelProperty& property,
                                            const QelNodeEvalState* state, const QelTime& time,
                                            const QelAnimLayer* layer, int kind)
{
    const QelAnimCurveNodeAccess* access = QelAnimGetCurveNodeAccess();
    if (!access || !values || !layer) return;
    QelObject* curveNode = GetPropertyCurveNode(property, layer);
    if (!curveNode || access->getChannelsCount(curveNode) <= 0) return;

    int mode = layer->GetBlendMode();
    if (layer->GetBlendModeBypass(property.GetDataType().GetType())) mode = kQelBlendOverride;
    // The weight first: the channel scratch then receives the layer's values.
    double weight = layer->GetWeight();
    if (EvaluateLayerCurveNode(layer->Weight, layer, time) > 0) weight = mChannelScratch[0];
    weight /= 100.0;
    const int k = EvaluateLayerCurveNode(property, layer, time);
    if (k <= 0) return;

    switch (kind) {
    case 0: BlendTranslation(values, m, mChannelScratch, k, weight, mode); break;
    case 1: {
        const int order = state && state->transformState ? int(state->transformState->GetRotationOrder()) : 0;
        BlendRotation(values, m, mChannelScratch, k, weight, mode, layer->GetRotationAccumulationMode(), order);
        break;
    }
    case 2:
        BlendScaling(values, m, mChannelScratch, k, weight, mode, layer->GetScaleAccumulationMode());
        break;
    default: break;
    }
}

void QelAnimEvalClassic::EvaluatePropertyValue(QelPropertyEvalState& state, const QelProperty& property,
                                               const QelTime& time)
{
    const QelValueType type = property.IsValid() ? property.GetDataType().GetType() : kQelValueUndefined;
    const int n = QelValueTypeComponentCount(type);
    if (n <= 0 || !state.GetValue() || !ReserveAccumulator(n)) return;
    const QelValueType readType = AnimEvalClassicReadType(n);
    for (int i = 0; i < n; ++i) mPropertyAccumulator[i] = 0.0;
    property.Get(mPropertyAccumulator, readType);

    QelAnimStack* stack = GetCurrentStack();
    if (stack && !AnimEvalClassicIsUnset(time)) {
        const int layerCount = stack->GetLayerCount();
        bool animated = false;
        for (int i = 0; i < layerCount && !animated; ++i) {
            const QelAnimLayer* layer = stack->GetLayer(i);
            animated = layer && !layer->IsMuted() && HasCurveNode(property, layer);
        }
        if (animated) {
            // Every layer folds in here, the first one with its own mode and weight too.
            for (int i = 0; i < n; ++i) mPropertyAccumulator[i] = 0.0;
            for (int i = 0; i < layerCount; ++i) {
                const QelAnimLayer* layer = stack->GetLayer(i);
                if (layer && !layer->IsMuted())
                    BlendLayerChannels(mPropertyAccumulator, n, property, nullptr, time, layer, 0);
            }
        }
    }
    state.GetValue()->Set(mPropertyAccumulator, readType);
    state.evaluated = true;
}

bool QelAnimEvalClassic::ReserveAccumulator(int count)
{
    return AnimEvalClassicGrow(mPropertyAccumulator, mPropertyAccumulatorCapacity, count);
}

bool QelAnimEvalClassic::ReserveChannelScratch(int count)
{
    return AnimEvalClassicGrow(mChannelScratch, mChannelScratchCapacity, count);
}

int QelAnimEvalClassic::EvaluateLayerCurveNode(const QelProperty& property, const QelAnimLayer* layer,
                                               const QelTime& time)
{
    const QelAnimCurveNodeAccess* access = QelAnimGetCurveNodeAccess();
    QelObject* curveNode = access ? GetPropertyCurveNode(property, layer) : nullptr;
    if (!curveNode) return 0;
    const int count = access->getChannelsCount(curveNode);
    if (count <= 0 || !ReserveChannelScratch(count)) return 0;
    access->evaluate(curveNode, mChannelScratch, time);
    return count;
}
