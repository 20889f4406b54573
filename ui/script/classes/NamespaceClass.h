// NamespaceClass: the class Namespace of namespace values (built-in type 6). Called as a function
// or with new it answers a Namespace value given alone as itself and otherwise a new pooled
// namespace built by instance::Namespace::Construct; coercion to Namespace is that construction
// with the one value. Its members prefix and uri (public getters) and valueOf and toString (in the
// built-in namespace) refuse a this that is not a Namespace (TypeError 1004); the prototype's
// valueOf and toString answer "" for Namespace.prototype and refuse other values (TypeError 1065).
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class NamespaceClass : public ScriptClass {
public:
    NamespaceClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Namespace under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);
    // The construction of Namespace from its arguments into result; false with an exception pending.
    static bool Make(ScriptVM& vm, ScriptValue& result, unsigned argc, const ScriptValue* argv);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;
};

// The class traits of Namespace: coercion constructs from the value.
class NamespaceClassTraits : public ScriptClassTraits {
public:
    using ScriptClassTraits::ScriptClassTraits;
    bool Coerce(const ScriptValue& value, ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
