#include "tests/ui/render/core/RecordingBackEnd.h"
#include "tests/ui/render/core/RenderTestSupport.h"
#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/core/RTHandle.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/PackedShapeWriter.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TextPrimitiveBundle.h"
#include "ui/render/text/TextureGlyph.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/TreeCacheText.h"
#include "ui/render/text/TreeText.h"

#include <functional>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// Every glyph a half-em block standing on the base line.
class BlockFont : public FixedFont {
public:
    BlockFont() : FixedFont("Block"), Block(new GlyphShape())
    {
        PackedShapeWriter w(Block);
        PackedPen pen;
        w.StartPath(&pen, 2, 1, 0, 0, 0, -512);
        const float corners[][2] = {{512, -512}, {512, 0}, {0, 0}, {0, -512}};
        for (const auto& c : corners) {
            pen.X = w.Store(c[0]);
            pen.Y = w.Store(c[1]);
            w.LineToPen(&pen);
        }
        w.EndPath();
        w.EndShape();
    }
    ~BlockFont() override
    {
        Block->Release();
        if (Texture) Texture->Release();
    }
    TextureGlyph* GetTextureGlyph(unsigned) const override { return Texture; }
    float GetTextureGlyphHeight() const override { return 16; }
    TextureGlyph* Texture = nullptr;
    ShapeDataInterface* GetGlyphShape(unsigned index) const override
    {
        if (OnGlyph) OnGlyph(index);
        return Block;
    }
    // Told of each outline asked for, while a node is built.
    std::function<void(unsigned)> OnGlyph;
    GlyphBox& GetGlyphBounds(unsigned, GlyphBox* box) const override
    {
        *box = {0, -512, 512, 0};
        return *box;
    }
    GlyphShape* Block;
};

class TextInTheTree : public RenderContextTest {
protected:
    void SetUp() override
    {
        RenderContextTest::SetUp();
        Hal = new RecordingHAL();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        // The renderer makes its own cache, as an application's renderer does.
        Renderer = new Renderer2DImpl(Hal, nullptr, &GlyphCache::Create);
        Cache = GlyphCache::From(Renderer->GetGlyphCache());
        Root = TreeRoot::Create(Context);
        Viewport v;
        v.BufferWidth = v.Width = 640;
        v.BufferHeight = v.Height = 480;
        Root->SetViewport(v);
        Handle = RTHandle(Root);
        TheFont = new BlockFont();
    }
    void TearDown() override
    {
        for (TreeNode* n : Nodes) n->Release();
        Root->Release();
        Handle = RTHandle();
        delete Renderer;
        TheFont->Release();
        Hal->Release();
        RenderContextTest::TearDown();
    }
    // Nodes stand one below the other (100 pixels apart), so that their runs may merge.
    TreeText* Text(int glyphs, bool underline = false, unsigned firstGlyph = 1)
    {
        TreeText* t = TreeText::Create(Context);
        Nodes.push_back(t);
        Text::TextLayoutWriter w;
        w.Bounds = RectF{0, 0, 2000, 500};
        if (underline) w.ClipBox = RectF{0, 0, 1000, 500};
        w.SetFont(TheFont, 320);
        w.AddPenMove(0, 400);
        for (int g = 0; g < glyphs; ++g) w.AddGlyph(firstGlyph + g, 200, false, false, false);
        if (underline) w.AddUnderline(0, 420, 800, 1, 0xFF000000);
        t->SetLayout(w);
        Matrix2x4 m; // the layout's twips are the tree's
        m.M[1][3] = 2000.0f * float(Nodes.size() - 1);
        t->SetMatrix(m);
        Root->Add(t);
        return t;
    }
    std::string Frame()
    {
        EXPECT_TRUE(Context->Capture());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (Handle.NextCapture(Renderer)) Renderer->Display(Handle.GetRenderEntry());
        Renderer->EndFrame();
        return Hal->TakeLog();
    }
    static TextPrimitiveBundle* BundleOf(TreeNode* n)
    {
        auto* c = static_cast<TreeCacheText*>(TreeCacheNode::Of(n));
        return c ? static_cast<TextPrimitiveBundle*>(c->Entry.GetBundle()) : nullptr;
    }

