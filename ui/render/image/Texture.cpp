#include "ui/render/image/Texture.h"

namespace Vantorium::Render {

unsigned GetImageFormatBitsPerPixel(uint32_t format)
{
    switch (format & 0xFFF) {
    case 1: case 2: case 51: case 52: case 53: return 32;
    case 3: case 4: return 24;
    case 50: return 16;
    case 9: case 100: case 200: case 201: return 8;
    case 54: case 55: case 58: return 4;
    case 56: case 57: return 2;
    default: return 0;
    }
}

} // namespace Vantorium::Render
