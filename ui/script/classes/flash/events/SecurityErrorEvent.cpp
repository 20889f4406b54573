// flash.events.SecurityErrorEvent: an error event cloned as a SecurityErrorEvent with its text
// and error number, and shown with its text.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class SecurityErrorEvent : public ErrorEvent {
public:
    SecurityErrorEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : ErrorEvent(collector, traits) {}
    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.SecurityErrorEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "text"};
        FormatEventString(GetVM(), *this, "SecurityErrorEvent", Names, unsigned(std::size(Names)), result);
    }
};

} // namespace instance

namespace SecurityErrorEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"SECURITY_ERROR", "securityError", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace SecurityErrorEventMembers

const ClassTypeDesc SecurityErrorEventClass::TypeDesc{SealedClass, "SecurityErrorEvent", "flash.events",
                                                      &ErrorEventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(SecurityErrorEventClass, instance::SecurityErrorEvent, SecurityErrorEventMembers);

} // namespace Vantorium::Wqo
