// flash.events.PressAndTapGestureEvent: a gesture with a tap point. Its local form is derived from
// the tap stage point only when a stage point was supplied, which no member does, so scripts
// see the value they set or 0.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/PressAndTapGestureEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void PressAndTapGestureEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (!InitCommon(argc, argv, true)) return;
    double number = 0;
    for (unsigned i = 6; i < 8 && i < argc; ++i) {
        DeriveTap();
        if (!argv[i].ToNumber(number)) return;
        (i == 6 ? TapLocalX : TapLocalY) = number * 20;
    }
    ReadArguments(argc, argv, 8);
}

void PressAndTapGestureEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type",      "bubbles",   "cancelable", "phase",    "localX",
                                            "localY",    "tapLocalX", "tapLocalY",  "ctrlKey",  "altKey",
                                            "shiftKey",  "commandKey", "controlKey"};
    FormatEventString(GetVM(), *this, "PressAndTapGestureEvent", Names, unsigned(std::size(Names)), result);
}

void PressAndTapGestureEvent::DeriveTap()
{
    if (TapDerived) return;
    Render::Matrix2x4 inverse;
    if (TapPointSupplied && TargetInverseMatrix(Target.Get(), inverse)) {
        float x = 0, y = 0;
        inverse.TransformPoint(float(TapStageX), float(TapStageY), &x, &y);
        TapLocalX = x;
        TapLocalY = y;
    } else {
        TapLocalX = TapLocalY = 0;
    }
    TapDerived = 1;
}

void PressAndTapGestureEvent::CopyFieldsTo(Event& clone) const
{
    GestureEvent::CopyFieldsTo(clone);
    auto* to = dynamic_cast<PressAndTapGestureEvent*>(&clone);
    if (!to) return;
    to->TapLocalX = TapLocalX;
    to->TapLocalY = TapLocalY;
    to->TapStageX = TapStageX;
    to->TapStageY = TapStageY;
    to->TapDerived = TapDerived;
    to->TapPointSupplied = TapPointSupplied;
}

} // namespace instance

namespace PressAndTapGestureEventMembers {

using instance::PressAndTapGestureEvent;
using Self = PressAndTapGestureEvent;

constexpr MethodThunkEntry Methods[] = {
    {LazyTwipsGet<Self, &Self::TapLocalX, &Self::DeriveTap>, nullptr, "tapLocalX", nullptr, RowGetter},
    {LazyTwipsSet<Self, &Self::TapLocalX, &Self::DeriveTap>, nullptr, "tapLocalX", nullptr, RowSetter},
    {LazyTwipsGet<Self, &Self::TapLocalY, &Self::DeriveTap>, nullptr, "tapLocalY", nullptr, RowGetter},
    {LazyTwipsSet<Self, &Self::TapLocalY, &Self::DeriveTap>, nullptr, "tapLocalY", nullptr, RowSetter},
    {TwipsFieldGet<Self, &Self::TapStageX>, nullptr, "tapStageX", nullptr, RowGetter},
    {TwipsFieldGet<Self, &Self::TapStageY>, nullptr, "tapStageY", nullptr, RowGetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"GESTURE_PRESS_AND_TAP", "gesturePressAndTap", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace PressAndTapGestureEventMembers

const ClassTypeDesc PressAndTapGestureEventClass::TypeDesc{SealedClass, "PressAndTapGestureEvent", "flash.events",
                                                           &GestureEventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(PressAndTapGestureEventClass, instance::PressAndTapGestureEvent, PressAndTapGestureEventMembers);

} // namespace Vantorium::Wqo
