// Key codes, modifier bits and mouse button bits of the window layer. Key codes are the Windows
// virtual-key values the viewer's key bindings are written in; SDL keys are translated to them here
// so nothing above the platform layer sees SDL. A key without a code translates to kKeyNone.
#pragma once

#include <cstdint>

namespace Platform {

enum KeyCode : uint32_t {
    kKeyNone = 0x00,
    kKeyBackspace = 0x08,
    kKeyTab = 0x09,
    kKeyClear = 0x0C, // keypad 5 with Num Lock off
    kKeyEnter = 0x0D, // both Enter keys
    kKeyShift = 0x10, // either Shift key
    kKeyControl = 0x11, // either Ctrl key
    kKeyAlt = 0x12, // either Alt key
    kKeyPause = 0x13,
    kKeyCapsLock = 0x14,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyPrintScreen = 0x2C,
    kKeyInsert = 0x2D,
    kKeyDelete = 0x2E,
    kKey0 = 0x30, // main keyboard digits: kKey0 + n
    kKey9 = 0x39,
    kKeyA = 0x41, // letters: kKeyA + n
    kKeyZ = 0x5A,
    kKeyLeftSystem = 0x5B,
    kKeyRightSystem = 0x5C,
    kKeyApplication = 0x5D,
    kKeyPad0 = 0x60, // keypad digits with Num Lock on: kKeyPad0 + n
    kKeyPad9 = 0x69,
    kKeyPadMultiply = 0x6A,
    kKeyPadAdd = 0x6B,
    kKeyPadSubtract = 0x6D,
    kKeyPadDecimal = 0x6E,
    kKeyPadDivide = 0x6F,
    kKeyF1 = 0x70, // function keys: kKeyF1 + n - 1, up to F24
    kKeyF24 = 0x87,
    kKeyNumLock = 0x90,
    kKeyScrollLock = 0x91,
    kKeySemicolon = 0xBA,
    kKeyEquals = 0xBB,
    kKeyComma = 0xBC,
    kKeyMinus = 0xBD,
    kKeyPeriod = 0xBE,
    kKeySlash = 0xBF,
    kKeyGrave = 0xC0,
    kKeyLeftBracket = 0xDB,
    kKeyBackslash = 0xDC,
    kKeyRightBracket = 0xDD,
    kKeyQuote = 0xDE,
    kKeyNonUsBackslash = 0xE2, // the extra key beside left Shift on ISO keyboards
};

// Modifier bits. Key events carry all seven; mouse events carry Shift, Ctrl and Alt, and only the
// right Alt key sets kModRightHand there.
enum KeyModifier : uint32_t {
    kModShift = 1u << 0,
    kModControl = 1u << 1,
    kModAlt = 1u << 2,
    kModCapsLock = 1u << 3,
    kModNumLock = 1u << 4,
    kModScrollLock = 1u << 5,
    kModRightHand = 1u << 6, // a right-hand Shift, Ctrl or Alt is down, with its own bit
};

// Mouse buttons held, after the change an event reports.
enum MouseButton : uint32_t {
    kButtonLeft = 1u << 0,
    kButtonRight = 1u << 1,
    kButtonMiddle = 1u << 2,
    kButtonExtra1 = 1u << 3,
    kButtonExtra2 = 1u << 4,
};

// Translations from SDL's values (scancode, keycode, SDL_Keymod bits, SDL button index), kept in
// plain integers so callers need no SDL header. Letters, digits and punctuation follow the
// character the layout gives the key, as virtual keys do; keys without such a character fall back
// on their position. Keypad keys follow Num Lock as on Windows (keypad 4 is kKeyLeft with it off).
uint32_t KeyCodeFromSdl(int32_t scancode, int32_t keycode, uint32_t sdlModifiers);
uint32_t KeyModifiersFromSdl(uint32_t sdlModifiers);
uint32_t MouseModifiersFromSdl(uint32_t sdlModifiers);
// 0 for a button index outside left, middle, right and the two extra buttons.
uint32_t MouseButtonFromSdl(uint32_t sdlButton);

} // namespace Platform
