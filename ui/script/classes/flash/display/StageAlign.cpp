// flash.display.StageAlign: the stage's alignment texts, as constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DisplayEnumerations.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace StageAlignMembers {

constexpr EventConstant Constants[] = {
    {"BOTTOM", "B", 0},
    {"BOTTOM_LEFT", "BL", 0},
    {"BOTTOM_RIGHT", "BR", 0},
    {"LEFT", "L", 0},
    {"RIGHT", "R", 0},
    {"TOP", "T", 0},
    {"TOP_LEFT", "TL", 0},
    {"TOP_RIGHT", "TR", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, StageAlignClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace StageAlignMembers

const ClassTypeDesc StageAlignClass::TypeDesc{FinalClass, "StageAlign", "flash.display", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration StageAlignClass::Registration{&TypeDesc,
                                                 StageAlignMembers::Factory,
                                                 0,
                                                 uint8_t(std::size(StageAlignMembers::Constants)),
                                                 0,
                                                 0,
                                                 nullptr,
                                                 StageAlignMembers::ConstantSlots.Rows,
                                                 nullptr,
                                                 nullptr};

} // namespace Vantorium::Wqo
