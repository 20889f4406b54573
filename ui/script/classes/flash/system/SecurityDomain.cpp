// flash.system.SecurityDomain: named by scripts that pass it to loaders; this player has no
// security domains, so currentDomain writes its warning and answers null.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SecurityDomainMembers {

inline constexpr char Prefix[] = "class_::SecurityDomain::";

constexpr MethodThunkEntry ClassMethods[] = {
    {NotImplementedRow<Prefix, GetSuffix, Neutral::Null>, nullptr, "currentDomain", nullptr, RowGetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SecurityDomainClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain);
}

} // namespace SecurityDomainMembers

const ClassTypeDesc SecurityDomainClass::TypeDesc{SealedClass, "SecurityDomain", "flash.system", &ObjectClass::TypeDesc,
                                                  ClassTypeDesc::NoInterfaces};
const ClassRegistration SecurityDomainClass::Registration{&TypeDesc,
                                                          SecurityDomainMembers::Factory,
                                                          uint8_t(std::size(SecurityDomainMembers::ClassMethods)),
                                                          0,
                                                          0,
                                                          0,
                                                          SecurityDomainMembers::ClassMethods,
                                                          nullptr,
                                                          nullptr,
                                                          nullptr};

} // namespace Vantorium::Wqo
