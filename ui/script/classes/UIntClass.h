// UIntClass: the class uint of the primitive numbers. Called as a function or with new it answers
// the primitive of its first argument (0 without one); its class traits convert any value, so a
// slot or a result typed uint holds the converted value. Its methods come with the number
// classes' own members.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class UIntClass : public ScriptClass {
public:
    UIntClass(ScriptCycleCollector* collector, ScriptClassTraits* traits);

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds uint under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;

    // The read-only class constants MIN_VALUE, MAX_VALUE, in that order.
    uint32_t Constants[2];
};

// The class traits of uint: every value converts with ToUInt32.
class UIntClassTraits : public ScriptClassTraits {
public:
    using ScriptClassTraits::ScriptClassTraits;
    bool Coerce(const ScriptValue& value, ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
