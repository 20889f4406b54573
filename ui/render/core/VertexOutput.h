// Vertex formats and the vertex output: a mesh generator describes its meshes (one fill
// description each), then hands over vertices and 16-bit indices per description; the output
// decides where they go (staging, the mesh cache, a complex mesh's fills).
#pragma once

#include "ui/render/core/Matrix2x4.h"

#include <cstdint>

namespace Vantorium::Render {

class SystemVertexFormat;

// Attribute word: bits 0-3 component count, 4-7 component type (1, 2 one byte; 3, 4 two bytes;
// 5 four bytes; 6 float; 7, 8 skipped), 8-11 usage (1 position, 2 colour, 4 batch index),
// 12-15 usage index, bit 16 convert from any source element of the usage.
struct VertexElement {
    uint32_t Offset;
    uint32_t Attribute; // 0 ends a list
};

struct VertexFormat {
    uint32_t Size;
    const VertexElement* Elements;
    SystemVertexFormat* pSystemFormat; // the back end's compiled form, made on first use
};

// The packed vertex of shape layers: position in 16-bit integers mapped back by the layer's
// vertex matrix, colour 0xAARRGGBB, the two factor bytes (alpha, texture factor).
struct ShapeVertex {
    int16_t x, y;
    uint32_t Color;
    uint8_t Factors[2];
    uint8_t Pad[2];
};
static_assert(sizeof(ShapeVertex) == 12);

inline constexpr VertexElement kShapeVertexElements[] = {
    {0, 0x0132}, {4, 0x0214}, {8, 0x1212}, {0, 0}};
// Image layers under a Scale9 grid: x, y, u, v as floats.
inline constexpr VertexElement kShapeTexturedVertexElements[] = {{0, 0x0162}, {8, 0x1162}, {0, 0}};

extern VertexFormat ShapeVertexFormat;
extern VertexFormat ShapeTexturedVertexFormat;

struct VertexOutputFill {
    uint32_t VertexCount = 0;
    uint32_t IndexCount = 0;
    const VertexFormat* pFormat = nullptr;
    uint32_t FillIndex0 = 0;
    uint32_t FillIndex1 = 0;
    uint32_t FillCountCode = 1; // 3 when the mesh's first style is complex
    uint32_t MeshIndex = 0;
};

class VertexOutput {
public:
    virtual ~VertexOutput() = default;
    // False refuses the whole mesh.
    virtual bool BeginOutput(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& vertexMatrix) = 0;
    virtual void EndOutput() = 0;
    virtual void SetVertices(uint32_t fill, uint32_t start, const void* vertices, uint32_t count) = 0;
    virtual void SetIndices(uint32_t fill, uint32_t start, const uint16_t* indices, uint32_t count) = 0;
};

// The mesh of a layer with nothing to draw: one zero vertex of the format (`zeroVertex`) and one
// degenerate triangle, so the key still gets a mesh and is not built again. False when the output
// refuses it.
bool WriteEmptyLayerMesh(VertexOutput* output, const VertexFormat* format, const void* zeroVertex);

} // namespace Vantorium::Render
