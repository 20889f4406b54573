// The wireframe overlay over tessellated meshes: its lines lie on the tessellated surface drawn
// before them in the same frame, and none leaves the patches they belong to.
#include "tests/viewer/DrawObjectTestSupport.h"

#include "viewer/render/Renderer.h"

#include <vector>

namespace {

using namespace ViewerTest;
using namespace Tessarin;

class TessellationOverlayTest : public DrawObjectFixture {
protected:
    // The overlay's blue (front faces).
    static bool IsWire(const Rgba& p) { return p.b > 180 && p.r < 120; }
};

TEST_F(TessellationOverlayTest, OverlayLinesStayOnTheTessellatedSurface)
{
    Open(32, 32);
    if (IsSkipped() || HasFatalFailure()) return;
    // A 4 x 4 square in the y = 0 plane, two triangles, seen from straight above: it covers the
    // pixels 5 to 26 across and down.
    QelMesh* mesh = MakeMesh({{-2, 0, -2, 1}, {2, 0, -2, 1}, {2, 0, 2, 1}, {-2, 0, 2, 1}}, {{0, 2, 1}, {0, 3, 2}});
    AddNormals(mesh, QelMappingMode::ByControlPoint, {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}});
    Hold(mesh, nullptr, "Square");
    AddCamera(0, 10, 0.01, 0, 0, 0);
    Show();
    renderer->ShowGrid = false;
    renderer->ShowAxis = false;
    renderer->TessellationMode = 0;
    renderer->TessellationFactor = 3.0f;
    renderer->TessellationEnable = true;
    renderer->WireframeOverlayEnable = true;
    ASSERT_TRUE(renderer->TessellationActive());
    // The filled patches first, then the same patches as lines: both shading modes that keep
    // tessellation on.
    for (int32_t shading : {kShadingMaterial, kShadingTextured}) {
        SCOPED_TRACE(shading);
        renderer->ShadingMode = shading;
        const std::vector<Rgba> frame = Frame();
        size_t inside = 0, outside = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                if (!IsWire(At(frame, x, y))) continue;
                const bool onSquare = x >= 5 && x <= 26 && y >= 5 && y <= 26;
                ++(onSquare ? inside : outside);
            }
        EXPECT_EQ(outside, 0u);
        // Three segments a side: the edges of 18 small triangles over the square.
        EXPECT_GT(inside, 150u);
    }
}

#ifdef ORV_SAMPLE_SCENE
// The sample scene as it opens, tessellated in the dynamic mode under the overlay: the sky above
// the column keeps the background colour.
TEST_F(TessellationOverlayTest, TheSampleScenesSkyStaysClearUnderTheOverlay)
{
    Open(80, 60);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(viewport->Load(ORV_SAMPLE_SCENE)) << viewport->GetLoadError().Buffer();
    renderer->ShowGrid = false;
    renderer->TessellationMode = 1;
    renderer->TessellationFactor = 16.0f;
    renderer->TessellationEnable = true;
    renderer->WireframeOverlayEnable = true;
    ASSERT_TRUE(renderer->TessellationActive());
    const std::vector<Rgba> frame = Frame();
    size_t wires = 0, below = 0;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < width; ++x) wires += IsWire(At(frame, x, y));
    for (uint32_t y = 16; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) below += IsWire(At(frame, x, y));
    EXPECT_EQ(wires, 0u);
    // The overlay itself is there, on the scene below.
    EXPECT_GT(below, 200u);
}
#endif

} // namespace
