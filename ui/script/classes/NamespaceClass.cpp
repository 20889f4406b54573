#include "ui/script/classes/NamespaceClass.h"

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"

namespace Vantorium::Wqo {

const ClassTypeDesc NamespaceClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Namespace", "",
                                   &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration NamespaceClass::Registration{&TypeDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

ScriptClassTraits* NamespaceClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits =
        ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_Namespace);
    vm.SetBuiltinClass(ScriptVM::Builtin::Namespace, traits);
    return traits;
}

} // namespace Vantorium::Wqo
