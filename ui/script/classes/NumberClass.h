// NumberClass: the class Number of the primitive numbers. Called as a function or with new it answers
// the primitive of its first argument (0 without one); its class traits convert any value, so a
// slot or a result typed Number holds the converted value. Its methods come with the number
// classes' own members.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class NumberClass : public ScriptClass {
public:
    NumberClass(ScriptCycleCollector* collector, ScriptClassTraits* traits);

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Number under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;

    // The read-only class constants NaN, NEGATIVE_INFINITY, POSITIVE_INFINITY, MIN_VALUE, MAX_VALUE, in that order.
    double Constants[5];
};

// The class traits of Number: every value converts with ToNumber (objects through valueOf).
class NumberClassTraits : public ScriptClassTraits {
public:
    using ScriptClassTraits::ScriptClassTraits;
    bool Coerce(const ScriptValue& value, ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
