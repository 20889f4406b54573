// flash.utils.Endian: the two byte-order names as constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/utils/UtilsClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace EndianMembers {

constexpr EventConstant Constants[] = {{"BIG_ENDIAN", "bigEndian", 0}, {"LITTLE_ENDIAN", "littleEndian", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, EndianClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace EndianMembers

const ClassTypeDesc EndianClass::TypeDesc{FinalClass, "Endian", "flash.utils", &ObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
const ClassRegistration EndianClass::Registration{&TypeDesc,
                                                  EndianMembers::Factory,
                                                  0,
                                                  uint8_t(std::size(EndianMembers::Constants)),
                                                  0,
                                                  0,
                                                  nullptr,
                                                  EndianMembers::ConstantSlots.Rows,
                                                  nullptr,
                                                  nullptr};

} // namespace Vantorium::Wqo
