#include "ui/script/classes/QNameClass.h"

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/QNameInstanceTraits.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

ScriptInstanceTraits* MakeQNameInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                              ScriptTraits* parent)
{
    return new (memory) QNameInstanceTraits(vm, registration, parent);
}

} // namespace

const ClassTypeDesc QNameClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "QName", "",
                                   &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration QNameClass::Registration{&TypeDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

ScriptClassTraits* QNameClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits =
        ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), ScriptClass::MakePlain, nullptr, 0,
                                       MakeQNameInstanceTraits, sizeof(QNameInstanceTraits));
    if (!traits) return nullptr;
    traits->GetInstanceTraits()->SetTypeNumber(ScriptTraits::Type_QName);
    vm.SetBuiltinClass(ScriptVM::Builtin::QName, traits);
    return traits;
}

} // namespace Vantorium::Wqo
