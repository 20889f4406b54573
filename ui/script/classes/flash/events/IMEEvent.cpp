// flash.events.IMEEvent: a text event whose clone answers null and whose toString answers the
// empty string, without a note.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace IMEEventMembers {

void CloneMethod(ORV_EVENT_THUNK_ARGS)
{
    if (NativeThis<instance::TextEvent>(vm, thisValue)) result.SetNull();
}

void ToStringMethod(ORV_EVENT_THUNK_ARGS)
{
    if (!NativeThis<instance::TextEvent>(vm, thisValue)) return;
    ASString empty(vm.GetStringManager());
    result.AssignString(empty);
}

constexpr MethodThunkEntry Methods[] = {
    {CloneMethod, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {ToStringMethod, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"IME_COMPOSITION", "imeComposition", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace IMEEventMembers

const ClassTypeDesc IMEEventClass::TypeDesc{SealedClass, "IMEEvent", "flash.events", &TextEventClass::TypeDesc,
                                            ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(IMEEventClass, instance::TextEvent, IMEEventMembers);

} // namespace Vantorium::Wqo
