// flash.display.ActionScriptVersion: the script versions a LoaderInfo reports, as constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DisplayEnumerations.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ActionScriptVersionMembers {

constexpr EventConstant Constants[] = {
    {"ACTIONSCRIPT2", nullptr, 2},
    {"ACTIONSCRIPT3", nullptr, 3},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ActionScriptVersionClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace ActionScriptVersionMembers

const ClassTypeDesc ActionScriptVersionClass::TypeDesc{FinalClass, "ActionScriptVersion", "flash.display", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration ActionScriptVersionClass::Registration{&TypeDesc,
                                                 ActionScriptVersionMembers::Factory,
                                                 0,
                                                 uint8_t(std::size(ActionScriptVersionMembers::Constants)),
                                                 0,
                                                 0,
                                                 nullptr,
                                                 ActionScriptVersionMembers::ConstantSlots.Rows,
                                                 nullptr,
                                                 nullptr};

} // namespace Vantorium::Wqo