    RecordingHAL* Hal = nullptr;
    GlyphCache* Cache = nullptr;
    Renderer2DImpl* Renderer = nullptr;
    TreeRoot* Root = nullptr;
    RTHandle Handle;
    BlockFont* TheFont = nullptr;
    std::vector<TreeNode*> Nodes;
};

} // namespace

TEST_F(TextInTheTree, NodesOfOneRunShareTheirLayerPrimitives)
{
    TreeText* a = Text(24);
    TreeText* b = Text(2);
    const std::string log = Frame();
    TextPrimitiveBundle* bundle = BundleOf(a);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(BundleOf(b), bundle);
    ASSERT_EQ(bundle->GetPrimitiveCount(), 1u);
    EXPECT_EQ(bundle->GetPrimitive(0)->LayerKind, TextLayer_RasterGlyph);
    EXPECT_EQ(bundle->GetPrimitive(0)->GetMeshCount(), 2u);
    EXPECT_NE(log.find("DrawPrimitive"), std::string::npos) << log;
    auto* cache = static_cast<TreeCacheText*>(TreeCacheNode::Of(a));
    EXPECT_NE(cache->GetBuiltProvider(), nullptr);
    EXPECT_EQ(cache->GetProvider().GetFlags() & TextMeshProvider::Flag_Notify, uint32_t(TextMeshProvider::Flag_Notify));

    // One node leaves: its mesh goes; both leave: the primitive goes.
    Root->Remove(1, 1);
    Frame();
    ASSERT_EQ(bundle->GetPrimitiveCount(), 1u);
    EXPECT_EQ(bundle->GetPrimitive(0)->GetMeshCount(), 1u);
    Root->Remove(0, 1);
    Frame();
}

TEST_F(TextInTheTree, NewLayoutsAndScalesRebuildTheMeshes)
{
    TreeText* a = Text(24);
    Frame();
    auto* cache = static_cast<TreeCacheText*>(TreeCacheNode::Of(a));
    ASSERT_NE(cache, nullptr);
    const Mesh* before = cache->GetProvider().GetLayers()[0].pMesh;
    // A small move keeps the meshes.
    a->SetMatrix(Matrix2x4::Scaling(1.02f, 1.02f));
    Frame();
    EXPECT_EQ(cache->GetProvider().GetLayers()[0].pMesh, before);
    // Twice the scale needs new raster glyphs.
    a->SetMatrix(Matrix2x4::Scaling(2.0f, 2.0f));
    Frame();
    ASSERT_NE(cache->GetBuiltProvider(), nullptr);
    EXPECT_FLOAT_EQ(cache->GetProvider().GetPixelScale(), 0.1f);
    // A new layout is placed again.
    Text::TextLayoutWriter w;
    w.Bounds = RectF{0, 0, 100, 100};
    w.SetFont(TheFont, 320);
    w.AddGlyph(7, 200, false, false, false);
    w.AddGlyph(8, 200, false, false, false);
    w.AddGlyph(9, 200, false, false, false);
    a->SetLayout(w);
    Frame();
    ASSERT_NE(cache->GetBuiltProvider(), nullptr);
    EXPECT_EQ(cache->GetProvider().GetLayers()[0].EntryCount, 3u);
    EXPECT_EQ(BundleOf(a)->GetPrimitive(0)->GetMeshCount(), 1u);
}

TEST_F(TextInTheTree, MasksWhatTheClipBoxCannotCut)
{
    Text(2, true);
    const std::string log = Frame();
    TextPrimitiveBundle* bundle = BundleOf(Nodes[0]);
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(bundle->GetMaskPrimitive(), nullptr);
    EXPECT_EQ(bundle->GetMaskPrimitive()->GetAreaCount(), 1u);
    const size_t push = log.find("PushMask_BeginSubmit"), end = log.find("EndMaskSubmit"), pop = log.find("PopMask");
    ASSERT_NE(push, std::string::npos) << log;
    EXPECT_LT(push, end);
    EXPECT_LT(end, pop);
}

