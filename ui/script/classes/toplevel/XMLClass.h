// XMLClass: the top-level class XML (final, dynamic). Its class object holds the five settings as
// class slots; called as a function it answers a node given to it as itself and otherwise
// constructs; new makes a node from any value (markup is parsed). Its 41 instance rows (the two
// prototype accessors public, the rest in the built-in namespace) reach the node operations, and
// the prototype adds toString, hasOwnProperty and propertyIsEnumerable that also answer on the
// prototype itself. No registry lists it: whoever wants scripts to name it registers
// XMLClass::Registration with the global object.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/toplevel/XMLSettings.h"

namespace Vantorium::Wqo {

class XMLNode;

class XMLClass : public ScriptClass {
public:
    XMLClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}

    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;

    // The class object of a VM whose registry holds XML (built on first use); null otherwise.
    static XMLClass* Get(ScriptVM& vm);
    // The instance row of that name (the single-member methods of XMLList call through it).
    static const MethodThunkEntry* FindInstanceRow(const char* name);

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    void AddPrototypeMembers(ScriptObject& prototype) override;

    // 'new XML(value)' into result: a node with a reference, or null with an error pending.
    XMLNode* MakeNode(const ScriptValue& value);
    // A new text node without parent (a reference for the caller).
    XMLNode* MakeText(const ASString& text);

    XMLSettings Settings;
};

} // namespace Vantorium::Wqo
