// flash.filters.BitmapFilterType: the texts of a bevel's type.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace BitmapFilterTypeMembers {

constexpr EventConstant Constants[] = {
    {"FULL", "full", 0},
    {"INNER", "inner", 0},
    {"OUTER", "outer", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, BitmapFilterTypeClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace BitmapFilterTypeMembers

const ClassTypeDesc BitmapFilterTypeClass::TypeDesc{FinalClass, "BitmapFilterType", "flash.filters",
                                                    &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration BitmapFilterTypeClass::Registration{
    &TypeDesc, BitmapFilterTypeMembers::Factory,
    0,         uint8_t(std::size(BitmapFilterTypeMembers::Constants)),
    0,         0,
    nullptr,   BitmapFilterTypeMembers::ConstantSlots.Rows,
    nullptr,   nullptr};

} // namespace Vantorium::Wqo
