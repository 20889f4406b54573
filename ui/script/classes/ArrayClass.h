// ArrayClass: the class Array. Its instances hold values by index; here they serve the rest
// arguments, the arguments object and Function.prototype.apply. Called as a function or with new,
// one numeric argument gives that many undefined elements and any other arguments become the
// elements; the class's coercion takes Arrays and null.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"

#include <cstdint>

namespace Vantorium::Wqo {

class ArrayClass : public ScriptClass {
public:
    ArrayClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // The instance methods in declaration order (length accessors public, the rest built-in), and
    // the prototype functions.
    static constexpr unsigned InstanceMethodCount = 20;
    static const MethodThunkEntry InstanceMethods[InstanceMethodCount];
    // The same methods on the prototype, generic over array-like receivers.
    static const MethodThunkEntry PrototypeMethods[InstanceMethodCount - 2];
    static constexpr unsigned PrototypeRowCount = 2;
    static const MethodThunkEntry PrototypeRows[PrototypeRowCount];
    // Builds Array under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Initialize(const ScriptValue& value, unsigned argc, const ScriptValue* argv) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;

    // The sort option constants, read-only uint slots of the class object: CASEINSENSITIVE,
    // DESCENDING, UNIQUESORT, RETURNINDEXEDARRAY, NUMERIC.
    uint32_t SortOptions[5] = {1, 2, 4, 8, 16};
};

} // namespace Vantorium::Wqo