TEST_F(TextInTheTree, HandsShadowsOfOwnShaderGlyphsToTheMatrix)
{
    TheFont->Texture = new TextureGlyph();
    TheFont->Texture->SetImage(RawImage::Create(Image_A8, 1, {32, 32}, 0));
    TheFont->Flags = Font::TextureFill13 | Font::AlwaysTextureGlyphs;
    TreeText* t = TreeText::Create(Context);
    Nodes.push_back(t);
    Text::TextLayoutWriter w;
    w.Bounds = RectF{0, 0, 2000, 500};
    w.Params.ShadowColor = 0x80FF0000;
    w.Params.ShadowOffsetX = 200; // 10 pixels: cut to 2
    w.SetFont(TheFont, 320);
    w.AddGlyph(1, 200, false, false, false);
    t->SetLayout(w);
    Root->Add(t);
    Frame();
    auto* cache = static_cast<TreeCacheText*>(TreeCacheNode::Of(t));
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(cache->GetProvider().GetFlags() & TextMeshProvider::Flag_TextureGlyphsEx, 0u);
    const float* words = reinterpret_cast<const float*>(cache->Matrix.GetUserData());
    ASSERT_NE(words, nullptr);
    // No document view, so no shadow blur: only the last word is set.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(words[i], 0) << i;
    EXPECT_EQ(words[15], 9.0f);

    // With the field's shadow blurred by 5 pixels: colour, the reversed offset cut to length 2,
    // and the blur held at 3 pixels.
    auto* alloc = new Text::Allocator(nullptr, 0);
    auto* fonts = new FixedFontManager();
    auto* view = new Text::DocView(alloc, fonts, nullptr);
    view->Filter.ShadowBlurX = 100;
    t->SetDocView(view); // new content: the node is built again at the next draw
    Frame();
    words = reinterpret_cast<const float*>(cache->Matrix.GetUserData());
    ASSERT_NE(words, nullptr);
    const std::vector<float> got(words, words + 16);
    const std::vector<float> want = {1, 0, 0, 128 / 255.0f, 1, 0, 0, 0, -2, 0, 0, 0, 54, 0, 0, 9};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[size_t(i)], want[size_t(i)]) << i;
    view->Release();
    fonts->Release();
    alloc->Release();
    TheFont->Flags = 0;
}

TEST_F(TextInTheTree, VectorGlyphsFollowTheNodeWithSharedMeshes)
{
    TreeText* t = TreeText::Create(Context);
    Nodes.push_back(t);
    Text::TextLayoutWriter w;
    w.Bounds = RectF{0, 0, 4000, 2000};
    w.SetFont(TheFont, 2000); // 100 pixels: vector glyphs
    w.AddPenMove(0, 1500);
    w.AddGlyph(1, 1000, false, false, false);
    t->SetLayout(w);
    t->SetMatrix(Matrix2x4());
    Root->Add(t);
    Frame();
    auto* cache = static_cast<TreeCacheText*>(TreeCacheNode::Of(t));
    ASSERT_NE(cache->GetBuiltProvider(), nullptr);
    ASSERT_EQ(cache->GetProvider().GetLayers()[0].Kind, TextLayer_VectorGlyph);
    TextPrimitiveBundle* bundle = BundleOf(t);
    ASSERT_EQ(bundle->GetPrimitiveCount(), 1u);
    const Mesh* first = bundle->GetPrimitive(0)->GetMesh(0);
    // A move keeps the mesh; the layer's matrix follows.
    Matrix2x4 moved;
    moved.M[0][3] = 30;
    t->SetMatrix(moved);
    Frame();
    EXPECT_EQ(bundle->GetPrimitive(0)->GetMesh(0), first);
    EXPECT_FLOAT_EQ(cache->GetProvider().GetLayers()[0].Matrix.GetMatrix2D().M[0][3], 30);
    // Double the size: a mesh of another key scale, placed again in the bundle.
    t->SetMatrix(Matrix2x4::Scaling(2.0f, 2.0f));
    Frame();
    ASSERT_EQ(bundle->GetPrimitiveCount(), 1u);
    ASSERT_EQ(bundle->GetPrimitive(0)->GetMeshCount(), 1u);
    EXPECT_EQ(bundle->GetPrimitive(0)->GetMesh(0), cache->GetProvider().GetLayers()[0].pMesh);
}

