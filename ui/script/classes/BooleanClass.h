// BooleanClass: the class of the primitive Booleans. Called as a function or with new it answers
// the primitive Boolean of its first argument (false without one); any value coerces to Boolean.
// toString and valueOf are methods in the built-in namespace and prototype functions; they refuse
// a this that is not a Boolean (TypeError 1004), except that the prototype functions answer for
// Boolean.prototype itself as for false.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class BooleanClass : public ScriptClass {
public:
    BooleanClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Boolean under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;
};

// The class traits of Boolean: every value coerces to its Boolean.
class BooleanClassTraits : public ScriptClassTraits {
public:
    using ScriptClassTraits::ScriptClassTraits;
    bool Coerce(const ScriptValue& value, ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
