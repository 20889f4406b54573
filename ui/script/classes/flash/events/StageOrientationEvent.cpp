// flash.events.StageOrientationEvent: the stage orientation before and after a change, each a
// String or null, as the script gave them.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class StageOrientationEvent : public Event {
public:
    StageOrientationEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits)
    {
        BeforeOrientation.SetNull();
        AfterOrientation.SetNull();
    }

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override
    {
        Event::ForEachChild(collector, visitor);
        VisitValue(collector, visitor, BeforeOrientation);
        VisitValue(collector, visitor, AfterOrientation);
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        ScriptVM& vm = GetVM();
        if (vm.IsExceptionPending()) return;
        ScriptValue* fields[] = {&BeforeOrientation, &AfterOrientation};
        for (unsigned i = 3; i < 5 && i < argc; ++i) {
            *fields[i - 3] = argv[i];
            // Anything but null is kept as its text.
            if (!argv[i].IsNull() && !fields[i - 3]->ToStringInPlace(vm.GetStringManager())) return;
        }
    }
    ScriptClass* GetEventClass() override
    {
        static constexpr char Name[] = "flash.events.StageOrientationEvent";
        return GetVM().GetClassByName(Name, sizeof Name - 1, GetVM().GetSystemDomain());
    }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "beforeOrientation",
                                                "afterOrientation"};
        FormatEventString(GetVM(), *this, "StageOrientationEvent", Names, unsigned(std::size(Names)), result);
    }

    ScriptValue BeforeOrientation;
    ScriptValue AfterOrientation;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        if (auto* to = dynamic_cast<StageOrientationEvent*>(&clone)) {
            to->BeforeOrientation = BeforeOrientation;
            to->AfterOrientation = AfterOrientation;
        }
    }
};

} // namespace instance

namespace StageOrientationEventMembers {

using instance::StageOrientationEvent;

template <ScriptValue StageOrientationEvent::*Member> void ValueGet(ORV_EVENT_THUNK_ARGS)
{
    if (StageOrientationEvent* e = NativeThis<StageOrientationEvent>(vm, thisValue)) result = e->*Member;
}

constexpr MethodThunkEntry Methods[] = {
    {ValueGet<&StageOrientationEvent::AfterOrientation>, nullptr, "afterOrientation", nullptr, RowGetter},
    {ValueGet<&StageOrientationEvent::BeforeOrientation>, nullptr, "beforeOrientation", nullptr, RowGetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {
    {"ORIENTATION_CHANGE", "orientationChange", 0},
    {"ORIENTATION_CHANGING", "orientationChanging", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace StageOrientationEventMembers

const ClassTypeDesc StageOrientationEventClass::TypeDesc{FinalClass, "StageOrientationEvent", "flash.events",
                                                         &EventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(StageOrientationEventClass, instance::StageOrientationEvent, StageOrientationEventMembers);

} // namespace Vantorium::Wqo
