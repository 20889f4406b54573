// flash.system.IME: the input method editor as scripts see it. It takes its calls and does
// nothing: enabled reads false and conversionMode the empty string whatever was set.
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/system/SystemClasses.h"
#include "ui/script/classes/flash/system/SystemSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace IMEMembers {

inline constexpr char Prefix[] = "class_::IME::";

void ConversionModeSet(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (argc > 0 && !argv[0].IsNull()) argv[0].ToString(text);
}
void ConversionModeGet(ORV_EVENT_THUNK_ARGS) { result.AssignString(ASString(vm.GetStringManager())); }
void EnabledGet(ORV_EVENT_THUNK_ARGS) { result.SetBool(false); }
void EnabledSet(ORV_EVENT_THUNK_ARGS) {}

void SetCompositionString(const MethodThunkEntry& row, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                          unsigned argc, const ScriptValue* argv)
{
    ASString text(vm.GetStringManager());
    if (argc > 0 && !argv[0].IsNull() && !argv[0].ToString(text)) return;
    NotImplementedRow<Prefix, NoAffix, Neutral::None>(row, vm, thisValue, result, argc, argv);
}

constexpr MethodThunkEntry ClassMethods[] = {
    {ConversionModeSet, nullptr, "conversionMode", nullptr, RowSetter},
    {ConversionModeGet, nullptr, "conversionMode", nullptr, RowGetter},
    {EnabledGet, nullptr, "enabled", nullptr, RowGetter},
    {EnabledSet, nullptr, "enabled", nullptr, RowSetter},
    {NotImplementedRow<Prefix, NoAffix, Neutral::None>, nullptr, "doConversion", nullptr, RowMethod(0, 0)},
    {SetCompositionString, nullptr, "setCompositionString", nullptr, RowMethod(1, 1)},
};

} // namespace IMEMembers

const ClassTypeDesc IMEClass::TypeDesc{FinalClass, "IME", "flash.system", &EventDispatcherClass::TypeDesc,
                                       ClassTypeDesc::NoInterfaces};
const ClassRegistration IMEClass::Registration{
    &TypeDesc,
    NativeEventFactory<IMEClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>,
    uint8_t(std::size(IMEMembers::ClassMethods)),
    0,
    0,
    0,
    IMEMembers::ClassMethods,
    nullptr,
    nullptr,
    nullptr};

} // namespace Vantorium::Wqo
