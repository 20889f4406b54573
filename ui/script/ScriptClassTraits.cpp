#include "ui/script/ScriptClassTraits.h"

#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

ScriptClassTraits::ScriptClassTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptClassTraits* parent)
    : ScriptTraits(vm, parent, true, false)
{
    Flags |= Flag_ClassTraits;
    Bound = IsReady() && BindSlotRows(registration.ClassMembers, registration.ClassMemberCount) &&
            BindMethodRows(registration.ClassMethods, registration.ClassMethodCount, registration.TypeDesc);
}

void ScriptClassTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptTraits::ForEachChild(collector, visitor);
    if (InstanceTraits) visitor(collector, reinterpret_cast<ScriptCollectable**>(InstanceTraits.GetWordAddress()));
}

void ScriptClassTraits::GetName(ASString& out) const
{
    if (InstanceTraits) InstanceTraits->GetName(out);
}

void ScriptClassTraits::GetQualifiedName(ASString& out, bool dotted) const
{
    if (InstanceTraits) InstanceTraits->GetQualifiedName(out, dotted);
}

void ScriptClassTraits::SetInstanceTraits(ScriptNamedTraits* instanceTraits)
{
    InstanceTraits.SetPtr(instanceTraits);
    if (instanceTraits && instanceTraits->IsInterface()) Flags |= Flag_Interface;
}

bool ScriptClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    if (value.IsUndefined() || value.IsNull()) {
        out.SetNull();
        return true;
    }
    if (!value.IsObjectKind() || !InstanceTraits) return false;
    const auto* object = static_cast<const ScriptObject*>(value.GetObject());
    for (const ScriptTraits* traits = object->GetTraits(); traits; traits = traits->GetParent())
        if (traits == InstanceTraits.Get()) {
            out.Assign(value);
            return true;
        }
    return false;
}

} // namespace Vantorium::Wqo
