// One input or window event of the viewer: six 32-bit words, the first the kind. Words 2 to 5
// hold integers or floats by kind (keys: virtual-key code; mouse: buttons, x, y, wheel notches;
// navigation: x, y, z; window: width, height, fullscreen byte, orientation).
#pragma once

#include <cstdint>

namespace Tessarin {

enum ViewerEventKind : int32_t {
    kEventKeyDown = 1,
    kEventKeyUp = 2,
    kEventButtonDown = 3,
    kEventDoubleClick = 4,
    kEventMouseMove = 5,
    kEventButtonUp = 6,
    kEventWheel = 7,
    kEventNavigationBegin = 8,
    kEventNavigationDrag = 9,
    kEventNavigationEnd = 10,
    kEventResizeBegin = 11,
    kEventResize = 12,
    kEventResizeEnd = 13,
};

union ViewerEventWord {
    int32_t i;
    float f;
    uint8_t byte;
};

struct ViewerEvent {
    int32_t kind = 0;
    int32_t modifiers = 0;
    ViewerEventWord word[4] = {}; // words 2 to 5
};
static_assert(sizeof(ViewerEvent) == 24);

// Records by kind.
inline ViewerEvent MakeKeyEvent(int32_t kind, uint32_t key, uint32_t modifiers)
{
    ViewerEvent e;
    e.kind = kind;
    e.modifiers = int32_t(modifiers);
    e.word[0].i = int32_t(key);
    return e;
}

inline ViewerEvent MakeMouseEvent(int32_t kind, uint32_t buttons, uint32_t modifiers, float x, float y,
                                  float notches = 0.0f)
{
    ViewerEvent e;
    e.kind = kind;
    e.modifiers = int32_t(modifiers);
    e.word[0].i = int32_t(buttons);
    e.word[1].f = x;
    e.word[2].f = y;
    e.word[3].f = notches;
    return e;
}

inline ViewerEvent MakeWindowEvent(int32_t kind, int32_t width, int32_t height)
{
    ViewerEvent e;
    e.kind = kind;
    e.word[0].i = width;
    e.word[1].i = height;
    return e;
}

} // namespace Tessarin
