#include "ui/script/classes/__AS3__/vec/GenericVectorClass.h"

#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/VectorClass.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

constexpr int32_t TypeArgumentCount = 1128;
constexpr int32_t TypeArgumentNotClass = 1107;

} // namespace

ScriptClass* GenericVectorClass::Make(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = AllocObject(collector, sizeof(GenericVectorClass));
    return block ? new (block) GenericVectorClass(collector, traits) : nullptr;
}

ScriptClass* GenericVectorClass::ApplyTypeArgs(unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    if (argc != 1) {
        vm.ThrowTypeError(ScriptError(TypeArgumentCount, vm));
        return this;
    }
    ScriptClassTraits* element = nullptr;
    if (argv[0].IsUndefined() || argv[0].IsNull()) element = vm.GetBuiltinClassTraits(ScriptVM::Builtin::Object);
    else if (argv[0].GetKind() == ScriptValue::Kind_Class)
        element = static_cast<ScriptClass*>(argv[0].GetObject())->GetClassTraits();
    if (!element) {
        vm.ThrowTypeError(ScriptError(TypeArgumentNotClass, vm));
        return this;
    }
    ScriptClassTraits* typed = VectorClass::TypedVectorOf(vm, element);
    ScriptNamedTraits* instanceTraits = typed ? typed->GetInstanceTraits() : nullptr;
    ScriptClass* found = instanceTraits ? instanceTraits->GetClass() : nullptr;
    if (found) return found;
    if (!vm.IsExceptionPending())
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    return this;
}

} // namespace Vantorium::Wqo
