#include "sdk/animation/QelAnimEvaluator.h"

#include "sdk/animation/QelAnimEditCount.h"
#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/animation/QelAnimEvalTransform.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <utility>

QelClassId QelAnimEvaluator::ClassId;

namespace {

// Nodes whose look-at target or up node is this node: the owners of the root property's
// destinations that are their "LookAtProperty" or "UpVectorProperty".
template <typename Visit> void ForEachLookingNode(const QelNode* node, Visit visit)
{
    const QelProperty& root = node->GetRootProperty();
    const int count = root.GetDestinationPropertyCount();
    for (int i = 0; i < count; ++i) {
        const QelProperty destination = root.GetDestinationProperty(i);
        QelObject* owner = destination.GetOwner();
        if (!owner || !owner->GetClassId().Is(QelNode::ClassId)) continue;
        QelNode* looking = static_cast<QelNode*>(owner);
        if (destination == looking->LookAtProperty || destination == looking->UpVectorProperty) visit(looking);
    }
}

} // namespace

QelAnimEvaluator::QelAnimEvaluator(QelManager* manager, const char* name) : QelObject(manager, name) {}

QelAnimEvaluator::~QelAnimEvaluator() = default;

QelAnimEvaluator* QelAnimEvaluator::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelAnimEvaluator*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelAnimEvaluator* QelAnimEvaluator::GetDefaultEvaluator(QelManager* manager, bool create)
{
    return manager ? manager->GetDefaultEvaluator(create) : nullptr;
}

void QelAnimEvaluator::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mState = QelAnimEvalState::Create();
}

void QelAnimEvaluator::Destruct(bool recursive)
{
    QelScene* scene = GetScene();
    if (scene && scene->GetAnimationEvaluator() == this) scene->SetAnimationEvaluator(nullptr);
    QelAnimEvalState::Destroy(mState);
    mState = nullptr;
    mChain.Clear();
    mInvalidation.Clear();
    QelObject::Destruct(recursive);
}

void QelAnimEvaluator::DropResultsOfEarlierEdits()
{
    const uint64_t edits = QelAnimGetEditCount();
    if (edits == mEditCount) return;
    mEditCount = edits;
    if (mState) mState->MarkStale();
}

QelAnimEvalState* QelAnimEvaluator::GetEvalState(const QelTime& time)
{
    if (!mState) mState = QelAnimEvalState::Create();
    DropResultsOfEarlierEdits();
    if (mState && mState->GetTime() != time) mState->SetTime(time);
    return mState;
}

QelNodeEvalState* QelAnimEvaluator::GetNodeEvalState(QelNode* node, const QelTime& time, int pivotSet,
                                                     bool applyTarget, bool force)
{
    QelAnimEvalState* cache = GetEvalState(time);
    QelNodeEvalState* state = cache && node ? cache->GetNodeEvalState(node) : nullptr;
    if (!state) {
        // Out of memory (or no node): compute into scratch and let the caller know it is not cached.
        QelNodeEvalState scratch;
        if (node) {
            scratch.transformState = &std::as_const(*node).GetTransformState();
            EvaluateNodeTransform(scratch, node, time, pivotSet, applyTarget);
        }
        mScratch = scratch;
        mUsedScratch = true;
        return &mScratch;
    }
    if (state->inProgress) {
        // A look-at loop reached a node being computed: use it as it stands, cache nothing from it.
        mUsedScratch = true;
        return state;
    }
    if (state->evaluated && !force) return state;

    // Stale ancestors are computed top-down first, so a deep chain costs no deep recursion. The
    // links go on the evaluator's own array (nested requests stack theirs above), which keeps its
    // storage from frame to frame.
    const int base = mChain.GetCount();
    if (mChain.Add({node, state}) >= 0) {
        for (QelNode* parent = node->GetParent(); parent; parent = parent->GetParent()) {
            QelNodeEvalState* ps = cache->GetNodeEvalState(parent);
            if (!ps || ps->evaluated || ps->inProgress) break;
            // Out of memory: the rest of the chain is computed on demand, through recursion.
            if (mChain.Add({parent, ps}) < 0) break;
        }
    }
    // Indices, not pointers: a nested request may move the array.
    for (int i = mChain.GetCount() - 1; i >= base; --i) {
        QelNode* n = mChain[i].node;
        QelNodeEvalState* s = mChain[i].state;
        const bool outerScratch = mUsedScratch;
        mUsedScratch = false;
        s->transformState = &std::as_const(*n).GetTransformState();
        s->inProgress = true;
        EvaluateNodeTransform(*s, n, time, pivotSet, applyTarget);
        s->inProgress = false;
        // A result computed from something uncached must not be served from the cache later.
        if (mUsedScratch) s->evaluated = false;
        mUsedScratch = mUsedScratch || outerScratch;
    }
    if (mChain.GetCount() == base) {
        // Not even the node could be linked: compute it alone.
        state->transformState = &std::as_const(*node).GetTransformState();
        state->inProgress = true;
        EvaluateNodeTransform(*state, node, time, pivotSet, applyTarget);
        state->inProgress = false;
    }
    while (mChain.GetCount() > base) mChain.RemoveLast();
    return state;
}

