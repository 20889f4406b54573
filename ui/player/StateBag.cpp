#include "ui/player/StateBag.h"

#include "ui/player/LogState.h"

namespace Vantorium::Wqo {

StateBag::~StateBag()
{
    for (size_t i = 0; i < States.GetSize(); ++i) States[i].pState->Release();
}

void StateBag::SetState(uint32_t type, RefCountImpl* state)
{
    if (state) state->AddRef();
    RefCountImpl* old = nullptr;
    {
        Lock::Locker guard(&BagLock);
        size_t i = 0;
        while (i < States.GetSize() && States[i].Type != type) ++i;
        if (i < States.GetSize()) {
            old = States[i].pState;
            if (state) States[i].pState = state;
            else States.RemoveMultipleAt(i, 1);
        } else if (state && !States.PushBack(Entry{type, state})) {
            old = state; // no room: the new state is not kept
        }
    }
    if (old) old->Release();
}

RefCountImpl* StateBag::GetStateAddRef(uint32_t type) const
{
    {
        Lock::Locker guard(&BagLock);
        for (size_t i = 0; i < States.GetSize(); ++i) {
            if (States[i].Type != type) continue;
            States[i].pState->AddRef();
            return States[i].pState;
        }
    }
    return pParent ? pParent->GetStateAddRef(type) : nullptr;
}

void StateBag::CopyFrom(const StateBag& other)
{
    if (&other == this) return;
    ArrayData<Entry> copy;
    {
        Lock::Locker guard(&other.BagLock);
        for (size_t i = 0; i < other.States.GetSize(); ++i) {
            other.States[i].pState->AddRef();
            if (!copy.PushBack(other.States[i])) other.States[i].pState->Release();
        }
    }
    for (size_t i = 0; i < copy.GetSize(); ++i) {
        SetState(copy[i].Type, copy[i].pState);
        copy[i].pState->Release();
    }
}

LogState* StateBag::GetLogState() const { return static_cast<LogState*>(GetStateAddRef(State_Log)); }

} // namespace Vantorium::Wqo
