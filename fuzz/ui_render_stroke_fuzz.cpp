// Bytes -> one line style through the stroke sorter (chaining, dashes, pixel snapping) and into
// the stroker with the tessellator, the soft-edged stroker and the hairliner. Whatever the input
// (NaN, infinite and huge coordinates and widths, hostile miter limits, tolerances and dash
// patterns), every triangle index must name a vertex of its mesh and the output must stay bounded.
//   byte 0: bits 0-1 generator (0 stroker, 1 soft-edged, 2 hairliner, 3 all three), bit 2 dashes,
//           bit 3 pixel snapping, bit 4 closes
//   byte 1: join (bits 0-1), start cap (bits 2-3), end cap (bits 4-5)
//   byte 2: half width, byte 3: miter limit, byte 4: arc tolerance (0xFF NaN, 0xFE inf, 0xFD 1e30,
//           otherwise value / 8), byte 5: dash count (up to 19, past the pattern's room), byte 6:
//           dash phase; then the dash lengths (one int16 each), then commands:
//   0 point (two int16: 0x7FFF NaN, 0x7FFE +inf, 0x7FFD 1e30, otherwise value / 4), 1 quad,
//   2 cubic, 3 end the path.
#include "UiKernelFuzz.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/shapes/TessellationWorkspace.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace Vantorium::Render;

constexpr uint64_t kMaxGeneratorInput = 24;
// The tessellator sweeps overlapping outlines in time quadratic in their points (it has its own
// target); it fills the smaller outlines only.
constexpr uint64_t kMaxTessellatorInput = 160;

float Coordinate(const uint8_t* p)
{
    const int16_t v = int16_t(p[0] | p[1] << 8);
    if (v == 0x7FFF) return NAN;
    if (v == 0x7FFE) return INFINITY;
    if (v == 0x7FFD) return 1e30f;
    return v / 4.0f;
}

float Number(uint8_t b)
{
    if (b == 0xFF) return NAN;
    if (b == 0xFE) return INFINITY;
    if (b == 0xFD) return 1e30f;
    return b / 8.0f;
}

