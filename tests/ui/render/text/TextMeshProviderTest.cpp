#include "tests/ui/render/core/RecordingBackEnd.h"
#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/core/MatrixPool.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/PackedShapeWriter.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TextMeshProvider.h"
#include "ui/render/text/TextVertexFormats.h"
#include "ui/render/text/TextureGlyph.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <memory>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;
using Vantorium::Render::Text::TextLayoutWriter;

namespace {

GlyphShape* SquareGlyph(float x0, float y0, float x1, float y1)
{
    auto* shape = new GlyphShape();
    PackedShapeWriter w(shape);
    PackedPen pen;
    w.StartPath(&pen, 2, 1, 0, 0, x0, y0);
    const float corners[][2] = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (const auto& c : corners) {
        pen.X = w.Store(c[0]);
        pen.Y = w.Store(c[1]);
        w.LineToPen(&pen);
    }
    w.EndPath();
    w.EndShape();
    return shape;
}

// Glyph 0 has no outline; every other glyph is a half-em square standing on the base line.
// With a texture glyph set, every glyph has it.
class SquareFont : public FixedFont {
public:
    SquareFont() : FixedFont("Square"), Square(SquareGlyph(0, -512, 512, 0)) {}
    ~SquareFont() override
    {
        Square->Release();
        if (Texture) Texture->Release();
    }
    ShapeDataInterface* GetGlyphShape(unsigned glyph) const override { return glyph ? Square : nullptr; }
    GlyphBox& GetGlyphBounds(unsigned, GlyphBox* box) const override
    {
        *box = {0, -512, 512, 0};
        return *box;
    }
    TextureGlyph* GetTextureGlyph(unsigned) const override { return Texture; }
    float GetTextureGlyphHeight() const override { return 12; }

    GlyphShape* Square;
    TextureGlyph* Texture = nullptr;
};

struct RecordedMesh {
    std::vector<VertexOutputFill> Fills;
    Matrix2x4 Matrix;
    std::vector<uint8_t> Vertices;
    std::vector<uint16_t> Indices;
    bool Ended = false;
};

class RecordingOutput : public VertexOutput {
public:
    bool BeginOutput(const VertexOutputFill* fills, uint32_t count, const Matrix2x4& m) override
    {
        Mesh.Fills.assign(fills, fills + count);
        Mesh.Matrix = m;
        return !Refuse;
    }
    void EndOutput() override { Mesh.Ended = true; }
    void SetVertices(uint32_t fill, uint32_t start, const void* v, uint32_t count) override
    {
        const uint32_t size = Mesh.Fills[fill].pFormat->Size;
        if (Mesh.Vertices.size() < size_t(start + count) * size) Mesh.Vertices.resize(size_t(start + count) * size);
        std::memcpy(Mesh.Vertices.data() + size_t(start) * size, v, size_t(count) * size);
    }
    void SetIndices(uint32_t, uint32_t start, const uint16_t* i, uint32_t count) override
    {
        if (Mesh.Indices.size() < start + count) Mesh.Indices.resize(start + count);
        std::copy(i, i + count, Mesh.Indices.begin() + start);
    }
    template <typename V> V Vertex(size_t i) const
    {
        V v;
        std::memcpy(&v, Mesh.Vertices.data() + i * sizeof(V), sizeof(V));
        return v;
    }
    RecordedMesh Mesh;
    bool Refuse = false;
};

class TextMeshes : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Hal = new RecordingHAL();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        Renderer = std::make_unique<Renderer2DImpl>(Hal);
        Cache = new GlyphCache();
        Cache->Initialize(Hal, Renderer->GetFillManager());
        TheFont = new SquareFont();
    }
    void TearDown() override
    {
        Cache->Release();
        TheFont->Release();
        Renderer.reset();
        Hal->Release();
        KernelTest::TearDown();
    }
    // Twips to pixels: one pixel is 20 layout units.
    HMatrix Node(float scale = 0.05f) { return Renderer->GetMatrixPool()->CreateMatrix(Matrix2x4::Scaling(scale, scale)); }
    TextLayout* Layout(const std::function<void(TextLayoutWriter&)>& fill)
    {
        TextLayoutWriter w;
        w.Bounds = RectF{0, 0, 4000, 1000};
        fill(w);
        return TextLayout::Create(w);
    }
    // Builds and returns the kinds of the layers with their entry counts, "kind:count" each.
    std::string Build(TextMeshProvider& p, TextLayout* layout, const HMatrix& node, uint32_t flags = 0)
    {
        EXPECT_TRUE(p.BuildFromLayout(layout, Renderer.get(), node, flags));
        layout->Release();
        std::string s;
        for (size_t i = 0; i < p.GetLayers().GetSize(); ++i)
            s += (s.empty() ? "" : " ") + std::to_string(p.GetLayers()[i].Kind) + ":" +
                 std::to_string(p.GetLayers()[i].EntryCount);
        return s;
    }
    RecordedMesh MeshOf(TextMeshProvider& p, uint32_t layer, uint32_t flags = 0)
    {
        RecordingOutput out;
        Mesh* mesh = p.GetLayers()[layer].pMesh;
        EXPECT_NE(mesh, nullptr);
        if (mesh) EXPECT_TRUE(p.BuildLayerMesh(mesh, &out, flags));
        return out.Mesh;
    }

    RecordingHAL* Hal = nullptr;
    std::unique_ptr<Renderer2DImpl> Renderer;
    GlyphCache* Cache = nullptr;
    SquareFont* TheFont = nullptr;
};

} // namespace