QelAffineMatrix& QelAnimEvaluator::GetNodeGlobalTransform(QelNode* node, const QelTime& time, int pivotSet,
                                                          bool applyTarget, bool force)
{
    return GetNodeEvalState(node, time, pivotSet, applyTarget, force)->globalTransform;
}

QelAffineMatrix& QelAnimEvaluator::GetNodeLocalTransform(QelNode* node, const QelTime& time, int pivotSet,
                                                         bool applyTarget, bool force)
{
    return GetNodeEvalState(node, time, pivotSet, applyTarget, force)->localTransform;
}

QelVector4& QelAnimEvaluator::GetNodeLocalTranslation(QelNode* node, const QelTime& time, int pivotSet,
                                                      bool applyTarget, bool force)
{
    return GetNodeEvalState(node, time, pivotSet, applyTarget, force)->localTranslation;
}

QelVector4& QelAnimEvaluator::GetNodeLocalRotation(QelNode* node, const QelTime& time, int pivotSet,
                                                   bool applyTarget, bool force)
{
    return GetNodeEvalState(node, time, pivotSet, applyTarget, force)->localRotation;
}

QelVector4& QelAnimEvaluator::GetNodeLocalScaling(QelNode* node, const QelTime& time, int pivotSet,
                                                  bool applyTarget, bool force)
{
    return GetNodeEvalState(node, time, pivotSet, applyTarget, force)->localScaling;
}

QelPropertyEvalState* QelAnimEvaluator::GetPropertyEvalState(const QelProperty& property, const QelTime& time,
                                                             bool force)
{
    QelAnimEvalState* cache = GetEvalState(time);
    QelPropertyEvalState* state = cache ? cache->GetPropertyEvalState(property) : nullptr;
    if (!state) return nullptr;
    if (!state->evaluated || force) EvaluatePropertyValue(*state, property, time);
    return state;
}

const QelValueHolder* QelAnimEvaluator::GetPropertyValue(const QelProperty& property, const QelTime& time, bool force)
{
    const QelPropertyEvalState* state = GetPropertyEvalState(property, time, force);
    return state ? state->GetValue() : nullptr;
}

QelAnimCurveNode* QelAnimEvaluator::GetPropertyCurveNode(const QelProperty& property, const QelAnimLayer* layer)
{
    if (!mState) mState = QelAnimEvalState::Create();
    return mState ? QelCast<QelAnimCurveNode>(mState->GetCurveNode(property, layer)) : nullptr;
}

void QelAnimEvaluator::InvalidateProperty(const QelProperty& property)
{
    if (mState) mState->InvalidateProperty(property);
}

QelAnimStack* QelAnimEvaluator::GetCurrentStack() const
{
    QelScene* scene = GetScene();
    return scene ? scene->GetCurrentAnimationStack() : nullptr;
}

void QelAnimEvaluator::Reset()
{
    if (mState) mState->Reset();
    QelAnimEvaluator* fallback = GetDefaultEvaluator(GetManager(), false);
    if (fallback && fallback != this && fallback->mState) fallback->mState->Reset();
}

