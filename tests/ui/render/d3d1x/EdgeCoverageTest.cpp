#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/shapes/CoverageReference.h"

using namespace BackEndTest;
using namespace CoverageReference;

// Smoothed fill edges drawn through the tree and the back end match the share of each pixel
// the fills cover: spikes and slivers thinner than a pixel, a rectangle off the pixel grid, a
// circle, and two colours sharing sides without a seam between them.
TEST_F(BackEnd, SmoothedEdgesCoverTheirShareOfEachPixel)
{
    constexpr int N = 64;
    Hal->ReleaseRenderTargets(nullptr);
    ReleaseTarget();
    MakeTarget(N, N);
    ASSERT_TRUE(Hal->ReacquireRenderTargets(nullptr));
    SetViewport(N, N);
    Root->SetBackgroundColor(0xFF000000);
    Root->SetEdgeMode(TreeNode::Flag_EdgeOn);
    bool first = true;
    for (const Scene& scene : Scenes()) {
        SCOPED_TRACE(scene.Name);
        auto* provider = new ShapeDataFloatMP();
        Providers.push_back(provider);
        const Colours want = AddScene(*provider->GetShapeData(), scene, 20, N); // twips
        provider->Finish();
        if (!first) Root->Remove(0, 1); // one scene at a time
        first = false;
        Shape(Root, provider);
        const std::vector<Rgba> p = Frame();
        ASSERT_EQ(p.size(), size_t(N) * N);
        Colours got(p.size());
        for (size_t i = 0; i < p.size(); ++i) got[i] = {p[i].r / 255.0, p[i].g / 255.0, p[i].b / 255.0};
        const CoverageError e = Compare(got, want), bound = Bound(scene.Name);
        EXPECT_LE(e.Max, bound.Max);
        EXPECT_LE(e.Sum, bound.Sum);
    }
}
