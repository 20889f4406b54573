// Viewport: where a render tree is drawn, in pixels: the buffer size, the drawing area, the
// scissor rectangle and flags (0x4 scissor in use; flags & 0x30 of 0x10 or 0x30 turn the area by a
// quarter turn, exchanging width and height). Eleven 32-bit words.
#pragma once

#include "ui/render/core/RectI.h"

#include <cstdint>

namespace Vantorium::Render {

struct Viewport {
    enum : int32_t { Flag_UseScissor = 0x4, Flag_OrientationMask = 0x30 };

    int32_t BufferWidth = 0, BufferHeight = 0;
    int32_t Left = 0, Top = 0, Width = 1, Height = 1;
    int32_t ScissorLeft = 0, ScissorTop = 0, ScissorWidth = 0, ScissorHeight = 0;
    int32_t Flags = 0;

    bool operator==(const Viewport&) const = default;

    // The drawing area clipped to the buffer and, with the scissor flag, to the scissor rectangle
    // (width and height exchanged for a quarter turn when useOrientation). Comparisons are
    // inclusive: an area that only touches gives an empty rectangle and true; one wholly outside
    // gives false and an all-zero rectangle.
    bool ClipToTarget(RectI* out, bool useOrientation) const;
    bool GetClippedRect(RectI* out, bool useOrientation) const { return ClipToTarget(out, useOrientation); }
};

static_assert(sizeof(Viewport) == 44);

} // namespace Vantorium::Render
