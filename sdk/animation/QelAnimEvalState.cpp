#include "sdk/animation/QelAnimEvalState.h"

#include "sdk/animation/QelAnimEvalCurveNode.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelValueHolder.h"

#include <new>

// ---------------------------------------------------------------------------------------------
// QelPropertyEvalState

QelPropertyEvalState::QelPropertyEvalState(QelValueType type) : mValue(QelValueHolder::Create(type)) {}

QelPropertyEvalState::~QelPropertyEvalState() { QelValueHolder::Destroy(mValue); }

// ---------------------------------------------------------------------------------------------
// QelAnimEvalState

QelAnimEvalState* QelAnimEvalState::Create() { return QelNew<QelAnimEvalState>(); }

void QelAnimEvalState::Destroy(QelAnimEvalState* state) { QelDelete(state); }

QelAnimEvalState::QelAnimEvalState() : mTime(QelTime::kInfinite) {}

QelAnimEvalState::~QelAnimEvalState() { DestroyStates(); }

void QelAnimEvalState::SetTime(const QelTime& time)
{
    mTime = time;
    MarkStale();
}

void QelAnimEvalState::MarkStale()
{
    for (auto* n = mNodeStates.First(); n; n = mNodeStates.Next(n)) n->value->evaluated = false;
    for (auto* n = mPropertyStates.First(); n; n = mPropertyStates.Next(n)) n->value->evaluated = false;
}

void QelAnimEvalState::Reset()
{
    mTime = QelTime(QelTime::kInfinite);
    DestroyStates();
}

QelNodeEvalState* QelAnimEvalState::GetNodeEvalState(QelNode* node)
{
    if (auto* found = mNodeStates.Find(node)) return found->value;
    QelNodeEvalState* state = QelNew<QelNodeEvalState>();
    if (!state) return nullptr;
    if (!mNodeStates.Insert(node, state).node) {
        QelDelete(state);
        return nullptr;
    }
    return state;
}

QelNodeEvalState* QelAnimEvalState::FindNodeEvalState(const QelNode* node) const
{
    auto* found = mNodeStates.Find(node);
    return found ? found->value : nullptr;
}

QelPropertyEvalState* QelAnimEvalState::GetPropertyEvalState(const QelProperty& property)
{
    if (auto* found = mPropertyStates.Find(property)) return found->value;
    const QelValueType type = property.IsValid() ? property.GetDataType().GetType() : kQelValueUndefined;
    QelPropertyEvalState* state = QelNew<QelPropertyEvalState>(type);
    if (!state) return nullptr;
    if (!mPropertyStates.Insert(property, state).node) {
        QelDelete(state);
        return nullptr;
    }
    return state;
}

QelPropertyEvalState* QelAnimEvalState::FindPropertyEvalState(const QelProperty& property) const
{
    auto* found = mPropertyStates.Find(property);
    return found ? found->value : nullptr;
}

QelObject* QelAnimEvalState::GetCurveNode(const QelProperty& property, const QelAnimLayer* layer)
{
    const CurveNodeKey key{property, layer};
    if (auto* hit = mCurveNodes.Find(key)) return hit->value;
    QelObject* curveNode = QelAnimFindCurveNodeInLayer(property, layer);
    if (!curveNode) return nullptr;
    // Remembering is only a saving: when memory runs out the answer still stands.
    mCurveNodes.Insert(key, curveNode);
    return curveNode;
}

void QelAnimEvalState::MarkPropertyStale(const QelProperty& property)
{
    if (mPropertyStates.GetCount() == 0) return;
    if (QelPropertyEvalState* state = FindPropertyEvalState(property)) state->evaluated = false;
}

void QelAnimEvalState::InvalidateProperty(const QelProperty& property)
{
    MarkPropertyStale(property);
    ForgetCurveNodes(property);
}

void QelAnimEvalState::ForgetNode(const QelNode* node)
{
    if (auto* found = mNodeStates.Find(node)) {
        QelDelete(found->value);
        mNodeStates.RemoveKey(node);
    }
}

namespace {

// Removes every entry of the page from a map keyed by property, deleting its owned value. The
// page's entries are adjacent: keys order by page first.
template <typename Map> void ForgetPageEntries(Map& map, QelPropertyPage* page)
{
    const QelProperty beforePage(QelPropertyHandle(page, -1)); // ids of a page start at 0
    for (auto* n = map.LowerBound(beforePage); n && n->key.GetHandle().GetPage() == page;
         n = map.LowerBound(beforePage)) {
        const QelProperty key = n->key;
        QelDelete(n->value);
        map.RemoveKey(key);
    }
}

} // namespace

void QelAnimEvalState::ForgetCurveNodes(const QelProperty& property)
{
    const CurveNodeKey first{property, nullptr};
    for (auto* n = mCurveNodes.LowerBound(first); n && n->key.property == property; n = mCurveNodes.LowerBound(first)) {
        const CurveNodeKey key = n->key;
        mCurveNodes.RemoveKey(key);
    }
}

void QelAnimEvalState::ForgetPage(const QelProperty& property)
{
    QelPropertyPage* page = property.GetHandle().GetPage();
    if (!page) return;
    ForgetPageEntries(mPropertyStates, page);
    const CurveNodeKey beforePage{QelProperty(QelPropertyHandle(page, -1)), nullptr};
    for (auto* n = mCurveNodes.LowerBound(beforePage); n && n->key.property.GetHandle().GetPage() == page;
         n = mCurveNodes.LowerBound(beforePage)) {
        const CurveNodeKey key = n->key;
        mCurveNodes.RemoveKey(key);
    }
}

void QelAnimEvalState::DestroyStates()
{
    for (auto* n = mNodeStates.First(); n; n = mNodeStates.Next(n)) QelDelete(n->value);
    mNodeStates.Clear();
    for (auto* n = mPropertyStates.First(); n; n = mPropertyStates.Next(n)) QelDelete(n->value);
    mPropertyStates.Clear();
    mCurveNodes.Clear();
}
