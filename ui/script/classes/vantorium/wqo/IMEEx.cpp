// vantorium.wqo.IMEEx: the script face of input-method support; no input-method editor is driven
// in this system, so every member answers its empty value and changes nothing.
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace IMEExMembers {

void NullResult(ORV_EVENT_THUNK_ARGS) { result.SetNull(); }
void NoResult(ORV_EVENT_THUNK_ARGS) {}

constexpr MethodThunkEntry ClassMethods[] = {
    {NullResult, nullptr, "getIMECandidateListStyle", nullptr, RowMethod(0, 0)},
    {NoResult, nullptr, "setIMECandidateListStyle", nullptr, RowMethod(1, 1)},
    {NoResult, nullptr, "SendLangBarMessage", nullptr, RowMethod(3, 3)},
    {NullResult, nullptr, "GetOSVersion", nullptr, RowMethod(0, 0)},
    {NullResult, nullptr, "GetCompositionString", nullptr, RowMethod(0, 0)},
};

} // namespace IMEExMembers

const ClassTypeDesc IMEExClass::TypeDesc{FinalClass, "IMEEx", "vantorium.wqo", &EventDispatcherClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration IMEExClass::Registration{
    &TypeDesc,
    NativeEventFactory<IMEExClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>,
    uint8_t(std::size(IMEExMembers::ClassMethods)),
    0,
    0,
    0,
    IMEExMembers::ClassMethods,
    nullptr,
    nullptr,
    nullptr};

} // namespace Vantorium::Wqo
