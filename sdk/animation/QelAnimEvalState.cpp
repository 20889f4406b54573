#include "sdk/animation/QelAnimEvalState.h"

#include "sdk/core/QelMemory.h"

#include <new>

QelAnimEvalState* QelAnimEvalState::Create() { return QelNew<QelAnimEvalState>(); }

void QelAnimEvalState::Destroy(QelAnimEvalState* state) { QelDelete(state); }

QelAnimEvalState::QelAnimEvalState() : mTime(QelTime::kInfinite) {}

QelAnimEvalState::~QelAnimEvalState() { DestroyNodeStates(); }

void QelAnimEvalState::SetTime(const QelTime& time)
{
    mTime = time;
    for (auto* n = mNodeStates.First(); n; n = mNodeStates.Next(n)) n->value->evaluated = false;
}

void QelAnimEvalState::Reset()
{
    mTime = QelTime(QelTime::kInfinite);
    DestroyNodeStates();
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

void QelAnimEvalState::DestroyNodeStates()
{
    for (auto* n = mNodeStates.First(); n; n = mNodeStates.Next(n)) QelDelete(n->value);
    mNodeStates.Clear();
}
