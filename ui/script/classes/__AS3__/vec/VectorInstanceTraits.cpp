#include "ui/script/classes/__AS3__/vec/VectorInstanceTraits.h"

namespace Vantorium::Wqo {

VectorInstanceTraits::VectorInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : TypedVectorInstanceTraits<ScriptValue>(vm, registration, parent, ScriptVM::Builtin::Object),
      Name(vm.GetStringManager())
{
}

void VectorInstanceTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    TypedVectorInstanceTraits<ScriptValue>::ForEachChild(collector, visitor);
    if (ElementType) visitor(collector, reinterpret_cast<ScriptCollectable**>(ElementType.GetWordAddress()));
}

void VectorInstanceTraits::GetName(ASString& out) const
{
    if (Name.GetSize() != 0) out = Name;
    else TypedVectorInstanceTraits<ScriptValue>::GetName(out);
}

void VectorInstanceTraits::SetElementType(ScriptClassTraits* element, const ASString& name)
{
    ElementType.SetPtr(element);
    Name = name;
}

} // namespace Vantorium::Wqo
