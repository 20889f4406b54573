// ScriptClass: a class object. Called as a function it coerces its one argument to the class's
// type; used with new it makes an instance through the instance traits and initialises it. Its
// prototype is made on first use: a plain object holding, for each class from the root down,
// that class's prototype members (by default its native methods as function objects bound to
// the class), then "constructor" naming this class, none of them enumerable.
#pragma once

#include "ui/script/ScriptObject.h"

namespace Vantorium::Wqo {

class ScriptClassTraits;
class ScriptNamedTraits;

class ScriptClass : public ScriptObject {
public:
    // Memory from AllocObject (the class traits' instance size at least sizeof(ScriptClass)).
    ScriptClass(ScriptCycleCollector* collector, ScriptClassTraits* traits);
    // The class maker of classes that keep the default behaviour (null when memory ran out).
    static ScriptClass* MakePlain(ScriptCycleCollector* collector, ScriptClassTraits* traits);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    // One argument: the class traits' Coerce into result (TypeError 1034 when refused); any other
    // count: RangeError 1112.
    void Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    // Type application (Vector.<T>): the class object the arguments select. Only the generic
    // Vector class takes type arguments; any other raises TypeError 1127 and answers itself.
    virtual ScriptClass* ApplyTypeArgs(unsigned argc, const ScriptValue* argv);
    // MakeObject of the instance traits (MemoryError 1000 when none was made), then PreInit,
    // OnConstructed and Initialize.
    virtual void Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag);
    virtual bool PreInit(const ScriptValue& value) { return true; }
    virtual void Initialize(const ScriptValue& value, unsigned argc, const ScriptValue* argv);
    // A new plain object of Object's instance traits (null when memory ran out).
    virtual ScriptObject* MakePrototype();
    // Every class from the root down adds its members, then "constructor".
    virtual void InitPrototype(ScriptObject& prototype);
    // This class's own prototype members; by default its instance methods (method slots only).
    virtual void AddPrototypeMembers(ScriptObject& prototype) { CopyMethodsToPrototype(prototype); }

    ScriptObject* GetPrototype();
    ScriptClassTraits* GetClassTraits() const;
    ScriptNamedTraits* GetInstanceTraits() const;
    // The class object of the parent class, or null.
    ScriptClass* GetParentClass() const;
    void AddConstructorProperty(ScriptObject& prototype);
    void CopyMethodsToPrototype(ScriptObject& prototype);

private:
    ScriptPtr<ScriptObject> Prototype;
};

} // namespace Vantorium::Wqo
