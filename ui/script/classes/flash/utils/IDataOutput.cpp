// flash.utils.IDataOutput: the write side of a byte stream.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/utils/UtilsClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace IDataOutputMembers {

// Interface rows: the implementing class supplies the bodies.
constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "endian", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "endian", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "objectEncoding", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "objectEncoding", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "writeBoolean", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeByte", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeBytes", nullptr, RowMethod(1, 3)},
    {InterfaceMethodNotImplemented, nullptr, "writeDouble", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeFloat", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeInt", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeMultiByte", nullptr, RowMethod(2, 2)},
    {InterfaceMethodNotImplemented, nullptr, "writeObject", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeShort", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeUnsignedInt", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeUTF", nullptr, RowMethod(1, 1)},
    {InterfaceMethodNotImplemented, nullptr, "writeUTFBytes", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, IDataOutputClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace IDataOutputMembers

const ClassTypeDesc IDataOutputClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface, "IDataOutput", "flash.utils",
                                      &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration IDataOutputClass::Registration{&TypeDesc, IDataOutputMembers::Factory, 0, 0, uint8_t(std::size(IDataOutputMembers::Methods)),
                                              0, nullptr, nullptr, IDataOutputMembers::Methods, nullptr};

} // namespace Vantorium::Wqo
