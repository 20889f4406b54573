// instance::PrimitiveMethodClosure: a native method read off a String, Number, int, uint or
// Boolean value (`var f:Function = text.charAt`). Like a method closure of an object it stays
// bound: it runs on that value whatever this it is called with.
#pragma once

#include "ui/script/ScriptValue.h"
#include "ui/script/classes/ThunkFunction.h"

namespace Vantorium::Wqo::instance {

class PrimitiveMethodClosure : public ThunkFunction {
public:
    // Memory of sizeof(PrimitiveMethodClosure) from AllocObject.
    PrimitiveMethodClosure(ScriptCycleCollector* collector, ScriptTraits* traits, const MethodThunkEntry& row,
                           const ScriptValue& receiver);

    // Whether a value of this kind is bound by a closure of this class.
    static bool Binds(const ScriptValue& value);
    // A new function object over the row bound to receiver into out (kind 15); null when memory
    // ran out.
    static void Make(ScriptVM& vm, const MethodThunkEntry& row, const ScriptValue& receiver, ScriptValue& out);

    void Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard) override;

private:
    ScriptValue Receiver; // a primitive: nothing here for the collector to visit
};

} // namespace Vantorium::Wqo::instance
