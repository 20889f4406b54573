// Filter records as a PlaceObject3 filter list holds them, for tests that write movies as tags.
#pragma once

#include "tests/ui/player/SwfWriter.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace SwfTest {

// Filter records as a PlaceObject3 list holds them (sizes and angles in 16.16 fixed point, pixels
// and radians; strengths in 8.8).
inline Bytes Fixed(double v)
{
    BitWriter b;
    b.U32(uint32_t(int32_t(std::lround(v * 65536))));
    return b.Data;
}
inline Bytes DropShadow(uint32_t argb, double blur, double angle, double distance, uint8_t flags = 0x21,
                 double strength = 1)
{
    BitWriter b;
    b.U8(0);
    b.Rgba(argb);
    for (double v : {blur, blur, angle, distance}) b.Append(Fixed(v));
    b.U16(uint32_t(strength * 256));
    b.U8(flags); // composite source, one pass
    return b.Data;
}
inline Bytes Blur(double sizeX, double sizeY, uint8_t passes)
{
    BitWriter b;
    b.U8(1);
    b.Append(Fixed(sizeX));
    b.Append(Fixed(sizeY));
    b.U8(uint32_t(passes) << 3);
    return b.Data;
}
inline Bytes Blur(double size, uint8_t passes) { return Blur(size, size, passes); }
inline Bytes Glow(uint32_t argb, double blur, double strength, uint8_t flags = 0x21)
{
    BitWriter b;
    b.U8(2);
    b.Rgba(argb);
    b.Append(Fixed(blur));
    b.Append(Fixed(blur));
    b.U16(uint32_t(strength * 256));
    b.U8(flags);
    return b.Data;
}
inline Bytes Bevel(uint32_t shadow, uint32_t highlight, double blur, double angle, double distance, uint8_t flags = 0xA1,
                   double strength = 1)
{
    BitWriter b;
    b.U8(3);
    b.Rgba(shadow);
    b.Rgba(highlight);
    for (double v : {blur, blur, angle, distance}) b.Append(Fixed(v));
    b.U16(uint32_t(strength * 256));
    b.U8(flags); // 0xA1: inner, composite source, one pass
    return b.Data;
}
// A gradient glow (kind 4) or gradient bevel (kind 7): its stops as (ratio, ARGB); the flag byte
// 0x80 inner, 0x40 knockout, 0x20 composite source, 0x10 on top (the full type), then the passes.
using Stops = std::vector<std::pair<uint8_t, uint32_t>>;
inline Bytes GradientFilter(uint8_t kind, const Stops& stops, double blur, double angle, double distance, double strength,
                     uint8_t flags)
{
    BitWriter b;
    b.U8(kind);
    b.U8(uint32_t(stops.size()));
    for (const auto& s : stops) b.Rgba(s.second);
    for (const auto& s : stops) b.U8(s.first);
    for (double v : {blur, blur, angle, distance}) b.Append(Fixed(v));
    b.U16(uint32_t(strength * 256));
    b.U8(flags);
    return b.Data;
}
inline Bytes GradientGlow(const std::vector<uint32_t>& colours, double blur, double strength)
{
    Stops stops;
    for (size_t i = 0; i < colours.size(); ++i) stops.emplace_back(uint8_t(i * 255 / (colours.size() - 1)), colours[i]);
    return GradientFilter(4, stops, blur, 0, 0, strength, 0x21);
}
inline Bytes ColorMatrix(const float (&m)[20])
{
    BitWriter b;
    b.U8(6);
    for (float v : m) b.U32(std::bit_cast<uint32_t>(v));
    return b.Data;
}
// A kernel of x columns by y rows (row by row); flags 1 keep alpha, 2 clamp at the edges.
inline Bytes Convolution(uint8_t x, uint8_t y, const std::vector<float>& kernel, float divisor = 1, float bias = 0,
                  uint32_t outside = 0, uint8_t flags = 0)
{
    BitWriter b;
    b.U8(5);
    b.U8(x);
    b.U8(y);
    b.U32(std::bit_cast<uint32_t>(divisor));
    b.U32(std::bit_cast<uint32_t>(bias));
    for (float v : kernel) b.U32(std::bit_cast<uint32_t>(v));
    b.Rgba(outside);
    b.U8(flags);
    return b.Data;
}
inline Bytes FilterList(const std::vector<Bytes>& filters)
{
    BitWriter b;
    b.U8(uint32_t(filters.size()));
    for (const Bytes& f : filters) b.Append(f);
    return b.Data;
}

} // namespace SwfTest
