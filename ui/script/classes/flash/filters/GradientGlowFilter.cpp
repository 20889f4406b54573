// flash.filters.GradientGlowFilter: a glow coloured by a gradient. The renderer has no such filter: every member writes
// its "not implemented" warning, and DisplayObject.filters passes such objects over.
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace GradientGlowFilterMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "alphas", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "alphas", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "angle", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "angle", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "blurX", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "blurX", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "blurY", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "blurY", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "colors", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "colors", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "distance", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "distance", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "knockout", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "knockout", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "quality", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "quality", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "ratios", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "ratios", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "strength", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "strength", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "type", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "type", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowMethod(0, 0)},
};

} // namespace GradientGlowFilterMembers

const ClassTypeDesc GradientGlowFilterClass::TypeDesc{FinalClass, "GradientGlowFilter", "flash.filters",
                                                      &BitmapFilterClass::TypeDesc, ClassTypeDesc::NoInterfaces};
// Instances are plain BitmapFilter objects, without a render filter; constructor arguments are
// not read.
const ClassRegistration GradientGlowFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<GradientGlowFilterClass::Registration, instance::BitmapFilter, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(GradientGlowFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    GradientGlowFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
