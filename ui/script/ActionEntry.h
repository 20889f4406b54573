// ActionEntry: one queued action of the movie root's action queue: an event for a display
// object's script side, a script function to call with the object as this, or a native
// callback. An entry without a target (or whose target was removed) does nothing.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/player/DisplayObjectBase.h"
#include "ui/script/ActionQueue.h"
#include "ui/script/ScriptValue.h"

#include <cstdint>

namespace Vantorium::Wqo {

// The event record of input dispatch: new records have every field 0 but the mouse index.
// Input records carry the mouse button or key code, the character, the modifier keys and the
// wheel delta in the four values.
struct ActionEvent {
    static constexpr uint8_t NoMouse = 0xFF;
    enum : unsigned { Param_Button = 0, Param_KeyCode = 0, Param_CharCode = 1, Param_Modifiers = 2, Param_Wheel = 3 };
    uint32_t EventId = 0;
    uint32_t Params[4] = {};
    uint8_t MouseIndex = NoMouse;
};

struct ActionEntry : ActionNode {
    enum KindType : uint32_t { Kind_None = 0, Kind_Event = 1, Kind_Function = 2, Kind_Callback = 3 };

    KindType Kind = Kind_None;
    Ptr<DisplayObjectBase> Target;
    ActionEvent Event;
    ScriptValue Function;
    void (*Callback)(ActionEntry* entry, int reason) = nullptr;
    Ptr<RefCountImpl> CallbackData;

    // Back to a fresh entry: what it held is released.
    void Reset()
    {
        CallbackData = nullptr;
        Function.SetUndefined();
        Target = nullptr;
        Kind = Kind_None;
        Event = ActionEvent();
        Callback = nullptr;
        pNext = nullptr;
    }
};

} // namespace Vantorium::Wqo
