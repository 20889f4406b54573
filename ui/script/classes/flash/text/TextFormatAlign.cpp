// flash.text.TextFormatAlign: the texts of TextFormat.align.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace TextFormatAlignMembers {
constexpr EventConstant Constants[] = {
    {"CENTER", "center", 0},
    {"JUSTIFY", "justify", 0},
    {"LEFT", "left", 0},
    {"RIGHT", "right", 0},
};
} // namespace TextFormatAlignMembers

const ClassTypeDesc TextFormatAlignClass::TypeDesc{FinalClass, "TextFormatAlign", "flash.text", &ObjectClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(TextFormatAlign, TextFormatAlignMembers);

} // namespace Vantorium::Wqo
