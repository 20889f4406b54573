// EventId: the player's event record handed to display objects, and key records as the player
// reads them. The first eight fields are what a keyboard event copies; mouse records use the
// button and the mouse index, gamepad analog records the controller index and the two values.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class EventId {
public:
    enum KeyModifier : uint8_t {
        Mod_Shift = 0x01,
        Mod_Control = 0x02,
        Mod_Alt = 0x04,
        Mod_CapsLock = 0x08,
        Mod_NumLock = 0x10,
        Mod_ScrollLock = 0x20,
        Mod_RightHand = 0x40, // a right-hand Shift, Control or Alt key is down
    };
    // The character a key code gives on a US keyboard, Shift and Caps Lock combined by exclusive
    // or; 0 for keys without one.
    static uint32_t ConvertKeyCodeToAscii(uint32_t keyCode, uint8_t modifiers);

    uint32_t Code = 0;
    uint32_t CharCode = 0;       // the 32-bit character of a key record
    uint32_t KeyCode = 0;        // key code; the key code field of gamepad records
    uint8_t AsciiCode = 0;       // the key's character, or the mouse button index
    uint8_t NestingIndex = 0;    // roll-over nesting
    int8_t ControllerIndex = 0;  // mouse or controller index 0 to 5 (-1 for broadcasts)
    uint8_t Modifiers = 0;       // KeyModifier bits
    int8_t WheelDelta = 0;
    float AnalogX = 0, AnalogY = 0;
};

} // namespace Vantorium::Wqo
