// flash.text.AntiAliasType: the texts of TextField.antiAliasType.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace AntiAliasTypeMembers {
constexpr EventConstant Constants[] = {
    {"ADVANCED", "advanced", 0},
    {"NORMAL", "normal", 0},
};
} // namespace AntiAliasTypeMembers

const ClassTypeDesc AntiAliasTypeClass::TypeDesc{FinalClass, "AntiAliasType", "flash.text", &ObjectClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(AntiAliasType, AntiAliasTypeMembers);

} // namespace Vantorium::Wqo
