#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/text/TextVertexFormats.h"

using namespace BackEndTest;

TEST_F(BackEnd, InitialisationNeedsADeviceAndABoundTarget)
{
    auto* hal = new D3D1x::HAL();
    D3D1x::HALInitParams params;
    EXPECT_FALSE(hal->InitHAL(params)); // no device
    EXPECT_FALSE(hal->IsInitialized());
    // A device whose context has nothing bound gives no default render target.
    DeviceContext->OMSetRenderTargets(0, nullptr, nullptr);
    params.pDevice = Device;
    EXPECT_FALSE(hal->InitHAL(params));
    EXPECT_EQ(hal->GetMeshCache(), nullptr);
    DeviceContext->OMSetRenderTargets(1, &TargetView, DepthView);
    params.QueueEntryCount = 1; // a queue needs two entries at least
    EXPECT_FALSE(hal->InitHAL(params));
    params.QueueEntryCount = 256;
    EXPECT_TRUE(hal->InitHAL(params));
    EXPECT_TRUE(hal->IsInitialized());
    EXPECT_EQ(hal->GetRenderSync(), nullptr);
    EXPECT_FALSE(hal->queryModeSupport(2));
    EXPECT_TRUE(hal->queryModeSupport(1));
    EXPECT_FALSE(hal->drawsInSeparatePasses(DrawList{}, hal));
    EXPECT_EQ(hal->GetYSign(), -1.0f);
    EXPECT_EQ(&hal->GetEvent(1), &Hal->GetEvent(4)); // one shared, inert event
    EXPECT_EQ(hal->GetDefaultRenderTarget()->GetWidth(), Size);
    hal->Release();
}

TEST_F(BackEnd, VertexFormatsForEachWayOfDrawing)
{
    struct Case {
        uint32_t FillType;
        const VertexFormat* Source;
        const VertexFormat* Batch; // null: nothing at all for this pair
    };
    const Case cases[] = {
        {1, &PositionOnlyVertexFormat, &D3D1x::HAL::MaskBatchFormat},
        {2, &ShapeVertexFormat, &D3D1x::HAL::ShapeBatchFormat},
        {6, &ShapeVertexFormat, &D3D1x::HAL::ShapeBatchFormat},
        {10, &ShapeVertexFormat, &D3D1x::HAL::ShapeBatchFormat},
        {11, &ShapeTexturedVertexFormat, &D3D1x::HAL::TexturedBatchFormat},
        {11, &ShapeVertexFormat, nullptr},
        {12, &ShapeVertexFormat, nullptr},
        // The text engine's glyph quads, image quads and tessellated shapes.
        {12, &VertexXYColorUV, &D3D1x::HAL::GlyphBatchFormat},
        {13, &VertexXYColorUV, &D3D1x::HAL::GlyphBatchFormat},
        {13, &VertexXYUV, nullptr},
        {11, &VertexXYUV, &D3D1x::HAL::ImageQuadBatchFormat},
        {4, &VertexXY16ColorFactors, &D3D1x::HAL::TextShapeBatchFormat},
        {1, &VertexXY16ColorFactors, &D3D1x::HAL::TextShapeBatchFormat},
        {1, &VertexXY16, &D3D1x::HAL::MaskBatchFormat},
        {7, &VertexXY16ColorFactors, nullptr},
        {0, &ShapeVertexFormat, nullptr},
    };
    for (const Case& c : cases) {
        const VertexFormat *single = nullptr, *batch = nullptr, *instanced = nullptr;
        Hal->mapVertexFormat(c.FillType, c.Source, &single, &batch, &instanced);
        EXPECT_EQ(batch, c.Batch) << c.FillType;
        EXPECT_EQ(single, c.Batch ? c.Source : nullptr) << c.FillType;
        EXPECT_EQ(instanced, c.Batch ? c.Source : nullptr) << c.FillType;
        // A merged vertex is the source vertex with the batch byte after it (in its spare bytes
        // when it has some).
        if (c.Batch) {
            const VertexElement* last = c.Batch->Elements;
            while (last[1].Attribute) ++last;
            EXPECT_EQ(last->Attribute, 0x10421u) << c.FillType;
            EXPECT_GE(last->Offset, c.Source == &VertexXY16ColorFactors ? 10u : c.Source->Size) << c.FillType;
            EXPECT_LE(c.Batch->Size, (c.Source->Size + 1 + 3) / 4 * 4) << c.FillType;
        }
    }
}

TEST_F(BackEnd, ResizingThroughReleaseAndReacquire)
{
    Root->SetBackgroundColor(0xFF0000FF);
    Shape(Root, Rect(0, 0, 8, 8, 0xFFFF0000));
    Frame();
    Hal->ReleaseRenderTargets();
    Hal->ReleaseRenderTargets(); // a second release does nothing
    EXPECT_EQ(Hal->GetDefaultRenderTarget(), nullptr);
    ReleaseTarget();
    MakeTarget(48, 24);
    ASSERT_TRUE(Hal->ReacquireRenderTargets());
    EXPECT_EQ(Hal->GetDefaultRenderTarget()->GetWidth(), 48u);
    EXPECT_EQ(Hal->GetDefaultRenderTarget()->GetHeight(), 24u);
    SetViewport(48, 24);
    const std::vector<Rgba> p = Frame();
    ASSERT_EQ(p.size(), 48u * 24u);
    EXPECT_EQ(At(p, 4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(p, 47, 23), (Rgba{0, 0, 255, 255})); // the whole new target is drawn
    EXPECT_EQ(At(p, 20, 10), (Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(Hal->ReacquireRenderTargets()); // nothing released: nothing to do
}

TEST_F(BackEnd, IdenticalShapesShareDrawCalls)
{
    ShapeDataFloatMP* one = Rect(0, 0, 1, 1, 0xFFFFFFFF);
    for (int i = 0; i < 100; ++i) Shape(Root, one, Matrix2x4::Translation(float(i % 10) * 60, float(i / 10) * 60));
    Frame();
    HALStats stats;
    Hal->GetStats(&stats, true);
    // Instanced in runs of up to 24 meshes: 100 shapes take 5 draws.
    EXPECT_EQ(stats.DrawCalls, 5);
    EXPECT_EQ(stats.Meshes, 100);
    const std::vector<Rgba> p = Frame();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(At(p, (i % 10) * 3, (i / 10) * 3), (Rgba{255, 255, 255, 255})) << i;
}

TEST_F(BackEnd, ViewportOffsetAndScissorBoundWhatIsDrawn)
{
    // A 16 x 16 viewport at (8, 4) of the 32 x 32 target, scissored to its left half; a shape
    // far larger than the viewport, and the viewport's background.
    Viewport v;
    v.BufferWidth = v.BufferHeight = 32;
    v.Left = 8;
    v.Top = 4;
    v.Width = v.Height = 16;
    v.ScissorLeft = 8;
    v.ScissorTop = 4;
    v.ScissorWidth = 8;
    v.ScissorHeight = 16;
    v.Flags = Viewport::Flag_UseScissor;
    Root->SetViewport(v);
    Root->SetBackgroundColor(0xFF0000FF);
    Shape(Root, Rect(2, 2, 100, 100, 0xFFFF0000));
    const std::vector<Rgba> p = Frame();
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const bool inside = x >= 8 && x < 16 && y >= 4 && y < 20;
            // The shape starts 2 pixels into the viewport.
            const bool shape = inside && x >= 10 && y >= 6;
            const Rgba want = !inside ? Rgba{0, 0, 0, 0} : shape ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
            EXPECT_EQ(At(p, x, y), want) << x << "," << y;
        }
}
