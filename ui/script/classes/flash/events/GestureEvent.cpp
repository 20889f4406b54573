#include "ui/script/classes/flash/events/GestureEvent.h"

#include "ui/script/classes/flash/events/EventClasses.h"

#include <iterator>
#include <string_view>

namespace Vantorium::Wqo {

namespace instance {

void ModifierFlags::ReadArguments(unsigned argc, const ScriptValue* argv, unsigned first)
{
    uint8_t* order[] = {&CtrlKey, &AltKey, &ShiftKey, &CommandKey, &ControlKey};
    for (unsigned i = 0; i < 5 && first + i < argc; ++i) *order[i] = argv[first + i].ToBoolean() ? 1 : 0;
}

bool GestureEvent::PhaseOf(ScriptVM& vm, const ScriptValue& value, int32_t& phase)
{
    phase = Phase_None;
    if (value.IsNull()) return true;
    ASString text(vm.GetStringManager());
    if (!value.ToString(text)) return false;
    const std::string_view name(text.ToCStr(), text.GetSize());
    for (int32_t p = Phase_All; p <= Phase_Update; ++p)
        if (name == PhaseName(p)) phase = p;
    return true;
}

const char* GestureEvent::PhaseName(int32_t phase)
{
    static constexpr const char* Names[] = {nullptr, "all", "begin", "end", "update"};
    return phase >= Phase_All && phase <= Phase_Update ? Names[phase] : nullptr;
}

bool GestureEvent::InitCommon(unsigned argc, const ScriptValue* argv, bool deriveFirst)
{
    Event::InitInstance(argc, argv);
    ScriptVM& vm = GetVM();
    if (vm.IsExceptionPending()) return false;
    if (argc > 3 && !PhaseOf(vm, argv[3], GesturePhase)) return false;
    double number = 0;
    for (unsigned i = 4; i < 6 && i < argc; ++i) {
        if (deriveFirst) DeriveLocal();
        if (!argv[i].ToNumber(number)) return false;
        (i == 4 ? LocalX : LocalY) = number * 20;
        LocalDerived = 1;
    }
    return true;
}

void GestureEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (InitCommon(argc, argv, false)) ReadArguments(argc, argv, 6);
}

ScriptClass* GestureEvent::GetEventClass()
{
    const char* name = GetQualifiedClassName();
    return GetVM().GetClassByName(name, std::char_traits<char>::length(name), GetVM().GetSystemDomain());
}

void GestureEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type",   "bubbles", "cancelable", "phase",    "localX",
                                            "localY", "stageX",  "stageY",     "ctrlKey",  "altKey",
                                            "shiftKey", "commandKey", "controlKey"};
    FormatEventString(GetVM(), *this, "GestureEvent", Names, unsigned(std::size(Names)), result);
}

void GestureEvent::DeriveLocal()
{
    if (LocalDerived) return;
    Render::Matrix2x4 inverse;
    if (TargetInverseMatrix(Target.Get(), inverse)) {
        float x = 0, y = 0;
        inverse.TransformPoint(float(StageX), float(StageY), &x, &y);
        LocalX = x;
        LocalY = y;
    } else {
        LocalX = LocalY = 0;
    }
    LocalDerived = 1;
}

void GestureEvent::CopyFieldsTo(Event& clone) const
{
    auto* to = dynamic_cast<GestureEvent*>(&clone);
    if (!to) return;
    CopyTo(*to);
    to->LocalX = LocalX;
    to->LocalY = LocalY;
    to->StageX = StageX;
    to->StageY = StageY;
    to->GesturePhase = GesturePhase;
    to->LocalDerived = LocalDerived;
}

} // namespace instance

namespace GestureEventMembers {

using instance::GestureEvent;

void PhaseGet(ORV_EVENT_THUNK_ARGS)
{
    GestureEvent* e = NativeThis<GestureEvent>(vm, thisValue);
    if (!e) return;
    const char* name = GestureEvent::PhaseName(e->GesturePhase);
    if (!name) return result.SetNull();
    ASString text(vm.GetStringManager());
    text = name;
    result.AssignString(text);
}

void PhaseSet(ORV_EVENT_THUNK_ARGS)
{
    int32_t phase = 0;
    if (!GestureEvent::PhaseOf(vm, argc > 0 ? argv[0] : ScriptValue::GetNull(), phase)) return;
    if (GestureEvent* e = NativeThis<GestureEvent>(vm, thisValue)) e->GesturePhase = phase;
}

using Flags = instance::ModifierFlags;
constexpr MethodThunkEntry Methods[] = {
    {BoolFieldGet<GestureEvent, &Flags::AltKey>, nullptr, "altKey", nullptr, RowGetter},
    {BoolFieldSet<GestureEvent, &Flags::AltKey>, nullptr, "altKey", nullptr, RowSetter},
    {BoolFieldGet<GestureEvent, &Flags::CommandKey>, nullptr, "commandKey", nullptr, RowGetter},
    {BoolFieldSet<GestureEvent, &Flags::CommandKey>, nullptr, "commandKey", nullptr, RowSetter},
    {BoolFieldGet<GestureEvent, &Flags::ControlKey>, nullptr, "controlKey", nullptr, RowGetter},
    {BoolFieldSet<GestureEvent, &Flags::ControlKey>, nullptr, "controlKey", nullptr, RowSetter},
    {BoolFieldGet<GestureEvent, &Flags::CtrlKey>, nullptr, "ctrlKey", nullptr, RowGetter},
    {BoolFieldSet<GestureEvent, &Flags::CtrlKey>, nullptr, "ctrlKey", nullptr, RowSetter},
    {LazyTwipsGet<GestureEvent, &GestureEvent::LocalX, &GestureEvent::DeriveLocal>, nullptr, "localX", nullptr, RowGetter},
    {LazyTwipsSet<GestureEvent, &GestureEvent::LocalX, &GestureEvent::DeriveLocal>, nullptr, "localX", nullptr, RowSetter},
    {LazyTwipsGet<GestureEvent, &GestureEvent::LocalY, &GestureEvent::DeriveLocal>, nullptr, "localY", nullptr, RowGetter},
    {LazyTwipsSet<GestureEvent, &GestureEvent::LocalY, &GestureEvent::DeriveLocal>, nullptr, "localY", nullptr, RowSetter},
    {PhaseGet, nullptr, "phase", nullptr, RowGetter},
    {PhaseSet, nullptr, "phase", nullptr, RowSetter},
    {BoolFieldGet<GestureEvent, &Flags::ShiftKey>, nullptr, "shiftKey", nullptr, RowGetter},
    {BoolFieldSet<GestureEvent, &Flags::ShiftKey>, nullptr, "shiftKey", nullptr, RowSetter},
    {TwipsFieldGet<GestureEvent, &GestureEvent::StageX>, nullptr, "stageX", nullptr, RowGetter},
    {TwipsFieldGet<GestureEvent, &GestureEvent::StageY>, nullptr, "stageY", nullptr, RowGetter},
    {UpdateAfterEventThunk<GestureEvent>, nullptr, "updateAfterEvent", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"GESTURE_TWO_FINGER_TAP", "gestureTwoFingerTap", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace GestureEventMembers

const ClassTypeDesc GestureEventClass::TypeDesc{SealedClass, "GestureEvent", "flash.events", &EventClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(GestureEventClass, instance::GestureEvent, GestureEventMembers);

} // namespace Vantorium::Wqo
