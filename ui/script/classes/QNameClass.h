// QNameClass: the class QName of qualified names (built-in type 12), whose objects hold a local
// name and a namespace. Called as a function or with new it answers a QName given alone as itself
// and otherwise a new QName from instance::QName's constructor. Its members localName and uri are
// public getters, valueOf and toString are in the built-in namespace; the prototype's toString
// answers "" for QName.prototype and refuses values that are not QNames (TypeError 1004).
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;

class QNameClass : public ScriptClass {
public:
    QNameClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    // Builds QName under Object (which must exist). The class traits with a reference, or null
    // with the VM's pending error.
    static ScriptClassTraits* Create(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;
};

} // namespace Vantorium::Wqo
