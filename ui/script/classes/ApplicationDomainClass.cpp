#include "ui/script/classes/ApplicationDomainClass.h"

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"

namespace Vantorium::Wqo {

const ClassTypeDesc ApplicationDomainClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "ApplicationDomain", "flash.system",
                                   &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ApplicationDomainClass::Registration{&TypeDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

ScriptClassTraits* ApplicationDomainClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits =
        ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
    if (!traits) return nullptr;
    vm.SetBuiltinClass(ScriptVM::Builtin::ApplicationDomain, traits);
    return traits;
}

} // namespace Vantorium::Wqo
