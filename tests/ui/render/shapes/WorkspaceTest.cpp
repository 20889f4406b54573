#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/shapes/TessellationWorkspace.h"

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// One style of three edges (a corner and a loose piece), chained, dashed when asked.
void SortStyle(StrokeSorter& sorter, const DashPattern* dashes)
{
    sorter.Clear();
    const float edges[][4] = {{50, 0, 50, 40}, {0, 0, 50, 0}, {10, 30, 40, 10}};
    for (const auto& e : edges) {
        sorter.AddPoint(e[0], e[1], 1);
        sorter.AddPoint(e[2], e[3], 1);
        sorter.FinalizePath(0, 0, false, false);
    }
    sorter.Sort();
    if (dashes) sorter.ApplyDashes(*dashes, ToleranceParams(), 1);
}

uint32_t CheckMesh(const TessBase& g)
{
    uint32_t triangles = 0;
    for (uint32_t m = 0; m < g.GetMeshCount(); ++m) {
        const uint32_t n = g.GetMeshTriangleCount(m);
        std::vector<uint16_t> idx(3 * size_t(n));
        g.GetTrianglesI16(m, idx.data(), 0, n);
        for (uint16_t i : idx) EXPECT_LT(i, g.GetMeshVertexCount(m));
        triangles += n;
    }
    return triangles;
}

// Strokes every sorted path with the soft-edged stroker, one pixel each side, from a clear start.
void StrokeSoft(TessellationWorkspace& ws, const ToleranceParams& tol)
{
    ws.StrokeAA.Clear();
    ws.StrokeAA.SolidWidthLeft = ws.StrokeAA.SolidWidthRight = 1;
    for (uint32_t p = 0; p < ws.Sorter.OutputPaths.GetSize(); ++p) {
        ws.Sorter.FeedPath(p, ws.StrokeAA, tol);
        ws.StrokeAA.FinalizePath(0, 0, false, false);
    }
    EXPECT_GT(CheckMesh(ws.StrokeAA), 0u);
}

} // namespace

using WorkspaceTest = KernelTest;

TEST_F(WorkspaceTest, GeneratorsTakeTurnsOnTheSharedArena)
{
    TessellationWorkspace ws(GlobalHeap);
    const ToleranceParams tol;
    ws.Tess.SetToleranceParams(tol);
    ws.Stroke.SetToleranceParams(tol);
    ws.StrokeAA.SetToleranceParams(tol);
    ws.Hairline.SetToleranceParams(tol);
    DashPattern dashes;
    dashes.Count = 2;
    dashes.Lengths[0] = 7;
    dashes.Lengths[1] = 3;
    for (int round = 0; round < 3; ++round) {
        for (const DashPattern* d : {static_cast<const DashPattern*>(nullptr), static_cast<const DashPattern*>(&dashes)}) {
            SortStyle(ws.Sorter, d);
            ASSERT_GT(ws.Sorter.OutputPaths.GetSize(), 0u);

            ws.Stroke.Clear();
            ws.Tess.Clear();
            ws.Tess.SetFillRule(2);
            ws.Stroke.Width = 2;
            for (uint32_t p = 0; p < ws.Sorter.OutputPaths.GetSize(); ++p) {
                ws.Sorter.FeedPath(p, ws.Stroke, tol);
                ws.Stroke.GenerateStroke(ws.Tess);
            }
            ws.Tess.Tessellate(false);
            EXPECT_GT(CheckMesh(ws.Tess), 0u);

            StrokeSoft(ws, tol);

            ws.Hairline.Clear();
            for (uint32_t p = 0; p < ws.Sorter.OutputPaths.GetSize(); ++p) {
                ws.Sorter.FeedPath(p, ws.Hairline, tol);
                ws.Hairline.FinalizePath(0, 0, false, false);
            }
            ws.Hairline.Generate();
            EXPECT_GT(CheckMesh(ws.Hairline), 0u);
        }
    }
    EXPECT_EQ(ws.TessWorkHeap.GetPageSize(), 8192u);
}

TEST_F(WorkspaceTest, PathKitWritesOutlinesAsPaths)
{
    PathKit kit(GlobalHeap);
    for (int round = 0; round < 3; ++round) {
        kit.Clear();
        kit.Stroke.Width = 1;
        kit.Stroke.StartCap = kit.Stroke.EndCap = StrokerTypes::Cap_None;
        for (int i = 0; i < 40; ++i) {
            kit.Stroke.AddVertex(0, float(i));
            kit.Stroke.AddVertex(10, float(i));
            kit.Stroke.GenerateStroke(kit.Path);
        }
        ASSERT_EQ(kit.Path.Spans.GetSize(), 40u);
        EXPECT_EQ(kit.Path.Spans[39].Count, 5u);
        EXPECT_EQ(kit.Path.Vertices[kit.Path.Spans[39].Start].y, 39 + 1) << "the start cap, one half width off the line";
    }
}

// Text layers use the soft-edged stroker alone: its Clear has to give the shared arena back, or
// every layer adds its pages to it.
TEST_F(WorkspaceTest, SoftEdgedStrokerAloneReusesTheArena)
{
    TessellationWorkspace ws(GlobalHeap);
    const ToleranceParams tol;
    ws.StrokeAA.SetToleranceParams(tol);
    SortStyle(ws.Sorter, nullptr);
    uint64_t footprint[4] = {};
    for (uint64_t& f : footprint) {
        StrokeSoft(ws, tol);
        f = ws.StrokeHeap.GetFootprint();
    }
    EXPECT_GT(footprint[0], 0u);
    for (uint64_t f : footprint) EXPECT_EQ(f, footprint[0]);
}
