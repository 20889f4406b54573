// QelAnimEvaluator: the base of the objects that compute animated values at a time: node
// transforms and property values. It owns a QelAnimEvalState that caches one result per node and
// per property for the last time asked, and the curve nodes found per property and layer: a frame
// that asks every node computes each one once, parents first, and a repeated request is a map
// lookup. A destroyed object's results are dropped with it, and a member's when it leaves the
// scene. Cached results are never stale: a written property value drops the property's result
// and, on a node, the node's result and the results of everything computed from it (children, and
// nodes that look at it or use it as up node); an edit of animation data (keys, layer settings and
// membership, counted by QelAnimCountEdit) drops every result at the next request. Neither a
// request nor an invalidation allocates once the evaluator has seen the scene's shape.
// The computation is the derived class's (QelAnimEvalClassic). The class is registered without
// an allocate function: the manager cannot make a base evaluator.
// An evaluator belongs to the scene it is a member of and evaluates through that scene's current
// animation stack; one in no scene (the manager's default evaluator) sees static values only.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelObject.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimEvalState.h"

class QelAnimLayer;
class QelAnimStack;
class QelNode;

class QelAnimEvaluator : public QelObject {
public:
    static QelClassId ClassId;

    // Asks the manager for an object of the base class: null, as the class is abstract.
    static QelAnimEvaluator* Create(QelManager* manager, const char* name);

    // QelManager::GetDefaultEvaluator of the manager; null without one.
    static QelAnimEvaluator* GetDefaultEvaluator(QelManager* manager, bool create = true);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;

    // Fill the state and mark it evaluated (a property state may stay not evaluated when the
    // property's type has no numeric value).
    virtual void EvaluateNodeTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time, int pivotSet,
                                       bool applyTarget) = 0;
    virtual void EvaluatePropertyValue(QelPropertyEvalState& state, const QelProperty& property,
                                       const QelTime& time) = 0;

    // References into the cached state for the node: valid until the next evaluation of this
    // evaluator. Pivot set 0 source, 1 destination; they are not part of the cache key.
    QelAffineMatrix& GetNodeGlobalTransform(QelNode* node, const QelTime& time, int pivotSet = 0,
                                            bool applyTarget = false, bool force = false);
    QelAffineMatrix& GetNodeLocalTransform(QelNode* node, const QelTime& time, int pivotSet = 0,
                                           bool applyTarget = false, bool force = false);
    QelVector4& GetNodeLocalTranslation(QelNode* node, const QelTime& time, int pivotSet = 0,
                                        bool applyTarget = false, bool force = false);
    QelVector4& GetNodeLocalRotation(QelNode* node, const QelTime& time, int pivotSet = 0,
                                     bool applyTarget = false, bool force = false);
    QelVector4& GetNodeLocalScaling(QelNode* node, const QelTime& time, int pivotSet = 0,
                                    bool applyTarget = false, bool force = false);

    // The node's state, computed when stale or forced. Never null: when memory runs out a scratch
    // state is computed and returned, and nothing computed from it is cached.
    QelNodeEvalState* GetNodeEvalState(QelNode* node, const QelTime& time, int pivotSet = 0,
                                       bool applyTarget = false, bool force = false);
    // The state moved to the time; null only when it could not be made.
    QelAnimEvalState* GetEvalState(const QelTime& time);

    // The property's state, computed when stale or forced; null only when out of memory. An
    // invalid property has a state without a value.
    QelPropertyEvalState* GetPropertyEvalState(const QelProperty& property, const QelTime& time, bool force = false);
    // That state's value: it converts to any numeric type through its Get. Null when the property
    // has no value (an invalid property, a type without storage) or memory ran out.
    const QelValueHolder* GetPropertyValue(const QelProperty& property, const QelTime& time, bool force = false);
    // The property's curve node in the layer, remembered once found; null when none.
    QelAnimCurveNode* GetPropertyCurveNode(const QelProperty& property, const QelAnimLayer* layer);

    // Drops every cached result, and those of the manager's default evaluator when that is
    // another object.
    void Reset();
    // Marks the node's result stale together with every result computed from it.
    void InvalidateNode(QelNode* node);
    // Marks the property's result stale and forgets its curve nodes (a curve node was connected
    // to it or disconnected from it).
    void InvalidateProperty(const QelProperty& property);
    // Whether the node has a result for the cached time (for callers that want to know what a
    // request will cost).
    bool IsNodeEvaluated(const QelNode* node) const;
    // The property's value was written: its result, and the owner node's when the owner is a node,
    // go stale in the owner's scene evaluator and in the manager's default evaluator.
    static void NotifyPropertyWritten(const QelProperty& property);

    // Drops what is cached for the object, which is being destroyed or leaves the evaluator's
    // scene: its node state (everything computed from the node going stale first) and the states
    // and curve-node lookups of its properties. A later object given its addresses starts afresh.
    void ForgetObject(QelObject& object);
    // The object is being destroyed: ForgetObject in its scene's evaluator and in the manager's
    // default evaluator, the ones that cache for it.
    static void NotifyObjectDestroyed(QelObject& object);

    // The current stack of the scene the evaluator is a member of; null without either.
    QelAnimStack* GetCurrentStack() const;

    // Clamped into the current stack's local span; 0 without scene or stack.
    QelTime ValidateTime(const QelTime& time) const;

    // The local translation, rotation and scaling that give the wanted global matrix under the
    // node's pivots and rotation space.
    void ComputeLocalTRSFromGlobal(QelVector4& translation, QelVector4& rotation, QelVector4& scaling, QelNode* node,
                                   const QelAffineMatrix& global, const QelTime& time, int pivotSet = 0,
                                   bool applyTarget = false, bool force = false);

protected:
    QelAnimEvaluator(QelManager* manager, const char* name);
    ~QelAnimEvaluator() override;

private:
    struct ChainLink {
        QelNode* node;
        QelNodeEvalState* state;
    };
    // Marks every result stale when animation data was edited since they were computed.
    void DropResultsOfEarlierEdits();
    // This evaluator's part of NotifyPropertyWritten.
    void InvalidateWrittenProperty(const QelProperty& property, QelNode* node);

    QelAnimEvalState* mState = nullptr;
    uint64_t mEditCount = 0;             // QelAnimGetEditCount when the results were checked
    QelArray<ChainLink> mChain;          // stale ancestors being computed; shared by nested requests
    QelArray<QelNode*> mInvalidation;    // InvalidateNode's walk
    QelNodeEvalState mScratch; // used only when a state cannot be allocated
    bool mUsedScratch = false;
};
