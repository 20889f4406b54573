// instance::Array: an Array object. Here its elements are a dense run of values from index 0
// (holes read as undefined); the length is the run's length.
#pragma once

#include "ui/script/ScriptValueArray.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo::instance {

class Array : public Object {
public:
    // Memory of the traits' instance size, from AllocObject.
    Array(ScriptCycleCollector* collector, ScriptTraits* traits);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    uint32_t GetLength() const { return uint32_t(Values.GetSize()); }
    // The element at index; undefined past the end.
    const ScriptValue& At(uint32_t index) const;
    // False when memory ran out (nothing changed).
    bool Append(const ScriptValue& value);
    bool AppendRange(const ScriptValueArray& source, size_t start);
    bool Set(uint32_t index, const ScriptValue& value);
    bool Resize(uint32_t length) { return Values.Resize(length); }
    const ScriptValueArray& GetValues() const { return Values; }

private:
    ScriptValueArray Values;
};

} // namespace Vantorium::Wqo::instance
