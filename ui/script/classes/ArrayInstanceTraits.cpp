#include "ui/script/classes/ArrayInstanceTraits.h"

#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"

#include <new>

namespace Vantorium::Wqo {

ArrayInstanceTraits::ArrayInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : ScriptInstanceTraits(vm, registration, parent)
{
    InstanceSize = uint32_t(sizeof(instance::Array));
    TypeNumber = Type_Array;
    Flags |= Flag_ArrayLike;
}

void ArrayInstanceTraits::MakeObject(ScriptValue& out)
{
    void* block = AllocObject(&pVM->GetCollector(), GetInstanceSize());
    if (!block) return out.SetNull();
    out.PickObject(new (block) instance::Array(&pVM->GetCollector(), this));
}

} // namespace Vantorium::Wqo
