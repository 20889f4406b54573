// instance::BoundThunkFunction: a function object wrapping a native method's row and bound to the
// class the method belongs to, as classes copy their methods onto their prototypes. It runs only
// on instances of that class or of its subclasses: any other this is TypeError 1034.
#pragma once

#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/ThunkFunction.h"

namespace Vantorium::Wqo {
class ScriptClass;
}

namespace Vantorium::Wqo::instance {

class BoundThunkFunction : public ThunkFunction {
public:
    // Memory of sizeof(BoundThunkFunction) from AllocObject.
    BoundThunkFunction(ScriptCycleCollector* collector, ScriptTraits* traits, const MethodThunkEntry& row,
                       ScriptClass* bound);

    // A new function object over the row bound to the class into out (kind 15); null when memory
    // ran out.
    static void Make(ScriptVM& vm, const MethodThunkEntry& row, ScriptClass* bound, ScriptValue& out);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard) override;

private:
    // False with TypeError 1034 when this is not of the bound class.
    bool AcceptsThis(const ScriptValue& thisValue) const;

    ScriptPtr<ScriptClass> Bound;
};

} // namespace Vantorium::Wqo::instance
