#include "sdk/object/QelHalfFloat.h"

#include <bit>
#include <cmath>

uint16_t QelHalfFloat::FromFloat(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    const uint32_t mantissa = bits & 0x7FFFFFu;

    if (exponent >= 143) {
        // 65536 and above, infinities and NaNs: no rounding down to 65504 here.
        const bool nan = exponent == 255 && mantissa != 0;
        return uint16_t(sign | 0x7C00u | (nan ? 0x3FFu : 0u));
    }
    if (exponent >= 113) return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
    // Half denormal: the significand with its leading bit, truncated.
    const uint32_t shift = 126 - exponent;
    if (shift >= 24) return sign;
    return uint16_t(sign | ((mantissa | 0x800000u) >> shift));
}

float QelHalfFloat::ToFloat(uint16_t bits)
{
    const uint32_t sign = uint32_t(bits & 0x8000u) << 16;
    const uint32_t exponent = (bits >> 10) & 0x1Fu;
    const uint32_t mantissa = bits & 0x3FFu;

    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | (mantissa ? 0x7FFFFFu : 0u));
    if (exponent > 0) return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
    if (mantissa == 0) return std::bit_cast<float>(sign);
    const float magnitude = std::ldexp(float(mantissa), -24);
    return sign ? -magnitude : magnitude;
}
