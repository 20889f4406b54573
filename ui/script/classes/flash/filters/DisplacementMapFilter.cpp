// flash.filters.DisplacementMapFilter: pixels displaced by a map bitmap. The renderer has no such filter: every member
// writes its "not implemented" warning, and DisplayObject.filters passes such objects over.
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace DisplacementMapFilterMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "alpha", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "alpha", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "color", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "color", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "componentX", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "componentX", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "componentY", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "componentY", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "mapBitmap", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "mapBitmap", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "mapPoint", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "mapPoint", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "mode", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "mode", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "scaleX", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "scaleX", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "scaleY", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "scaleY", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowMethod(0, 0)},
};

} // namespace DisplacementMapFilterMembers

const ClassTypeDesc DisplacementMapFilterClass::TypeDesc{FinalClass, "DisplacementMapFilter", "flash.filters",
                                                         &BitmapFilterClass::TypeDesc, ClassTypeDesc::NoInterfaces};
// Instances are plain BitmapFilter objects, without a render filter; constructor arguments are
// not read.
const ClassRegistration DisplacementMapFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<DisplacementMapFilterClass::Registration, instance::BitmapFilter, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(DisplacementMapFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    DisplacementMapFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
