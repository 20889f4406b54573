#include "ui/script/classes/Function.h"

#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

namespace Vantorium::Wqo::instance {

Function::Function(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits)
{
    if (ScriptVM* vm = collector->GetVM()) Prototype.Pick(vm->MakeObject());
}

void Function::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    // The prototype is a native slot, which the traits report with the other slots.
    Object::ForEachChild(collector, visitor);
}

void Function::Call(const ScriptValue& thisValue, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    ScriptValue fresh;
    Invoke(thisValue, fresh, argc, argv);
    result.Pick(fresh);
}

void Function::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptObject* made = vm.MakeObject();
    if (!made) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    result.PickObject(made);
    ScriptValue self(result);
    Enter(self, argc, argv, true);
}

} // namespace Vantorium::Wqo::instance
