// flash.events.AsyncErrorEvent: an error event with a plain "error" property kept in a native
// field, set from the fifth constructor argument (which is not an error number here); cloned as
// an AsyncErrorEvent with its text and error, and shown with both.
#include "ui/script/Multiname.h"
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class AsyncErrorEvent : public ErrorEvent {
public:
    AsyncErrorEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : ErrorEvent(collector, traits) {}
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        TextEvent::InitInstance(argc, argv);
        if (GetVM().IsExceptionPending() || argc < 5) return;
        // Through the property, so the slot's own store applies.
        ASString name(GetVM().GetStringManager());
        name = "error";
        SetProperty(Multiname(GetVM().GetPublicNamespace(), ScriptValue(name)), argv[4]);
    }

    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.AsyncErrorEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "text", "error"};
        FormatEventString(GetVM(), *this, "AsyncErrorEvent", Names, unsigned(std::size(Names)), result);
    }

    // A slot member: the traits' slot walk visits it for the collector.
    ScriptPtr<ScriptObject> Error;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        ErrorEvent::CopyFieldsTo(clone);
        if (auto* to = dynamic_cast<AsyncErrorEvent*>(&clone)) to->Error = Error;
    }
};

} // namespace instance

namespace AsyncErrorEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"error", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::AsyncErrorEvent, Error)), 0, SlotMemberEntry::Type_Object, false)},
};
#pragma GCC diagnostic pop

constexpr EventConstant Constants[] = {{"ASYNC_ERROR", "asyncError", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace AsyncErrorEventMembers

const ClassTypeDesc AsyncErrorEventClass::TypeDesc{SealedClass, "AsyncErrorEvent", "flash.events",
                                                   &ErrorEventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration AsyncErrorEventClass::Registration{
    &TypeDesc,
    NativeEventFactory<AsyncErrorEventClass::Registration, instance::AsyncErrorEvent,
                       EventClassObject::Make<AsyncErrorEventMembers::Constants,
                                              std::size(AsyncErrorEventMembers::Constants)>>,
    0,
    uint8_t(std::size(AsyncErrorEventMembers::Constants)),
    uint8_t(std::size(AsyncErrorEventMembers::Methods)),
    uint8_t(std::size(AsyncErrorEventMembers::Slots)),
    nullptr,
    AsyncErrorEventMembers::ConstantSlots.Rows,
    AsyncErrorEventMembers::Methods,
    AsyncErrorEventMembers::Slots};

} // namespace Vantorium::Wqo
