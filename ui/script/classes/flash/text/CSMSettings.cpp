// flash.text.CSMSettings: a record of three Numbers that scripts fill after construction (the
// constructor takes no notice of its arguments).
#include "ui/script/classes/Object.h"
#include "ui/script/classes/flash/text/TextClasses.h"

#include <cstddef>

namespace Vantorium::Wqo {

namespace instance {

class CSMSettings : public Object {
public:
    CSMSettings(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    double FontSize = 0;
    double InsideCutoff = 0;
    double OutsideCutoff = 0;
};

} // namespace instance

namespace CSMSettingsMembers {

using instance::CSMSettings;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"fontSize", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(CSMSettings, FontSize)), 0, SlotMemberEntry::Type_Number, false)},
    {"insideCutoff", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(CSMSettings, InsideCutoff)), 0, SlotMemberEntry::Type_Number, false)},
    {"outsideCutoff", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(CSMSettings, OutsideCutoff)), 0, SlotMemberEntry::Type_Number, false)},
};
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, CSMSettingsClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0, NativeInstanceTraits<CSMSettings>::Make,
                                         sizeof(NativeInstanceTraits<CSMSettings>));
}

} // namespace CSMSettingsMembers

const ClassTypeDesc CSMSettingsClass::TypeDesc{FinalClass, "CSMSettings", "flash.text", &ObjectClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
const ClassRegistration CSMSettingsClass::Registration{&TypeDesc,
                                                       CSMSettingsMembers::Factory,
                                                       0,
                                                       0,
                                                       0,
                                                       uint8_t(std::size(CSMSettingsMembers::Slots)),
                                                       nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       CSMSettingsMembers::Slots};

} // namespace Vantorium::Wqo
