// flash.display.BitmapDataChannel: the channel bits BitmapData's channel copies take.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace BitmapDataChannelMembers {

constexpr EventConstant Constants[] = {{"ALPHA", nullptr, 8}, {"BLUE", nullptr, 4}, {"GREEN", nullptr, 2}, {"RED", nullptr, 1}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, BitmapDataChannelClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace BitmapDataChannelMembers

const ClassTypeDesc BitmapDataChannelClass::TypeDesc{FinalClass, "BitmapDataChannel", "flash.display", &ObjectClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
ORV_DRAWING_ENUMERATION(BitmapDataChannel, BitmapDataChannelMembers);

} // namespace Vantorium::Wqo
