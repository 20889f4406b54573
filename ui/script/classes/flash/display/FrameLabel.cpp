#include "ui/script/classes/flash/display/FrameLabel.h"

#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

FrameLabel::FrameLabel(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Object(collector, traits), Name(collector->GetVM()->GetStringManager())
{
}

} // namespace instance

namespace FrameLabelMembers {

using instance::FrameLabel;

void FrameGet(ORV_EVENT_THUNK_ARGS)
{
    if (FrameLabel* l = NativeThis<FrameLabel>(vm, thisValue)) result.SetInt32(l->Frame);
}
void NameGet(ORV_EVENT_THUNK_ARGS)
{
    if (FrameLabel* l = NativeThis<FrameLabel>(vm, thisValue)) result = ScriptValue(l->Name);
}

constexpr MethodThunkEntry Methods[] = {
    {FrameGet, nullptr, "frame", nullptr, RowGetter},
    {NameGet, nullptr, "name", nullptr, RowGetter},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, FrameLabelClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain,
                                         nullptr, 0, NativeInstanceTraits<FrameLabel>::Make,
                                         sizeof(NativeInstanceTraits<FrameLabel>));
}

} // namespace FrameLabelMembers

const ClassTypeDesc FrameLabelClass::TypeDesc{FinalClass, "FrameLabel", "flash.display", &ObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration FrameLabelClass::Registration{&TypeDesc,
                                                      FrameLabelMembers::Factory,
                                                      0,
                                                      0,
                                                      uint8_t(std::size(FrameLabelMembers::Methods)),
                                                      0,
                                                      nullptr,
                                                      nullptr,
                                                      FrameLabelMembers::Methods,
                                                      nullptr};

} // namespace Vantorium::Wqo