TEST_F(TextMeshes, DrawsARunOfRasterGlyphsAsOneLayerOfQuads)
{
    HMatrix node = Node();
    TextMeshProvider p(Cache);
    TextLayout* layout = Layout([&](TextLayoutWriter& w) {
        w.SetFont(TheFont, 320); // 16 pixels
        w.AddTextColor(0xFF112233);
        w.AddPenMove(100, 400);
        w.AddGlyph(1, 200, false, false, false);
        w.AddGlyph(2, 200, true, false, false); // hidden: no quad, still advances
        w.AddGlyph(3, 200, false, false, false);
    });
    EXPECT_EQ(Build(p, layout, node), "4:2");
    EXPECT_EQ(p.GetFlags() & TextMeshProvider::Flag_Built, uint32_t(TextMeshProvider::Flag_Built));
    EXPECT_FLOAT_EQ(p.GetPixelScale(), 0.05f);
    // Both glyphs pinned while the build ran; afterwards only the records stay.
    EXPECT_EQ(p.GetPinCount(), 1u);
    EXPECT_EQ(p.GetPin(0)->pSlot->PinCount, 0u);

    const TextMeshEntry& a = p.GetEntries()[0];
    const TextMeshEntry& c = p.GetEntries()[1];
    const GlyphNode* n = static_cast<const GlyphNode*>(a.pItem);
    // 16 pixels snap to the 22-pixel class; one texel is 16 / 22 pixels, 20 layout units each.
    const float v = 16.0f * n->Scale / (n->Key.Height / 16.0f) / 0.05f;
    EXPECT_EQ(n->Key.Height, 22 * 16);
    EXPECT_FLOAT_EQ(a.Box[0], 100 + (n->OriginX / 16.0f + 1) * v);
    EXPECT_FLOAT_EQ(a.Box[3], 400 + (n->Height + n->OriginY / 16.0f - 1) * v);
    EXPECT_FLOAT_EQ(c.Box[0] - a.Box[0], 400); // the hidden glyph's advance counted
    EXPECT_EQ(a.Value, 0xFF112233u);
    EXPECT_EQ(p.GetLayers()[0].pFill, Cache->GetFill(4, 0));

    const RecordedMesh m = MeshOf(p, 0);
    ASSERT_EQ(m.Fills.size(), 1u);
    EXPECT_EQ(m.Fills[0].VertexCount, 8u);
    EXPECT_EQ(m.Fills[0].IndexCount, 12u);
    EXPECT_EQ(m.Fills[0].pFormat, &VertexXYColorUV);
    EXPECT_EQ(m.Indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    TextVertexXYColorUV first;
    std::memcpy(&first, m.Vertices.data(), sizeof first);
    EXPECT_EQ(first.Color, 0xFF112233u);
    EXPECT_FLOAT_EQ(first.x, a.Box[0]);
    EXPECT_FLOAT_EQ(first.u, (n->X + 1) * Cache->GetInvTextureWidth());
    FillData fd;
    p.LayerFillData(&fd, 0, 0, 0);
    EXPECT_EQ(fd.FillType, 12u);
    EXPECT_EQ(fd.Value, reinterpret_cast<uintptr_t>(Cache->GetTextureImage(0)));
    p.LayerFillData(&fd, 0, 0, TextMeshProvider::Build_MaskMode);
    EXPECT_EQ(fd.FillKind, uint32_t(FillData::Kind_Mask));
    EXPECT_EQ(fd.pFormat, &VertexXY16);
}

TEST_F(TextMeshes, FallsBackByTheCacheError)
{
    HMatrix node = Node();
    const struct {
        const char* Name;
        uint16_t Glyph;
        float Size;
        GlyphCacheParams Params;
        uint32_t Build;
        const char* Layers;
    } cases[] = {
        {"missing glyph: box", 0xFFFF, 200, {}, 0, "1:1"},
        {"no outline at all: nothing to see", 0, 200, {}, 0, ""},
        {"too tall: vector glyph", 1, 2000, {}, 0, "8:1"},
        {"mask mode: vector glyph", 1, 320, {}, TextMeshProvider::Build_MaskMode, "8:1"},
        {"font held by another cache: vector glyph", 2, 320, {}, 0, "8:1"},
        {"no textures: vector glyph", 1, 320, [] {
             GlyphCacheParams p;
             p.TextureCount = 0;
             return p;
         }(), 0, "8:1"},
    };
    GlyphCache* other = new GlyphCache();
    other->Initialize(Hal, Renderer->GetFillManager());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Cache->SetParams(c.Params);
        // Glyph 2 stands for a font whose handle another renderer's cache took first.
        if (c.Glyph == 2) ASSERT_NE(other->GetFontCacheHandle(TheFont), nullptr);
        TextMeshProvider p(Cache);
        TextLayout* layout = Layout([&](TextLayoutWriter& w) {
            w.SetFont(TheFont, c.Size);
            w.AddGlyph(c.Glyph == 0xFFFF ? -1 : c.Glyph, 100, false, false, false);
        });
        EXPECT_EQ(Build(p, layout, node, c.Build), c.Layers);
        if (std::string(c.Layers) == "1:1") {
            // A 200-twip font at the pen (0, 0).
            const float* box = p.GetEntries()[0].Box;
            EXPECT_EQ(std::vector<float>(box, box + 4), (std::vector<float>{25, -125, 75, -25}));
        } else if (c.Layers[0]) {
            EXPECT_NE(p.GetFlags() & TextMeshProvider::Flag_VectorLayers, 0u);
        }
    }
    other->Release();
}

