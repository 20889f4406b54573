// Vertex element converters: entries of the per-usage conversion lists that the vertex
// conversion reads when vertex data changes format. An entry applies when the destination
// element's code masked equals the target code and the source code is equal too, or when the
// destination code has bit 16 set. Lists end with a zero entry.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

// count vertices, each element at its offset inside vertices of the given strides; constant is
// the byte that the constant-writing converter stores.
using VertexElementConverter = void (*)(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride,
                                        uint32_t count, uint8_t constant);

struct VertexConversionEntry {
    uint32_t SourceCode;
    uint32_t TargetCode;
    uint32_t Mask;
    VertexElementConverter Convert;
};

// Five converters and the closing zero entry.
extern const VertexConversionEntry kVertexConversions[6];

// The first entry of list that applies to a source element and a destination element, or null.
const VertexConversionEntry* FindVertexConversion(const VertexConversionEntry* list, uint32_t sourceCode,
                                                  uint32_t destCode);

} // namespace Vantorium::Render
