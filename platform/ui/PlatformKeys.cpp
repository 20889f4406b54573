#include "platform/ui/PlatformKeys.h"

#include <SDL.h>

namespace Platform {
namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    uint32_t key;
};

// Keys by position, in virtual-key order. Letters, digits and punctuation are here for layouts
// whose characters are not Latin (their keys then act as on a US keyboard).
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, kKeyBackspace},
    {SDL_SCANCODE_TAB, kKeyTab},
    {SDL_SCANCODE_CLEAR, kKeyClear},
    {SDL_SCANCODE_RETURN, kKeyEnter},
    {SDL_SCANCODE_RETURN2, kKeyEnter},
    {SDL_SCANCODE_KP_ENTER, kKeyEnter},
    {SDL_SCANCODE_LSHIFT, kKeyShift},
    {SDL_SCANCODE_RSHIFT, kKeyShift},
    {SDL_SCANCODE_LCTRL, kKeyControl},
    {SDL_SCANCODE_RCTRL, kKeyControl},
    {SDL_SCANCODE_LALT, kKeyAlt},
    {SDL_SCANCODE_RALT, kKeyAlt},
    {SDL_SCANCODE_PAUSE, kKeyPause},
    {SDL_SCANCODE_CAPSLOCK, kKeyCapsLock},
    {SDL_SCANCODE_ESCAPE, kKeyEscape},
    {SDL_SCANCODE_SPACE, kKeySpace},
    {SDL_SCANCODE_PAGEUP, kKeyPageUp},
    {SDL_SCANCODE_PAGEDOWN, kKeyPageDown},
    {SDL_SCANCODE_END, kKeyEnd},
    {SDL_SCANCODE_HOME, kKeyHome},
    {SDL_SCANCODE_LEFT, kKeyLeft},
    {SDL_SCANCODE_UP, kKeyUp},
    {SDL_SCANCODE_RIGHT, kKeyRight},
    {SDL_SCANCODE_DOWN, kKeyDown},
    {SDL_SCANCODE_PRINTSCREEN, kKeyPrintScreen},
    {SDL_SCANCODE_INSERT, kKeyInsert},
    {SDL_SCANCODE_DELETE, kKeyDelete},
    {SDL_SCANCODE_0, kKey0},
    {SDL_SCANCODE_1, kKey0 + 1},
    {SDL_SCANCODE_2, kKey0 + 2},
    {SDL_SCANCODE_3, kKey0 + 3},
    {SDL_SCANCODE_4, kKey0 + 4},
    {SDL_SCANCODE_5, kKey0 + 5},
    {SDL_SCANCODE_6, kKey0 + 6},
    {SDL_SCANCODE_7, kKey0 + 7},
    {SDL_SCANCODE_8, kKey0 + 8},
    {SDL_SCANCODE_9, kKey0 + 9},
    {SDL_SCANCODE_A, kKeyA},
    {SDL_SCANCODE_B, kKeyA + 1},
    {SDL_SCANCODE_C, kKeyA + 2},
    {SDL_SCANCODE_D, kKeyA + 3},
    {SDL_SCANCODE_E, kKeyA + 4},
    {SDL_SCANCODE_F, kKeyA + 5},
    {SDL_SCANCODE_G, kKeyA + 6},
    {SDL_SCANCODE_H, kKeyA + 7},
    {SDL_SCANCODE_I, kKeyA + 8},
    {SDL_SCANCODE_J, kKeyA + 9},
    {SDL_SCANCODE_K, kKeyA + 10},
    {SDL_SCANCODE_L, kKeyA + 11},
    {SDL_SCANCODE_M, kKeyA + 12},
    {SDL_SCANCODE_N, kKeyA + 13},
    {SDL_SCANCODE_O, kKeyA + 14},
    {SDL_SCANCODE_P, kKeyA + 15},
    {SDL_SCANCODE_Q, kKeyA + 16},
    {SDL_SCANCODE_R, kKeyA + 17},
    {SDL_SCANCODE_S, kKeyA + 18},
    {SDL_SCANCODE_T, kKeyA + 19},
    {SDL_SCANCODE_U, kKeyA + 20},
    {SDL_SCANCODE_V, kKeyA + 21},
    {SDL_SCANCODE_W, kKeyA + 22},
    {SDL_SCANCODE_X, kKeyA + 23},
    {SDL_SCANCODE_Y, kKeyA + 24},
    {SDL_SCANCODE_Z, kKeyZ},
    {SDL_SCANCODE_LGUI, kKeyLeftSystem},
    {SDL_SCANCODE_RGUI, kKeyRightSystem},
    {SDL_SCANCODE_APPLICATION, kKeyApplication},
    {SDL_SCANCODE_KP_MULTIPLY, kKeyPadMultiply},
    {SDL_SCANCODE_KP_PLUS, kKeyPadAdd},
    {SDL_SCANCODE_KP_MINUS, kKeyPadSubtract},
    {SDL_SCANCODE_KP_DIVIDE, kKeyPadDivide},
    {SDL_SCANCODE_F1, kKeyF1},
    {SDL_SCANCODE_F2, kKeyF1 + 1},
    {SDL_SCANCODE_F3, kKeyF1 + 2},
    {SDL_SCANCODE_F4, kKeyF1 + 3},
    {SDL_SCANCODE_F5, kKeyF1 + 4},
    {SDL_SCANCODE_F6, kKeyF1 + 5},
    {SDL_SCANCODE_F7, kKeyF1 + 6},
    {SDL_SCANCODE_F8, kKeyF1 + 7},
    {SDL_SCANCODE_F9, kKeyF1 + 8},
    {SDL_SCANCODE_F10, kKeyF1 + 9},
    {SDL_SCANCODE_F11, kKeyF1 + 10},
    {SDL_SCANCODE_F12, kKeyF1 + 11},
    {SDL_SCANCODE_F13, kKeyF1 + 12},
    {SDL_SCANCODE_F14, kKeyF1 + 13},
    {SDL_SCANCODE_F15, kKeyF1 + 14},
    {SDL_SCANCODE_F16, kKeyF1 + 15},
    {SDL_SCANCODE_F17, kKeyF1 + 16},
    {SDL_SCANCODE_F18, kKeyF1 + 17},
    {SDL_SCANCODE_F19, kKeyF1 + 18},
    {SDL_SCANCODE_F20, kKeyF1 + 19},
    {SDL_SCANCODE_F21, kKeyF1 + 20},
    {SDL_SCANCODE_F22, kKeyF1 + 21},
    {SDL_SCANCODE_F23, kKeyF1 + 22},
    {SDL_SCANCODE_F24, kKeyF24},
    {SDL_SCANCODE_NUMLOCKCLEAR, kKeyNumLock},
    {SDL_SCANCODE_SCROLLLOCK, kKeyScrollLock},
    {SDL_SCANCODE_SEMICOLON, kKeySemicolon},
    {SDL_SCANCODE_EQUALS, kKeyEquals},
    {SDL_SCANCODE_COMMA, kKeyComma},
    {SDL_SCANCODE_MINUS, kKeyMinus},
    {SDL_SCANCODE_PERIOD, kKeyPeriod},
    {SDL_SCANCODE_SLASH, kKeySlash},
    {SDL_SCANCODE_GRAVE, kKeyGrave},
    {SDL_SCANCODE_LEFTBRACKET, kKeyLeftBracket},
    {SDL_SCANCODE_BACKSLASH, kKeyBackslash},
    {SDL_SCANCODE_NONUSHASH, kKeyBackslash},
    {SDL_SCANCODE_RIGHTBRACKET, kKeyRightBracket},
    {SDL_SCANCODE_APOSTROPHE, kKeyQuote},
    {SDL_SCANCODE_NONUSBACKSLASH, kKeyNonUsBackslash},
};