TEST_F(TextMeshes, AFullCacheStopsTheWalkUnlessVectorsMayStandIn)
{
    HMatrix node = Node();
    for (bool vectors : {false, true}) {
        SCOPED_TRACE(vectors);
        GlyphCacheParams params;
        params.TexturePixelWidth = 64;
        params.TexturePixelHeight = 48;
        params.VectorWhenFull = vectors;
        Cache->SetParams(params);
        TextMeshProvider p(Cache);
        TextLayout* layout = Layout([&](TextLayoutWriter& w) {
            w.SetFont(TheFont, 320);
            for (int g = 1; g <= 40; ++g) w.AddGlyph(g, 100, false, false, false);
        });
        const std::string layers = Build(p, layout, node);
        size_t raster = 0, vector = 0;
        for (size_t i = 0; i < p.GetEntries().GetSize(); ++i)
            (p.GetEntries()[i].Kind == TextLayer_RasterGlyph ? raster : vector)++;
        EXPECT_GT(raster, 0u);
        EXPECT_LT(raster, 40u);
        // The glyphs before the one that found no room are drawn; after it, none or vectors.
        EXPECT_EQ(vector, vectors ? 40 - raster : 0u) << layers;
    }
}

TEST_F(TextMeshes, SplitsLongRunsAndJoinsShadowsToTheirGlyphs)
{
    HMatrix node = Node();
    {
        TextMeshProvider p(Cache);
        TextLayout* layout = Layout([&](TextLayoutWriter& w) {
            w.SetFont(TheFont, 320);
            for (int i = 0; i < 20000; ++i) w.AddGlyph(1, 1, false, false, false);
        });
        EXPECT_EQ(Build(p, layout, node), "4:16382 4:3618");
    }
    TextMeshProvider p(Cache);
    TextLayout* layout = Layout([&](TextLayoutWriter& w) {
        w.Params.ShadowColor = 0xFF000000;
        w.Params.Shadow.BlurX = w.Params.Shadow.BlurY = 32;
        w.Params.Shadow.Strength = 16;
        w.Params.ShadowOffsetX = 40;
        w.SetFont(TheFont, 320);
        w.AddGlyph(1, 100, false, false, false);
        w.AddGlyph(2, 100, false, false, false);
    });
    // Shadows and glyphs share the one texture: a single layer, shadows first.
    EXPECT_EQ(Build(p, layout, node), "3:4");
    EXPECT_EQ(p.GetEntries()[0].Kind, TextLayer_Shadow);
    EXPECT_EQ(p.GetEntries()[0].Value, 0xFF000000u);
    EXPECT_EQ(p.GetEntries()[3].Kind, TextLayer_RasterGlyph);
}

