// ObjectClass: the class object of Object, the root of every class. Called as a function it
// constructs; new Object(value) answers the value itself unless it is undefined or null, else a
// new plain object; a native method taken on its own becomes a function object wrapping it. Its prototype holds isPrototypeOf, hasOwnProperty, propertyIsEnumerable,
// setPropertyIsEnumerable, toString, toLocaleString and valueOf, none enumerable; the first three
// are also methods of every object in the built-in namespace.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ObjectClass : public ScriptClass {
public:
    ObjectClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds Object and makes its instance traits the VM's traits of plain objects. The class
    // traits with a reference, or null with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;

    // The rows other classes' prototypes share.
    static void AddRows(ScriptVM& vm, ScriptObject& prototype, const MethodThunkEntry* rows, unsigned count);
};

} // namespace Vantorium::Wqo
