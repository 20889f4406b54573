#include "ui/script/classes/flash/events/MouseEvent.h"

#include "ui/player/DisplayObjectBase.h"
#include "ui/player/EventId.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptEventHost.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void MouseEvent::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Event::ForEachChild(collector, visitor);
    if (RelatedObject) visitor(collector, reinterpret_cast<ScriptCollectable**>(RelatedObject.GetWordAddress()));
}

void MouseEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    // A script's mouse event bubbles unless it says otherwise.
    SetFlag(Flag_Bubbles, true);
    Event::InitInstance(argc, argv);
    ScriptVM& vm = GetVM();
    if (vm.IsExceptionPending()) return;
    double number = 0;
    if (argc > 3) {
        if (!argv[3].ToNumber(number)) return;
        LocalX = number * 20;
    }
    if (argc > 4) {
        if (!argv[4].ToNumber(number)) return;
        LocalY = number * 20;
    }
    if (argc > 5) SetRelatedObjectLenient(RelatedObject, argv[5]);
    if (argc > 6) CtrlKey = argv[6].ToBoolean();
    if (argc > 7) AltKey = argv[7].ToBoolean();
    if (argc > 8) ShiftKey = argv[8].ToBoolean();
    if (argc > 9) Buttons = argv[9].ToBoolean() ? (Buttons | 1u) : (Buttons & ~1u);
    if (argc > 10) argv[10].ToInt32(Delta);
}

ScriptClass* MouseEvent::GetEventClass() { return GetVM().GetCachedClass(ScriptVM::CachedClass::MouseEvent); }

void MouseEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type",    "bubbles",       "cancelable", "eventPhase", "localX",
                                            "localY",  "stageX",        "stageY",     "relatedObject",
                                            "ctrlKey", "altKey",        "shiftKey",   "delta"};
    FormatEventString(GetVM(), *this, "MouseEvent", Names, unsigned(std::size(Names)), result);
}

void MouseEvent::CopyFieldsTo(Event& clone) const
{
    auto* to = dynamic_cast<MouseEvent*>(&clone);
    if (!to) return;
    to->AltKey = AltKey;
    to->CtrlKey = CtrlKey;
    to->ShiftKey = ShiftKey;
    to->Delta = Delta;
    to->RelatedObject = RelatedObject;
    to->LocalX = LocalX;
    to->LocalY = LocalY;
    to->Buttons = Buttons;
}

void MouseEvent::SetStagePoint(float x, float y)
{
    DisplayObjectBase* display = DisplayObjectOfTarget(Target.Get());
    if (!display) {
        LocalX = LocalY = 0;
        return;
    }
    Render::Matrix2x4 world, inverse;
    display->GetWorldMatrix(&world);
    inverse.SetInverse(world);
    float lx = 0, ly = 0;
    inverse.TransformPoint(x, y, &lx, &ly);
    LocalX = lx;
    LocalY = ly;
}

double MouseEvent::GetStageX() const
{
    DisplayObjectBase* display = DisplayObjectOfTarget(Target.Get());
    if (!display) return 0;
    Render::Matrix2x4 m;
    display->GetWorldMatrix(&m);
    const float lx = float(LocalX), ly = float(LocalY);
    return double(((m.M[0][1] * ly + m.M[0][0] * lx) + m.M[0][3]) * 0.05f);
}

double MouseEvent::GetStageY() const
{
    DisplayObjectBase* display = DisplayObjectOfTarget(Target.Get());
    if (!display) return 0;
    Render::Matrix2x4 m;
    display->GetWorldMatrix(&m);
    const float lx = float(LocalX), ly = float(LocalY);
    return double(((m.M[1][0] * lx + m.M[1][1] * ly) + m.M[1][3]) * 0.05f);
}

} // namespace instance

void SetMouseRelatedObject(instance::Event& event, ScriptObject* related)
{
    if (auto* mouse = dynamic_cast<instance::MouseEvent*>(&event)) mouse->RelatedObject.SetPtr(related);
}