TEST_F(TextMeshes, MasksOnlyWhatTheClipBoxCannotCutOnTheCpu)
{
    HMatrix node = Node();
    const auto layoutWith = [&](bool underline, bool clip) {
        return Layout([&](TextLayoutWriter& w) {
            if (clip) w.ClipBox = RectF{0, 0, 300, 300};
            w.SetFont(TheFont, 320);
            w.AddPenMove(1000, 200); // the glyph lies outside the clip box
            w.AddGlyph(1, 100, false, false, false);
            if (underline) w.AddUnderline(0, 250, 500, 0, 0xFF00FF00);
        });
    };
    {
        TextMeshProvider p(Cache);
        EXPECT_EQ(Build(p, layoutWith(false, true), node), "4:1");
        EXPECT_EQ(p.GetFlags() & TextMeshProvider::Flag_Mask, 0u);
        // The quad outside the clip box shrinks to its top-left corner but keeps its place.
        const RecordedMesh m = MeshOf(p, 0);
        ASSERT_EQ(m.Fills[0].VertexCount, 4u);
        for (int i = 0; i < 4; ++i) {
            TextVertexXYColorUV v;
            std::memcpy(&v, m.Vertices.data() + i * sizeof v, sizeof v);
            EXPECT_EQ(v.x, 0);
            EXPECT_EQ(v.y, 0);
        }
    }
    TextMeshProvider p(Cache);
    EXPECT_EQ(Build(p, layoutWith(true, true), node), "4:1 11:1 13:1");
    EXPECT_NE(p.GetFlags() & TextMeshProvider::Flag_Mask, 0u);
    // The mask covers the raster glyph's quad, widened by a pixel.
    const TextMeshEntry& glyph = p.GetEntries()[0];
    EXPECT_FLOAT_EQ(p.GetMaskBounds().x1, glyph.Box[0] - 20);
    EXPECT_FLOAT_EQ(p.GetMaskBounds().y2, glyph.Box[3] + 20);
    const RecordedMesh mask = MeshOf(p, 1);
    ASSERT_EQ(mask.Fills[0].pFormat, &VertexXY16);
    float x, y;
    mask.Matrix.TransformPoint(-32764, 32764, &x, &y);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, 300, 1e-3);
    EXPECT_GT(MeshOf(p, 2).Fills[0].VertexCount, 1u); // the underline
}

