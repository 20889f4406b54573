// vantorium.wqo.IMECandidateListStyle: how an input method's candidate list would look: ten int
// fields, -1 (the system's choice) in a new instance.
#include "ui/script/classes/Object.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class IMECandidateListStyle : public Object {
public:
    IMECandidateListStyle(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    int32_t Fields[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

} // namespace instance

namespace IMECandidateListStyleMembers {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_INT_SLOT(Name, Index)                                                                                      \
    {Name, nullptr,                                                                                                    \
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::IMECandidateListStyle, Fields) + (Index) * sizeof(int32_t)), 0, \
                           SlotMemberEntry::Type_Int, false)}
constexpr SlotMemberEntry Slots[] = {
    ORV_INT_SLOT("textColor", 0),
    ORV_INT_SLOT("selectedTextColor", 1),
    ORV_INT_SLOT("fontSize", 2),
    ORV_INT_SLOT("backgroundColor", 3),
    ORV_INT_SLOT("selectedBackgroundColor", 4),
    ORV_INT_SLOT("indexBackgroundColor", 5),
    ORV_INT_SLOT("selectedIndexBackgroundColor", 6),
    ORV_INT_SLOT("readingWindowTextColor", 7),
    ORV_INT_SLOT("readingWindowBackgroundColor", 8),
    ORV_INT_SLOT("readingWindowFontSize", 9),
};
#undef ORV_INT_SLOT
#pragma GCC diagnostic pop

} // namespace IMECandidateListStyleMembers

const ClassTypeDesc IMECandidateListStyleClass::TypeDesc{FinalClass, "IMECandidateListStyle", "vantorium.wqo",
                                                         &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration IMECandidateListStyleClass::Registration{
    &TypeDesc,
    NativeEventFactory<IMECandidateListStyleClass::Registration, instance::IMECandidateListStyle, ScriptClass::MakePlain>,
    0,
    0,
    0,
    uint8_t(std::size(IMECandidateListStyleMembers::Slots)),
    nullptr,
    nullptr,
    nullptr,
    IMECandidateListStyleMembers::Slots};

} // namespace Vantorium::Wqo
