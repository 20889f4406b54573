// flash.media.Microphone: no microphone is read; every member writes its "not implemented" warning.
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/media/MediaClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace MicrophoneMembers {

constexpr MethodThunkEntry ClassMethods[] = {
    {InterfaceMethodNotImplemented, &MicrophoneClass::TypeDesc, "getMicrophone", nullptr, RowMethod(0, 1)},
};

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "activityLevel", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "gain", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "gain", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "index", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "muted", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "name", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "rate", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "rate", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "silenceLevel", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "silenceTimeout", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, &SoundTransformClass::TypeDesc, "soundTransform", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "soundTransform", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "useEchoSuppression", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "setLoopBack", nullptr, RowMethod(0, 1)},
    {InterfaceMethodNotImplemented, nullptr, "setSilenceLevel", nullptr, RowMethod(1, 2)},
    {InterfaceMethodNotImplemented, nullptr, "setUseEchoSuppression", nullptr, RowMethod(1, 1)},
};

} // namespace MicrophoneMembers

const ClassTypeDesc MicrophoneClass::TypeDesc{FinalClass, "Microphone", "flash.media", &EventDispatcherClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration MicrophoneClass::Registration{
    &TypeDesc,
    NativeEventFactory<MicrophoneClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>,
    uint8_t(std::size(MicrophoneMembers::ClassMethods)),
    0,
    uint8_t(std::size(MicrophoneMembers::Methods)),
    0,
    MicrophoneMembers::ClassMethods,
    nullptr,
    MicrophoneMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
