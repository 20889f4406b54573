// AbcScriptGlobal: the global object of one script of a bytecode file: a dynamic instance of the
// script's traits whose slots hold what the script defines. Its initialiser runs once: when the
// file starts (the last script) or when a name it defines is first looked up; the flag is set as
// the frame is pushed, so a lookup from inside the initialiser does not start it again. Called as
// a function it raises TypeError 1006.
#pragma once

#include "ui/script/ScriptInstance.h"

namespace Vantorium::Wqo {

class AbcScriptTraits;

class AbcScriptGlobal : public ScriptInstance {
public:
    // Memory of the traits' instance size, from AllocObject.
    AbcScriptGlobal(ScriptCycleCollector* collector, AbcScriptTraits* traits);
    ~AbcScriptGlobal() override;

    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    const char* GetTypeName() const override { return "global"; }

    // Runs the script initialiser to its end unless it has been started; false when it raised.
    bool Invoke();
    bool IsInitialised() const { return Initialised; }
    // Marks the object as listed among the VM's global objects (it leaves the list when it dies).
    void SetListed() { Listed = true; }

private:
    bool Initialised = false;
    bool Listed = false;
};

} // namespace Vantorium::Wqo
