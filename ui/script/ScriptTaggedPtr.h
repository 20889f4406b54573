// ScriptTaggedPtr: the one-word storage of an object-typed slot: bits 1-2 name the value's kind
// (0 Object, 2 Class, 4 Function, 6 Namespace), bit 0 marks a pointer held without a reference,
// and the other bits are the object's address (collectables are at least 8-byte aligned).
#pragma once

#include "ui/script/ScriptValue.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ScriptTaggedPtr {
public:
    enum : uintptr_t { Tag_Object = 0, Tag_Class = 2, Tag_Function = 4, Tag_Namespace = 6, TagMask = 6, Uncounted = 1 };

    ScriptTaggedPtr() = default;
    explicit ScriptTaggedPtr(uintptr_t word) : Word(word) {}
    ScriptTaggedPtr(ScriptCollectable* object, uintptr_t tag) : Word(reinterpret_cast<uintptr_t>(object) | tag) {}

    uintptr_t GetWord() const { return Word; }
    ScriptCollectable* GetObject() const { return reinterpret_cast<ScriptCollectable*>(Word & ~uintptr_t(7)); }
    ScriptValue::Kind GetKind() const;

    // Reads the slot into destination: a zero word gives null (destination released first);
    // otherwise destination is overwritten without a release and holds a new reference.
    void GetValue(ScriptValue& destination) const;

private:
    uintptr_t Word = 0;
};

} // namespace Vantorium::Wqo
