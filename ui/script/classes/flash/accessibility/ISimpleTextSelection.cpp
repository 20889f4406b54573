// flash.accessibility.ISimpleTextSelection: the interface of the two ends of a text selection. Its members are in the
// interface's own namespace, so the not-implemented line names it.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/accessibility/AccessibilityClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ISimpleTextSelectionMembers {

constexpr const char Uri[] = "flash.accessibility:ISimpleTextSelection";

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "selectionActiveIndex", Uri, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "selectionAnchorIndex", Uri, RowGetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ISimpleTextSelectionClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace ISimpleTextSelectionMembers

const ClassTypeDesc ISimpleTextSelectionClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface, "ISimpleTextSelection",
                                        "flash.accessibility", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ISimpleTextSelectionClass::Registration{&TypeDesc,
                                                ISimpleTextSelectionMembers::Factory,
                                                0,
                                                0,
                                                uint8_t(std::size(ISimpleTextSelectionMembers::Methods)),
                                                0,
                                                nullptr,
                                                nullptr,
                                                ISimpleTextSelectionMembers::Methods,
                                                nullptr};

} // namespace Vantorium::Wqo
