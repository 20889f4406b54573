// flash.events.TransformGestureEvent: a gesture with scale, rotation and an offset. The offset is
// kept in stage space and derived into local space on first access; offsets given to the
// constructor are read back as given.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/TransformGestureEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void TransformGestureEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (!InitCommon(argc, argv, false)) return;
    double* plain[] = {&ScaleX, &ScaleY, &Rotation};
    double number = 0;
    for (unsigned i = 6; i < 9 && i < argc; ++i) {
        if (!argv[i].ToNumber(number)) return;
        *plain[i - 6] = number;
    }
    for (unsigned i = 9; i < 11 && i < argc; ++i) {
        if (!argv[i].ToNumber(number)) return;
        // The given offset is both the stage offset and, as the local values are, what offsetX
        // and offsetY read; its other axis is derived as usual.
        if (!OffsetsDerived) DeriveOffsets();
        (i == 9 ? StageOffsetX : StageOffsetY) = number * 20;
        (i == 9 ? LocalOffsetX : LocalOffsetY) = number * 20;
    }
    ReadArguments(argc, argv, 11);
}

void TransformGestureEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type",    "bubbles", "cancelable", "phase",   "localX",
                                            "localY",  "stageX",  "stageY",     "scaleX",  "scaleY",
                                            "rotation", "offsetX", "offsetY",   "ctrlKey", "altKey",
                                            "shiftKey", "commandKey", "controlKey"};
    FormatEventString(GetVM(), *this, "TransformGestureEvent", Names, unsigned(std::size(Names)), result);
}

void TransformGestureEvent::DeriveOffsets()
{
    if (OffsetsDerived) return;
    Render::Matrix2x4 inverse;
    if (TargetInverseMatrix(Target.Get(), inverse)) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        inverse.TransformPoint(float(StageX), float(StageY), &x0, &y0);
        inverse.TransformPoint(float(StageX + StageOffsetX), float(StageY + StageOffsetY), &x1, &y1);
        LocalOffsetX = double(x1 - x0);
        LocalOffsetY = double(y1 - y0);
    } else {
        LocalOffsetX = LocalOffsetY = 0;
    }
    OffsetsDerived = 1;
}

void TransformGestureEvent::CopyFieldsTo(Event& clone) const
{
    GestureEvent::CopyFieldsTo(clone);
    auto* to = dynamic_cast<TransformGestureEvent*>(&clone);
    if (!to) return;
    to->StageOffsetX = StageOffsetX;
    to->StageOffsetY = StageOffsetY;
    to->ScaleX = ScaleX;
    to->ScaleY = ScaleY;
    to->Rotation = Rotation;
}

} // namespace instance

namespace TransformGestureEventMembers {

using instance::TransformGestureEvent;

constexpr MethodThunkEntry Methods[] = {
    {LazyTwipsGet<TransformGestureEvent, &TransformGestureEvent::LocalOffsetX, &TransformGestureEvent::DeriveOffsets>,
     nullptr, "offsetX", nullptr, RowGetter},
    {LazyTwipsSet<TransformGestureEvent, &TransformGestureEvent::LocalOffsetX, &TransformGestureEvent::DeriveOffsets>,
     nullptr, "offsetX", nullptr, RowSetter},
    {LazyTwipsGet<TransformGestureEvent, &TransformGestureEvent::LocalOffsetY, &TransformGestureEvent::DeriveOffsets>,
     nullptr, "offsetY", nullptr, RowGetter},
    {LazyTwipsSet<TransformGestureEvent, &TransformGestureEvent::LocalOffsetY, &TransformGestureEvent::DeriveOffsets>,
     nullptr, "offsetY", nullptr, RowSetter},
    {NumberFieldGet<TransformGestureEvent, &TransformGestureEvent::Rotation>, nullptr, "rotation", nullptr, RowGetter},
    {NumberFieldSet<TransformGestureEvent, &TransformGestureEvent::Rotation>, nullptr, "rotation", nullptr, RowSetter},
    {NumberFieldGet<TransformGestureEvent, &TransformGestureEvent::ScaleX>, nullptr, "scaleX", nullptr, RowGetter},
    {NumberFieldSet<TransformGestureEvent, &TransformGestureEvent::ScaleX>, nullptr, "scaleX", nullptr, RowSetter},
    {NumberFieldGet<TransformGestureEvent, &TransformGestureEvent::ScaleY>, nullptr, "scaleY", nullptr, RowGetter},
    {NumberFieldSet<TransformGestureEvent, &TransformGestureEvent::ScaleY>, nullptr, "scaleY", nullptr, RowSetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {
    {"GESTURE_PAN", "gesturePan", 0},
    {"GESTURE_ROTATE", "gestureRotate", 0},
    {"GESTURE_SWIPE", "gestureSwipe", 0},
    {"GESTURE_ZOOM", "gestureZoom", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace TransformGestureEventMembers

const ClassTypeDesc TransformGestureEventClass::TypeDesc{SealedClass, "TransformGestureEvent", "flash.events",
                                                         &GestureEventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(TransformGestureEventClass, instance::TransformGestureEvent, TransformGestureEventMembers);

} // namespace Vantorium::Wqo
