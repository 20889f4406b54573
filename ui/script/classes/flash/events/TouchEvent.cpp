// flash.events.TouchEvent: a touch point with its identifier, pressure, contact size and related
// object. The local point and the size are derived from the stage values through the target's
// inverse matrix on first access (the size as a vector, without the translation).
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/TouchEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void TouchEvent::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Event::ForEachChild(collector, visitor);
    if (RelatedObject) visitor(collector, reinterpret_cast<ScriptCollectable**>(RelatedObject.GetWordAddress()));
}

void TouchEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    Event::InitInstance(argc, argv);
    if (GetVM().IsExceptionPending()) return;
    if (argc > 3 && !argv[3].ToInt32(TouchPointID)) return;
    if (argc > 4) IsPrimaryTouchPoint = argv[4].ToBoolean() ? 1 : 0;
    double* lengths[] = {&LocalX, &LocalY, &SizeX, &SizeY};
    double number = 0;
    for (unsigned i = 5; i < 9 && i < argc; ++i) {
        if (!argv[i].ToNumber(number)) return;
        *lengths[i - 5] = number * 20;
        LocalDerived = 1;
    }
    if (argc > 9 && !argv[9].ToNumber(Pressure)) return;
    if (argc > 10) SetRelatedObjectLenient(RelatedObject, argv[10]);
    ReadArguments(argc, argv, 11);
}

ScriptClass* TouchEvent::GetEventClass()
{
    static constexpr char Name[] = "flash.events.TouchEvent";
    return GetVM().GetClassByName(Name, sizeof Name - 1, GetVM().GetSystemDomain());
}

void TouchEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type",   "bubbles", "cancelable", "eventPhase", "touchPointID",
                                            "isPrimaryTouchPoint", "localX", "localY", "stageX", "stageY",
                                            "sizeX",  "sizeY",   "relatedObject", "ctrlKey", "altKey",
                                            "shiftKey", "commandKey", "controlKey"};
    FormatEventString(GetVM(), *this, "TouchEvent", Names, unsigned(std::size(Names)), result);
}

void TouchEvent::DeriveLocal()
{
    if (LocalDerived) return;
    Render::Matrix2x4 inverse;
    if (TargetInverseMatrix(Target.Get(), inverse)) {
        float x = 0, y = 0;
        inverse.TransformPoint(float(StageX), float(StageY), &x, &y);
        LocalX = x;
        LocalY = y;
        const float sx = float(SizeX), sy = float(SizeY);
        SizeX = double(inverse.M[0][0] * sx + inverse.M[0][1] * sy);
        SizeY = double(inverse.M[1][0] * sx + inverse.M[1][1] * sy);
    } else {
        LocalX = LocalY = SizeX = SizeY = 0;
    }
    LocalDerived = 1;
}

void TouchEvent::CopyFieldsTo(Event& clone) const
{
    auto* to = dynamic_cast<TouchEvent*>(&clone);
    if (!to) return;
    CopyTo(*to);
    to->Pressure = Pressure;
    to->RelatedObject = RelatedObject;
    to->LocalX = LocalX;
    to->LocalY = LocalY;
    to->SizeX = SizeX;
    to->SizeY = SizeY;
    to->StageX = StageX;
    to->StageY = StageY;
    to->TouchPointID = TouchPointID;
    to->IsPrimaryTouchPoint = IsPrimaryTouchPoint;
    to->LocalDerived = LocalDerived;
}

} // namespace instance

