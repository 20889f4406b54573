// StringClass: the class String of the primitive strings. Called as a function or with new it
// answers the text of its first argument ("" without one; undefined and null give their names);
// its class traits give null for undefined and null and the text of any other value. Its methods
// come with the string class's own members.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class StringClass : public ScriptClass {
public:
    StringClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds String under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;
};

// The class traits of String.
class StringClassTraits : public ScriptClassTraits {
public:
    using ScriptClassTraits::ScriptClassTraits;
    bool Coerce(const ScriptValue& value, ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
