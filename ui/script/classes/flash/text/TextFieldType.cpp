// flash.text.TextFieldType: the texts of TextField.type.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace TextFieldTypeMembers {
constexpr EventConstant Constants[] = {
    {"DYNAMIC", "dynamic", 0},
    {"INPUT", "input", 0},
};
} // namespace TextFieldTypeMembers

const ClassTypeDesc TextFieldTypeClass::TypeDesc{FinalClass, "TextFieldType", "flash.text", &ObjectClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(TextFieldType, TextFieldTypeMembers);

} // namespace Vantorium::Wqo
