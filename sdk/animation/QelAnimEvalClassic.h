// QelAnimEvalClassic: the evaluator every scene and manager use. A node's local translation,
// rotation and scaling come from its "Lcl" properties (and, with a current animation stack, from
// the curve nodes of its unmuted layers), clamped by its active limits; its global matrix composes
// them with the parent's cached global matrix, the pivots and offsets, the rotation space
// (pre/post-rotation and rotation order, in force only while "RotationActive" is true), the
// inherit type and an optional look-at target.
#pragma once

#include "sdk/animation/QelAnimEvaluator.h"

class QelAnimStack;

class QelAnimEvalClassic : public QelAnimEvaluator {
public:
    static QelClassId ClassId;

    static QelAnimEvalClassic* Create(QelManager* manager, const char* name);
    // Null without container or manager.
    static QelAnimEvalClassic* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;
    void EvaluateNodeTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time, int pivotSet,
                               bool applyTarget) override;

    // The steps of EvaluateNodeTransform.
    void ComputeLocalTRS(QelNodeEvalState& state, QelNode* node, const QelTime& time, QelAnimStack* stack);
    void ComputeGlobalTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time, QelAnimStack* stack,
                                int pivotSet, bool applyTarget);
    void ComputeLocalTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time, QelAnimStack* stack,
                               int pivotSet, bool applyTarget);

protected:
    QelAnimEvalClassic(QelManager* manager, const char* name);
    ~QelAnimEvalClassic() override;

private:
    // The evaluator's scene's current stack; evaluators belong to no scene yet, so none.
    QelAnimStack* GetCurrentStack() const { return nullptr; }

    struct ParentMemo {
        const QelNode* node;
        QelNode* parent;
    };
    QelNode* ParentOf(QelNode* node) const;

    double* mPropertyAccumulator = nullptr; // QelMalloc'd, grows only
    int mPropertyAccumulatorCapacity = 0;
    double* mChannelScratch = nullptr; // QelMalloc'd, grows only
    int mChannelScratchCapacity = 0;
    ParentMemo mParentMemo{nullptr, nullptr}; // the node being evaluated and its parent
};
