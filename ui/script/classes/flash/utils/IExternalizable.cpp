// flash.utils.IExternalizable: the interface of objects that write and read themselves.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/utils/UtilsClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace IExternalizableMembers {

// Interface rows: the implementing class supplies the bodies.
constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "readExternal", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeExternal", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, IExternalizableClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace IExternalizableMembers

const ClassTypeDesc IExternalizableClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface, "IExternalizable", "flash.utils",
                                      &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration IExternalizableClass::Registration{&TypeDesc, IExternalizableMembers::Factory, 0, 0, uint8_t(std::size(IExternalizableMembers::Methods)),
                                              0, nullptr, nullptr, IExternalizableMembers::Methods, nullptr};

} // namespace Vantorium::Wqo
