// vantorium.wqo.FocusEventEx: a focus event that also names the controller that moved the focus; its
// clone keeps the index.
#include "ui/script/classes/flash/events/FocusEvent.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class FocusEventEx : public FocusEvent {
public:
    FocusEventEx(ScriptCycleCollector* collector, ScriptTraits* traits) : FocusEvent(collector, traits) {}
    ScriptClass* GetEventClass() override { return GetVM().GetCachedClass(ScriptVM::CachedClass::FocusEventEx); }

    uint32_t ControllerIdx = 0;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        FocusEvent::CopyFieldsTo(clone);
        if (auto* to = dynamic_cast<FocusEventEx*>(&clone)) to->ControllerIdx = ControllerIdx;
    }
};

} // namespace instance

namespace FocusEventExMembers {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"controllerIdx", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::FocusEventEx, ControllerIdx)), 0, SlotMemberEntry::Type_UInt, false)},
};
#pragma GCC diagnostic pop

} // namespace FocusEventExMembers

const ClassTypeDesc FocusEventExClass::TypeDesc{FinalClass, "FocusEventEx", "vantorium.wqo",
                                                &FocusEventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration FocusEventExClass::Registration{
    &TypeDesc,
    NativeEventFactory<FocusEventExClass::Registration, instance::FocusEventEx, ScriptClass::MakePlain>,
    0,
    0,
    0,
    uint8_t(std::size(FocusEventExMembers::Slots)),
    nullptr,
    nullptr,
    nullptr,
    FocusEventExMembers::Slots};

} // namespace Vantorium::Wqo
