// flash.events.DataEvent: a text event whose own members are not implemented.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace DataEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "data", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "data", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"DATA", "data", 0}, {"UPLOAD_COMPLETE_DATA", "uploadCompleteData", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace DataEventMembers

const ClassTypeDesc DataEventClass::TypeDesc{SealedClass, "DataEvent", "flash.events", &TextEventClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(DataEventClass, instance::TextEvent, DataEventMembers);

} // namespace Vantorium::Wqo
