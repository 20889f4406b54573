// flash.events.StageOrientation: the names of the stage orientations, as String constants of a
// final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace StageOrientationMembers {

constexpr EventConstant Constants[] = {
    {"DEFAULT", "default", 0},
    {"ROTATED_LEFT", "rotatedLeft", 0},
    {"ROTATED_RIGHT", "rotatedRight", 0},
    {"UNKNOWN", "unknown", 0},
    {"UPSIDE_DOWN", "upsideDown", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, StageOrientationClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace StageOrientationMembers

const ClassTypeDesc StageOrientationClass::TypeDesc{FinalClass, "StageOrientation", "flash.events",
                                                    &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration StageOrientationClass::Registration{&TypeDesc,
                                                            StageOrientationMembers::Factory,
                                                            0,
                                                            uint8_t(std::size(StageOrientationMembers::Constants)),
                                                            0,
                                                            0,
                                                            nullptr,
                                                            StageOrientationMembers::ConstantSlots.Rows,
                                                            nullptr,
                                                            nullptr};

} // namespace Vantorium::Wqo
