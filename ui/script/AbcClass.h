// AbcClass: the class object of a class a bytecode file defines. Its static slots live in its own
// memory after its fields. Constructing it makes the object with its declared defaults and runs
// the instance initialiser on it with the construction arguments; the construction answers with
// the new object.
#pragma once

#include "ui/script/ScriptClass.h"

namespace Vantorium::Wqo {

class AbcClassTraits;

class AbcClass : public ScriptClass {
public:
    // Memory of the class traits' instance size (at least sizeof(AbcClass)), from AllocObject.
    AbcClass(ScriptCycleCollector* collector, AbcClassTraits* traits);
    ~AbcClass() override;
    // A new class object for the traits (null when memory ran out).
    static AbcClass* Make(ScriptCycleCollector* collector, AbcClassTraits* traits);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // With flag (the interpreter's construct) the initialiser's frame is left for the running loop,
    // which answers with the object when it returns; without, it runs to its end here.
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    // Runs the instance initialiser on an object a subclass constructor passes up (no push: to its
    // end; push: the frame is left for the loop, its result discarded).
    void CallInitialiser(const ScriptValue& object, unsigned argc, const ScriptValue* argv, bool push);
    const char* GetTypeName() const override { return "Class"; }
};

} // namespace Vantorium::Wqo
