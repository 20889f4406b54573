#include "ui/script/classes/DomainClass.h"

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"

namespace Vantorium::Wqo {

const ClassTypeDesc DomainClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Domain", "flash.system",
                                   &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration DomainClass::Registration{&TypeDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

ScriptClassTraits* DomainClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits =
        ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
    if (!traits) return nullptr;
    vm.SetBuiltinClass(ScriptVM::Builtin::Domain, traits);
    return traits;
}

} // namespace Vantorium::Wqo
