// flash.display.SWFVersion: the file versions up to 9, as constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DisplayEnumerations.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SWFVersionMembers {

constexpr EventConstant Constants[] = {
    {"FLASH1", nullptr, 1},
    {"FLASH2", nullptr, 2},
    {"FLASH3", nullptr, 3},
    {"FLASH4", nullptr, 4},
    {"FLASH5", nullptr, 5},
    {"FLASH6", nullptr, 6},
    {"FLASH7", nullptr, 7},
    {"FLASH8", nullptr, 8},
    {"FLASH9", nullptr, 9},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SWFVersionClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace SWFVersionMembers

const ClassTypeDesc SWFVersionClass::TypeDesc{FinalClass, "SWFVersion", "flash.display", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration SWFVersionClass::Registration{&TypeDesc,
                                                 SWFVersionMembers::Factory,
                                                 0,
                                                 uint8_t(std::size(SWFVersionMembers::Constants)),
                                                 0,
                                                 0,
                                                 nullptr,
                                                 SWFVersionMembers::ConstantSlots.Rows,
                                                 nullptr,
                                                 nullptr};

} // namespace Vantorium::Wqo
