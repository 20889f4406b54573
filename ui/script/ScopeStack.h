// ScopeStack: the scope entries of the running methods, a value array.
#pragma once

#include "ui/script/ScriptValueArray.h"

#include <cstddef>

namespace Vantorium::Wqo {

class ScopeStack {
public:
    explicit ScopeStack(MemoryHeap* heap) : Entries(heap) {}

    // Appends a copy (with its reference) or an undefined entry; false when memory runs out.
    bool Push(const ScriptValue& value) { return Entries.PushBack(value); }
    bool PushUndefined() { return Entries.PushBackUndefined(); }
    // Drops the top n entries (at most all), releasing them.
    void Pop(size_t n) { Entries.Resize(n < Entries.GetSize() ? Entries.GetSize() - n : 0); }

    size_t GetSize() const { return Entries.GetSize(); }
    ScriptValue& operator[](size_t i) { return Entries[i]; }
    const ScriptValueArray& GetEntries() const { return Entries; }

private:
    ScriptValueArray Entries;
};

} // namespace Vantorium::Wqo
