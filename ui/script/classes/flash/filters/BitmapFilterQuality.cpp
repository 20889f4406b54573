// flash.filters.BitmapFilterQuality: the quality constants scripts pass as a filter's passes.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace BitmapFilterQualityMembers {

constexpr EventConstant Constants[] = {
    {"HIGH", nullptr, 3},
    {"LOW", nullptr, 1},
    {"MEDIUM", nullptr, 2},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, BitmapFilterQualityClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace BitmapFilterQualityMembers

const ClassTypeDesc BitmapFilterQualityClass::TypeDesc{FinalClass, "BitmapFilterQuality", "flash.filters",
                                                       &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration BitmapFilterQualityClass::Registration{
    &TypeDesc, BitmapFilterQualityMembers::Factory,
    0,         uint8_t(std::size(BitmapFilterQualityMembers::Constants)),
    0,         0,
    nullptr,   BitmapFilterQualityMembers::ConstantSlots.Rows,
    nullptr,   nullptr};

} // namespace Vantorium::Wqo
