// flash.display.BlendMode: the blend-mode texts of display objects, as constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DisplayEnumerations.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace BlendModeMembers {

constexpr EventConstant Constants[] = {
    {"ADD", "add", 0},
    {"ALPHA", "alpha", 0},
    {"DARKEN", "darken", 0},
    {"DIFFERENCE", "difference", 0},
    {"ERASE", "erase", 0},
    {"HARDLIGHT", "hardlight", 0},
    {"INVERT", "invert", 0},
    {"LAYER", "layer", 0},
    {"LIGHTEN", "lighten", 0},
    {"MULTIPLY", "multiply", 0},
    {"NORMAL", "normal", 0},
    {"OVERLAY", "overlay", 0},
    {"SCREEN", "screen", 0},
    {"SUBTRACT", "subtract", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, BlendModeClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace BlendModeMembers

const ClassTypeDesc BlendModeClass::TypeDesc{FinalClass, "BlendMode", "flash.display", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration BlendModeClass::Registration{&TypeDesc,
                                                 BlendModeMembers::Factory,
                                                 0,
                                                 uint8_t(std::size(BlendModeMembers::Constants)),
                                                 0,
                                                 0,
                                                 nullptr,
                                                 BlendModeMembers::ConstantSlots.Rows,
                                                 nullptr,
                                                 nullptr};

} // namespace Vantorium::Wqo
