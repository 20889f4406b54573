// XMLListClass: the top-level class XMLList (final, dynamic). Called as a function it constructs;
// new with one XMLList argument answers that list, otherwise a new list from its constructor. Its
// 41 instance rows (the prototype accessors public, the rest in the built-in namespace) hold the
// list methods; methods that only make sense for one node work on a list of exactly one member
// (TypeError 1086 otherwise). No registry lists it: whoever wants scripts to name it registers
// XMLListClass::Registration with the global object.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

class XMLListClass : public ScriptClass {
public:
    XMLListClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;

    static XMLListClass* Get(ScriptVM& vm);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;
};

} // namespace Vantorium::Wqo
