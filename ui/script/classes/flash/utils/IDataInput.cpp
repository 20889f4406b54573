// flash.utils.IDataInput: the read side of a byte stream.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/utils/UtilsClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace IDataInputMembers {

// Interface rows: the implementing class supplies the bodies.
constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "bytesAvailable", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "endian", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "endian", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "objectEncoding", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "objectEncoding", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "readBoolean", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readByte", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readBytes", nullptr, RowMethod(1, 3)},
    {InterfaceMethodNotImplemented, nullptr, "readDouble", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readFloat", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readInt", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readMultiByte", nullptr, RowMethod(2, 2)},
    {InterfaceMethodNotImplemented, nullptr, "readObject", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readShort", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readUnsignedByte", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readUnsignedInt", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readUnsignedShort", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readUTF", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "readUTFBytes", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, IDataInputClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace IDataInputMembers

const ClassTypeDesc IDataInputClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface, "IDataInput", "flash.utils",
                                      &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration IDataInputClass::Registration{&TypeDesc, IDataInputMembers::Factory, 0, 0, uint8_t(std::size(IDataInputMembers::Methods)),
                                              0, nullptr, nullptr, IDataInputMembers::Methods, nullptr};

} // namespace Vantorium::Wqo
