// flash.media.SoundMixer: no sound plays; every member writes its "not implemented" warning.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/media/MediaClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SoundMixerMembers {

constexpr MethodThunkEntry ClassMethods[] = {
    {InterfaceMethodNotImplemented, nullptr, "areSoundsInaccessible", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "computeSpectrum", nullptr, RowMethod(1, 3)},
    {InterfaceMethodNotImplemented, nullptr, "stopAll", nullptr, RowMethod(0, 0)},
};

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "bufferTime", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "soundTransform", nullptr, RowSetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out =
        ScriptClassTraits::BuildNative(vm, SoundMixerClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace SoundMixerMembers

const ClassTypeDesc SoundMixerClass::TypeDesc{FinalClass, "SoundMixer", "flash.media", &ObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration SoundMixerClass::Registration{&TypeDesc,
                                                      SoundMixerMembers::Factory,
                                                      uint8_t(std::size(SoundMixerMembers::ClassMethods)),
                                                      0,
                                                      uint8_t(std::size(SoundMixerMembers::Methods)),
                                                      0,
                                                      SoundMixerMembers::ClassMethods,
                                                      nullptr,
                                                      SoundMixerMembers::Methods,
                                                      nullptr};

} // namespace Vantorium::Wqo
