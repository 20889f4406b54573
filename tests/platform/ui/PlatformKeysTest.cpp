#include "platform/ui/PlatformKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    uint16_t mod;
    uint32_t expected;
};

constexpr KeyCase kKeyCases[] = {
    {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'A'},
    {"letter with Shift stays upper", SDL_SCANCODE_O, SDLK_o, KMOD_LSHIFT, 'O'},
    {"letter follows the layout (AZERTY A)", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'A'},
    {"non-Latin letter falls back on position", SDL_SCANCODE_F, 0x0430, KMOD_NONE, 'F'},
    {"main digit", SDL_SCANCODE_5, SDLK_5, KMOD_NONE, 0x35},
    {"digit key of a layout without digits", SDL_SCANCODE_5, SDLK_LEFTPAREN, KMOD_NONE, 0x35},
    {"keypad digit with Num Lock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, 0x65},
    {"keypad digit without Num Lock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, Platform::kKeyClear},
    {"keypad 4 without Num Lock", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, Platform::kKeyLeft},
    {"keypad point without Num Lock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE,
     Platform::kKeyDelete},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 0x0D},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 0x0D},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 0x20},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 0x08},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0x1B},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, 0x24},
    {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, 0x23},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, 0x25},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, 0x27},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0x70},
    {"F7", SDL_SCANCODE_F7, SDLK_F7, KMOD_NONE, 0x76},
    {"F24", SDL_SCANCODE_F24, SDLK_F24, KMOD_NONE, 0x87},
    {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_NONE, 188},
    {"period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_NONE, 190},
    {"comma where the layout puts it (AZERTY)", SDL_SCANCODE_M, SDLK_COMMA, KMOD_NONE, 188},
    {"right Shift is Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, 0x10},
    {"right Ctrl is Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, 0x11},
    {"left Alt is Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, 0x12},
    {"no key", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE, 0},
    {"a key without a code", SDL_SCANCODE_MUTE, SDLK_MUTE, KMOD_NONE, 0},
};

TEST(PlatformKeys, TranslatesSdlKeysToVirtualKeyCodes)
{
    for (const KeyCase& c : kKeyCases) {
        EXPECT_EQ(Platform::KeyCodeFromSdl(c.scancode, c.keycode, c.mod), c.expected) << c.what;
    }
}

struct ModifierCase {
    uint16_t mod;
    uint32_t key;
    uint32_t mouse;
};

constexpr uint32_t kShift = Platform::kModShift;
constexpr uint32_t kCtrl = Platform::kModControl;
constexpr uint32_t kAlt = Platform::kModAlt;
constexpr uint32_t kRight = Platform::kModRightHand;

constexpr ModifierCase kModifierCases[] = {
    {KMOD_NONE, 0, 0},
    {KMOD_LSHIFT, kShift, kShift},
    {KMOD_RSHIFT, kShift | kRight, kShift},
    {KMOD_LCTRL, kCtrl, kCtrl},
    {KMOD_RCTRL, kCtrl | kRight, kCtrl},
    {KMOD_LALT, kAlt, kAlt},
    {KMOD_RALT, kAlt | kRight, kAlt | kRight},
    {KMOD_LSHIFT | KMOD_LCTRL | KMOD_LALT, kShift | kCtrl | kAlt, kShift | kCtrl | kAlt},
    {KMOD_CAPS, Platform::kModCapsLock, 0},
    {KMOD_NUM, Platform::kModNumLock, 0},
    {KMOD_SCROLL, Platform::kModScrollLock, 0},
    {KMOD_GUI, 0, 0},
};

TEST(PlatformKeys, ModifierBitsForKeysAndForTheMouse)
{
    for (const ModifierCase& c : kModifierCases) {
        EXPECT_EQ(Platform::KeyModifiersFromSdl(c.mod), c.key) << std::hex << c.mod;
        EXPECT_EQ(Platform::MouseModifiersFromSdl(c.mod), c.mouse) << std::hex << c.mod;
    }
}

TEST(PlatformKeys, MouseButtonBits)
{
    EXPECT_EQ(Platform::MouseButtonFromSdl(SDL_BUTTON_LEFT), Platform::kButtonLeft);
    EXPECT_EQ(Platform::MouseButtonFromSdl(SDL_BUTTON_RIGHT), Platform::kButtonRight);
    EXPECT_EQ(Platform::MouseButtonFromSdl(SDL_BUTTON_MIDDLE), Platform::kButtonMiddle);
    EXPECT_EQ(Platform::MouseButtonFromSdl(SDL_BUTTON_X1), Platform::kButtonExtra1);
    EXPECT_EQ(Platform::MouseButtonFromSdl(SDL_BUTTON_X2), Platform::kButtonExtra2);
    EXPECT_EQ(Platform::MouseButtonFromSdl(0), 0u);
    EXPECT_EQ(Platform::MouseButtonFromSdl(6), 0u);
}

} // namespace
