// flash.text.GridFitType: the texts of TextField.gridFitType.
#include "ui/script/classes/flash/text/TextClasses.h"

namespace Vantorium::Wqo {

namespace GridFitTypeMembers {
constexpr EventConstant Constants[] = {
    {"NONE", "none", 0},
    {"PIXEL", "pixel", 0},
    {"SUBPIXEL", "subpixel", 0},
};
} // namespace GridFitTypeMembers

const ClassTypeDesc GridFitTypeClass::TypeDesc{FinalClass, "GridFitType", "flash.text", &ObjectClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
ORV_TEXT_ENUMERATION(GridFitType, GridFitTypeMembers);

} // namespace Vantorium::Wqo
