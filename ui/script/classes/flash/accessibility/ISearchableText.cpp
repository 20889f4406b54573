// flash.accessibility.ISearchableText: the interface of the text a searchable object offers. Its members are in the
// interface's own namespace, so the not-implemented line names it.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/accessibility/AccessibilityClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ISearchableTextMembers {

constexpr const char Uri[] = "flash.accessibility:ISearchableText";

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "searchText", Uri, RowGetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ISearchableTextClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace ISearchableTextMembers

const ClassTypeDesc ISearchableTextClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface, "ISearchableText",
                                        "flash.accessibility", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ISearchableTextClass::Registration{&TypeDesc,
                                                ISearchableTextMembers::Factory,
                                                0,
                                                0,
                                                uint8_t(std::size(ISearchableTextMembers::Methods)),
                                                0,
                                                nullptr,
                                                nullptr,
                                                ISearchableTextMembers::Methods,
                                                nullptr};

} // namespace Vantorium::Wqo
