// flash.text.TextColorType: the two colour types of the advanced anti-aliasing tables.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace TextColorTypeMembers {
constexpr EventConstant Constants[] = {
    {"DARK_COLOR", "dark", 0},
    {"LIGHT_COLOR", "light", 0},
};
} // namespace TextColorTypeMembers

const ClassTypeDesc TextColorTypeClass::TypeDesc{FinalClass, "TextColorType", "flash.text", &ObjectClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(TextColorType, TextColorTypeMembers);

} // namespace Vantorium::Wqo
