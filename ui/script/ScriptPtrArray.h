// ScriptPtrArray: the VM's growable array of counted collectable pointers (statistics id 340),
// the kernel's ArrayData over ScriptPtr: the same capacity rules as value arrays, dropped
// pointers released from the last down under the bit-0 rule, new places null.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/ScriptPtr.h"

#include <cstddef>

namespace Vantorium::Wqo {

template <typename T> class ScriptPtrArray {
public:
    explicit ScriptPtrArray(MemoryHeap* heap = nullptr) : Items(heap, 340) {}

    size_t GetSize() const { return Items.GetSize(); }
    size_t GetCapacity() const { return Items.GetCapacity(); }
    ScriptPtr<T>& operator[](size_t i) { return Items[i]; }
    const ScriptPtr<T>& operator[](size_t i) const { return Items[i]; }

    bool Resize(size_t n) { return Items.Resize(n); }
    bool Reserve(size_t n) { return Items.Reserve(n); }
    bool PushBack(T* object)
    {
        if (!Items.Resize(Items.GetSize() + 1)) return false;
        Items[Items.GetSize() - 1].SetPtr(object);
        return true;
    }
    void Destroy() { Items.Clear(); }

private:
    ArrayData<ScriptPtr<T>> Items;
};

} // namespace Vantorium::Wqo