TEST_F(TextMeshes, TessellatesFramesMarksAndUnderlines)
{
    HMatrix node = Node();
    TextMeshProvider p(Cache);
    TextLayout* layout = Layout([&](TextLayoutWriter& w) {
        w.AddFieldFrame(0xFFFFFFFF, 0xFF000000);
        w.AddMarkBox(RectF{0, 0, 200, 200}, 0xFFFF0000);
        w.AddMarkBox(RectF{100, 100, 300, 300}, 0xFF0000FF);
        w.AddUnderline(0, 500, 400, 7, 0xFF00FF00);
        w.AddCaretBox(RectF{10, 10, 30, 300}, 0xFF000000);
        w.AddCaretBox(RectF{50, 10, 70, 300}, 0xFF000000);
    });
    EXPECT_EQ(Build(p, layout, node), "0:1 1:2 9:1 10:2");
    const RecordedMesh frame = MeshOf(p, 0);
    EXPECT_GT(frame.Fills[0].VertexCount, 4u);
    const RecordedMesh marks = MeshOf(p, 1);
    std::set<uint32_t> colors;
    for (uint32_t i = 0; i < marks.Fills[0].VertexCount; ++i) {
        TextVertexXY16ColorFactors v;
        std::memcpy(&v, marks.Vertices.data() + i * sizeof v, sizeof v);
        colors.insert(v.Color);
    }
    EXPECT_TRUE(colors.count(0xFFFF0000u) && colors.count(0xFF0000FFu));
    // Style 7 draws nothing: the empty mesh.
    const RecordedMesh underline = MeshOf(p, 2);
    EXPECT_EQ(underline.Fills[0].VertexCount, 1u);
    EXPECT_EQ(underline.Indices, (std::vector<uint16_t>{0, 0, 0}));
    // Only the first caret of a layer is drawn: a plain box of four corners.
    const RecordedMesh caret = MeshOf(p, 3);
    EXPECT_GE(caret.Fills[0].VertexCount, 4u);
    float x1 = 1e9f, x2 = -1e9f;
    for (uint32_t i = 0; i < caret.Fills[0].VertexCount; ++i) {
        TextVertexXY16ColorFactors v;
        std::memcpy(&v, caret.Vertices.data() + i * sizeof v, sizeof v);
        float x, y;
        caret.Matrix.TransformPoint(v.x, v.y, &x, &y);
        x1 = std::min(x1, x), x2 = std::max(x2, x);
    }
    EXPECT_NEAR(x1, 10, 0.5);
    EXPECT_NEAR(x2, 30, 0.5);

    TextMeshProvider empty(Cache);
    EXPECT_EQ(Build(empty, Layout([](TextLayoutWriter& w) { w.AddFieldFrame(0, 0); }), node), "0:1");
    EXPECT_EQ(MeshOf(empty, 0).Fills[0].VertexCount, 1u);
}

TEST_F(TextMeshes, UsesTextureGlyphsUpToTheirSize)
{
    HMatrix node = Node();
    RawImage* image = RawImage::Create(Image_A8, 1, {64, 64}, 0);
    TheFont->Texture = new TextureGlyph();
    TheFont->Texture->SetImage(image);
    TheFont->Texture->UvBox[2] = TheFont->Texture->UvBox[3] = 0.25f;
    const struct {
        float Size;
        uint32_t FontFlags;
        const char* Layers;
    } cases[] = {
        {240, 0, "5:1"},                            // 12 pixels: the texture glyph's own size
        {260, 0, "8:1"},                            // larger: drawn as a vector, not rastered
        {2000, Font::AlwaysTextureGlyphs, "5:1"},   // whatever the size
        {240, Font::TextureFill13, "6:1"},
    };
    for (const auto& c : cases) {
        TheFont->Flags = c.FontFlags;
        TextMeshProvider p(Cache);
        TextLayout* layout = Layout([&](TextLayoutWriter& w) {
            w.Params.ShadowColor = 0xFF000000;
            w.SetFont(TheFont, c.Size);
            w.AddGlyph(1, 100, false, false, false);
        });
        EXPECT_EQ(Build(p, layout, node), c.Layers) << c.Size;
    }
    TheFont->Flags = 0;
}

TEST_F(TextMeshes, RebuildsWhenTheScaleMovesTooFar)
{
    TextMeshProvider p(Cache);
    HMatrix node = Node(1.0f);
    TextLayout* layout = Layout([&](TextLayoutWriter&) {});
    EXPECT_EQ(Build(p, layout, node), "");
    const struct {
        float Scale;
        uint16_t Flags;
        bool Rebuild;
    } cases[] = {{1.1f, 0, false}, {1.1f, 0x01, true}, {0.9f, 0, false}, {0.98f, 0x01, true}, {1.0f, 0x01, false},
                 {1.2f, 0, true}};
    for (const auto& c : cases) {
        HMatrix moved = Node(c.Scale);
        EXPECT_EQ(p.NeedsRebuild(moved, c.Flags), c.Rebuild) << c.Scale << " " << c.Flags;
    }
    // A rotated node: the scale is the distance of the y axis from the x axis.
    Matrix2x4 r;
    r.AppendRotation(0.5f);
    HMatrix rotated = Renderer->GetMatrixPool()->CreateMatrix(r);
    EXPECT_NEAR(TextMeshProvider::ComputeTextPixelScale(rotated), 1.0f, 1e-5f);
}

