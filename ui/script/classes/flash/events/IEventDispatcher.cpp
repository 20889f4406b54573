#include "ui/script/classes/flash/events/IEventDispatcher.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace IEventDispatcherMembers {

// Interface rows: the implementing class supplies the bodies.
constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "addEventListener", nullptr, RowMethod(2, 5)},
    {InterfaceMethodNotImplemented, nullptr, "dispatchEvent", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "hasEventListener", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "removeEventListener", nullptr, RowMethod(2, 3)},
    {InterfaceMethodNotImplemented, nullptr, "willTrigger", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, IEventDispatcherClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain);
}

} // namespace IEventDispatcherMembers

const ClassTypeDesc IEventDispatcherClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface,
                                                    "IEventDispatcher", "flash.events", &ObjectClass::TypeDesc,
                                                    ClassTypeDesc::NoInterfaces};
const ClassRegistration IEventDispatcherClass::Registration{&TypeDesc,
                                                            IEventDispatcherMembers::Factory,
                                                            0,
                                                            0,
                                                            uint8_t(std::size(IEventDispatcherMembers::Methods)),
                                                            0,
                                                            nullptr,
                                                            nullptr,
                                                            IEventDispatcherMembers::Methods,
                                                            nullptr};

} // namespace Vantorium::Wqo
