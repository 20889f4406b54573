// flash.accessibility.Accessibility: no screen reader is served; both members write that they are
// not implemented and give no value.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/accessibility/AccessibilityClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace AccessibilityMembers {

constexpr MethodThunkEntry ClassMethods[] = {
    {InterfaceMethodNotImplemented, nullptr, "active", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "updateProperties", nullptr, RowMethod(0, 0)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, AccessibilityClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace AccessibilityMembers

const ClassTypeDesc AccessibilityClass::TypeDesc{FinalClass, "Accessibility", "flash.accessibility", &ObjectClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
const ClassRegistration AccessibilityClass::Registration{&TypeDesc,
                                                         AccessibilityMembers::Factory,
                                                         uint8_t(std::size(AccessibilityMembers::ClassMethods)),
                                                         0,
                                                         0,
                                                         0,
                                                         AccessibilityMembers::ClassMethods,
                                                         nullptr,
                                                         nullptr,
                                                         nullptr};

} // namespace Vantorium::Wqo
