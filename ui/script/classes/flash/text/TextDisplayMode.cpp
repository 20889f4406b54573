// flash.text.TextDisplayMode: the display modes of TextRenderer.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace TextDisplayModeMembers {
constexpr EventConstant Constants[] = {
    {"CRT", "crt", 0},
    {"DEFAULT", "default", 0},
    {"LCD", "lcd", 0},
};
} // namespace TextDisplayModeMembers

const ClassTypeDesc TextDisplayModeClass::TypeDesc{FinalClass, "TextDisplayMode", "flash.text", &ObjectClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(TextDisplayMode, TextDisplayModeMembers);

} // namespace Vantorium::Wqo
