// flash.events.IMEEvent: a text event of the input method's composition, cloned as an IMEEvent
// with its text and shown with it.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class IMEEvent : public TextEvent {
public:
    IMEEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : TextEvent(collector, traits) {}
    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.IMEEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "text"};
        FormatEventString(GetVM(), *this, "IMEEvent", Names, unsigned(std::size(Names)), result);
    }
};

} // namespace instance

namespace IMEEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"IME_COMPOSITION", "imeComposition", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace IMEEventMembers

const ClassTypeDesc IMEEventClass::TypeDesc{SealedClass, "IMEEvent", "flash.events", &TextEventClass::TypeDesc,
                                            ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(IMEEventClass, instance::IMEEvent, IMEEventMembers);

} // namespace Vantorium::Wqo
