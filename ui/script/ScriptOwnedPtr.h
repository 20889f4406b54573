// ScriptOwnedPtr: a pointer with an owns byte, for blocks the VM may own or borrow (the method
// tables of traits, a few arrays). Reset frees the old target with its contents when it was
// owned, and owns what it is given.
#pragma once

#include "ui/kernel/MemoryHeap.h"

namespace Vantorium::Wqo {

template <typename T> class ScriptOwnedPtr {
public:
    ScriptOwnedPtr() = default;
    ~ScriptOwnedPtr() { Reset(nullptr); }
    ScriptOwnedPtr(const ScriptOwnedPtr&) = delete;
    ScriptOwnedPtr& operator=(const ScriptOwnedPtr&) = delete;

    // Takes a target made in heap memory (placement-constructed); null empties the holder.
    void Reset(T* target)
    {
        if (pTarget && Owns) {
            pTarget->~T();
            GlobalHeap->Free(pTarget);
        }
        pTarget = target;
        Owns = target != nullptr;
    }
    // Points at a target somebody else owns.
    void Borrow(T* target)
    {
        Reset(nullptr);
        pTarget = target;
    }

    T* Get() const { return pTarget; }
    T* operator->() const { return pTarget; }
    bool IsOwned() const { return Owns; }

private:
    T* pTarget = nullptr;
    bool Owns = false;
};

} // namespace Vantorium::Wqo