void CheckMesh(const TessBase& g, uint64_t vertexBound)
{
    std::vector<uint16_t> indices;
    for (uint32_t m = 0; m < g.GetMeshCount(); ++m) {
        const uint32_t count = g.GetMeshVertexCount(m), triangles = g.GetMeshTriangleCount(m);
        if (count > vertexBound) std::abort();
        indices.assign(size_t(triangles) * 3, 0);
        g.GetTrianglesI16(m, indices.data(), 0, triangles);
        if (count <= 0xFFFF)
            for (uint16_t i : indices)
                if (i >= count) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7 || size > 1024) return 0;
    StartUiKernelOnce();
    // One workspace for the whole run, as the renderer keeps one: every generator is cleared before use.
    static TessellationWorkspace& ws = *new TessellationWorkspace(Vantorium::GlobalHeap);
    const ToleranceParams tol;
    ws.Tess.SetToleranceParams(tol);
    ws.Stroke.SetToleranceParams(tol);
    ws.StrokeAA.SetToleranceParams(tol);
    ws.Hairline.SetToleranceParams(tol);

    DashPattern dashes;
    dashes.Count = data[5] % 20;
    dashes.Phase = Coordinate(data + 5);
    size_t at = 7;
    for (uint32_t i = 0; i < dashes.Count && i < DashPattern::MaxLengths && at + 2 <= size; ++i, at += 2)
        dashes.Lengths[i] = Coordinate(data + at);

    StrokeSorter& sorter = ws.Sorter;
    sorter.Clear();
    uint64_t points = 0;
    while (at < size) {
        const uint8_t op = data[at++] % 4;
        const size_t need = op == 0 ? 4 : op == 1 ? 8 : op == 2 ? 12 : 0;
        if (at + need > size) break;
        float v[6];
        for (size_t k = 0; k < need / 2; ++k) v[k] = Coordinate(data + at + 2 * k);
        at += need;
        if (op == 0) sorter.AddPoint(v[0], v[1], 1);
        else if (op == 1) sorter.AddQuad(v[0], v[1], v[2], v[3]);
        else if (op == 2) sorter.AddCubic(v[0], v[1], v[2], v[3], v[4], v[5]);
        else sorter.FinalizePath(data[0] & 0x10, 0, false, false);
        points += need / 4;
    }
    sorter.FinalizePath(0, 0, false, false);
    sorter.Sort();
    if (data[0] & 4) sorter.ApplyDashes(dashes, tol, 1.0f + data[6] / 64.0f);
    if (data[0] & 8) sorter.SnapToPixels(0.5f, 0.5f);
    // Curves flatten into at most 2^12 pieces each; dashing into at most kMaxDashes dashes.
    const uint64_t outBound = (points + 1) * 4097 + 4 * StrokeSorter::kMaxDashes;
    if (sorter.OutputVertices.GetSize() > outBound) std::abort();
    for (uint64_t p = 0; p < sorter.OutputPaths.GetSize(); ++p) {
        const SorterPath& path = sorter.OutputPaths[p];
        if (uint64_t(path.Start) + path.Count() > sorter.OutputVertices.GetSize()) std::abort();
    }

    // The generators' own costs (crossings of many overlapping dashes) belong to their budgets,
    // which other runs reach; a style this large only checks the sorter, to keep runs cheap.
    if (sorter.OutputVertices.GetSize() > kMaxGeneratorInput) return 0;
    const auto join = StrokerTypes::LineJoin(data[1] & 3);
    const auto startCap = StrokerTypes::LineCap((data[1] >> 2) & 3);
    const auto endCap = StrokerTypes::LineCap((data[1] >> 4) & 3);
    const float width = Number(data[2]), limit = Number(data[3]), arcTolerance = Number(data[4]);
    const uint32_t which = data[0] & 3;
    // Every output point becomes at most two joins' or caps' arcs on each side.
    const uint64_t vertexBound = (outBound + 1) * 4 * (StrokerTypes::kMaxArcSteps + 8);

    if (which == 0 || which == 3) {
        ws.Stroke.Clear();
        ws.Stroke.Width = width;
        ws.Stroke.LineJoin = join;
        ws.Stroke.StartCap = startCap;
        ws.Stroke.EndCap = endCap;
        ws.Stroke.MiterLimit = limit;
        ws.Stroke.CurveTolerance = arcTolerance;
        static Vantorium::LinearHeap& outlineHeap = *new Vantorium::LinearHeap(Vantorium::GlobalHeap);
        VertexPath outline(&outlineHeap);
        outlineHeap.Rewind();
        for (uint32_t p = 0; p < sorter.OutputPaths.GetSize(); ++p) {
            sorter.FeedPath(p, ws.Stroke, tol);
            ws.Stroke.GenerateStroke(outline);
        }
        if (outline.Vertices.GetSize() > vertexBound) std::abort();
        if (outline.Vertices.GetSize() <= kMaxTessellatorInput) {
            ws.Tess.Clear();
            ws.Tess.SetFillRule(2);
            for (uint64_t s = 0; s < outline.Spans.GetSize(); ++s) {
                for (uint32_t k = 0; k < outline.Spans[s].Count; ++k) {
                    const TessPoint q = outline.Vertices[outline.Spans[s].Start + k];
                    ws.Tess.AddVertex(q.x, q.y);
                }
                ws.Tess.FinalizePath(0, 1, false, false);
            }
            ws.Tess.Tessellate(false);
            CheckMesh(ws.Tess, Tessellator::kMaxResultVertices);
        }
    }
    if (which == 1 || which == 3) {
        ws.StrokeAA.Clear();
        ws.StrokeAA.LineJoin = join;
        ws.StrokeAA.StartCap = startCap;
        ws.StrokeAA.EndCap = endCap;
        ws.StrokeAA.MiterLimit = limit;
        ws.StrokeAA.CurveTolerance = arcTolerance;
        ws.StrokeAA.SolidWidthLeft = width;
        ws.StrokeAA.SolidWidthRight = Number(data[3]);
        ws.StrokeAA.EdgeWidthLeft = Number(data[4]);
        for (uint32_t p = 0; p < sorter.OutputPaths.GetSize(); ++p) {
            sorter.FeedPath(p, ws.StrokeAA, tol);
            ws.StrokeAA.FinalizePath(0, 0, false, false);
        }
        CheckMesh(ws.StrokeAA, vertexBound);
        for (uint32_t t = 0; t < ws.StrokeAA.GetMeshTriangleCount(0); ++t)
            for (uint32_t v : ws.StrokeAA.GetTriangle(t).V)
                if (v >= ws.StrokeAA.GetVertexCount()) std::abort();
    }
    if (which == 2 || which == 3) {
        ws.Hairline.Clear();
        ws.Hairline.Width = width;
        for (uint32_t p = 0; p < sorter.OutputPaths.GetSize(); ++p) {
            sorter.FeedPath(p, ws.Hairline, tol);
            ws.Hairline.FinalizePath(0, 0, false, false);
        }
        ws.Hairline.Generate();
        CheckMesh(ws.Hairline, vertexBound);
        for (uint32_t t = 0; t < ws.Hairline.GetMeshTriangleCount(0); ++t)
            for (uint32_t v : ws.Hairline.GetTriangle(t).V)
                if (v >= ws.Hairline.GetVertexCount()) std::abort();
    }
    return 0;
}
