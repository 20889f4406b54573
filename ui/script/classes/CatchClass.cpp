#include "ui/script/classes/CatchClass.h"

#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

ScriptClass* MakeCatchClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(CatchClass));
    return block ? new (block) CatchClass(collector, traits) : nullptr;
}

} // namespace

const ClassTypeDesc CatchClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Catch", "",
                                         &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration CatchClass::Registration{&TypeDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

ScriptClassTraits* CatchClass::Create(ScriptVM& vm)
{
    auto* parent = static_cast<ScriptNamedTraits*>(vm.GetObjectTraits());
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(vm, Registration, parent, MakeCatchClass);
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_Catch);
    vm.SetBuiltinClass(ScriptVM::Builtin::Catch, traits);
    return traits;
}

} // namespace Vantorium::Wqo
