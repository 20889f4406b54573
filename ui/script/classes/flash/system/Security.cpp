// flash.system.Security: the sandbox names and the security calls. This player has no sandbox: every method writes its
// "not implemented" warning and changes nothing.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SecurityMembers {

constexpr EventConstant Constants[] = {
    {"APPLICATION", "application", 0},
    {"LOCAL_TRUSTED", "localTrusted", 0},
    {"LOCAL_WITH_FILE", "localWithFile", 0},
    {"LOCAL_WITH_NETWORK", "localWithNetwork", 0},
    {"REMOTE", "remote", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

constexpr MethodThunkEntry ClassMethods[] = {
    {InterfaceMethodNotImplemented, nullptr, "allowDomain", nullptr, RowMethod(0, MethodThunkEntry::AnyArgumentCount)},
    {InterfaceMethodNotImplemented, nullptr, "allowInsecureDomain", nullptr,
     RowMethod(0, MethodThunkEntry::AnyArgumentCount)},
    {InterfaceMethodNotImplemented, nullptr, "loadPolicyFile", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "showSettings", nullptr, RowMethod(0, 1)},
};

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "exactSettings", nullptr, RowSetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SecurityClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace SecurityMembers

const ClassTypeDesc SecurityClass::TypeDesc{FinalClass, "Security", "flash.system", &ObjectClass::TypeDesc,
                                            ClassTypeDesc::NoInterfaces};
const ClassRegistration SecurityClass::Registration{&TypeDesc,
                                                    SecurityMembers::Factory,
                                                    uint8_t(std::size(SecurityMembers::ClassMethods)),
                                                    uint8_t(std::size(SecurityMembers::Constants)),
                                                    uint8_t(std::size(SecurityMembers::Methods)),
                                                    0,
                                                    SecurityMembers::ClassMethods,
                                                    SecurityMembers::ConstantSlots.Rows,
                                                    SecurityMembers::Methods,
                                                    nullptr};

} // namespace Vantorium::Wqo
