#include "ui/script/classes/flash/events/ProgressEvent.h"

#include "ui/script/classes/flash/events/EventSupport.h"

#include <cmath>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

ScriptClass* ProgressEvent::GetEventClass() { return GetVM().GetCachedClass(ScriptVM::CachedClass::ProgressEvent); }

void ProgressEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "bytesLoaded", "bytesTotal"};
    FormatEventString(GetVM(), *this, "ProgressEvent", Names, unsigned(std::size(Names)), result);
}

uint64_t ProgressEvent::CountFromNumber(double value)
{
    constexpr double TwoTo63 = 9223372036854775808.0;
    constexpr double TwoTo64 = 18446744073709551616.0;
    constexpr uint64_t Top = uint64_t(1) << 63;
    if (std::isnan(value) || value >= TwoTo64 || value <= -TwoTo63) return Top;
    const double whole = std::trunc(value);
    if (whole >= TwoTo63) return Top + uint64_t(whole - TwoTo63);
    return uint64_t(int64_t(whole));
}

void ProgressEvent::CopyFieldsTo(Event& clone) const
{
    if (auto* to = dynamic_cast<ProgressEvent*>(&clone)) {
        to->BytesLoaded = BytesLoaded;
        to->BytesTotal = BytesTotal;
    }
}

} // namespace instance

namespace ProgressEventMembers {

using instance::ProgressEvent;

template <uint64_t ProgressEvent::*Member> void CountGet(ORV_EVENT_THUNK_ARGS)
{
    if (ProgressEvent* e = NativeThis<ProgressEvent>(vm, thisValue)) result.SetNumber(double(e->*Member));
}

template <uint64_t ProgressEvent::*Member> void CountSet(ORV_EVENT_THUNK_ARGS)
{
    double value = 0;
    if (argc > 0 && !argv[0].ToNumber(value)) return;
    if (ProgressEvent* e = NativeThis<ProgressEvent>(vm, thisValue)) e->*Member = ProgressEvent::CountFromNumber(value);
}

constexpr MethodThunkEntry Methods[] = {
    {CountGet<&ProgressEvent::BytesLoaded>, nullptr, "bytesLoaded", nullptr, RowGetter},
    {CountSet<&ProgressEvent::BytesLoaded>, nullptr, "bytesLoaded", nullptr, RowSetter},
    {CountGet<&ProgressEvent::BytesTotal>, nullptr, "bytesTotal", nullptr, RowGetter},
    {CountSet<&ProgressEvent::BytesTotal>, nullptr, "bytesTotal", nullptr, RowSetter},
};

} // namespace ProgressEventMembers

void instance::ProgressEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    Event::InitInstance(argc, argv);
    ScriptVM& vm = GetVM();
    ScriptValue self, ignored;
    self.AssignObject(this);
    if (argc > 3 && !vm.IsExceptionPending())
        ProgressEventMembers::CountSet<&ProgressEvent::BytesLoaded>(ProgressEventMembers::Methods[1], vm, self, ignored,
                                                                      1, argv + 3);
    if (argc > 4 && !vm.IsExceptionPending())
        ProgressEventMembers::CountSet<&ProgressEvent::BytesTotal>(ProgressEventMembers::Methods[3], vm, self, ignored,
                                                                     1, argv + 4);
}

namespace ProgressEventMembers {

constexpr EventConstant Constants[] = {{"PROGRESS", "progress", 0}, {"SOCKET_DATA", "socketData", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace ProgressEventMembers

const ClassTypeDesc ProgressEventClass::TypeDesc{SealedClass, "ProgressEvent", "flash.events", &EventClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(ProgressEventClass, instance::ProgressEvent, ProgressEventMembers);

} // namespace Vantorium::Wqo
