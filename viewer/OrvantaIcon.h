// The program's window icon, drawn at start-up instead of shipped as an image file: a cube seen
// from above a corner, its three visible faces lit differently, on a transparent ground.
#pragma once

#include <cstdint>

namespace Tessarin {

constexpr int kOrvantaIconSize = 64;

// Fills size x size RGBA pixels (rows top to bottom, size * size * 4 bytes). Edges are
// anti-aliased by sampling each pixel 4 x 4 times.
void DrawOrvantaIcon(uint8_t* rgba, int size);

} // namespace Tessarin
