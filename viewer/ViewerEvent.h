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

} // namespace Tessarin
