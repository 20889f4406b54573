// flash.events.FullScreenEvent: an activity event whose fullScreen flag is the fourth constructor
// argument; it clones as a FullScreenEvent with both flags.
#include "ui/script/classes/flash/events/ActivityEvent.h"
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstdint>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class FullScreenEvent : public ActivityEvent {
public:
    FullScreenEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : ActivityEvent(collector, traits) {}
    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.FullScreenEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "fullScreen"};
        FormatEventString(GetVM(), *this, "FullScreenEvent", Names, unsigned(std::size(Names)), result);
    }

    uint8_t FullScreen = 0;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        ActivityEvent::CopyFieldsTo(clone);
        if (auto* to = dynamic_cast<FullScreenEvent*>(&clone)) to->FullScreen = FullScreen;
    }
    uint8_t& ConstructedFlag() override { return FullScreen; }
};

} // namespace instance

namespace FullScreenEventMembers {

using instance::FullScreenEvent;

constexpr MethodThunkEntry Methods[] = {
    {BoolFieldGet<FullScreenEvent, &FullScreenEvent::FullScreen>, nullptr, "fullScreen", nullptr, RowGetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"FULL_SCREEN", "fullScreen", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace FullScreenEventMembers

const ClassTypeDesc FullScreenEventClass::TypeDesc{SealedClass, "FullScreenEvent", "flash.events",
                                                   &ActivityEventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(FullScreenEventClass, instance::FullScreenEvent, FullScreenEventMembers);

} // namespace Vantorium::Wqo
