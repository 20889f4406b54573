// flash.events.HTTPStatusEvent: an event with a status number (the fourth constructor argument),
// the response URL and the response headers (an Array or null); cloned as an HTTPStatusEvent
// with all three, the headers being the same list.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <cstdint>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class HTTPStatusEvent : public Event {
public:
    HTTPStatusEvent(ScriptCycleCollector* collector, ScriptTraits* traits)
        : Event(collector, traits), ResponseURL(NullString(*collector->GetVM()))
    {
    }
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override
    {
        Event::ForEachChild(collector, visitor);
        if (ResponseHeaders)
            visitor(collector, reinterpret_cast<ScriptCollectable**>(ResponseHeaders.GetWordAddress()));
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        int32_t status = 0;
        if (argc > 3 && !GetVM().IsExceptionPending() && argv[3].ToInt32(status)) Status = status;
    }
    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.HTTPStatusEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "status", "responseURL"};
        FormatEventString(GetVM(), *this, "HTTPStatusEvent", Names, unsigned(std::size(Names)), result);
    }

    int32_t Status = 0;
    ASString ResponseURL;
    ScriptPtr<ScriptObject> ResponseHeaders;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        if (auto* to = dynamic_cast<HTTPStatusEvent*>(&clone)) {
            to->Status = Status;
            to->ResponseURL = ResponseURL;
            to->ResponseHeaders = ResponseHeaders;
        }
    }
};

} // namespace instance

namespace HTTPStatusEventMembers {

using instance::HTTPStatusEvent;

constexpr MethodThunkEntry Methods[] = {
    {ArrayFieldGet<HTTPStatusEvent, &HTTPStatusEvent::ResponseHeaders>, nullptr, "responseHeaders", nullptr, RowGetter},
    {ArrayFieldSet<HTTPStatusEvent, &HTTPStatusEvent::ResponseHeaders>, nullptr, "responseHeaders", nullptr, RowSetter},
    {TextFieldGet<HTTPStatusEvent, &HTTPStatusEvent::ResponseURL>, nullptr, "responseURL", nullptr, RowGetter},
    {TextFieldSet<HTTPStatusEvent, &HTTPStatusEvent::ResponseURL>, nullptr, "responseURL", nullptr, RowSetter},
    {IntFieldGet<HTTPStatusEvent, &HTTPStatusEvent::Status>, nullptr, "status", nullptr, RowGetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"HTTP_RESPONSE_STATUS", "httpResponseStatus", 0},
                                       {"HTTP_STATUS", "httpStatus", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace HTTPStatusEventMembers

const ClassTypeDesc HTTPStatusEventClass::TypeDesc{SealedClass, "HTTPStatusEvent", "flash.events",
                                                   &EventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(HTTPStatusEventClass, instance::HTTPStatusEvent, HTTPStatusEventMembers);

} // namespace Vantorium::Wqo
