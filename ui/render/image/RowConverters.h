// Row converters between the 8-bit-per-channel formats, all of the row-copy form (destination,
// source, source byte count, palette, argument). A converter of n-byte pixels handles
// (count - 1) / n + 1 pixels, and nothing for a count of 0.
#pragma once

#include "ui/render/image/ImagePlane.h"

#include <cstdint>

namespace Vantorium::Render {

void CopyBytes(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void SwapRGBA32(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void ConvertRGBX32ToRGB24(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void ConvertSwapX32ToRGB24(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void ExtractAlpha32(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void SwapRGB24ToRGBX32(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void RGB24ToRGBX32(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void GrayFromRGB24(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void SwapRGB24(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void WhiteFromAlpha8(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void GrayRGBFromAlpha8(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);
void PaletteToBGRA(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*);
void PaletteToRGBA(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*);
void PaletteToBGR(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*);
void PaletteToRGB(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*);
void PaletteToAlpha8(uint8_t* d, const uint8_t* s, uint64_t n, const Palette* p, void*);
// Counted by destination bytes in 3-byte steps: b0, b1, b2 of each 4-byte source pixel.
void RGBX32ToRGB24ByDest(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*);

// CopyBytes for equal formats, else the table's converter for the pair, else null.
RowCopyFunc GetRowConverter(uint32_t destFormat, uint32_t sourceFormat);
// Kind for ResizeImageBilinear: 2 for formats 1 and 2, 1 for 3 and 4, 4 for 9, else 0.
unsigned GetResizeKind(uint32_t format);

} // namespace Vantorium::Render