TEST_F(TextMeshes, VectorGlyphsShareOneTintedMeshPerKey)
{
    HMatrix node = Node();
    TextMeshProvider p(Cache);
    TextLayout* layout = Layout([&](TextLayoutWriter& w) {
        w.SetFont(TheFont, 2000); // 100 pixels: too tall for a slot
        w.AddTextColor(0xFF336699);
        w.AddGlyph(1, 1000, false, false, false);
        w.AddTextColor(0x80FFFFFF);
        w.AddGlyph(1, 1000, false, false, false);
    });
    EXPECT_EQ(Build(p, layout, node), "8:1 8:1");
    const TextMeshLayer& a = p.GetLayers()[0];
    const TextMeshLayer& b = p.GetLayers()[1];
    ASSERT_NE(a.pMesh, nullptr);
    EXPECT_EQ(a.pMesh, b.pMesh);
    EXPECT_FLOAT_EQ(a.GlyphScale, 2000.0f / 1024.0f);
    // Glyph units to layout units (scale and pen), then the node.
    float x, y;
    b.Matrix.GetMatrix2D().TransformPoint(512, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, (1000 + 512 * a.GlyphScale) * 0.05f);
    const Cxform cx = a.Matrix.GetCxform();
    EXPECT_EQ(cx.Mul[0], 0);
    EXPECT_FLOAT_EQ(cx.Add[0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(cx.Add[3], 1.0f);
    EXPECT_FLOAT_EQ(b.Matrix.GetCxform().Add[3], 0x80 / 255.0f);

    // The shared mesh: the square tessellated white, in pixels of the key scale.
    RecordingOutput out;
    ASSERT_TRUE(a.pMesh->GetProvider()->BuildLayerMesh(a.pMesh, &out, 0));
    ASSERT_EQ(out.Mesh.Fills.size(), 1u);
    ASSERT_GE(out.Mesh.Fills[0].VertexCount, 4u);
    float x2 = -1e9f, y1 = 1e9f;
    for (uint32_t i = 0; i < out.Mesh.Fills[0].VertexCount; ++i) {
        const auto v = out.Vertex<TextVertexXY16ColorFactors>(i);
        EXPECT_EQ(v.Color, 0xFFFFFFFFu);
        out.Mesh.Matrix.TransformPoint(v.x, v.y, &x, &y);
        x2 = std::max(x2, x), y1 = std::min(y1, y);
    }
    EXPECT_NEAR(x2, 512, 1);
    EXPECT_NEAR(y1, -512, 1);
}

TEST_F(TextMeshes, PlacesImagesAndTextureGlyphsFromThePen)
{
    HMatrix node = Node(1.0f); // one layout unit a pixel: snapping keeps whole units
    RawImage* picture = RawImage::Create(Image_R8G8B8A8, 1, {30, 10}, 0);
    RawImage* glyphs = RawImage::Create(Image_A8, 1, {64, 64}, 0);
    TheFont->Texture = new TextureGlyph();
    TheFont->Texture->SetImage(glyphs);
    TheFont->Texture->UvBox[0] = 0.25f, TheFont->Texture->UvBox[1] = 0.25f;
    TheFont->Texture->UvBox[2] = 0.5f, TheFont->Texture->UvBox[3] = 0.75f;
    TheFont->Texture->UvOrigin[0] = 0.25f, TheFont->Texture->UvOrigin[1] = 0.5f;
    TheFont->Flags = Font::AlwaysTextureGlyphs;
    TextMeshProvider p(Cache);
    TextLayout* layout = Layout([&](TextLayoutWriter& w) {
        w.AddPenMove(100, 200);
        w.AddInlineImage(picture, 1, 2, 40, 50);
        w.SetFont(TheFont, 24); // twice the texture glyphs' 12 pixels
        w.AddGlyph(1, 10, false, false, false);
    });
    EXPECT_EQ(Build(p, layout, node), "5:1 7:1");
    const struct {
        size_t Entry;
        float Box[4];
    } cases[] = {
        // The image's base line sits 40 units (times the y scale) above its bottom.
        {1, {100, 120, 130, 140}},
        // Texture glyph: (box - origin) x image size x font size / texture-glyph size.
        {0, {150, 200 - 0.25f * 64 * 2, 150 + 0.25f * 64 * 2, 200 + 0.25f * 64 * 2}},
    };
    for (const auto& c : cases) {
        const float* box = p.GetEntries()[c.Entry].Box;
        EXPECT_EQ(std::vector<float>(box, box + 4), std::vector<float>(c.Box, c.Box + 4)) << c.Entry;
    }
    FillData fd;
    p.LayerFillData(&fd, 1, 0, 0);
    EXPECT_EQ(fd.FillType, 11u);
    EXPECT_EQ(fd.Value, reinterpret_cast<uintptr_t>(picture));
    p.LayerFillData(&fd, 0, 0, 0);
    EXPECT_EQ(fd.FillType, 12u);
    const RecordedMesh m = MeshOf(p, 0);
    EXPECT_EQ(m.Fills[0].pFormat, &VertexXYColorUV);
    EXPECT_EQ(m.Indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    TheFont->Flags = 0;
    picture->Release();
}

TEST_F(TextMeshes, ChoosesEachGlyphsKeyAndWayOfDrawing)
{
    Matrix2x4 turned = Matrix2x4::Scaling(0.05f, 0.05f);
    turned.AppendRotation(0.3f);
    const struct {
        const char* Name;
        float Size;
        uint16_t Flags, ShadowFlags;
        bool Turned;
        uint32_t Build;
        const char* Layers;
        uint16_t KeyFlags; // of the plain glyph's node, when there is one
    } cases[] = {
        {"grid fit and wide", 320, 0x03, 0, false, 0, "4:1", 0x07},
        {"6 pixels: no grid fit", 120, 0x03, 0, false, 0, "4:1", 0x05},
        {"turned node: no snapping, no grid fit", 320, 0x03, 0, true, 0, "4:1", 0x05},
        {"sized in classes: neither", 320, 0x02, 0, false, 0, "4:1", 0x00},
        {"knocked-out shadow: shadow only", 320, 0, 0x20, false, 0, "2:1", 0},
        {"knocked-out shadow in mask mode: vector", 320, 0, 0x20, false, TextMeshProvider::Build_MaskMode, "2:1 8:1", 0},
    };
    TheFont->Flags = Font::GridFit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HMatrix node = c.Turned ? Renderer->GetMatrixPool()->CreateMatrix(turned) : Node();
        TextMeshProvider p(Cache);
        TextLayout* layout = Layout([&](TextLayoutWriter& w) {
            w.Params.Glyph.Flags = c.Flags;
            w.Params.Glyph.Strength = 16;
            w.Params.Shadow.Flags = c.ShadowFlags;
            w.Params.Shadow.Strength = 16;
            if (c.ShadowFlags) w.Params.ShadowColor = 0xFF000000;
            w.SetFont(TheFont, c.Size);
            w.AddGlyph(1, 100, false, false, false);
        });
        EXPECT_EQ(Build(p, layout, node, c.Build), c.Layers);
        for (size_t i = 0; i < p.GetEntries().GetSize(); ++i) {
            const TextMeshEntry& e = p.GetEntries()[i];
            if (e.Kind == TextLayer_RasterGlyph)
                EXPECT_EQ(static_cast<const GlyphNode*>(e.pItem)->Key.Flags & 0x07, c.KeyFlags);
            if (e.Kind == TextLayer_RasterGlyph && (c.KeyFlags & GlyphKey::WideRendering)) {
                // Wide glyphs are drawn at a 2.5th of their texture width.
                const GlyphNode* n = static_cast<const GlyphNode*>(e.pItem);
                const float u = (e.Box[2] - e.Box[0]) / float(n->Width - 2);
                const float v = (e.Box[3] - e.Box[1]) / float(n->Height - 2);
                EXPECT_NEAR(u * 2.5f, v, 1e-3f);
            }
        }
    }
    TheFont->Flags = 0;
}