struct CharacterKey {
    char character;
    uint32_t key;
};

// Punctuation by the character the layout puts on the key (letters and digits are ranges).
constexpr CharacterKey kCharacterKeys[] = {
    {';', kKeySemicolon}, {'=', kKeyEquals},       {',', kKeyComma},
    {'-', kKeyMinus},     {'.', kKeyPeriod},       {'/', kKeySlash},
    {'`', kKeyGrave},     {'[', kKeyLeftBracket},  {'\\', kKeyBackslash},
    {']', kKeyRightBracket}, {'\'', kKeyQuote},
};

struct KeypadKey {
    SDL_Scancode scancode;
    uint32_t withNumLock;
    uint32_t withoutNumLock;
};

constexpr KeypadKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_0, kKeyPad0, kKeyInsert},
    {SDL_SCANCODE_KP_1, kKeyPad0 + 1, kKeyEnd},
    {SDL_SCANCODE_KP_2, kKeyPad0 + 2, kKeyDown},
    {SDL_SCANCODE_KP_3, kKeyPad0 + 3, kKeyPageDown},
    {SDL_SCANCODE_KP_4, kKeyPad0 + 4, kKeyLeft},
    {SDL_SCANCODE_KP_5, kKeyPad0 + 5, kKeyClear},
    {SDL_SCANCODE_KP_6, kKeyPad0 + 6, kKeyRight},
    {SDL_SCANCODE_KP_7, kKeyPad0 + 7, kKeyHome},
    {SDL_SCANCODE_KP_8, kKeyPad0 + 8, kKeyUp},
    {SDL_SCANCODE_KP_9, kKeyPad9, kKeyPageUp},
    {SDL_SCANCODE_KP_PERIOD, kKeyPadDecimal, kKeyDelete},
};

} // namespace

