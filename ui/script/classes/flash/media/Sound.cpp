// flash.media.Sound: no sound is loaded or played. Each member converts its arguments, writes its
// "not implemented" warning and answers a neutral value (0, false, NaN, null or "").
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/media/MediaClasses.h"
#include "ui/script/classes/flash/net/URLRequest.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SoundMembers {

inline constexpr char Prefix[] = "Sound::";

// load(stream, context): coerced to URLRequest and SoundLoaderContext first.
void Load(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    ScriptValue request, context;
    if (argc > 0) vm.CoerceToType(URLRequestClass::TypeDesc, request, argv[0]);
    if (vm.IsExceptionPending()) return;
    if (argc > 1) vm.CoerceToType(SoundLoaderContextClass::TypeDesc, context, argv[1]);
    if (vm.IsExceptionPending()) return;
    NotImplementedRow<Prefix, NoAffix, Neutral::None>(row, vm, thisValue, result, argc, argv);
}

// play(startTime, loops, transform): a Number, an int and a SoundTransform first.
void Play(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
          const ScriptValue* argv)
{
    double start = 0;
    int32_t loops = 0;
    ScriptValue transform;
    if (argc > 0 && !argv[0].ToNumber(start)) return;
    if (argc > 1 && !argv[1].ToInt32(loops)) return;
    if (argc > 2) vm.CoerceToType(SoundTransformClass::TypeDesc, transform, argv[2]);
    if (vm.IsExceptionPending()) return;
    NotImplementedRow<Prefix, NoAffix, Neutral::None>(row, vm, thisValue, result, argc, argv);
}

constexpr MethodThunkEntry Methods[] = {
    {NotImplementedRow<Prefix, GetSuffix, Neutral::Zero>, nullptr, "bytesLoaded", nullptr, RowGetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::Zero>, nullptr, "bytesTotal", nullptr, RowGetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::Null>, &ID3InfoClass::TypeDesc, "id3", nullptr, RowGetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::False>, nullptr, "isBuffering", nullptr, RowGetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "length", nullptr, RowGetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::EmptyText>, nullptr, "url", nullptr, RowGetter},
    {NotImplementedRow<Prefix, NoAffix, Neutral::None>, nullptr, "close", nullptr, RowMethod(0, 0)},
    {Load, nullptr, "load", nullptr, RowMethod(1, 2)},
    {Play, nullptr, "play", nullptr, RowMethod(0, 3)},
};

} // namespace SoundMembers

const ClassTypeDesc SoundClass::TypeDesc{SealedClass, "Sound", "flash.media", &EventDispatcherClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration SoundClass::Registration{
    &TypeDesc,
    NativeEventFactory<SoundClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(SoundMembers::Methods)),
    0,
    nullptr,
    nullptr,
    SoundMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
