// flash.events.ErrorEvent: a TextEvent with the error number of its fifth constructor argument;
// its clone and toString are not implemented. Redispatched, it travels as the TextEvent its
// native clone makes.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ErrorEventMembers {

using instance::ErrorEvent;
using instance::TextEvent;

void ErrorIdGet(ORV_EVENT_THUNK_ARGS)
{
    if (ErrorEvent* e = NativeThis<ErrorEvent>(vm, thisValue)) result.SetInt32(e->ErrorId);
}

void CloneMethod(ORV_EVENT_THUNK_ARGS)
{
    if (!NativeThis<TextEvent>(vm, thisValue)) return;
    ReportNotImplemented(vm, "ErrorEvent::clone");
    result.SetNull();
}

void ToStringMethod(ORV_EVENT_THUNK_ARGS)
{
    if (!NativeThis<TextEvent>(vm, thisValue)) return;
    ReportNotImplemented(vm, "ErrorEvent::toString");
    ASString empty(vm.GetStringManager());
    result.AssignString(empty);
}

constexpr MethodThunkEntry Methods[] = {
    {ErrorIdGet, nullptr, "errorID", nullptr, RowGetter},
    {CloneMethod, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {ToStringMethod, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"ERROR", "error", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace ErrorEventMembers

const ClassTypeDesc ErrorEventClass::TypeDesc{SealedClass, "ErrorEvent", "flash.events", &TextEventClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(ErrorEventClass, instance::ErrorEvent, ErrorEventMembers);

} // namespace Vantorium::Wqo
