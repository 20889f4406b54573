// flash.display.StageQuality: the stage's quality names, as constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DisplayEnumerations.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace StageQualityMembers {

constexpr EventConstant Constants[] = {
    {"BEST", "best", 0},
    {"HIGH", "high", 0},
    {"LOW", "low", 0},
    {"MEDIUM", "medium", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, StageQualityClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace StageQualityMembers

const ClassTypeDesc StageQualityClass::TypeDesc{FinalClass, "StageQuality", "flash.display", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration StageQualityClass::Registration{&TypeDesc,
                                                 StageQualityMembers::Factory,
                                                 0,
                                                 uint8_t(std::size(StageQualityMembers::Constants)),
                                                 0,
                                                 0,
                                                 nullptr,
                                                 StageQualityMembers::ConstantSlots.Rows,
                                                 nullptr,
                                                 nullptr};

} // namespace Vantorium::Wqo
