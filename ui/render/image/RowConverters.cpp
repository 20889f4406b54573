#include "ui/render/image/RowConverters.h"

#include "ui/render/image/Palette.h"

#include <cstring>

namespace Vantorium::Render {

namespace {

uint64_t Pixels(uint64_t n, unsigned size) { return n ? (n - 1) / size + 1 : 0; }

// A palette index past the palette's colours reads as transparent black rather than past the block.
uint32_t PaletteColor(const Palette* p, uint8_t index)
{
    return p && index < p->GetColorCount() ? p->GetColors()[index] : 0;
}

} // namespace

void CopyBytes(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    if (n) std::memcpy(d, s, n);
}

void SwapRGBA32(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 4); i < c; ++i, d += 4, s += 4) {
        const uint8_t b0 = s[0], b2 = s[2];
        d[0] = b2, d[1] = s[1], d[2] = b0, d[3] = s[3];
    }
}

void ConvertRGBX32ToRGB24(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 4); i < c; ++i, d += 3, s += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2];
}

void ConvertSwapX32ToRGB24(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 4); i < c; ++i, d += 3, s += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0];
}

void ExtractAlpha32(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 4); i < c; ++i, s += 4) d[i] = s[3];
}

void SwapRGB24ToRGBX32(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 3); i < c; ++i, d += 4, s += 3) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
}

void RGB24ToRGBX32(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 3); i < c; ++i, d += 4, s += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
}

void GrayFromRGB24(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 3); i < c; ++i, s += 3) d[i] = uint8_t((s[0] + s[1] + s[2]) / 3);
}

void SwapRGB24(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 3); i < c; ++i, d += 3, s += 3) {
        const uint8_t b0 = s[0], b2 = s[2];
        d[0] = b2, d[1] = s[1], d[2] = b0;
    }
}

void WhiteFromAlpha8(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0; i < n; ++i, d += 4) d[0] = d[1] = d[2] = 255, d[3] = s[i];
}

void GrayRGBFromAlpha8(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0; i < n; ++i, d += 3) d[0] = d[1] = d[2] = s[i];
}

// Palette colours are stored B, G, R, A: 0xAARRGGBB read as a little-endian word.
void PaletteToBGRA(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*)
{
    for (uint64_t i = 0; i < n; ++i, d += 4) {
        const uint32_t c = PaletteColor(p, s[i]);
        d[0] = uint8_t(c), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c >> 16), d[3] = uint8_t(c >> 24);
    }
}

void PaletteToRGBA(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*)
{
    for (uint64_t i = 0; i < n; ++i, d += 4) {
        const uint32_t c = PaletteColor(p, s[i]);
        d[0] = uint8_t(c >> 16), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c), d[3] = uint8_t(c >> 24);
    }
}

void PaletteToBGR(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*)
{
    for (uint64_t i = 0; i < n; ++i, d += 3) {
        const uint32_t c = PaletteColor(p, s[i]);
        d[0] = uint8_t(c), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c >> 16);
    }
}

void PaletteToRGB(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*)
{
    for (uint64_t i = 0; i < n; ++i, d += 3) {
        const uint32_t c = PaletteColor(p, s[i]);
        d[0] = uint8_t(c >> 16), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c);
    }
}

void PaletteToAlpha8(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*)
{
    const bool alpha = p && p->HasAlpha();
    for (uint64_t i = 0; i < n; ++i) {
        const uint32_t c = PaletteColor(p, s[i]);
        d[i] = alpha ? uint8_t(c >> 24) : uint8_t(((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) / 3);
    }
}

void RGBX32ToRGB24ByDest(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*)
{
    for (uint64_t i = 0, c = Pixels(n, 3); i < c; ++i, d += 3, s += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2];
}

namespace {

struct ConverterRow {
    uint32_t Source, Dest;
    RowCopyFunc Func;
};

constexpr ConverterRow ConverterTable[] = {
    {1, 2, SwapRGBA32},
    {1, 3, ConvertRGBX32ToRGB24},
    {1, 4, ConvertSwapX32ToRGB24},
    {1, 9, ExtractAlpha32},
    {2, 1, SwapRGBA32},
    {2, 4, ConvertRGBX32ToRGB24},
    {2, 3, ConvertSwapX32ToRGB24},
    {2, 9, ExtractAlpha32},
    {3, 2, SwapRGB24ToRGBX32},
    {3, 1, RGB24ToRGBX32},
    {3, 9, GrayFromRGB24},
    {3, 4, SwapRGB24},
    {4, 2, RGB24ToRGBX32},
    {4, 1, SwapRGB24ToRGBX32},
    {4, 9, GrayFromRGB24},
    {4, 3, SwapRGB24},
    {9, 2, WhiteFromAlpha8},
    {9, 1, WhiteFromAlpha8},
    {9, 4, GrayRGBFromAlpha8},
    {9, 3, GrayRGBFromAlpha8},
    {100, 2, PaletteToBGRA},
    {100, 1, PaletteToRGBA},
    {100, 4, PaletteToBGR},
    {100, 3, PaletteToRGB},
    {100, 9, PaletteToAlpha8},
};

} // namespace

RowCopyFunc GetRowConverter(uint32_t destFormat, uint32_t sourceFormat)
{
    if (destFormat == sourceFormat) return CopyBytes;
    for (const ConverterRow& row : ConverterTable)
        if (row.Source == sourceFormat && row.Dest == destFormat) return row.Func;
    return nullptr;
}

unsigned GetResizeKind(uint32_t format)
{
    switch (format) {
    case 1: case 2: return 2;
    case 3: case 4: return 1;
    case 9: return 4;
    default: return 0;
    }
}

} // namespace Vantorium::Render
