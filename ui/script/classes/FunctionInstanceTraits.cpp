#include "ui/script/classes/FunctionInstanceTraits.h"

#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Function.h"

#include <new>

namespace Vantorium::Wqo {

FunctionInstanceTraits::FunctionInstanceTraits(ScriptVM& vm, const ClassRegistration& registration,
                                               ScriptTraits* parent)
    : ScriptInstanceTraits(vm, registration, parent)
{
    InstanceSize = uint32_t(sizeof(instance::Function));
    TypeNumber = Type_Function;
}

void FunctionInstanceTraits::MakeObject(ScriptValue& out)
{
    void* block = AllocObject(&pVM->GetCollector(), GetInstanceSize());
    if (!block) return out.SetNull();
    auto* function = new (block) instance::Function(&pVM->GetCollector(), this);
    out.PickObject(function);
    out.SetObjectKind14(function);
}

} // namespace Vantorium::Wqo
