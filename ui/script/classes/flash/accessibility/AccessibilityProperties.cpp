// flash.accessibility.AccessibilityProperties: the accessibility texts and switches of a display
// object, kept as plain fields (empty texts and false in a new instance) that nothing reads.
#include "ui/player/ASStringManager.h"
#include "ui/player/ASStringNode.h"
#include "ui/script/ScriptTraits.h"
#include "ui/script/classes/Object.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/accessibility/AccessibilityClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class AccessibilityProperties : public Object {
public:
    AccessibilityProperties(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits)
    {
        ASStringNode* empty = traits->GetVM().GetStringManager().GetEmptyStringNode();
        for (ASStringNode** text : {&Description, &Name, &Shortcut}) {
            empty->AddRef();
            *text = empty;
        }
    }
    ~AccessibilityProperties() override
    {
        for (ASStringNode* text : {Description, Name, Shortcut})
            if (text) text->Release();
    }

    ASStringNode* Description = nullptr;
    ASStringNode* Name = nullptr;
    ASStringNode* Shortcut = nullptr;
    uint8_t ForceSimple = 0;
    uint8_t NoAutoLabeling = 0;
    uint8_t Silent = 0;
};

} // namespace instance

namespace AccessibilityPropertiesMembers {

using instance::AccessibilityProperties;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_SLOT(Name, Field, Type)                                                                                    \
    {Name, nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(AccessibilityProperties, Field)), 0, SlotMemberEntry::Type, false)}
constexpr SlotMemberEntry Slots[] = {
    ORV_SLOT("description", Description, Type_String), ORV_SLOT("forceSimple", ForceSimple, Type_Boolean),
    ORV_SLOT("name", Name, Type_String),               ORV_SLOT("noAutoLabeling", NoAutoLabeling, Type_Boolean),
    ORV_SLOT("shortcut", Shortcut, Type_String),       ORV_SLOT("silent", Silent, Type_Boolean),
};
#undef ORV_SLOT
#pragma GCC diagnostic pop

} // namespace AccessibilityPropertiesMembers

const ClassTypeDesc AccessibilityPropertiesClass::TypeDesc{SealedClass, "AccessibilityProperties", "flash.accessibility",
                                                           &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration AccessibilityPropertiesClass::Registration{
    &TypeDesc,
    NativeEventFactory<AccessibilityPropertiesClass::Registration, instance::AccessibilityProperties,
                       ScriptClass::MakePlain>,
    0,
    0,
    0,
    uint8_t(std::size(AccessibilityPropertiesMembers::Slots)),
    nullptr,
    nullptr,
    nullptr,
    AccessibilityPropertiesMembers::Slots};

} // namespace Vantorium::Wqo
