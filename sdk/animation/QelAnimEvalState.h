// QelAnimEvalState: what an evaluator computed for one time. One QelNodeEvalState per node and one
// QelPropertyEvalState per property asked, created on first use and kept (keyed by the node
// pointer or the property handle, never dereferenced through the map) until Reset or until their
// object is destroyed (Forget*: a later object may be given the same addresses); moving to another
// time keeps the states but marks every one stale. The curve nodes found per property and layer
// are remembered too; a miss is not, and InvalidateProperty forgets a property's hits.
// Invariant the evaluator keeps: an evaluated state's parent (and applied target) states are
// evaluated too, so a stale or missing state has no evaluated dependants.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelProperty.h"

#include <cstdint>

class QelAnimLayer;
class QelNode;
class QelObject;
class QelTransformState;
class QelValueHolder;

struct QelNodeEvalState {
    bool evaluated = false;
    QelVector4 localTranslation{0.0, 0.0, 0.0, 0.0};
    QelVector4 localRotation{0.0, 0.0, 0.0, 0.0}; // Euler degrees
    QelVector4 localScaling{0.0, 0.0, 0.0, 0.0};
    QelAffineMatrix localTransform;
    QelAffineMatrix globalTransform;
    const QelTransformState* transformState = nullptr; // the node's, not owned
    // Set while the state is being computed, so that a look-at loop reads it as it stands
    // instead of recursing forever.
    bool inProgress = false;
};

// A property's value at the state's time, held in the property's base value type.
class QelPropertyEvalState {
public:
    // The holder keeps the default of the type; a type without storage (or a failed allocation)
    // leaves the state without a holder.
    explicit QelPropertyEvalState(QelValueType type);
    virtual ~QelPropertyEvalState();
    QelPropertyEvalState(const QelPropertyEvalState&) = delete;
    QelPropertyEvalState& operator=(const QelPropertyEvalState&) = delete;

    // Null without a value.
    QelValueHolder* GetValue() const { return mValue; }

    bool evaluated = false;

private:
    QelValueHolder* mValue; // owned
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
    // Every state stale, the time kept.
    void MarkStale();
    // Time unset, every state and every remembered curve node dropped.
    void Reset();

    // Created (not evaluated) on first use; null when out of memory.
    QelNodeEvalState* GetNodeEvalState(QelNode* node);
    // The existing state or null.
    QelNodeEvalState* FindNodeEvalState(const QelNode* node) const;
    int GetNodeEvalStateCount() const { return mNodeStates.GetCount(); }

    // Created (not evaluated) on first use, with a value of the property's base value type when
    // the property is valid; null when out of memory.
    QelPropertyEvalState* GetPropertyEvalState(const QelProperty& property);
    QelPropertyEvalState* FindPropertyEvalState(const QelProperty& property) const;

    // The property's curve node in the layer (QelAnimFindCurveNodeInLayer), remembered once found.
    QelObject* GetCurveNode(const QelProperty& property, const QelAnimLayer* layer);
    // Marks the property's state stale (its value was written).
    void MarkPropertyStale(const QelProperty& property);
    // Marks the property's state stale and forgets its curve nodes.
    void InvalidateProperty(const QelProperty& property);

    // Drop the node's state; drop the states and curve-node lookups of every property on the
    // page of the given one (an object's properties share its root page).
    void ForgetNode(const QelNode* node);
    void ForgetPage(const QelProperty& property);

private:
    // One entry per property and layer: remembering a curve node costs one allocation, and a
    // property's entries lie together, ordered by property first.
    struct CurveNodeKey {
        QelProperty property;
        const QelAnimLayer* layer = nullptr;
        friend bool operator<(const CurveNodeKey& a, const CurveNodeKey& b)
        {
            if (a.property < b.property) return true;
            if (b.property < a.property) return false;
            return reinterpret_cast<uintptr_t>(a.layer) < reinterpret_cast<uintptr_t>(b.layer);
        }
    };

    void DestroyStates();
    void ForgetCurveNodes(const QelProperty& property);

    QelTime mTime;
    QelRedBlackTree<const QelNode*, QelNodeEvalState*> mNodeStates;
    QelRedBlackTree<QelProperty, QelPropertyEvalState*> mPropertyStates;
    QelRedBlackTree<CurveNodeKey, QelObject*> mCurveNodes;
};
