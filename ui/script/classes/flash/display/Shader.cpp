// flash.display.Shader: a name only; every member writes its not-implemented line and answers
// undefined.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ShaderMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "byteCode", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "data", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "data", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "precisionHint", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "precisionHint", nullptr, RowSetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, ShaderClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace ShaderMembers

const ClassTypeDesc ShaderClass::TypeDesc{SealedClass, "Shader", "flash.display", &ObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
const ClassRegistration ShaderClass::Registration{&TypeDesc, ShaderMembers::Factory, 0, 0,
                                                  uint8_t(std::size(ShaderMembers::Methods)), 0, nullptr, nullptr,
                                                  ShaderMembers::Methods, nullptr};

} // namespace Vantorium::Wqo
