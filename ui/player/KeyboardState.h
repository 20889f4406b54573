// KeyboardState: one keyboard's modifier keys as the movie sees them: Shift, Control and Alt
// while held, and the three lock keys, each turned on and off by a press.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class KeyboardState {
public:
    enum Modifier : uint8_t {
        Mod_Shift = 0x01, Mod_Control = 0x02, Mod_Alt = 0x04,
        Mod_CapsLock = 0x08, Mod_NumLock = 0x10, Mod_ScrollLock = 0x20,
    };
    enum : uint32_t { Key_Shift = 16, Key_Control = 17, Key_Alt = 18, Key_CapsLock = 20, Key_NumLock = 144, Key_ScrollLock = 145 };

    void OnKeyDown(uint32_t keyCode)
    {
        KeyFlags |= HeldBit(keyCode);
        Locks ^= LockBit(keyCode);
    }
    void OnKeyUp(uint32_t keyCode) { KeyFlags &= uint8_t(~HeldBit(keyCode)); }
    uint8_t GetModifiers() const { return uint8_t(KeyFlags | Locks); }
    void Reset() { KeyFlags = Locks = 0; }

private:
    static uint8_t HeldBit(uint32_t k)
    {
        return k == Key_Shift ? Mod_Shift : k == Key_Control ? Mod_Control : k == Key_Alt ? Mod_Alt : 0;
    }
    static uint8_t LockBit(uint32_t k)
    {
        return k == Key_CapsLock ? Mod_CapsLock : k == Key_NumLock ? Mod_NumLock : k == Key_ScrollLock ? Mod_ScrollLock : 0;
    }

    uint8_t KeyFlags = 0;
    uint8_t Locks = 0;
};

} // namespace Vantorium::Wqo
