// UserEventHandler: the host's handler of a movie's user events (state type 4): the scale mode
// changing to noScale (25) or to another mode (24), the mouse cursor a pointer should show (23),
// and a script asking to show (21) or hide (22) the cursor.
#pragma once

#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium::Wqo {

class MovieImpl;

class UserEventHandler : public State {
public:
    enum EventCode : uint32_t {
        Event_ShowMouseCursor = 21,
        Event_HideMouseCursor = 22,
        Event_MouseCursorChange = 23,
        Event_ScaleModeScaled = 24,
        Event_ScaleModeNoScale = 25
    };
    struct Event {
        uint32_t Code = 0;
        uint32_t MouseIndex = 0;
        uint32_t CursorType = 0;
    };

    UserEventHandler() : State(StateBag::State_UserEventHandler) {}
    virtual void HandleEvent(MovieImpl* movie, const Event& e) = 0;
};

} // namespace Vantorium::Wqo
