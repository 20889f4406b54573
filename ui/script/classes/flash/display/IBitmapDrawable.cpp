// flash.display.IBitmapDrawable: the interface without members that marks what BitmapData.draw
// takes (BitmapData and the display objects).
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

namespace Vantorium::Wqo {

namespace IBitmapDrawableMembers {

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, IBitmapDrawableClass::Registration, vm.GetObjectTraits(),
                                         ScriptClass::MakePlain);
}

} // namespace IBitmapDrawableMembers

const ClassTypeDesc IBitmapDrawableClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Interface,
                                                   "IBitmapDrawable", "flash.display", &ObjectClass::TypeDesc,
                                                   ClassTypeDesc::NoInterfaces};
const ClassRegistration IBitmapDrawableClass::Registration{
    &TypeDesc, IBitmapDrawableMembers::Factory, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

} // namespace Vantorium::Wqo
