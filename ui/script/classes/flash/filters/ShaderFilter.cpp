// flash.filters.ShaderFilter: a filter drawn by a shader. The renderer has no such filter: every member writes its "not
// implemented" warning, and DisplayObject.filters passes such objects over.
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ShaderFilterMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "bottomExtension", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "bottomExtension", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "leftExtension", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "leftExtension", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "rightExtension", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "rightExtension", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "shader", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "shader", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "topExtension", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "topExtension", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowMethod(0, 0)},
};

} // namespace ShaderFilterMembers

const ClassTypeDesc ShaderFilterClass::TypeDesc{SealedClass, "ShaderFilter", "flash.filters",
                                                &BitmapFilterClass::TypeDesc, ClassTypeDesc::NoInterfaces};
// Instances are plain BitmapFilter objects, without a render filter; constructor arguments are
// not read.
const ClassRegistration ShaderFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<ShaderFilterClass::Registration, instance::BitmapFilter, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(ShaderFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    ShaderFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
