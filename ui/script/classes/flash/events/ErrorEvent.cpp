// flash.events.ErrorEvent: a TextEvent with the error number of its fifth constructor argument,
// cloned as an ErrorEvent with its text and number and shown with its text.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ErrorEventMembers {

using instance::ErrorEvent;

void ErrorIdGet(ORV_EVENT_THUNK_ARGS)
{
    if (ErrorEvent* e = NativeThis<ErrorEvent>(vm, thisValue)) result.SetInt32(e->ErrorId);
}

constexpr MethodThunkEntry Methods[] = {
    {ErrorIdGet, nullptr, "errorID", nullptr, RowGetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"ERROR", "error", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace ErrorEventMembers

const ClassTypeDesc ErrorEventClass::TypeDesc{SealedClass, "ErrorEvent", "flash.events", &TextEventClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(ErrorEventClass, instance::ErrorEvent, ErrorEventMembers);

} // namespace Vantorium::Wqo
