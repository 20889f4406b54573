// flash.display.StageScaleMode: the stage's scale modes, as constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DisplayEnumerations.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace StageScaleModeMembers {

constexpr EventConstant Constants[] = {
    {"EXACT_FIT", "exactFit", 0},
    {"NO_BORDER", "noBorder", 0},
    {"NO_SCALE", "noScale", 0},
    {"SHOW_ALL", "showAll", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, StageScaleModeClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace StageScaleModeMembers

const ClassTypeDesc StageScaleModeClass::TypeDesc{FinalClass, "StageScaleMode", "flash.display", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration StageScaleModeClass::Registration{&TypeDesc,
                                                 StageScaleModeMembers::Factory,
                                                 0,
                                                 uint8_t(std::size(StageScaleModeMembers::Constants)),
                                                 0,
                                                 0,
                                                 nullptr,
                                                 StageScaleModeMembers::ConstantSlots.Rows,
                                                 nullptr,
                                                 nullptr};

} // namespace Vantorium::Wqo
