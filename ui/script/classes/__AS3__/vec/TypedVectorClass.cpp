#include "ui/script/classes/__AS3__/vec/TypedVectorClass.h"

#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/__AS3__/vec/VectorObject.h"

#include <new>

namespace Vantorium::Wqo {

ScriptClass* TypedVectorClass::Make(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = AllocObject(collector, sizeof(TypedVectorClass));
    return block ? new (block) TypedVectorClass(collector, traits) : nullptr;
}

void TypedVectorClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    if (argc != 1) {
        vm.ThrowRangeError(ScriptError(ScriptError::ClassCallArgumentCount, vm));
        return;
    }
    const ScriptValue value = argv[0]; // held: filling may run script that drops the caller's
    ScriptNamedTraits* own = GetInstanceTraits();
    if (value.IsUndefined() || value.IsNull() || vm.GetValueTraits(value) == own) return result.Assign(value);
    ScriptValue made;
    if (own) own->MakeObject(made);
    if (!made.IsObjectKind() || !made.GetObject()) {
        if (!vm.IsExceptionPending())
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    auto* vector = static_cast<instance::VectorObject*>(static_cast<ScriptObject*>(made.GetObject()));
    if (vector->GetStorage().FillFrom(value)) return result.Pick(made);
    if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
}

} // namespace Vantorium::Wqo
