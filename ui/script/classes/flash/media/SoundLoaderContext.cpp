// flash.media.SoundLoaderContext: the options of a sound load, two slots scripts read and write.
#include "ui/script/classes/Object.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/media/MediaClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace SoundLoaderContextMembers {

class Instance : public instance::Object {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    double BufferTime = 1000;
    uint8_t CheckPolicyFile = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Members[] = {
    {"bufferTime", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, BufferTime)), 0, SlotMemberEntry::Type_Number, false)},
    {"checkPolicyFile", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(Instance, CheckPolicyFile)), 0, SlotMemberEntry::Type_Boolean, false)},
};
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SoundLoaderContextClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0, NativeInstanceTraits<Instance>::Make,
                                         sizeof(NativeInstanceTraits<Instance>));
}

} // namespace SoundLoaderContextMembers

const ClassTypeDesc SoundLoaderContextClass::TypeDesc{SealedClass, "SoundLoaderContext", "flash.media",
                                                      &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration SoundLoaderContextClass::Registration{
    &TypeDesc, SoundLoaderContextMembers::Factory,
    0,         0,
    0,         uint8_t(std::size(SoundLoaderContextMembers::Members)),
    nullptr,   nullptr,
    nullptr,   SoundLoaderContextMembers::Members};

} // namespace Vantorium::Wqo
