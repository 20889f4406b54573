// DDS files made by the tests: a header from a few fields, an optional "DX10" extension and pixel
// bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace DdsTest {

struct Header {
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t depth = 0;
    uint32_t mipCount = 0;
    uint32_t pfFlags = 0x40; // RGB
    uint32_t fourCC = 0;
    uint32_t bits = 32;
    uint32_t masks[4] = {0xff, 0xff00, 0xff0000, 0xff000000};
    uint32_t caps2 = 0;
    bool dx10 = false;
    uint32_t dxgiFormat = 0;
    uint32_t dimension = 3;
    uint32_t misc = 0;
    uint32_t arraySize = 1;
};

constexpr uint32_t FourCC(const char* s)
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

inline void Put(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

inline std::vector<uint8_t> Make(const Header& h, size_t pixelBytes, uint8_t fill = 0x80)
{
    std::vector<uint8_t> out;
    Put(out, FourCC("DDS "));
    Put(out, 124);
    Put(out, h.flags);
    Put(out, h.height);
    Put(out, h.width);
    Put(out, 0);
    Put(out, h.depth);
    Put(out, h.mipCount);
    for (int i = 0; i < 11; ++i) Put(out, 0);
    Put(out, 32);
    Put(out, h.dx10 ? 0x4 : h.pfFlags);
    Put(out, h.dx10 ? FourCC("DX10") : h.fourCC);
    Put(out, h.bits);
    for (uint32_t m : h.masks) Put(out, m);
    Put(out, 0x1000);
    Put(out, h.caps2);
    Put(out, 0);
    Put(out, 0);
    Put(out, 0);
    if (h.dx10) {
        Put(out, h.dxgiFormat);
        Put(out, h.dimension);
        Put(out, h.misc);
        Put(out, h.arraySize);
        Put(out, 0);
    }
    out.insert(out.end(), pixelBytes, fill);
    return out;
}

} // namespace DdsTest
