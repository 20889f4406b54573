// CatchScopeTraits: the traits of the scope object a catch block keeps its caught value in: built
// from Catch's registration under Object, with one fixed slot named by the handler's variable in
// its namespace (the public one by default), laid out after the plain object. The slot's storage
// follows the handler's type: Boolean, int, uint, Number and String unboxed, Function, Object and no type as whole
// values, any other class as an object reference.
#pragma once

#include "ui/script/ScriptInstanceTraits.h"

namespace Vantorium::Wqo {

class CatchScopeTraits : public ScriptInstanceTraits {
public:
    // type: the instance traits of the handler's type, or null for an untyped handler. IsBound
    // answers false (with the VM's pending error) when the slot could not be added.
    // ns: the variable's namespace (null: the public one).
    CatchScopeTraits(ScriptVM& vm, const ASString& variable, ScriptTraits* type, instance::Namespace* ns = nullptr);

    // The storage kind of a caught value of that type.
    static int SlotKindFor(ScriptVM& vm, const ScriptTraits* type);
    int64_t GetSlotIndex() const { return SlotIndex; }

private:
    int64_t SlotIndex = -1;
};

} // namespace Vantorium::Wqo
