// vantorium.wqo.IMEEventEx: the input-method messages' event class with its message text. Nothing
// in this system makes one; scripts may. Its clone is a plain Event.
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class IMEEventEx : public Event {
public:
    IMEEventEx(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}
    ~IMEEventEx() override
    {
        if (Message) Message->Release();
    }
    const char* GetClassName() const override { return "IMEEventEx"; }

    ASStringNode* Message = nullptr;
};

} // namespace instance

namespace IMEEventExMembers {

constexpr EventConstant Constants[] = {
    {"SET_CURRENT_INPUT_LANGUAGE", "SetCurrentInputLanguage", 0},
    {"SET_SUPPORTED_LANGUAGES", "SetSupportedLanguages", 0},
    {"SET_SUPPORTED_IMENAMES", "SetSupportedIMENames", 0},
    {"SET_IMENAME", "SetIMEName", 0},
    {"SET_CURRENT_LANGUAGE", "SetCurrentLanguage", 0},
    {"REMOVE_STATUS_WINDOW", "RemoveStatusWindow", 0},
    {"DISPLAY_STATUS_WINDOW", "DisplayStatusWindow", 0},
    {"SET_CONVERSION_STATUS", "SetConversionStatus", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"message", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::IMEEventEx, Message)), 0, SlotMemberEntry::Type_String, false)},
};
#pragma GCC diagnostic pop

} // namespace IMEEventExMembers

const ClassTypeDesc IMEEventExClass::TypeDesc{FinalClass, "IMEEventEx", "vantorium.wqo", &EventClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration IMEEventExClass::Registration{
    &TypeDesc,
    NativeEventFactory<IMEEventExClass::Registration, instance::IMEEventEx,
                       EventClassObject::Make<IMEEventExMembers::Constants, std::size(IMEEventExMembers::Constants)>>,
    0,
    uint8_t(std::size(IMEEventExMembers::Constants)),
    0,
    uint8_t(std::size(IMEEventExMembers::Slots)),
    nullptr,
    IMEEventExMembers::ConstantSlots.Rows,
    nullptr,
    IMEEventExMembers::Slots};

} // namespace Vantorium::Wqo