namespace MouseEventMembers {

using instance::MouseEvent;

void ButtonDownGet(ORV_EVENT_THUNK_ARGS)
{
    if (MouseEvent* e = NativeThis<MouseEvent>(vm, thisValue)) result.SetBool((e->Buttons & 1) != 0);
}

void ButtonDownSet(ORV_EVENT_THUNK_ARGS)
{
    const bool down = argc > 0 && argv[0].ToBoolean();
    if (MouseEvent* e = NativeThis<MouseEvent>(vm, thisValue)) e->Buttons = down ? (e->Buttons | 1u) : (e->Buttons & ~1u);
}

// Single clicks only, as the desktop player counts them.
void ClickCountGet(ORV_EVENT_THUNK_ARGS)
{
    if (NativeThis<MouseEvent>(vm, thisValue)) result.SetInt32(0);
}

void RelatedGet(ORV_EVENT_THUNK_ARGS)
{
    MouseEvent* e = NativeThis<MouseEvent>(vm, thisValue);
    if (!e) return;
    if (e->RelatedObject) result.AssignObject(e->RelatedObject.Get());
    else result.SetNull();
}

void RelatedSet(ORV_EVENT_THUNK_ARGS)
{
    if (MouseEvent* e = NativeThis<MouseEvent>(vm, thisValue)) SetRelatedObjectArgument(vm, e->RelatedObject, argc, argv);
}

template <bool Y> void StageGet(ORV_EVENT_THUNK_ARGS)
{
    if (MouseEvent* e = NativeThis<MouseEvent>(vm, thisValue)) result.SetNumber(Y ? e->GetStageY() : e->GetStageX());
}

constexpr MethodThunkEntry Methods[] = {
    {BoolFieldGet<MouseEvent, &MouseEvent::AltKey>, nullptr, "altKey", nullptr, RowGetter},
    {BoolFieldSet<MouseEvent, &MouseEvent::AltKey>, nullptr, "altKey", nullptr, RowSetter},
    {ButtonDownGet, nullptr, "buttonDown", nullptr, RowGetter},
    {ButtonDownSet, nullptr, "buttonDown", nullptr, RowSetter},
    {ClickCountGet, nullptr, "clickCount", nullptr, RowGetter},
    {BoolFieldGet<MouseEvent, &MouseEvent::CtrlKey>, nullptr, "commandKey", nullptr, RowGetter},
    {BoolFieldSet<MouseEvent, &MouseEvent::CtrlKey>, nullptr, "commandKey", nullptr, RowSetter},
    {BoolFieldGet<MouseEvent, &MouseEvent::CtrlKey>, nullptr, "controlKey", nullptr, RowGetter},
    {BoolFieldSet<MouseEvent, &MouseEvent::CtrlKey>, nullptr, "controlKey", nullptr, RowSetter},
    {BoolFieldGet<MouseEvent, &MouseEvent::CtrlKey>, nullptr, "ctrlKey", nullptr, RowGetter},
    {BoolFieldSet<MouseEvent, &MouseEvent::CtrlKey>, nullptr, "ctrlKey", nullptr, RowSetter},
    {IntFieldGet<MouseEvent, &MouseEvent::Delta>, nullptr, "delta", nullptr, RowGetter},
    {IntFieldSet<MouseEvent, &MouseEvent::Delta>, nullptr, "delta", nullptr, RowSetter},
    {TwipsFieldGet<MouseEvent, &MouseEvent::LocalX>, nullptr, "localX", nullptr, RowGetter},
    {TwipsFieldSet<MouseEvent, &MouseEvent::LocalX>, nullptr, "localX", nullptr, RowSetter},
    {TwipsFieldGet<MouseEvent, &MouseEvent::LocalY>, nullptr, "localY", nullptr, RowGetter},
    {TwipsFieldSet<MouseEvent, &MouseEvent::LocalY>, nullptr, "localY", nullptr, RowSetter},
    {RelatedGet, nullptr, "relatedObject", nullptr, RowGetter},
    {RelatedSet, nullptr, "relatedObject", nullptr, RowSetter},
    {BoolFieldGet<MouseEvent, &MouseEvent::ShiftKey>, nullptr, "shiftKey", nullptr, RowGetter},
    {BoolFieldSet<MouseEvent, &MouseEvent::ShiftKey>, nullptr, "shiftKey", nullptr, RowSetter},
    {StageGet<false>, nullptr, "stageX", nullptr, RowGetter},
    {StageGet<true>, nullptr, "stageY", nullptr, RowGetter},
    {UpdateAfterEventThunk<MouseEvent>, nullptr, "updateAfterEvent", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {
    {"CLICK", "click", 0},
    {"CONTEXT_MENU", "contextMenu", 0},
    {"DOUBLE_CLICK", "doubleClick", 0},
    {"MIDDLE_CLICK", "middleClick", 0},
    {"MIDDLE_MOUSE_DOWN", "middleMouseDown", 0},
    {"MIDDLE_MOUSE_UP", "middleMouseUp", 0},
    {"MOUSE_DOWN", "mouseDown", 0},
    {"MOUSE_MOVE", "mouseMove", 0},
    {"MOUSE_OUT", "mouseOut", 0},
    {"MOUSE_OVER", "mouseOver", 0},
    {"MOUSE_UP", "mouseUp", 0},
    {"MOUSE_WHEEL", "mouseWheel", 0},
    {"RIGHT_CLICK", "rightClick", 0},
    {"RIGHT_MOUSE_DOWN", "rightMouseDown", 0},
    {"RIGHT_MOUSE_UP", "rightMouseUp", 0},
    {"ROLL_OUT", "rollOut", 0},
    {"ROLL_OVER", "rollOver", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace MouseEventMembers

const ClassTypeDesc MouseEventClass::TypeDesc{SealedClass, "MouseEvent", "flash.events", &EventClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration MouseEventClass::Registration{
    &TypeDesc,
    NativeEventFactory<MouseEventClass::Registration, instance::MouseEvent,
                       EventClassObject::Make<MouseEventMembers::Constants, std::size(MouseEventMembers::Constants)>>,
    0,
    uint8_t(std::size(MouseEventMembers::Constants)),
    uint8_t(std::size(MouseEventMembers::Methods)),
    0,
    nullptr,
    MouseEventMembers::ConstantSlots.Rows,
    MouseEventMembers::Methods,
    nullptr};

// Sets a slot of the middleware's extended event by name (nothing when it has none).
static void SetExtendedIndex(ScriptVM& vm, ScriptObject& event, const char* name, uint32_t value)
{
    ASString text(vm.GetStringManager());
    text = name;
    ScriptValue number;
    number.SetUInt32(value);
    event.SetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(text)), number);
    vm.ClearExceptionPending();
}

bool EventDispatcherClass::CreateMouseEvent(ScriptVM& vm, ScriptPtr<ScriptObject>& out, const EventId& record,
                                            const ASString& type, ScriptObject* target)
{
    out.Reset();
    const bool extended = vm.GetExtendedEvents();
    ScriptClass* eventClass = vm.GetCachedClass(extended ? ScriptVM::CachedClass::MouseEventEx
                                                         : ScriptVM::CachedClass::MouseEvent);
    ScriptValue arg(type);
    if (!eventClass || !vm.ConstructInstance(out, eventClass, 1, &arg)) return false;
    auto* event = dynamic_cast<instance::MouseEvent*>(out.Get());
    if (!event) {
        out.Reset();
        return false;
    }
    event->Target.SetPtr(target);
    const bool roll = record.Code == 0x2000 || record.Code == 0x4000;
    event->SetFlag(instance::Event::Flag_Bubbles, !roll);
    event->SetFlag(instance::Event::Flag_Cancelable, false);
    event->AltKey = (record.Modifiers & EventId::Mod_Alt) != 0;
    event->CtrlKey = (record.Modifiers & EventId::Mod_Control) != 0;
    event->ShiftKey = (record.Modifiers & EventId::Mod_Shift) != 0;
    event->Delta = record.WheelDelta;
    if (extended) {
        SetExtendedIndex(vm, *event, "mouseIdx", uint32_t(int32_t(record.ControllerIndex)));
        SetExtendedIndex(vm, *event, "nestingIdx", record.NestingIndex);
        SetExtendedIndex(vm, *event, "buttonIdx", record.AsciiCode);
    }
    ScriptEventHost::MousePoint mouse;
    ScriptEventHost* host = vm.GetEventHost();
    const int index = record.ControllerIndex;
    if (host && index >= 0 && index < 6 && host->GetMouseState(unsigned(index), mouse)) {
        event->SetStagePoint(mouse.X, mouse.Y);
        const bool before = roll || record.Code == 0x100000A || record.Code == 0x100000B;
        event->Buttons = before ? mouse.PrevButtons : mouse.Buttons;
    } else {
        event->SetStagePoint(0, 0);
    }
    return true;
}

} // namespace Vantorium::Wqo
