// flash.events.IOErrorEvent: an error event with a text of its own, taken from the fourth
// constructor argument, cloned as an IOErrorEvent with its text and error number and shown by toString without cancelable and
// eventPhase.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class IOErrorEvent : public ErrorEvent {
public:
    IOErrorEvent(ScriptCycleCollector* collector, ScriptTraits* traits)
        : ErrorEvent(collector, traits), OwnText(collector->GetVM()->GetStringManager())
    {
    }
    ScriptClass* GetEventClass() override
    {
        static constexpr char Name[] = "flash.events.IOErrorEvent";
        return GetVM().GetClassByName(Name, sizeof Name - 1, GetVM().GetSystemDomain());
    }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "text"};
        FormatEventString(GetVM(), *this, "IOErrorEvent", Names, unsigned(std::size(Names)), result);
    }

    ASString OwnText;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        ErrorEvent::CopyFieldsTo(clone);
        if (auto* to = dynamic_cast<IOErrorEvent*>(&clone)) to->OwnText = OwnText;
    }
    ASString& ConstructedText() override { return OwnText; }
};

} // namespace instance

namespace IOErrorEventMembers {

using instance::IOErrorEvent;

constexpr MethodThunkEntry Methods[] = {
    {TextFieldGet<IOErrorEvent, &IOErrorEvent::OwnText>, nullptr, "text", nullptr, RowGetter},
    {TextFieldSet<IOErrorEvent, &IOErrorEvent::OwnText>, nullptr, "text", nullptr, RowSetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"IO_ERROR", "ioError", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace IOErrorEventMembers

const ClassTypeDesc IOErrorEventClass::TypeDesc{SealedClass, "IOErrorEvent", "flash.events", &ErrorEventClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(IOErrorEventClass, instance::IOErrorEvent, IOErrorEventMembers);

} // namespace Vantorium::Wqo
