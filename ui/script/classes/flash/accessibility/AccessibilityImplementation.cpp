// flash.accessibility.AccessibilityImplementation: the base of an object's accessibility answers.
// Its twelve methods write that they are not implemented; errno and stub are plain fields.
#include "ui/script/classes/Object.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/accessibility/AccessibilityClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class AccessibilityImplementation : public Object {
public:
    AccessibilityImplementation(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    uint32_t Errno = 0;
    uint8_t Stub = 0;
};

} // namespace instance

namespace AccessibilityImplementationMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "accDoDefaultAction", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "accLocation", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "accSelect", nullptr, RowMethod(2, 2)},
    {InterfaceMethodNotImplemented, nullptr, "get_accDefaultAction", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "get_accFocus", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "get_accName", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "get_accRole", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "get_accSelection", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "get_accState", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "get_accValue", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "getChildIDArray", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "isLabeledBy", nullptr, RowMethod(1, 1)},
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"errno", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::AccessibilityImplementation, Errno)), 0, SlotMemberEntry::Type_UInt, false)},
    {"stub", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::AccessibilityImplementation, Stub)), 0, SlotMemberEntry::Type_Boolean, false)},
};
#pragma GCC diagnostic pop

} // namespace AccessibilityImplementationMembers

const ClassTypeDesc AccessibilityImplementationClass::TypeDesc{SealedClass, "AccessibilityImplementation",
                                                               "flash.accessibility", &ObjectClass::TypeDesc,
                                                               ClassTypeDesc::NoInterfaces};
const ClassRegistration AccessibilityImplementationClass::Registration{
    &TypeDesc,
    NativeEventFactory<AccessibilityImplementationClass::Registration, instance::AccessibilityImplementation,
                       ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(AccessibilityImplementationMembers::Methods)),
    uint8_t(std::size(AccessibilityImplementationMembers::Slots)),
    nullptr,
    nullptr,
    AccessibilityImplementationMembers::Methods,
    AccessibilityImplementationMembers::Slots};

} // namespace Vantorium::Wqo
