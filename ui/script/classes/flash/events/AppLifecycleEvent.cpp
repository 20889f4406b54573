// flash.events.AppLifecycleEvent: the application paused or resumed, with the status the script
// gave, kept as its text (or null) and read back as stored.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class AppLifecycleEvent : public Event {
public:
    AppLifecycleEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits)
    {
        Status.SetNull();
    }

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override
    {
        Event::ForEachChild(collector, visitor);
        VisitValue(collector, visitor, Status);
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        if (GetVM().IsExceptionPending() || argc < 4) return;
        Status = argv[3];
        if (!argv[3].IsNull()) Status.ToStringInPlace(GetVM().GetStringManager());
    }
    ScriptClass* GetEventClass() override
    {
        static constexpr char Name[] = "flash.events.AppLifecycleEvent";
        return GetVM().GetClassByName(Name, sizeof Name - 1, GetVM().GetSystemDomain());
    }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "status"};
        FormatEventString(GetVM(), *this, "AppLifecycleEvent", Names, unsigned(std::size(Names)), result);
    }

    ScriptValue Status;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        if (auto* to = dynamic_cast<AppLifecycleEvent*>(&clone)) to->Status = Status;
    }
};

} // namespace instance

namespace AppLifecycleEventMembers {

using instance::AppLifecycleEvent;

void StatusGet(ORV_EVENT_THUNK_ARGS)
{
    if (AppLifecycleEvent* e = NativeThis<AppLifecycleEvent>(vm, thisValue)) result = e->Status;
}

constexpr MethodThunkEntry Methods[] = {
    {StatusGet, nullptr, "status", nullptr, RowGetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"ONPAUSE", "onPause", 0}, {"ONRESUME", "onResume", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace AppLifecycleEventMembers

const ClassTypeDesc AppLifecycleEventClass::TypeDesc{FinalClass, "AppLifecycleEvent", "flash.events",
                                                     &EventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(AppLifecycleEventClass, instance::AppLifecycleEvent, AppLifecycleEventMembers);

} // namespace Vantorium::Wqo
