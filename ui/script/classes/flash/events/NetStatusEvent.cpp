// flash.events.NetStatusEvent: an event with a code and a level text. info reads as a new plain
// Object holding both each time; assigning an object stores the code and level it has, and
// assigning anything that is not an object changes nothing.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/Multiname.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class NetStatusEvent : public Event {
public:
    NetStatusEvent(ScriptCycleCollector* collector, ScriptTraits* traits)
        : Event(collector, traits), Code(collector->GetVM()->GetStringManager()),
          Level(collector->GetVM()->GetStringManager())
    {
    }

    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        ScriptVM& vm = GetVM();
        if (vm.IsExceptionPending()) return;
        ASString text(vm.GetStringManager());
        if (argc > 3) {
            if (!argv[3].ToString(text)) return;
            Code = text;
        }
        if (argc > 4 && argv[4].ToString(text)) Level = text;
    }
    const char* GetClassName() const override { return "NetStatusEvent"; }
    ScriptClass* GetEventClass() override
    {
        static constexpr char Name[] = "flash.events.NetStatusEvent";
        return GetVM().GetClassByName(Name, sizeof Name - 1, GetVM().GetSystemDomain());
    }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "info", "target"};
        FormatEventString(GetVM(), *this, GetClassName(), Names, unsigned(std::size(Names)), result);
    }

    ASString Code;
    ASString Level;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        if (auto* to = dynamic_cast<NetStatusEvent*>(&clone)) {
            to->Code = Code;
            to->Level = Level;
        }
    }
};

} // namespace instance

namespace NetStatusEventMembers {

using instance::NetStatusEvent;

void InfoGet(ORV_EVENT_THUNK_ARGS)
{
    NetStatusEvent* e = NativeThis<NetStatusEvent>(vm, thisValue);
    if (!e) return;
    ScriptValue info;
    info.PickObject(vm.MakeObject());
    auto* object = static_cast<ScriptObject*>(info.GetObject());
    if (!object) return vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
    ASString name(vm.GetStringManager());
    name = "code";
    object->SetDynamicProperty(name, ScriptValue(e->Code), 0);
    name = "level";
    object->SetDynamicProperty(name, ScriptValue(e->Level), 0);
    result.Pick(info);
}

void InfoSet(ORV_EVENT_THUNK_ARGS)
{
    NetStatusEvent* e = NativeThis<NetStatusEvent>(vm, thisValue);
    if (!e || argc == 0 || !argv[0].IsObjectKind() || !argv[0].GetObject()) return;
    auto* object = static_cast<ScriptObject*>(argv[0].GetObject());
    for (ASString NetStatusEvent::*field : {&NetStatusEvent::Code, &NetStatusEvent::Level}) {
        ASString name(vm.GetStringManager());
        name = field == &NetStatusEvent::Code ? "code" : "level";
        ScriptValue value;
        const bool found = object->GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), value);
        if (vm.IsExceptionPending()) return;
        ASString text(vm.GetStringManager());
        if (!found) continue;
        if (!value.ToString(text)) return;
        e->*field = text;
    }
}

constexpr MethodThunkEntry Methods[] = {
    {InfoGet, nullptr, "info", nullptr, RowGetter},
    {InfoSet, nullptr, "info", nullptr, RowSetter},
};

constexpr EventConstant Constants[] = {{"NET_STATUS", "netStatus", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace NetStatusEventMembers

const ClassTypeDesc NetStatusEventClass::TypeDesc{SealedClass, "NetStatusEvent", "flash.events", &EventClass::TypeDesc,
                                                  ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(NetStatusEventClass, instance::NetStatusEvent, NetStatusEventMembers);

} // namespace Vantorium::Wqo
