// instance::ThunkFunction: a function object wrapping a native method's row (a kind 15 value), as
// Object(method) makes it. Calling it runs the row through the VM's argument-count check; its
// length is the row's.
#pragma once

#include "ui/script/classes/Function.h"

namespace Vantorium::Wqo {
struct MethodThunkEntry;
}

namespace Vantorium::Wqo::instance {

class ThunkFunction : public Function {
public:
    // Memory of sizeof(ThunkFunction) from AllocObject.
    ThunkFunction(ScriptCycleCollector* collector, ScriptTraits* traits, const MethodThunkEntry& row);

    // A new function object over the row into out (kind 15); null when memory ran out.
    static void Make(ScriptVM& vm, const MethodThunkEntry& row, ScriptValue& out);

    void Invoke(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv) override;
    void Enter(const ScriptValue& thisValue, unsigned argc, const ScriptValue* argv, bool discard) override;
    const MethodThunkEntry& GetRow() const { return *pRow; }

private:
    const MethodThunkEntry* pRow;
};

} // namespace Vantorium::Wqo::instance
