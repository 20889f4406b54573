#include "ui/script/ScriptClassTraits.h"

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ClassRegistration.h"

#include <new>

namespace Vantorium::Wqo {

ScriptClassTraits::ScriptClassTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptClassTraits* parent)
    : ScriptClassTraits(vm, registration, parent, parent)
{
}

ScriptClassTraits::ScriptClassTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptClassTraits* parent,
                                     ScriptClassTraits* slotParent)
    : ScriptTraits(vm, parent, slotParent, true, false)
{
    Flags |= Flag_ClassTraits;
    Bound = IsReady() && BindSlotRows(registration.ClassMembers, registration.ClassMemberCount) &&
            BindMethodRows(registration.ClassMethods, registration.ClassMethodCount, registration.TypeDesc);
}

ScriptClassTraits::~ScriptClassTraits() = default;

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

ScriptClassTraits* ScriptClassTraits::BuildNative(ScriptVM& vm, const ClassRegistration& registration,
                                                  ScriptNamedTraits* parentInstance, ClassMaker makeClass,
                                                  TraitsMaker makeTraits, size_t traitsSize,
                                                  InstanceMaker makeInstance, size_t instanceTraitsSize)
{
    ScriptCycleCollector* collector = &vm.GetCollector();
    ScriptClass* parentClass = parentInstance ? parentInstance->GetClass() : nullptr;
    auto* parentTraits = parentClass ? parentClass->GetClassTraits() : nullptr;
    void* block = AllocObject(collector, makeTraits ? traitsSize : sizeof(ScriptClassTraits));
    ScriptPtr<ScriptClassTraits> classTraits;
    if (block)
        classTraits.Pick(makeTraits ? makeTraits(block, vm, registration, parentTraits)
                                    : new (block) ScriptClassTraits(vm, registration, parentTraits));
    block = classTraits && classTraits->IsBound()
                ? AllocObject(collector, makeInstance ? instanceTraitsSize : sizeof(ScriptInstanceTraits))
                : nullptr;
    ScriptPtr<ScriptInstanceTraits> instanceTraits;
    if (block)
        instanceTraits.Pick(makeInstance ? makeInstance(block, vm, registration, parentInstance)
                                         : new (block) ScriptInstanceTraits(vm, registration, parentInstance));
    ScriptPtr<ScriptClass> classObject;
    if (instanceTraits && instanceTraits->IsBound()) {
        classTraits->SetInstanceTraits(instanceTraits.Get());
        classObject.Pick(makeClass(collector, classTraits.Get()));
    }
    if (!classObject) {
        if (!vm.IsExceptionPending())
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return nullptr;
    }
    instanceTraits->SetClass(classObject.Get());
    if (!instanceTraits->ResolveInterfaces()) return nullptr;
    ScriptClassTraits* result = classTraits.Get();
    result->AddRef();
    return result;
}

bool ScriptClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    return pVM->CoerceDefault(*this, value, out);
}

} // namespace Vantorium::Wqo
