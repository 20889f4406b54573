// flash.ui.ContextMenu: a menu that is never shown. Its members accept their calls and write that
// they are not implemented; customItems answers a new empty Array on each read.
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/net/NotImplementedMember.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ContextMenuMembers {

using A = ArgConversion;
using R = EmptyResult;

inline constexpr char BuiltInItemsGet[] = "instance::ContextMenu::builtInItemsGet";
inline constexpr char BuiltInItemsSet[] = "instance::ContextMenu::builtInItemsSet";
inline constexpr char CustomItemsGetName[] = "instance::ContextMenu::customItemsGet";
inline constexpr char CustomItemsSet[] = "instance::ContextMenu::customItemsSet";
inline constexpr char HideBuiltInItems[] = "instance::ContextMenu::hideBuiltInItems";

void CustomItemsGet(ORV_EVENT_THUNK_ARGS)
{
    ScriptObject* array = vm.MakeArray();
    if (array) {
        result = ScriptValue(array);
        array->Release();
    } else {
        result.SetNull();
    }
    ReportNotImplemented(vm, CustomItemsGetName);
}

constexpr MethodThunkEntry Methods[] = {
    {NotImplementedMember<BuiltInItemsGet, R::Null>, nullptr, "builtInItems", nullptr, RowGetter},
    {NotImplementedMember<BuiltInItemsSet, R::None>, nullptr, "builtInItems", nullptr, RowSetter},
    {CustomItemsGet, nullptr, "customItems", nullptr, RowGetter},
    {NotImplementedMember<CustomItemsSet, R::None>, nullptr, "customItems", nullptr, RowSetter},
    {NotImplementedMember<HideBuiltInItems, R::None>, nullptr, "hideBuiltInItems", nullptr, RowMethod(0, 0)},
};

} // namespace ContextMenuMembers

const ClassTypeDesc ContextMenuClass::TypeDesc{FinalClass, "ContextMenu", "flash.ui", &EventDispatcherClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
const ClassRegistration ContextMenuClass::Registration{
    &TypeDesc,
    NativeEventFactory<ContextMenuClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(ContextMenuMembers::Methods)),
    0,
    nullptr,
    nullptr,
    ContextMenuMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
