// flash.media.SoundChannel: no sound plays; each member writes its "not implemented" warning and
// answers NaN or null.
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/media/MediaClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SoundChannelMembers {

inline constexpr char Prefix[] = "SoundChannel::";

void SoundTransformSet(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                       unsigned argc, const ScriptValue* argv)
{
    ScriptValue transform;
    if (argc > 0) vm.CoerceToType(SoundTransformClass::TypeDesc, transform, argv[0]);
    if (vm.IsExceptionPending()) return;
    NotImplementedRow<Prefix, SetSuffix, Neutral::None>(row, vm, thisValue, result, argc, argv);
}

constexpr MethodThunkEntry Methods[] = {
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "leftPeak", nullptr, RowGetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "position", nullptr, RowGetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "rightPeak", nullptr, RowGetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::Null>, &SoundTransformClass::TypeDesc, "soundTransform", nullptr,
     RowGetter},
    {SoundTransformSet, nullptr, "soundTransform", nullptr, RowSetter},
    {NotImplementedRow<Prefix, NoAffix, Neutral::None>, nullptr, "stop", nullptr, RowMethod(0, 0)},
};

} // namespace SoundChannelMembers

const ClassTypeDesc SoundChannelClass::TypeDesc{FinalClass, "SoundChannel", "flash.media",
                                                &EventDispatcherClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration SoundChannelClass::Registration{
    &TypeDesc,
    NativeEventFactory<SoundChannelClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(SoundChannelMembers::Methods)),
    0,
    nullptr,
    nullptr,
    SoundChannelMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
