// ScriptValueArray: the growable array of values of the VM and the class libraries, the kernel's
// ShiftableArrayData over ScriptValue: capacities in multiples of 4, growth past the capacity to
// n + n/4, shrinking below half the capacity to exactly n, new elements undefined, dropped ones
// released from the last down; values dropped from the front leave room there that a later move
// reclaims, and values put at the front take that room or make some.
// Operations that need memory answer false when the heap has none and leave the array as it was.
#pragma once

#include "ui/kernel/ShiftableArrayData.h"
#include "ui/script/ScriptValue.h"

#include <cstddef>

namespace Vantorium::Wqo {

class ScriptValueArray {
public:
    // Null heap: the global heap.
    explicit ScriptValueArray(MemoryHeap* heap = nullptr) : Values(heap, 2) {}

    size_t GetSize() const { return Values.GetSize(); }
    size_t GetCapacity() const { return Values.GetCapacity(); }
    ScriptValue* GetData() { return Values.GetData(); }
    const ScriptValue* GetData() const { return Values.GetData(); }
    ScriptValue& operator[](size_t i) { return Values[i]; }
    const ScriptValue& operator[](size_t i) const { return Values[i]; }

    bool Resize(size_t n) { return Values.Resize(n); }
    bool Reserve(size_t n) { return Values.Reserve(n); }
    bool PushBack(const ScriptValue& value) { return Values.PushBack(value); }
    // Appends an undefined value.
    bool PushBackUndefined() { return Values.Resize(Values.GetSize() + 1); }
    // Moves the last value into out (which is released first); the array shrinks by one.
    void PopBack(ScriptValue& out);
    void RemoveAt(size_t index) { Values.RemoveAt(index); }
    // Opens count undefined values at index; at index 0 the values after them mostly stay where
    // they are, so putting values at the front one at a time costs each value a few moves in all.
    bool OpenAt(size_t index, size_t count) { return Values.OpenAt(index, count); }
    // Drops the first n values. The rest stay where they are until the dropped room outweighs
    // them, so removing from the front one at a time costs each value one move at most.
    void RemoveFront(size_t n) { Values.RemoveFront(n); }
    void Clear() { Values.Clear(); }

private:
    ShiftableArrayData<ScriptValue> Values;
};

} // namespace Vantorium::Wqo
