// flash.text.FontType: the texts Font.fontType answers.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace FontTypeMembers {
constexpr EventConstant Constants[] = {
    {"DEVICE", "device", 0},
    {"EMBEDDED", "embedded", 0},
};
} // namespace FontTypeMembers

const ClassTypeDesc FontTypeClass::TypeDesc{FinalClass, "FontType", "flash.text", &ObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(FontType, FontTypeMembers);

} // namespace Vantorium::Wqo
