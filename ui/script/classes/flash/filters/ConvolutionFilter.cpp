// flash.filters.ConvolutionFilter: a matrix convolution. The renderer has no such filter: every member writes its "not
// implemented" warning, and DisplayObject.filters passes such objects over.
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ConvolutionFilterMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "alpha", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "alpha", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "bias", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "bias", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "clamp", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "clamp", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "color", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "color", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "divisor", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "divisor", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "matrix", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "matrix", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "matrixX", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "matrixX", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "matrixY", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "matrixY", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "preserveAlpha", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "preserveAlpha", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowMethod(0, 0)},
};

} // namespace ConvolutionFilterMembers

const ClassTypeDesc ConvolutionFilterClass::TypeDesc{SealedClass, "ConvolutionFilter", "flash.filters",
                                                     &BitmapFilterClass::TypeDesc, ClassTypeDesc::NoInterfaces};
// Instances are plain BitmapFilter objects, without a render filter; constructor arguments are
// not read.
const ClassRegistration ConvolutionFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<ConvolutionFilterClass::Registration, instance::BitmapFilter, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(ConvolutionFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    ConvolutionFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
