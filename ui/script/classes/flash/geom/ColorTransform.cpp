#include "ui/script/classes/flash/geom/ColorTransform.h"

#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

Render::Cxform ColorTransform::GetCxform() const
{
    Render::Cxform c;
    const double mul[4] = {RedMultiplier, GreenMultiplier, BlueMultiplier, AlphaMultiplier};
    const double add[4] = {RedOffset, GreenOffset, BlueOffset, AlphaOffset};
    for (int i = 0; i < 4; ++i) c.Mul[i] = float(mul[i]), c.Add[i] = float(add[i]);
    c.NormalizeOffsets();
    return c;
}

void ColorTransform::InitInstance(unsigned argc, const ScriptValue* argv)
{
    NumberArguments(argc, argv,
                    {&RedMultiplier, &GreenMultiplier, &BlueMultiplier, &AlphaMultiplier, &RedOffset, &GreenOffset,
                     &BlueOffset, &AlphaOffset});
}

void ColorTransform::Concat(const ColorTransform& s)
{
    RedOffset = RedMultiplier * s.RedOffset + RedOffset;
    GreenOffset = GreenMultiplier * s.GreenOffset + GreenOffset;
    BlueOffset = BlueMultiplier * s.BlueOffset + BlueOffset;
    AlphaOffset = AlphaMultiplier * s.AlphaOffset + AlphaOffset;
    RedMultiplier *= s.RedMultiplier;
    GreenMultiplier *= s.GreenMultiplier;
    BlueMultiplier *= s.BlueMultiplier;
    AlphaMultiplier *= s.AlphaMultiplier;
}

} // namespace instance

namespace ColorTransformMembers {

using instance::ColorTransform;

// The low 8 bits of an offset truncated toward zero (values outside the 64-bit range give 0).
uint32_t ChannelByte(double offset)
{
    if (!(offset > -9223372036854775808.0 && offset < 9223372036854775808.0)) return 0;
    return uint32_t(uint64_t(int64_t(offset)) & 0xFF);
}

void ColorGet(ORV_EVENT_THUNK_ARGS)
{
    if (ColorTransform* t = NativeThis<ColorTransform>(vm, thisValue))
        result.SetUInt32(ChannelByte(t->RedOffset) * 65536 + ChannelByte(t->GreenOffset) * 256 +
                         ChannelByte(t->BlueOffset));
}
void ColorSet(ORV_EVENT_THUNK_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    ColorTransform* t = NativeThis<ColorTransform>(vm, thisValue);
    if (!t) return;
    t->RedMultiplier = t->GreenMultiplier = t->BlueMultiplier = 0;
    t->RedOffset = double((value >> 16) & 0xFF);
    t->GreenOffset = double((value >> 8) & 0xFF);
    t->BlueOffset = double(value & 0xFF);
}
void Concat(ORV_EVENT_THUNK_ARGS)
{
    ColorTransform* t = NativeThis<ColorTransform>(vm, thisValue);
    if (!t) return;
    if (ColorTransform* second = GeomArgument<ColorTransform>(vm, argc, argv, 0)) t->Concat(*second);
}
void ToString(ORV_EVENT_THUNK_ARGS)
{
    ColorTransform* t = NativeThis<ColorTransform>(vm, thisValue);
    if (!t) return;
    result.AssignString(GeomText(vm,
                                 {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier", "redOffset",
                                  "greenOffset", "blueOffset", "alphaOffset"},
                                 {t->RedMultiplier, t->GreenMultiplier, t->BlueMultiplier, t->AlphaMultiplier,
                                  t->RedOffset, t->GreenOffset, t->BlueOffset, t->AlphaOffset}));
}

constexpr MethodThunkEntry Methods[] = {
    {ColorGet, nullptr, "color", nullptr, RowGetter},
    {ColorSet, nullptr, "color", nullptr, RowSetter},
    {Concat, nullptr, "concat", nullptr, RowMethod(1, 1)},
    {ToString, nullptr, "toString", nullptr, RowMethod(0, 0)},
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_CT_SLOT(Name, Field)                                                                                       \
    {Name, nullptr,                                                                                                    \
     SlotMemberEntry::Pack(uint32_t(offsetof(ColorTransform, Field)), 0, SlotMemberEntry::Type_Number, false)}
constexpr SlotMemberEntry Slots[] = {
    ORV_CT_SLOT("alphaMultiplier", AlphaMultiplier), ORV_CT_SLOT("alphaOffset", AlphaOffset),
    ORV_CT_SLOT("blueMultiplier", BlueMultiplier),   ORV_CT_SLOT("blueOffset", BlueOffset),
    ORV_CT_SLOT("greenMultiplier", GreenMultiplier), ORV_CT_SLOT("greenOffset", GreenOffset),
    ORV_CT_SLOT("redMultiplier", RedMultiplier),     ORV_CT_SLOT("redOffset", RedOffset),
};
#undef ORV_CT_SLOT
#pragma GCC diagnostic pop

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ColorTransformClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain, nullptr, 0, NativeInstanceTraits<ColorTransform>::Make,
                                         sizeof(NativeInstanceTraits<ColorTransform>));
}

} // namespace ColorTransformMembers

const ClassTypeDesc ColorTransformClass::TypeDesc{SealedClass, "ColorTransform", "flash.geom", &ObjectClass::TypeDesc,
                                                  ClassTypeDesc::NoInterfaces};
const ClassRegistration ColorTransformClass::Registration{&TypeDesc,
                                                          ColorTransformMembers::Factory,
                                                          0,
                                                          0,
                                                          uint8_t(std::size(ColorTransformMembers::Methods)),
                                                          uint8_t(std::size(ColorTransformMembers::Slots)),
                                                          nullptr,
                                                          nullptr,
                                                          ColorTransformMembers::Methods,
                                                          ColorTransformMembers::Slots};

} // namespace Vantorium::Wqo
