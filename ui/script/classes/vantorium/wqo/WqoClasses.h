// The middleware's own script package, vantorium.wqo: the extensions switch and stage queries,
// game-pad codes, the extended event classes, and the display, interactive-object, system and
// input-method extensions. Each class is defined in the file of its name.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

#define ORV_WQO_CLASS(Name)                                                                                            \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_WQO_CLASS(Extensions);
ORV_WQO_CLASS(GamePad);
ORV_WQO_CLASS(MouseEventEx);
ORV_WQO_CLASS(KeyboardEventEx);
ORV_WQO_CLASS(FocusEventEx);
ORV_WQO_CLASS(TextEventEx);
ORV_WQO_CLASS(GamePadAnalogEvent);
ORV_WQO_CLASS(MouseCursorEvent);
ORV_WQO_CLASS(IMEEventEx);
ORV_WQO_CLASS(DisplayObjectEx);
ORV_WQO_CLASS(FocusManager);
ORV_WQO_CLASS(InteractiveObjectEx);
ORV_WQO_CLASS(SystemEx);
ORV_WQO_CLASS(IMEEx);
ORV_WQO_CLASS(IMECandidateListStyle);

#undef ORV_WQO_CLASS

class DisplayObjectBase;
class ScriptValue;
class ScriptVM;

// The player object of a display-object argument: null for null and undefined; TypeError 1034
// (and null) for a value that is no display object.
DisplayObjectBase* DisplayObjectArgument(ScriptVM& vm, const ScriptValue& value);

} // namespace Vantorium::Wqo
