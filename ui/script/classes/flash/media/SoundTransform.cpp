// flash.media.SoundTransform: keeps none of the values it is given; each getter writes its "not
// implemented" warning and answers NaN, each setter converts its Number and writes its warning.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/media/MediaClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SoundTransformMembers {

inline constexpr char Prefix[] = "SoundTransform::";

void NumberSetter(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                  unsigned argc, const ScriptValue* argv)
{
    double value = 0;
    if (argc > 0 && !argv[0].ToNumber(value)) return;
    NotImplementedRow<Prefix, SetSuffix, Neutral::None>(row, vm, thisValue, result, argc, argv);
}

constexpr MethodThunkEntry Methods[] = {
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "leftToLeft", nullptr, RowGetter},
    {NumberSetter, nullptr, "leftToLeft", nullptr, RowSetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "leftToRight", nullptr, RowGetter},
    {NumberSetter, nullptr, "leftToRight", nullptr, RowSetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "pan", nullptr, RowGetter},
    {NumberSetter, nullptr, "pan", nullptr, RowSetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "rightToLeft", nullptr, RowGetter},
    {NumberSetter, nullptr, "rightToLeft", nullptr, RowSetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "rightToRight", nullptr, RowGetter},
    {NumberSetter, nullptr, "rightToRight", nullptr, RowSetter},
    {NotImplementedRow<Prefix, GetSuffix, Neutral::NaN>, nullptr, "volume", nullptr, RowGetter},
    {NumberSetter, nullptr, "volume", nullptr, RowSetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SoundTransformClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain);
}

} // namespace SoundTransformMembers

const ClassTypeDesc SoundTransformClass::TypeDesc{FinalClass, "SoundTransform", "flash.media", &ObjectClass::TypeDesc,
                                                  ClassTypeDesc::NoInterfaces};
const ClassRegistration SoundTransformClass::Registration{&TypeDesc,
                                                          SoundTransformMembers::Factory,
                                                          0,
                                                          0,
                                                          uint8_t(std::size(SoundTransformMembers::Methods)),
                                                          0,
                                                          nullptr,
                                                          nullptr,
                                                          SoundTransformMembers::Methods,
                                                          nullptr};

} // namespace Vantorium::Wqo
