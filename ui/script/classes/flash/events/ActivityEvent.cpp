// flash.events.ActivityEvent: the class registration over instance::ActivityEvent.
#include "ui/script/classes/flash/events/ActivityEvent.h"

#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

void instance::ActivityEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    Event::InitInstance(argc, argv);
    if (argc > 3 && !GetVM().IsExceptionPending()) ConstructedFlag() = argv[3].ToBoolean() ? 1 : 0;
}

ScriptClass* instance::ActivityEvent::GetEventClass()
{
    return SystemClassByName(GetVM(), "flash.events.ActivityEvent");
}

void instance::ActivityEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "activating"};
    FormatEventString(GetVM(), *this, "ActivityEvent", Names, unsigned(std::size(Names)), result);
}

namespace ActivityEventMembers {

using instance::ActivityEvent;

constexpr MethodThunkEntry Methods[] = {
    {BoolFieldGet<ActivityEvent, &ActivityEvent::Activating>, nullptr, "activating", nullptr, RowGetter},
    {BoolFieldSet<ActivityEvent, &ActivityEvent::Activating>, nullptr, "activating", nullptr, RowSetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"ACTIVITY", "activity", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace ActivityEventMembers

const ClassTypeDesc ActivityEventClass::TypeDesc{SealedClass, "ActivityEvent", "flash.events", &EventClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(ActivityEventClass, instance::ActivityEvent, ActivityEventMembers);

} // namespace Vantorium::Wqo
