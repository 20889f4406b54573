// flash.ui.KeyLocation: where on the keyboard a key sits.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace KeyLocationMembers {

constexpr EventConstant Constants[] = {{"STANDARD", nullptr, 0}, {"LEFT", nullptr, 1}, {"RIGHT", nullptr, 2}, {"NUM_PAD", nullptr, 3}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, KeyLocationClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace KeyLocationMembers

const ClassTypeDesc KeyLocationClass::TypeDesc{FinalClass, "KeyLocation", "flash.ui", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration KeyLocationClass::Registration{&TypeDesc,
                                              KeyLocationMembers::Factory,
                                              0,
                                              uint8_t(std::size(KeyLocationMembers::Constants)),
                                              0,
                                              0,
                                              nullptr,
                                              KeyLocationMembers::ConstantSlots.Rows,
                                              nullptr,
                                              nullptr};

} // namespace Vantorium::Wqo