void QelAnimEvaluator::InvalidateNode(QelNode* node)
{
    if (!mState || !node) return;
    // A stale or missing state has no evaluated dependants, so the walk stops there; that also
    // keeps it finite when look-at links form a loop.
    const QelNodeEvalState* first = mState->FindNodeEvalState(node);
    if (!first || !first->evaluated) return;
    mInvalidation.RemoveAll();
    if (mInvalidation.Add(node) < 0) {
        mState->MarkStale(); // no room to walk: everything goes
        return;
    }
    while (mInvalidation.GetCount() > 0) {
        QelNode* n = mInvalidation.RemoveLast();
        QelNodeEvalState* state = mState->FindNodeEvalState(n);
        if (!state || !state->evaluated) continue;
        state->evaluated = false;
        bool grown = true;
        const int children = n->GetChildCount();
        for (int i = 0; i < children; ++i)
            if (QelNode* child = n->GetChild(i)) grown = grown && mInvalidation.Add(child) >= 0;
        ForEachLookingNode(n, [&](QelNode* looking) { grown = grown && mInvalidation.Add(looking) >= 0; });
        if (!grown) {
            mState->MarkStale();
            mInvalidation.RemoveAll();
            return;
        }
    }
}

void QelAnimEvaluator::InvalidateWrittenProperty(const QelProperty& property, QelNode* node)
{
    if (!mState) return;
    mState->MarkPropertyStale(property);
    if (node) InvalidateNode(node);
}

void QelAnimEvaluator::NotifyPropertyWritten(const QelProperty& property)
{
    QelObject* owner = property.GetOwner();
    if (!owner) return;
    QelNode* node = owner->GetClassId().Is(QelNode::ClassId) ? static_cast<QelNode*>(owner) : nullptr;
    QelScene* scene = owner->GetScene();
    QelAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr;
    if (evaluator) evaluator->InvalidateWrittenProperty(property, node);
    // Without an evaluator nothing is cached; none is made just to be told.
    QelAnimEvaluator* fallback = GetDefaultEvaluator(owner->GetManager(), false);
    if (fallback && fallback != evaluator) fallback->InvalidateWrittenProperty(property, node);
}

void QelAnimEvaluator::ForgetObject(QelObject& object)
{
    if (!mState) return;
    if (object.GetClassId().Is(QelNode::ClassId)) {
        // A missing state must have no evaluated dependants.
        QelNode* node = static_cast<QelNode*>(&object);
        InvalidateNode(node);
        mState->ForgetNode(node);
    }
    mState->ForgetPage(object.GetRootProperty());
}

void QelAnimEvaluator::NotifyObjectDestroyed(QelObject& object)
{
    QelScene* scene = object.GetScene();
    QelAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr;
    if (evaluator && evaluator != &object) evaluator->ForgetObject(object);
    QelAnimEvaluator* fallback = GetDefaultEvaluator(object.GetManager(), false);
    if (fallback && fallback != evaluator && fallback != &object) fallback->ForgetObject(object);
}

bool QelAnimEvaluator::IsNodeEvaluated(const QelNode* node) const
{
    const QelNodeEvalState* state = mState ? mState->FindNodeEvalState(node) : nullptr;
    return state && state->evaluated && mEditCount == QelAnimGetEditCount();
}

QelTime QelAnimEvaluator::ValidateTime(const QelTime& time) const
{
    const QelAnimStack* stack = GetCurrentStack();
    if (!stack) return QelTime(0);
    const QelTimeSpan span = stack->GetLocalTimeSpan();
    if (time < span.GetStart()) return span.GetStart();
    if (time > span.GetStop()) return span.GetStop();
    return time;
}

void QelAnimEvaluator::ComputeLocalTRSFromGlobal(QelVector4& translation, QelVector4& rotation, QelVector4& scaling,
                                                 QelNode* node, const QelAffineMatrix& global, const QelTime& time,
                                                 int pivotSet, bool applyTarget, bool force)
{
    if (!node) return;
    GetNodeEvalState(node, time, pivotSet, applyTarget, force);
    QelAffineMatrix local = global;
    if (QelNode* parent = node->GetParent()) {
        const QelNodeEvalState* ps = GetNodeEvalState(parent, time, pivotSet, applyTarget, false);
        local = ps->globalTransform.Inverse() * global;
    }
    QelAffineMatrix r;
    r.SetRotation(local.GetRotation());
    const QelTransformState& ts = std::as_const(*node).GetTransformState();
    QelAnimMatrixToRotation(ts, rotation, r, false);
    scaling = local.GetScaling();
    QelAffineMatrix q;
    q.SetScaling(scaling);
    QelAnimSubtractPivotTerms(ts, translation, local.GetTranslation(), r, q);
}
