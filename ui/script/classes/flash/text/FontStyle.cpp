// flash.text.FontStyle: the texts Font.fontStyle answers.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace FontStyleMembers {
constexpr EventConstant Constants[] = {
    {"BOLD", "bold", 0},
    {"BOLD_ITALIC", "boldItalic", 0},
    {"ITALIC", "italic", 0},
    {"REGULAR", "regular", 0},
};
} // namespace FontStyleMembers

const ClassTypeDesc FontStyleClass::TypeDesc{FinalClass, "FontStyle", "flash.text", &ObjectClass::TypeDesc,
                                           ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(FontStyle, FontStyleMembers);

} // namespace Vantorium::Wqo
