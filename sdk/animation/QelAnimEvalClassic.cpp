#include "sdk/animation/QelAnimEvalClassic.h"

#include "sdk/animation/QelAnimEvalTransform.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"

#include <new>

QelClassId QelAnimEvalClassic::ClassId;

namespace {

QelAffineMatrix LocalScalingMatrix(const QelVector4& s)
{
    QelAffineMatrix m;
    m.SetScaling(s);
    return m;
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
    state.transformState = &node->GetTransformState();
    if (pivotSet == 1) node->ApplyPivotSetToTransform(1);
    // The parent query walks connections; the steps below share one answer. A target's
    // evaluation nests in here, hence the save and restore.
    const ParentMemo saved = mParentMemo;
    mParentMemo = {node, node->GetParent()};
    QelAnimStack* stack = GetCurrentStack();
    ComputeLocalTRS(state, node, time, stack);
    node->GetTransformState().SetInheritType(node->InheritType.Get<int>());
    ComputeGlobalTransform(state, node, time, stack, pivotSet, applyTarget);
    ComputeLocalTransform(state, node, time, stack, pivotSet, applyTarget);
    if (pivotSet == 1) node->ApplyPivotSetToTransform(0);
    mParentMemo = saved;
    state.evaluated = true;
}

void QelAnimEvalClassic::ComputeLocalTRS(QelNodeEvalState& state, QelNode* node, const QelTime& time,
                                         QelAnimStack* stack)
{
    QelVector4 t(node->LclTranslation.Get<QelDouble3>());
    QelVector4 r(node->LclRotation.Get<QelDouble3>());
    QelVector4 s(node->LclScaling.Get<QelDouble3>());
    // Layer blending joins here once evaluators know their scene's current stack; without a stack
    // (and at the unset time) the static values stand.

    const QelTransformState& ts = node->GetTransformState();
    // A limit record without bounds clamps nothing, so its switch need not be read; the rotation
    // switch still matters when the clamp goes through the rotation space.
    const bool spaceForLimits = node->GetRotationSpaceForLimitOnly(0);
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
    const QelTransformState& ts = node->GetTransformState();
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
