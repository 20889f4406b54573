#include "ui/script/classes/__AS3__/vec/VectorClassTraits.h"

#include "ui/script/ScriptNamedTraits.h"

namespace Vantorium::Wqo {

VectorClassTraits::VectorClassTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptClassTraits* parent)
    : ScriptClassTraits(vm, registration, parent)
{
    TypeNumber = Type_Vector;
}

void VectorClassTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptClassTraits::ForEachChild(collector, visitor);
    if (ElementType) visitor(collector, reinterpret_cast<ScriptCollectable**>(ElementType.GetWordAddress()));
}

const AbcFile* VectorClassTraits::GetAbcFile() const
{
    const ScriptNamedTraits* element = ElementType ? ElementType->GetInstanceTraits() : nullptr;
    return element ? element->GetAbcFile() : nullptr;
}

} // namespace Vantorium::Wqo
