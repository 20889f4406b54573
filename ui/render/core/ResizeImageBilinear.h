// ResizeImageBilinear: scales an 8-bit-per-channel pixel buffer to another size with bilinear
// filtering in 8.8 fixed point. Format 1: 3-byte pixels; 2: 4-byte pixels; 3: 3-byte source to
// 4-byte destination with alpha 255; 4: 1-byte pixels. Any other format, or a size that is not
// positive, does nothing.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

void ResizeImageBilinear(uint8_t* dest, int64_t destWidth, int64_t destHeight, int64_t destPitch, const uint8_t* source,
                         int64_t sourceWidth, int64_t sourceHeight, int64_t sourcePitch, unsigned format);

} // namespace Vantorium::Render
