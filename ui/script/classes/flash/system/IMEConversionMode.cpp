// flash.system.IMEConversionMode: the conversion modes of the input method editor, each the text of its name.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace IMEConversionModeMembers {

constexpr EventConstant Constants[] = {
    {"ALPHANUMERIC_FULL", "ALPHANUMERIC_FULL", 0},
    {"ALPHANUMERIC_HALF", "ALPHANUMERIC_HALF", 0},
    {"CHINESE", "CHINESE", 0},
    {"JAPANESE_HIRAGANA", "JAPANESE_HIRAGANA", 0},
    {"JAPANESE_KATAKANA_FULL", "JAPANESE_KATAKANA_FULL", 0},
    {"JAPANESE_KATAKANA_HALF", "JAPANESE_KATAKANA_HALF", 0},
    {"KOREAN", "KOREAN", 0},
    {"UNKNOWN", "UNKNOWN", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, IMEConversionModeClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace IMEConversionModeMembers

const ClassTypeDesc IMEConversionModeClass::TypeDesc{FinalClass, "IMEConversionMode", "flash.system",
                                                     &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration IMEConversionModeClass::Registration{
    &TypeDesc, IMEConversionModeMembers::Factory,
    0,         uint8_t(std::size(IMEConversionModeMembers::Constants)),
    0,         0,
    nullptr,   IMEConversionModeMembers::ConstantSlots.Rows,
    nullptr,   nullptr};

} // namespace Vantorium::Wqo