namespace {

size_t Count(const std::string& log, const char* what)
{
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

} // namespace

// A node whose glyphs the full cache cannot take waits while the nodes placed before it are drawn
// (their slots held by the bundle's use count meanwhile), and is drawn whole once there is room.
TEST_F(TextInTheTree, NodesTheFullGlyphCacheCannotTakeWaitForRoom)
{
    // One small texture: the first node's sixteen glyphs take all of it.
    GlyphCacheParams params;
    params.TexturePixelWidth = params.TexturePixelHeight = 64;
    params.MaxSlotHeight = 16;
    Cache->SetParams(params);
    TreeText* a = Text(16);
    TreeText* b = Text(3, false, 100);
    // While the second node is built, the first one's layer counts it in use.
    uint64_t countWhileBuilding = 0;
    int stateWhileBuilding = 0;
    TheFont->OnGlyph = [&](unsigned index) {
        auto* c = static_cast<TreeCacheText*>(TreeCacheNode::Of(a));
        if (index != 100 || !c || countWhileBuilding) return;
        countWhileBuilding = c->GetProvider().BundleUseCount;
        stateWhileBuilding = c->GetProvider().UseState();
    };
    const std::string first = Frame();
    TheFont->OnGlyph = nullptr;
    EXPECT_EQ(countWhileBuilding, 1u);
    EXPECT_EQ(stateWhileBuilding, 5);
    auto* ca = static_cast<TreeCacheText*>(TreeCacheNode::Of(a));
    auto* cb = static_cast<TreeCacheText*>(TreeCacheNode::Of(b));
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    const TextMeshProvider& pa = ca->GetProvider();
    const TextMeshProvider& pb = cb->GetProvider();
    ASSERT_EQ(pa.GetLayers().GetSize(), 1u);
    EXPECT_EQ(pa.GetLayers()[0].EntryCount, 16u) << "the waiting node took the slots of one placed";
    EXPECT_FALSE(pa.GetFlags() & TextMeshProvider::Flag_CacheFull);
    EXPECT_TRUE(pb.GetFlags() & TextMeshProvider::Flag_CacheFull);
    EXPECT_EQ(Count(first, "DrawPrimitive"), 1u) << first;
    EXPECT_EQ(pa.BundleUseCount, 0u);
    EXPECT_EQ(pb.BundleUseCount, 0u);
    EXPECT_EQ(BundleOf(b)->GetFirstPending(), nullptr);

    // The first node goes with its glyphs: the waiting one is built again, whole, and drawn.
    Root->Remove(0, 1);
    Nodes.erase(Nodes.begin());
    a->Release();
    const std::string second = Frame();
    ASSERT_EQ(pb.GetLayers().GetSize(), 1u);
    EXPECT_EQ(pb.GetLayers()[0].EntryCount, 3u);
    EXPECT_FALSE(pb.GetFlags() & TextMeshProvider::Flag_CacheFull);
    TextPrimitiveBundle* bundle = BundleOf(b);
    ASSERT_EQ(bundle->GetPrimitiveCount(), 1u);
    EXPECT_EQ(bundle->GetPrimitive(0)->GetMeshCount(), 1u);
    EXPECT_EQ(Count(second, "DrawPrimitive"), 1u) << second;
    EXPECT_EQ(pb.BundleUseCount, 0u);
}
