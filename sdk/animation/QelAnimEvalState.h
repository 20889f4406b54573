// QelAnimEvalState: what an evaluator computed for one time. One QelNodeEvalState per node asked,
// created on first use and kept (keyed by the node pointer, never dereferenced through the map)
// until Reset; moving to another time keeps the states but marks every one stale.
// Invariant the evaluator keeps: an evaluated state's parent (and applied target) states are
// evaluated too, so a stale or missing state has no evaluated dependants.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"

class QelNode;
class QelTransformState;

struct QelNodeEvalState {
    bool evaluated = false;
    QelVector4 localTranslation{0.0, 0.0, 0.0, 0.0};
    QelVector4 localRotation{0.0, 0.0, 0.0, 0.0}; // Euler degrees
    QelVector4 localScaling{0.0, 0.0, 0.0, 0.0};
    QelAffineMatrix localTransform;
    QelAffineMatrix globalTransform;
    QelTransformState* transformState = nullptr; // the node's, not owned
    // Set while the state is being computed, so that a look-at loop reads it as it stands
    // instead of recursing forever.
    bool inProgress = false;
};

class QelAnimEvalState {
public:
    // QelMalloc'd; null when out of memory.
    static QelAnimEvalState* Create();
    static void Destroy(QelAnimEvalState* state);

    QelAnimEvalState();
    virtual ~QelAnimEvalState();
    QelAnimEvalState(const QelAnimEvalState&) = delete;
    QelAnimEvalState& operator=(const QelAnimEvalState&) = delete;

    const QelTime& GetTime() const { return mTime; }
    // Stores the time and marks every state stale.
    void SetTime(const QelTime& time);
    // Time unset, every state destroyed.
    void Reset();

    // Created (not evaluated) on first use; null when out of memory.
    QelNodeEvalState* GetNodeEvalState(QelNode* node);
    // The existing state or null.
    QelNodeEvalState* FindNodeEvalState(const QelNode* node) const;
    int GetNodeEvalStateCount() const { return mNodeStates.GetCount(); }

private:
    void DestroyNodeStates();

    QelTime mTime;
    QelRedBlackTree<const QelNode*, QelNodeEvalState*> mNodeStates;
};
