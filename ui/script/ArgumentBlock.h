// ArgumentBlock: the arguments an interpreter operation takes off the operand stack in one step:
// moved, not copied, into 8 slots of the block or, beyond 8, a heap array; the operand top drops
// by the count. The values are released when the block goes.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/OperandStack.h"
#include "ui/script/ScriptValue.h"

#include <cstdint>
#include <new>

namespace Vantorium::Wqo {

class ArgumentBlock {
public:
    static constexpr unsigned InlineCount = 8;

    // The count values on top of the stack (the tracer proved they are there). Valid() is false
    // when the heap array could not be had; the values are then released.
    ArgumentBlock(OperandStack& stack, unsigned count) : Count(count)
    {
        ScriptValue*& top = stack.TopPointer();
        ScriptValue* first = top - count + 1;
        pValues = reinterpret_cast<ScriptValue*>(Inline);
        if (count > InlineCount) {
            if (!Heap.Resize(count)) {
                for (unsigned i = 0; i < count; ++i) first[i].SetUndefined();
                top -= count;
                Count = 0;
                Ok = false;
                return;
            }
            pValues = Heap.GetData();
            for (unsigned i = 0; i < count; ++i) pValues[i].Pick(first[i]);
        } else {
            // Only the slots the values go into are made (a call costs no clearing of the rest).
            for (unsigned i = 0; i < count; ++i) new (&pValues[i]) ScriptValue(static_cast<ScriptValue&&>(first[i]));
        }
        top -= count;
    }
    ~ArgumentBlock()
    {
        // Heap array from the last value down, then the inline slots from the last down.
        if (pValues != reinterpret_cast<ScriptValue*>(Inline)) Heap.Resize(0);
        else
            for (unsigned i = Count; i-- > 0;) pValues[i].~ScriptValue();
    }
    ArgumentBlock(const ArgumentBlock&) = delete;
    ArgumentBlock& operator=(const ArgumentBlock&) = delete;

    bool Valid() const { return Ok; }
    unsigned GetCount() const { return Count; }
    const ScriptValue* GetValues() const { return Count ? pValues : nullptr; }

private:
    unsigned Count;
    bool Ok = true;
    ScriptValue* pValues;
    alignas(ScriptValue) unsigned char Inline[InlineCount * sizeof(ScriptValue)];
    ArrayData<ScriptValue> Heap{nullptr, 337};
};

} // namespace Vantorium::Wqo
