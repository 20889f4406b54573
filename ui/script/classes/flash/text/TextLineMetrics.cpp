#include "ui/script/classes/flash/text/TextLineMetrics.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void TextLineMetrics::InitInstance(unsigned argc, const ScriptValue* argv)
{
    NumberArguments(argc, argv, {&Ascent, &Descent, &Height, &Leading, &Width, &X});
}

} // namespace instance

namespace TextLineMetricsMembers {

using instance::TextLineMetrics;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_TLM_SLOT(Name, Field)                                                                                      \
    {Name, nullptr,                                                                                                   \
     SlotMemberEntry::Pack(uint32_t(offsetof(TextLineMetrics, Field)), 0, SlotMemberEntry::Type_Number, false)}
constexpr SlotMemberEntry Slots[] = {
    ORV_TLM_SLOT("ascent", Ascent), ORV_TLM_SLOT("descent", Descent), ORV_TLM_SLOT("height", Height),
    ORV_TLM_SLOT("leading", Leading), ORV_TLM_SLOT("width", Width),   ORV_TLM_SLOT("x", X),
};
#undef ORV_TLM_SLOT
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, TextLineMetricsClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0,
                                         NativeInstanceTraits<TextLineMetrics>::Make,
                                         sizeof(NativeInstanceTraits<TextLineMetrics>));
}

} // namespace TextLineMetricsMembers

const ClassTypeDesc TextLineMetricsClass::TypeDesc{SealedClass, "TextLineMetrics", "flash.text",
                                                   &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration TextLineMetricsClass::Registration{&TypeDesc,
                                                           TextLineMetricsMembers::Factory,
                                                           0,
                                                           0,
                                                           0,
                                                           uint8_t(std::size(TextLineMetricsMembers::Slots)),
                                                           nullptr,
                                                           nullptr,
                                                           nullptr,
                                                           TextLineMetricsMembers::Slots};

} // namespace Vantorium::Wqo
