// flash.events.DataEvent: a text event whose data is its text (the fourth constructor argument);
// cloned as a DataEvent.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class DataEvent : public TextEvent {
public:
    DataEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : TextEvent(collector, traits) {}
    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.DataEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "data"};
        FormatEventString(GetVM(), *this, "DataEvent", Names, unsigned(std::size(Names)), result);
    }
};

} // namespace instance

namespace DataEventMembers {

using instance::TextEvent;

constexpr MethodThunkEntry Methods[] = {
    {TextFieldGet<TextEvent, &TextEvent::Text>, nullptr, "data", nullptr, RowGetter},
    {TextFieldSet<TextEvent, &TextEvent::Text>, nullptr, "data", nullptr, RowSetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"DATA", "data", 0}, {"UPLOAD_COMPLETE_DATA", "uploadCompleteData", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace DataEventMembers

const ClassTypeDesc DataEventClass::TypeDesc{SealedClass, "DataEvent", "flash.events", &TextEventClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(DataEventClass, instance::DataEvent, DataEventMembers);

} // namespace Vantorium::Wqo