uint32_t KeyCodeFromSdl(int32_t scancode, int32_t keycode, uint32_t sdlModifiers)
{
    for (const KeypadKey& entry : kKeypadKeys) {
        if (entry.scancode == scancode) {
            return (sdlModifiers & KMOD_NUM) ? entry.withNumLock : entry.withoutNumLock;
        }
    }
    if (keycode >= 'a' && keycode <= 'z') return kKeyA + uint32_t(keycode - 'a');
    if (keycode >= '0' && keycode <= '9') return kKey0 + uint32_t(keycode - '0');
    for (const CharacterKey& entry : kCharacterKeys) {
        if (entry.character == keycode) return entry.key;
    }
    for (const ScancodeKey& entry : kScancodeKeys) {
        if (entry.scancode == scancode) return entry.key;
    }
    return kKeyNone;
}

uint32_t KeyModifiersFromSdl(uint32_t sdlModifiers)
{
    uint32_t bits = 0;
    if (sdlModifiers & KMOD_SHIFT) bits |= kModShift;
    if (sdlModifiers & KMOD_CTRL) bits |= kModControl;
    if (sdlModifiers & KMOD_ALT) bits |= kModAlt;
    if (sdlModifiers & KMOD_CAPS) bits |= kModCapsLock;
    if (sdlModifiers & KMOD_NUM) bits |= kModNumLock;
    if (sdlModifiers & KMOD_SCROLL) bits |= kModScrollLock;
    if (sdlModifiers & (KMOD_RSHIFT | KMOD_RCTRL | KMOD_RALT)) bits |= kModRightHand;
    return bits;
}

uint32_t MouseModifiersFromSdl(uint32_t sdlModifiers)
{
    uint32_t bits = 0;
    if (sdlModifiers & KMOD_SHIFT) bits |= kModShift;
    if (sdlModifiers & KMOD_CTRL) bits |= kModControl;
    if (sdlModifiers & KMOD_ALT) bits |= kModAlt;
    if (sdlModifiers & KMOD_RALT) bits |= kModRightHand;
    return bits;
}

uint32_t MouseButtonFromSdl(uint32_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kButtonLeft;
    case SDL_BUTTON_RIGHT: return kButtonRight;
    case SDL_BUTTON_MIDDLE: return kButtonMiddle;
    case SDL_BUTTON_X1: return kButtonExtra1;
    case SDL_BUTTON_X2: return kButtonExtra2;
    default: return 0;
    }
}

} // namespace Platform
