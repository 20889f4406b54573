#include "ui/script/classes/MethodFunctionTraits.h"

#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/FunctionClass.h"

#include <new>

namespace Vantorium::Wqo {

MethodFunctionTraits::MethodFunctionTraits(ScriptVM& vm, ScriptAbcFile& file, uint32_t methodIndex)
    : FunctionInstanceTraits(vm, FunctionClass::Registration, vm.GetObjectTraits()), File(&file),
      MethodIndex(methodIndex), Scope(vm.GetHeap())
{
    ScriptNamedTraits* function = vm.GetFunctionTraits();
    if (function) SetClass(function->GetClass());
}

void MethodFunctionTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    FunctionInstanceTraits::ForEachChild(collector, visitor);
    if (File) visitor(collector, reinterpret_cast<ScriptCollectable**>(File.GetWordAddress()));
    for (size_t i = 0; i < Scope.GetSize(); ++i) ScriptObject::VisitValue(collector, visitor, Scope[i]);
}

bool MethodFunctionTraits::HasScope(const ScriptValueArray& scope) const
{
    if (scope.GetSize() != Scope.GetSize()) return false;
    for (size_t i = 0; i < scope.GetSize(); ++i) {
        const ScriptValue& a = scope[i];
        const ScriptValue& b = Scope[i];
        if (a.GetFlags() != b.GetFlags() || a.GetPrimaryBits() != b.GetPrimaryBits() ||
            a.GetSecondaryBits() != b.GetSecondaryBits())
            return false;
    }
    return true;
}

MethodFunctionTraits* MethodFunctionTraits::Make(ScriptAbcFile& file, uint32_t methodIndex, const ScriptValueArray& scope)
{
    ScriptVM& vm = file.GetVM();
    ScriptPtr<MethodFunctionTraits> traits;
    if (void* block = AllocObject(&vm.GetCollector(), sizeof(MethodFunctionTraits)))
        traits.Pick(new (block) MethodFunctionTraits(vm, file, methodIndex));
    if (traits && !traits->IsBound()) return nullptr;
    if (!traits || !traits->GetClass() || !ScriptVM::AppendValues(traits->Scope, 0, scope)) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return nullptr;
    }
    MethodFunctionTraits* result = traits.Get();
    result->AddRef();
    return result;
}

} // namespace Vantorium::Wqo
