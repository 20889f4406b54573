// instance::Array: an Array object. Its elements live in a SparseArray (a dense run from index 0
// and a table for the rest); element names read and write the storage, holes read undefined and
// for-in yields the stored indexes before the dynamic properties.
#pragma once

#include "ui/script/classes/Object.h"
#include "ui/script/classes/SparseArray.h"

namespace Vantorium::Wqo::instance {

class Array : public Object {
public:
    // Memory of the traits' instance size, from AllocObject.
    Array(ScriptCycleCollector* collector, ScriptTraits* traits);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    bool GetProperty(const Multiname& name, ScriptValue& out) override;
    bool SetProperty(const Multiname& name, const ScriptValue& value) override;
    bool HasProperty(const Multiname& name, bool checkPrototypes) override;
    bool DeleteProperty(const Multiname& name) override;
    uint32_t GetNextPropertyIndex(uint32_t index) override;
    void GetNextPropertyName(ScriptValue& out, uint32_t index) override;
    void GetNextPropertyValue(ScriptValue& out, uint32_t index) override;

    // The script-visible length: the low 32 bits of the stored one (index 2^32 - 1 gives 0).
    uint32_t GetLength() const { return uint32_t(Elements.GetLength()); }
    // The element at index; undefined for holes and past the end.
    const ScriptValue& At(uint64_t index) const { return Elements.At(index); }
    // False when memory ran out.
    bool Append(const ScriptValue& value) { return Elements.PushBack(value); }
    bool Set(uint64_t index, const ScriptValue& value) { return Elements.Set(index, value); }
    bool Resize(uint64_t length) { return Elements.Resize(length); }
    // After push, unshift or splice carried elements to position 2^32 - 1 or beyond, where no
    // element can be: the values there become dynamic properties named by their positions (a hole
    // there removes the property of that name), and the length is what the stores below the limit
    // made it, at least lengthBefore. Answers false when that was needed (the caller raises the
    // RangeError of a length past 2^32 - 1) or when memory ran out before (an error is pending).
    bool SettlePastLastIndex(uint64_t lengthBefore);
    SparseArray& GetStorage() { return Elements; }
    const SparseArray& GetStorage() const { return Elements; }

private:
    // The index of an element walked by rank (past 2^31 - 1 in a longer array), or -1.
    int64_t FarIndexAt(uint32_t position);

    SparseArray Elements;
    // The last element walked by rank: its position and index, which the next step starts from.
    uint32_t FarPosition = 0;
    uint64_t FarIndex = 0;
};

} // namespace Vantorium::Wqo::instance
