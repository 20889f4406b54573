// Moving vertex and index data between formats: ConvertVertices rewrites vertices element by
// element (through the per-usage converters, or by copying the source bytes), in chunks through a
// fixed 8 KiB stack buffer; CopyIndices copies 16-bit indices with a base added.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

struct VertexFormat;

// Answers the number of vertices per chunk (8192 / destination size); a count of 0 only reports it.
uint32_t ConvertVertices(const VertexFormat& source, const void* sourceData, const VertexFormat& dest, void* destData,
                         uint32_t count, uint8_t extra);
void CopyIndices(uint16_t* dest, const uint16_t* source, uint32_t count, uint16_t base);

// Bytes of one component of an attribute word's component type (0 for the stepped-over types).
unsigned VertexComponentSize(uint32_t attribute);

} // namespace Vantorium::Render
