// flash.display.ShaderData: a dynamic final class without members; its objects take any property.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

namespace Vantorium::Wqo {

namespace ShaderDataMembers {

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ShaderDataClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain);
}

} // namespace ShaderDataMembers

const ClassTypeDesc ShaderDataClass::TypeDesc{FinalClass | ClassTypeDesc::Flag_Dynamic, "ShaderData", "flash.display",
                                              &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ShaderDataClass::Registration{
    &TypeDesc, ShaderDataMembers::Factory, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

} // namespace Vantorium::Wqo
