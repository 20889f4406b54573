// flash.events.StatusEvent: an event with a code and a level text, the fourth and fifth
// constructor arguments; cloned as a StatusEvent with both.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class StatusEvent : public Event {
public:
    StatusEvent(ScriptCycleCollector* collector, ScriptTraits* traits)
        : Event(collector, traits), Code(collector->GetVM()->GetStringManager()),
          Level(collector->GetVM()->GetStringManager())
    {
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        ASString text(GetVM().GetStringManager());
        if (argc > 3 && !GetVM().IsExceptionPending() && argv[3].ToString(text)) Code = text;
        if (argc > 4 && !GetVM().IsExceptionPending() && argv[4].ToString(text)) Level = text;
    }
    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.StatusEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "code", "level"};
        FormatEventString(GetVM(), *this, "StatusEvent", Names, unsigned(std::size(Names)), result);
    }

    ASString Code;
    ASString Level;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        if (auto* to = dynamic_cast<StatusEvent*>(&clone)) {
            to->Code = Code;
            to->Level = Level;
        }
    }
};

} // namespace instance

namespace StatusEventMembers {

using instance::StatusEvent;

constexpr MethodThunkEntry Methods[] = {
    {TextFieldGet<StatusEvent, &StatusEvent::Code>, nullptr, "code", nullptr, RowGetter},
    {TextFieldSet<StatusEvent, &StatusEvent::Code>, nullptr, "code", nullptr, RowSetter},
    {TextFieldGet<StatusEvent, &StatusEvent::Level>, nullptr, "level", nullptr, RowGetter},
    {TextFieldSet<StatusEvent, &StatusEvent::Level>, nullptr, "level", nullptr, RowSetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"STATUS", "status", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace StatusEventMembers

const ClassTypeDesc StatusEventClass::TypeDesc{SealedClass, "StatusEvent", "flash.events", &EventClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(StatusEventClass, instance::StatusEvent, StatusEventMembers);

} // namespace Vantorium::Wqo
