// ScriptVTable: the method table of a traits object. Entries are thunk values (kind 5, a native
// method's row) or method-info entries (kind 6: a bytecode method index with its owning traits);
// a getter and setter pair takes two consecutive entries. A subclass starts with a copy of its
// parent's table, so inherited methods keep their indexes and overriding replaces in place.
#pragma once

#include "ui/script/ScriptValueArray.h"

#include <cstddef>

namespace Vantorium::Wqo {

class ScriptObject;
class ScriptTraits;

class ScriptVTable {
public:
    ScriptVTable(MemoryHeap* heap, ScriptTraits* owner) : pOwner(owner), Methods(heap) {}

    ScriptTraits* GetOwner() const { return pOwner; }
    size_t GetSize() const { return Methods.GetSize(); }
    const ScriptValue& GetEntry(size_t index) const { return Methods[index]; }
    ScriptValueArray& GetEntries() { return Methods; }

    // Kind 11 appends one entry, 12 and 13 two (the value in the getter's or the setter's). The
    // index of the first new entry, or -1 when memory ran out.
    int64_t AddMethod(const ScriptValue& value, int methodKind);
    // Writes entry index (index + 1 for a setter).
    void SetMethod(size_t index, const ScriptValue& value, int methodKind);
    // A method-info entry gives a method-table value (kind 7); other entries are copied.
    void GetMethod(ScriptValue& out, size_t index) const;
    // The entry bound to the object: a thunk closure (16) or a method-table closure (17).
    void MakeClosure(ScriptValue& out, size_t index, ScriptObject* object, bool callerTable) const;
    // The entry a method-table value (kind 7) or closure (kind 17) calls, with the traits whose
    // table holds it in owner; null for other kinds and for an index past the table.
    static const ScriptValue* FindEntry(const ScriptValue& method, ScriptTraits*& owner);

private:
    // A bytecode method index (an int) becomes a method-info entry owned by this table.
    ScriptValue ToEntry(const ScriptValue& value) const;

    ScriptTraits* pOwner;
    ScriptValueArray Methods;
};

} // namespace Vantorium::Wqo
