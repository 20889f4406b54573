// instance::Function: a function object. It keeps its own prototype object (a plain Object made
// with it), which its "prototype" slot reads. The plain form (Function.prototype, new Function())
// does nothing when called and has length 0; closures over script methods derive from it.
#pragma once

#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo::instance {

class Function : public Object {
public:
    // Memory of the traits' instance size, from AllocObject.
    Function(ScriptCycleCollector* collector, ScriptTraits* traits);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // Invoke into a fresh undefined value that then replaces result.
    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    // A new plain Object, then Enter with it as this; the result stays the new object.
    void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag) override;
    // Runs the function to its end into result; the plain form leaves result as it is.
    virtual void Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) {}
    // Starts the function for the running interpreter; the plain form does nothing.
    virtual void Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard) {}
    virtual uint32_t GetLength() const { return 0; }
    // The number naming the function in its "Function-" text: the plain form has none of its own.
    virtual uint64_t GetTextIdentifier() const { return 0; }

    ScriptObject* GetPrototypeObject() const { return Prototype.Get(); }
    // The object new makes: a plain Object that looks up on the prototype as it is now (one
    // reference for the caller); null when out of memory, with the error raised.
    ScriptObject* MakeConstructed();

    // Read by the "prototype" slot.
    ScriptPtr<ScriptObject> Prototype;
};

// A plain Object made by new on a function: what it cannot answer itself is looked up on the
// function's prototype object of that moment (and on that object's own chain), then as on any
// plain Object.
class ConstructedObject : public Object {
public:
    using Object::Object;

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    bool FindObjectProperty(ScriptPropertyRef& out, const Multiname& name, int mode) override;

    ScriptPtr<ScriptObject> Delegate;
};

} // namespace Vantorium::Wqo::instance
