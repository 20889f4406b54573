// EventId: key records as the player reads them.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class EventId {
public:
    enum KeyModifier : uint8_t { Mod_Shift = 0x01, Mod_Control = 0x02, Mod_Alt = 0x04, Mod_CapsLock = 0x08 };
    // The character a key code gives on a US keyboard, Shift and Caps Lock combined by exclusive
    // or; 0 for keys without one.
    static uint32_t ConvertKeyCodeToAscii(uint32_t keyCode, uint8_t modifiers);
};

} // namespace Vantorium::Wqo
