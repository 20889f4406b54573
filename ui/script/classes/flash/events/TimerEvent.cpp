// flash.events.TimerEvent: an event named "TimerEvent" by toString and cloned through the VM's
// cached TimerEvent class.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class TimerEvent : public Event {
public:
    TimerEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}
    const char* GetClassName() const override { return "TimerEvent"; }
    ScriptClass* GetEventClass() override { return GetVM().GetCachedClass(ScriptVM::CachedClass::TimerEvent); }
};

} // namespace instance

namespace TimerEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {UpdateAfterEventThunk<instance::TimerEvent>, nullptr, "updateAfterEvent", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"TIMER", "timer", 0}, {"TIMER_COMPLETE", "timerComplete", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace TimerEventMembers

const ClassTypeDesc TimerEventClass::TypeDesc{SealedClass, "TimerEvent", "flash.events", &EventClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(TimerEventClass, instance::TimerEvent, TimerEventMembers);

} // namespace Vantorium::Wqo
