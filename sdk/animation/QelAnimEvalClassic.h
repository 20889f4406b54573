// QelAnimEvalClassic: the evaluator every scene and manager use. A node's local translation,
// rotation and scaling come from its "Lcl" properties and, with a current animation stack, from
// the curve nodes of its unmuted layers: the first layer of the stack writes its values, every
// later one folds in by its weight and blend modes (QelAnimLayerBlend). They are clamped by the
// node's active limits; its global matrix composes them with the parent's cached global matrix,
// the pivots and offsets, the rotation space (pre/post-rotation and rotation order, in force only
// while "RotationActive" is true), the inherit type and an optional look-at target. Any other
// numeric property is evaluated the same way, every layer (the first one too) folding in.
#pragma once

#include "sdk/animation/QelAnimEvaluator.h"

class QelAnimLayer;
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
    // Types without numeric components (strings, times, references) leave the state not evaluated.
    void EvaluatePropertyValue(QelPropertyEvalState& state, const QelProperty& property, const QelTime& time) override;

    // The steps of EvaluateNodeTransform.
    void ComputeLocalTRS(QelNodeEvalState& state, QelNode* node, const QelTime& time, QelAnimStack* stack);
    void ComputeGlobalTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time, QelAnimStack* stack,
                                int pivotSet, bool applyTarget);
    void ComputeLocalTransform(QelNodeEvalState& state, QelNode* node, const QelTime& time, QelAnimStack* stack,
                               int pivotSet, bool applyTarget);
    bool HasCurveNode(const QelProperty& property, const QelAnimLayer* layer);

    // Folds one layer into a node's running translation, rotation and scaling (x, y, z of each).
    // Without blend (the stack's first layer) the curve nodes' values are written as they are.
    void BlendTRSLayer(QelNodeEvalState& state, QelNode* node, QelVector4& translation, QelVector4& rotation,
                       QelVector4& scaling, const QelTime& time, const QelAnimLayer* layer, bool blend);
    // Folds the layer's curve node of the property into the m running values; kind 0 translation
    // or plain value, 1 rotation (in the node state's rotation order; order 0 without a state),
    // 2 scaling. Nothing changes without a curve node.
    void BlendLayerChannels(double* values, int m, const QelProperty& property, const QelNodeEvalState* state,
                            const QelTime& time, const QelAnimLayer* layer, int kind);

    // The arithmetic of the fold (modes and accumulations of QelAnimLayerBlend.h). v holds the m
    // running values, x the layer's k curve-node values, w the layer's weight as a fraction (percent
    // / 100). Only the first min(m, k) values take part, except rotation by layer, which always
    // reads three angles (a missing angle reads as 0) and writes back at most m. Unknown modes leave
    // v as it is, apart from the one rule noted on BlendRotation.
    static void BlendTranslation(double* v, int m, const double* x, int k, double w, int mode);
    // Multiplicative accumulation works on magnitudes: the signs of v and x are dropped.
    static void BlendScaling(double* v, int m, const double* x, int k, double w, int mode, int accumulation);
    // By channel: BlendTranslation on the angles. By layer: quaternions of the Euler angles in the
    // given order (0 to 5; others read as 0), the angles taken in their stored x, y, z positions as
    // the order's first, second and third angle. A by-layer mode other than 0 to 2 sets the angles to
    // the identity rotation (0, 0, 0).
    static void BlendRotation(double* v, int m, const double* x, int k, double w, int mode, int accumulation,
                              int order);

protected:
    QelAnimEvalClassic(QelManager* manager, const char* name);
    ~QelAnimEvalClassic() override;

private:
    // Grow to hold at least count doubles and never shrink; false when memory runs out.
    bool ReserveAccumulator(int count);
    bool ReserveChannelScratch(int count);
    // The layer's curve node of the property evaluated into the channel scratch; its channel
    // count, 0 without a curve node (or without room for its values).
    int EvaluateLayerCurveNode(const QelProperty& property, const QelAnimLayer* layer, const QelTime& time);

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
