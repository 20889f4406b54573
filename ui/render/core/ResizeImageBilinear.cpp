#include "ui/render/core/ResizeImageBilinear.h"

#include "ui/kernel/MemoryHeap.h"

namespace Vantorium::Render {

namespace {

// Source positions in 1/256 pixel for each destination step, the 256 x s / d step spread
// exactly over the steps with an error term.
struct Stepper {
    int64_t Position, Q, R, D, Error;
    Stepper(int64_t s, int64_t d)
    {
        const int64_t total = s * 256;
        Q = total / d;
        R = total - Q * d;
        if (R == 0) { // keep 0 < r <= d
            Q -= 1;
            R = d;
        }
        D = d;
        Error = R - d;
        Position = s * 128 / d - 128;
    }
    void Next()
    {
        if (Error + R > 0) {
            Position += Q + 1;
            Error += R - D;
        } else {
            Position += Q;
            Error += R;
        }
    }
};

} // namespace

void ResizeImageBilinear(uint8_t* dest, int64_t destWidth, int64_t destHeight, int64_t destPitch, const uint8_t* source,
                         int64_t sourceWidth, int64_t sourceHeight, int64_t sourcePitch, unsigned format)
{
    if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    unsigned sBpp, dBpp, channels;
    switch (format) {
    case 1: sBpp = 3, dBpp = 3, channels = 3; break;
    case 2: sBpp = 4, dBpp = 4, channels = 4; break;
    case 3: sBpp = 3, dBpp = 4, channels = 3; break;
    case 4: sBpp = 1, dBpp = 1, channels = 1; break;
    default: return;
    }
    const AllocLabel label(3);
    auto* columns = static_cast<int32_t*>(GlobalHeap->Alloc(uint64_t(destWidth) * sizeof(int32_t), &label));
    if (!columns) return;
    Stepper sx(sourceWidth, destWidth);
    for (int64_t x = 0; x < destWidth; ++x, sx.Next()) columns[x] = int32_t(sx.Position);

    const int64_t lastColumn = sourceWidth - 1;
    Stepper sy(sourceHeight, destHeight);
    for (int64_t row = 0; row < destHeight; ++row, sy.Next()) {
        const int64_t y = sy.Position;
        const int64_t r0 = y < 0 ? 0 : (y >> 8 < sourceHeight ? y >> 8 : sourceHeight - 1);
        const int64_t r1 = r0 + 1 < sourceHeight ? r0 + 1 : sourceHeight - 1;
        const uint32_t fy = uint32_t(y & 255);
        const uint8_t* row0 = source + r0 * sourcePitch;
        const uint8_t* row1 = source + r1 * sourcePitch;
        uint8_t* out = dest + row * destPitch;
        for (int64_t col = 0; col < destWidth; ++col, out += dBpp) {
            const int32_t x = columns[col];
            const uint32_t fx = uint32_t(x & 255);
            int64_t c0, c1;
            if (x < 0)
                c0 = c1 = 0;
            else if ((x >> 8) < lastColumn)
                c0 = x >> 8, c1 = c0 + 1;
            else
                c0 = c1 = lastColumn;
            for (unsigned c = 0; c < channels; ++c) {
                const uint32_t p00 = row0[c0 * sBpp + c], p01 = row0[c1 * sBpp + c];
                const uint32_t p10 = row1[c0 * sBpp + c], p11 = row1[c1 * sBpp + c];
                const uint64_t v = uint64_t(256 - fx) * (256 - fy) * p00 + uint64_t(fx) * (256 - fy) * p01 +
                                   uint64_t(256 - fx) * fy * p10 + uint64_t(fx) * fy * p11 + 32768;
                out[c] = uint8_t(v >> 16);
            }
            if (format == 3) out[3] = 255;
        }
    }
    GlobalHeap->Free(columns);
}

} // namespace Vantorium::Render
