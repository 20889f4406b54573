// flash.text.TextFieldAutoSize: the texts of TextField.autoSize.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace TextFieldAutoSizeMembers {
constexpr EventConstant Constants[] = {
    {"CENTER", "center", 0},
    {"LEFT", "left", 0},
    {"NONE", "none", 0},
    {"RIGHT", "right", 0},
};
} // namespace TextFieldAutoSizeMembers

const ClassTypeDesc TextFieldAutoSizeClass::TypeDesc{FinalClass, "TextFieldAutoSize", "flash.text", &ObjectClass::TypeDesc,
                                                   ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(TextFieldAutoSize, TextFieldAutoSizeMembers);

} // namespace Vantorium::Wqo