namespace TouchEventMembers {

using instance::TouchEvent;
using Flags = instance::ModifierFlags;

void InaccessibleGet(ORV_EVENT_THUNK_ARGS)
{
    if (NativeThis<TouchEvent>(vm, thisValue)) result.SetBool(false);
}

void InaccessibleSet(ORV_EVENT_THUNK_ARGS)
{
    if (argc > 0) argv[0].ToBoolean();
    NativeThis<TouchEvent>(vm, thisValue);
}

void RelatedGet(ORV_EVENT_THUNK_ARGS)
{
    TouchEvent* e = NativeThis<TouchEvent>(vm, thisValue);
    if (!e) return;
    if (e->RelatedObject) result.AssignObject(e->RelatedObject.Get());
    else result.SetNull();
}

void RelatedSet(ORV_EVENT_THUNK_ARGS)
{
    if (TouchEvent* e = NativeThis<TouchEvent>(vm, thisValue)) SetRelatedObjectArgument(vm, e->RelatedObject, argc, argv);
}

constexpr MethodThunkEntry Methods[] = {
    {BoolFieldGet<TouchEvent, &Flags::AltKey>, nullptr, "altKey", nullptr, RowGetter},
    {BoolFieldSet<TouchEvent, &Flags::AltKey>, nullptr, "altKey", nullptr, RowSetter},
    {BoolFieldGet<TouchEvent, &Flags::CommandKey>, nullptr, "commandKey", nullptr, RowGetter},
    {BoolFieldSet<TouchEvent, &Flags::CommandKey>, nullptr, "commandKey", nullptr, RowSetter},
    {BoolFieldGet<TouchEvent, &Flags::ControlKey>, nullptr, "controlKey", nullptr, RowGetter},
    {BoolFieldSet<TouchEvent, &Flags::ControlKey>, nullptr, "controlKey", nullptr, RowSetter},
    {BoolFieldGet<TouchEvent, &Flags::CtrlKey>, nullptr, "ctrlKey", nullptr, RowGetter},
    {BoolFieldSet<TouchEvent, &Flags::CtrlKey>, nullptr, "ctrlKey", nullptr, RowSetter},
    {BoolFieldGet<TouchEvent, &TouchEvent::IsPrimaryTouchPoint>, nullptr, "isPrimaryTouchPoint", nullptr, RowGetter},
    {BoolFieldSet<TouchEvent, &TouchEvent::IsPrimaryTouchPoint>, nullptr, "isPrimaryTouchPoint", nullptr, RowSetter},
    {InaccessibleGet, nullptr, "isRelatedObjectInaccessible", nullptr, RowGetter},
    {InaccessibleSet, nullptr, "isRelatedObjectInaccessible", nullptr, RowSetter},
    {LazyTwipsGet<TouchEvent, &TouchEvent::LocalX, &TouchEvent::DeriveLocal>, nullptr, "localX", nullptr, RowGetter},
    {LazyTwipsSet<TouchEvent, &TouchEvent::LocalX, &TouchEvent::DeriveLocal>, nullptr, "localX", nullptr, RowSetter},
    {LazyTwipsGet<TouchEvent, &TouchEvent::LocalY, &TouchEvent::DeriveLocal>, nullptr, "localY", nullptr, RowGetter},
    {LazyTwipsSet<TouchEvent, &TouchEvent::LocalY, &TouchEvent::DeriveLocal>, nullptr, "localY", nullptr, RowSetter},
    {NumberFieldGet<TouchEvent, &TouchEvent::Pressure>, nullptr, "pressure", nullptr, RowGetter},
    {NumberFieldSet<TouchEvent, &TouchEvent::Pressure>, nullptr, "pressure", nullptr, RowSetter},
    {RelatedGet, nullptr, "relatedObject", nullptr, RowGetter},
    {RelatedSet, nullptr, "relatedObject", nullptr, RowSetter},
    {BoolFieldGet<TouchEvent, &Flags::ShiftKey>, nullptr, "shiftKey", nullptr, RowGetter},
    {BoolFieldSet<TouchEvent, &Flags::ShiftKey>, nullptr, "shiftKey", nullptr, RowSetter},
    {LazyTwipsGet<TouchEvent, &TouchEvent::SizeX, &TouchEvent::DeriveLocal>, nullptr, "sizeX", nullptr, RowGetter},
    {LazyTwipsSet<TouchEvent, &TouchEvent::SizeX, &TouchEvent::DeriveLocal>, nullptr, "sizeX", nullptr, RowSetter},
    {LazyTwipsGet<TouchEvent, &TouchEvent::SizeY, &TouchEvent::DeriveLocal>, nullptr, "sizeY", nullptr, RowGetter},
    {LazyTwipsSet<TouchEvent, &TouchEvent::SizeY, &TouchEvent::DeriveLocal>, nullptr, "sizeY", nullptr, RowSetter},
    {TwipsFieldGet<TouchEvent, &TouchEvent::StageX>, nullptr, "stageX", nullptr, RowGetter},
    {TwipsFieldGet<TouchEvent, &TouchEvent::StageY>, nullptr, "stageY", nullptr, RowGetter},
    {IntFieldGet<TouchEvent, &TouchEvent::TouchPointID>, nullptr, "touchPointID", nullptr, RowGetter},
    {IntFieldSet<TouchEvent, &TouchEvent::TouchPointID>, nullptr, "touchPointID", nullptr, RowSetter},
    {UpdateAfterEventThunk<TouchEvent>, nullptr, "updateAfterEvent", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {
    {"TOUCH_BEGIN", "touchBegin", 0},         {"TOUCH_END", "touchEnd", 0},
    {"TOUCH_MOVE", "touchMove", 0},           {"TOUCH_OUT", "touchOut", 0},
    {"TOUCH_OVER", "touchOver", 0},           {"TOUCH_ROLL_OUT", "touchRollOut", 0},
    {"TOUCH_ROLL_OVER", "touchRollOver", 0},  {"TOUCH_TAP", "touchTap", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace TouchEventMembers

const ClassTypeDesc TouchEventClass::TypeDesc{SealedClass, "TouchEvent", "flash.events", &EventClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(TouchEventClass, instance::TouchEvent, TouchEventMembers);

} // namespace Vantorium::Wqo
