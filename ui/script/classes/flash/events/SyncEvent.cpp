// flash.events.SyncEvent: an event with the list of changes of a shared object (the fourth
// constructor argument, an Array or null); cloned as a SyncEvent that holds the same list.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class SyncEvent : public Event {
public:
    SyncEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override
    {
        Event::ForEachChild(collector, visitor);
        if (ChangeList) visitor(collector, reinterpret_cast<ScriptCollectable**>(ChangeList.GetWordAddress()));
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        if (argc > 3 && !GetVM().IsExceptionPending()) SetArrayArgument(GetVM(), ChangeList, argv[3]);
    }
    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.SyncEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "changeList"};
        FormatEventString(GetVM(), *this, "SyncEvent", Names, unsigned(std::size(Names)), result);
    }

    ScriptPtr<ScriptObject> ChangeList;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        if (auto* to = dynamic_cast<SyncEvent*>(&clone)) to->ChangeList = ChangeList;
    }
};

} // namespace instance

namespace SyncEventMembers {

using instance::SyncEvent;

constexpr MethodThunkEntry Methods[] = {
    {ArrayFieldGet<SyncEvent, &SyncEvent::ChangeList>, nullptr, "changeList", nullptr, RowGetter},
    {ArrayFieldSet<SyncEvent, &SyncEvent::ChangeList>, nullptr, "changeList", nullptr, RowSetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"SYNC", "sync", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace SyncEventMembers

const ClassTypeDesc SyncEventClass::TypeDesc{SealedClass, "SyncEvent", "flash.events", &EventClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(SyncEventClass, instance::SyncEvent, SyncEventMembers);

} // namespace Vantorium::Wqo
