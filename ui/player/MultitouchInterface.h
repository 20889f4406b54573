// MultitouchInterface: the host's touch and gesture support (state type 7): how many touch points
// it reports, which gestures (0x1 pan, 0x2 zoom, 0x4 rotate, 0x8 swipe), and whether it takes a
// touch input mode (0 none, 1 touch point, 2 gesture, 3 mixed).
#pragma once

#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium::Wqo {

class MultitouchInterface : public State {
public:
    enum : uint32_t { Gesture_Pan = 0x1, Gesture_Zoom = 0x2, Gesture_Rotate = 0x4, Gesture_Swipe = 0x8 };
    MultitouchInterface() : State(StateBag::State_MultitouchInterface) {}
    virtual uint32_t GetMaxTouchPoints() const = 0;
    virtual uint32_t GetSupportedGestures() const = 0;
    virtual bool SetInputMode(uint32_t mode) = 0;
};

} // namespace Vantorium::Wqo
