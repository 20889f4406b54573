// TextVertexFormats: the vertex layouts of text meshes: textured quads with or without a vertex
// colour, tessellated shapes with colour and edge factors, and bare 16-bit positions for masks.
#pragma once

#include "ui/render/core/VertexOutput.h"

#include <cstdint>

namespace Vantorium::Render {

struct TextVertexXYUV {
    float x, y, u, v;
};
struct TextVertexXYColorUV {
    float x, y;
    uint32_t Color;
    float u, v;
};
struct TextVertexXY16ColorFactors {
    int16_t x, y;
    uint32_t Color;
    uint8_t Factors[2];
    uint8_t Pad[2];
};
struct TextVertexXY16 {
    int16_t x, y;
};
static_assert(sizeof(TextVertexXYUV) == 16 && sizeof(TextVertexXYColorUV) == 20);
static_assert(sizeof(TextVertexXY16ColorFactors) == 12 && sizeof(TextVertexXY16) == 4);

extern VertexFormat VertexXYUV;
extern VertexFormat VertexXYColorUV;
extern VertexFormat VertexXY16ColorFactors;
extern VertexFormat VertexXY16;

} // namespace Vantorium::Render
