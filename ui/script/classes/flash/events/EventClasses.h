// The registrations of the flash.events classes whose native parts need no header of their own.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

#define ORV_DECLARE_EVENT_CLASS(Name)                                                                                  \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_DECLARE_EVENT_CLASS(ErrorEvent);
ORV_DECLARE_EVENT_CLASS(IOErrorEvent);
ORV_DECLARE_EVENT_CLASS(SecurityErrorEvent);
ORV_DECLARE_EVENT_CLASS(AsyncErrorEvent);
ORV_DECLARE_EVENT_CLASS(DataEvent);
ORV_DECLARE_EVENT_CLASS(IMEEvent);
ORV_DECLARE_EVENT_CLASS(NetStatusEvent);
ORV_DECLARE_EVENT_CLASS(TimerEvent);
ORV_DECLARE_EVENT_CLASS(ActivityEvent);
ORV_DECLARE_EVENT_CLASS(FullScreenEvent);
ORV_DECLARE_EVENT_CLASS(ContextMenuEvent);
ORV_DECLARE_EVENT_CLASS(HTTPStatusEvent);
ORV_DECLARE_EVENT_CLASS(StatusEvent);
ORV_DECLARE_EVENT_CLASS(SyncEvent);
ORV_DECLARE_EVENT_CLASS(TouchEvent);
ORV_DECLARE_EVENT_CLASS(GestureEvent);
ORV_DECLARE_EVENT_CLASS(TransformGestureEvent);
ORV_DECLARE_EVENT_CLASS(PressAndTapGestureEvent);
ORV_DECLARE_EVENT_CLASS(GesturePhase);
ORV_DECLARE_EVENT_CLASS(StageOrientationEvent);
ORV_DECLARE_EVENT_CLASS(StageOrientation);
ORV_DECLARE_EVENT_CLASS(AppLifecycleEvent);

#undef ORV_DECLARE_EVENT_CLASS

} // namespace Vantorium::Wqo
