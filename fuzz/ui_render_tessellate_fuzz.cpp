// Bytes -> paths for the fill tessellator -> Tessellate. Whatever the input (NaN, infinite and
// huge coordinates, styles past the limit, closes, fill rules 0-2, anti-aliasing widths), every
// triangle index must lie inside its mesh and the counts must stay within the budget.
//   byte 0: fill rule (mod 3); byte 1: anti-aliasing width in eighths; then commands:
//   0 point (two int16: 0x7FFF NaN, 0x7FFE +inf, 0x7FFD 1e30, otherwise value / 4),
//   1 close, 2 end the path (two styles of one byte each; 0xFF means 0x10000, past the limit),
//   3 end the path with the first style complex.
#include "UiKernelFuzz.h"

#include "ui/kernel/LinearHeap.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/shapes/Tessellator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

float Coordinate(const uint8_t* p)
{
    const int16_t v = int16_t(p[0] | p[1] << 8);
    if (v == 0x7FFF) return NAN;
    if (v == 0x7FFE) return INFINITY;
    if (v == 0x7FFD) return 1e30f;
    return v / 4.0f;
}

uint32_t Style(uint8_t b) { return b == 0xFF ? 0x10000u : b % 8; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096) return 0;
    StartUiKernelOnce();
    using namespace Vantorium::Render;
    Vantorium::LinearHeap work(Vantorium::GlobalHeap), result(Vantorium::GlobalHeap);
    Tessellator tess(&work, &result);
    tess.SetFillRule(data[0] % 3);
    tess.SetEdgeAAWidth(data[1] / 8.0f);
    tess.SetToleranceParams(ToleranceParams());
    for (size_t at = 2; at < size;) {
        const uint8_t op = data[at++] % 4;
        if (op == 0 && at + 4 <= size) {
            tess.AddVertex(Coordinate(data + at), Coordinate(data + at + 2));
            at += 4;
        } else if (op == 1) {
            tess.ClosePath();
        } else if (op >= 2 && at + 2 <= size) {
            tess.FinalizePath(Style(data[at]), Style(data[at + 1]), op == 3, false);
            at += 2;
        } else {
            break;
        }
    }
    tess.Tessellate(data[0] & 0x80);
    const uint32_t meshes = tess.GetMeshCount();
    if (meshes == 0 || tess.GetVertexCount() > Tessellator::kMaxResultVertices) std::abort();
    std::vector<uint16_t> indices;
    uint64_t inMeshes = 0;
    for (uint32_t m = 0; m < meshes; ++m) {
        const uint32_t count = tess.GetMeshVertexCount(m);
        inMeshes += count;
        const uint32_t triangles = tess.GetMeshTriangleCount(m);
        indices.assign(size_t(triangles) * 3, 0);
        tess.GetTrianglesI16(m, indices.data(), 0, triangles);
        // With a split the indices are mesh-local; an unsplit mesh past 65535 vertices wraps.
        if (count <= 0xFFFF)
            for (uint16_t i : indices)
                if (i >= count) std::abort();
    }
    if (inMeshes > tess.GetVertexCount()) std::abort();
    return 0;
}
