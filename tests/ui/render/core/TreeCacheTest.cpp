#include "tests/ui/render/core/RecordingBackEnd.h"
#include "tests/ui/render/core/RenderTestSupport.h"
#include "tests/ui/render/shapes/ShapeBuilders.h"

#include "ui/render/core/Renderer2D.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/RTHandle.h"
#include "ui/render/core/Scale9GridData.h"
#include "ui/render/core/TreeCacheEffect.h"
#include "ui/render/core/TreeCacheShape.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/shapes/MeshKeyManager.h"
#include "ui/render/shapes/ShapeMeshProvider.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace Vantorium::Render;

namespace {

// A keyed provider with a fixed number of layers, fills and key kind; every layer writes the
// same four-vertex pattern. Colours make distinct fills (and so distinct sort keys).
class TestProvider : public MeshProvider_KeySupport {
public:
    explicit TestProvider(uint32_t layers = 1, uint32_t color = 0xFF0000FF, RectF bounds = {0, 0, 200, 200})
        : Layers(layers), Color(color), Bounds(bounds)
    {
    }
    bool BuildLayerMesh(MeshBase* mesh, VertexOutput* out, uint32_t flags) override
    {
        ++Builds;
        LastFlags = flags;
        Views.push_back(mesh->GetViewMatrix());
        return Pattern.BuildLayerMesh(mesh, out, flags);
    }
    void GetShapeBounds(RectF* out) override { *out = Bounds; }
    uint32_t LayerCount() override { return Layers; }
    uint32_t LayerFillCount(uint32_t, uint32_t) override { return Fills; }
    void LayerFillData(FillData* out, uint32_t, uint32_t, uint32_t flags) override
    {
        ++FillDataCalls;
        *out = FillData::OfKind((flags & 2) ? FillData::Kind_Mask : FillData::Kind_Solid, Color);
        out->FillType = (flags & 2) ? 1 : 2;
        out->pFormat = &ShapeVertexFormat;
    }
    uint32_t LayerKeyFlags(uint32_t) override { return KeyKind; }

    uint32_t Layers;
    uint32_t Color;
    RectF Bounds;
    uint32_t Fills = 1;
    uint32_t KeyKind = MeshKey_Fill;
    int Builds = 0;
    int FillDataCalls = 0;
    uint32_t LastFlags = 0;
    std::vector<Matrix2x4> Views;
    PatternProvider Pattern{4, 6};
};

class TreeCacheTest : public RenderContextTest {
protected:
    void SetUp() override
    {
        RenderContextTest::SetUp();
        Hal = new RecordingHAL();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        Renderer = new Renderer2DImpl(Hal);
        Root = TreeRoot::Create(Context);
        Viewport v;
        v.BufferWidth = v.Width = 640;
        v.BufferHeight = v.Height = 480;
        Root->SetViewport(v);
        Handle = RTHandle(Root);
    }
    void TearDown() override
    {
        for (TreeNode* n : Nodes) n->Release();
        Root->Release();
        Handle = RTHandle();
        delete Renderer;
        for (TestProvider* p : Providers) p->Release();
        Hal->Release();
        RenderContextTest::TearDown();
    }

    template <typename T> T* Keep(T* node)
    {
        Nodes.push_back(node);
        return node;
    }
    TestProvider* Provider(uint32_t layers = 1, uint32_t color = 0xFF0000FF, RectF bounds = {0, 0, 200, 200})
    {
        Providers.push_back(new TestProvider(layers, color, bounds));
        return Providers.back();
    }
    TreeShape* Shape(TreeContainer* parent, MeshProvider* provider, float x = 0, float y = 0)
    {
        TreeShape* s = Keep(TreeShape::Create(Context));
        s->SetMeshProvider(provider);
        s->SetMatrix(Matrix2x4::Translation(x, y));
        parent->Add(s);
        return s;
    }
    TreeContainer* Container(TreeContainer* parent)
    {
        TreeContainer* c = Keep(TreeContainer::Create(Context));
        parent->Add(c);
        return c;
    }
    // One frame: capture, take, display.
    std::string Frame()
    {
        EXPECT_TRUE(Context->Capture());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (Handle.NextCapture(Renderer)) Renderer->Display(Handle.GetRenderEntry());
        Renderer->EndFrame();
        return Hal->TakeLog();
    }
    static TreeCacheNode* Cache(TreeNode* n) { return TreeCacheNode::Of(n); }
    static TreeCacheContainer* Box(TreeNode* n) { return static_cast<TreeCacheContainer*>(TreeCacheNode::Of(n)); }
    TreeCacheRoot* RootCache() { return static_cast<TreeCacheRoot*>(Cache(Root)); }
    static int Count(const std::string& log, const std::string& what)
    {
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    }

    RecordingHAL* Hal = nullptr;
    Renderer2DImpl* Renderer = nullptr;
    TreeRoot* Root = nullptr;
    RTHandle Handle;
    std::vector<TreeNode*> Nodes;
    std::vector<TestProvider*> Providers;
};

} // namespace

TEST_F(TreeCacheTest, CacheNodesFollowTheTreeWithoutBeingRecreated)
{
    TreeContainer* a = Container(Root);
    TreeContainer* b = Container(Root);
    TreeShape* s1 = Shape(a, Provider(), 0, 0);
    TreeShape* s2 = Shape(a, Provider(), 4000, 0);
    TreeShape* multi = Shape(b, Provider(3), 0, 4000);
    Frame();
    TreeCacheNode* n1 = Cache(s1);
    TreeCacheNode* n2 = Cache(s2);
    ASSERT_TRUE(n1 && n2);
    // One layer: the layer node carries the shape's entry. Three: a shape node with three layers.
    EXPECT_EQ(n1->pEntry, s1);
    EXPECT_EQ(static_cast<TreeCacheShapeLayer*>(n1)->Layer, 0u);
    auto* shape = dynamic_cast<TreeCacheShape*>(Cache(multi));
    ASSERT_NE(shape, nullptr);
    uint32_t i = 0;
    for (TreeCacheNode* c = shape->pFirstChild; c; c = c->pNext, ++i) {
        EXPECT_EQ(static_cast<TreeCacheShapeLayer*>(c)->Layer, i);
        EXPECT_EQ(c->pEntry, nullptr);
    }
    EXPECT_EQ(i, 3u);

    // Reordering keeps both nodes.
    s1->AddRef();
    a->Remove(0, 1);
    a->Add(s1);
    s1->Release();
    Frame();
    EXPECT_EQ(Cache(s1), n1);
    EXPECT_EQ(Box(a)->pFirstChild, n2);
    EXPECT_EQ(n2->pNext, n1);

    // Moving to another container keeps the node; its depth and parent follow.
    s2->AddRef();
    a->Remove(0, 1);
    b->Add(s2);
    s2->Release();
    Frame();
    EXPECT_EQ(Cache(s2), n2);
    EXPECT_EQ(n2->pParent, Cache(b));
    EXPECT_EQ(Box(b)->pLastChild, n2);
    EXPECT_EQ(n2->Depth, 2);
    EXPECT_EQ(Box(a)->pFirstChild, n1);
    EXPECT_EQ(n1->pNext, nullptr);
}

TEST_F(TreeCacheTest, MaskReplacementAndVisibility)
{
    TreeShape* s = Shape(Root, Provider());
    TreeShape* m1 = Keep(TreeShape::Create(Context));
    m1->SetMeshProvider(Provider());
    TreeShape* m2 = Keep(TreeShape::Create(Context));
    m2->SetMeshProvider(Provider());
    s->SetMaskNode(m1);
    Frame();
    TreeCacheNode* sn = Cache(s);
    TreeCacheNode* mn1 = Cache(m1);
    ASSERT_TRUE(mn1);
    EXPECT_EQ(sn->pMask, mn1);
    EXPECT_EQ(mn1->Flags & (TreeCacheNode::NF_IsMask | TreeCacheNode::NF_InMask), 0x60);
    EXPECT_EQ(TreeCacheShapeLayer::MeshGenFlagsOf(mn1->Flags) & 3, 2u); // mask layers: no edge AA

    s->SetMaskNode(m2);
    Frame();
    EXPECT_EQ(sn->pMask, Cache(m2));
    EXPECT_EQ(mn1->pParent, nullptr);
    EXPECT_EQ(mn1->Flags & TreeCacheNode::NF_IsMask, 0);

    // Hiding copies the flag and rebuilds the parent's chain without the node (mask start, mask
    // content, first mask end, the node, second mask end).
    ASSERT_EQ(RootCache()->ChainLength, 5u);
    s->SetVisible(false);
    Frame();
    EXPECT_EQ(sn->Flags & TreeCacheNode::NF_Visible, 0);
    EXPECT_EQ(RootCache()->ChainLength, 0u);
}

TEST_F(TreeCacheTest, EdgeModeOffSubtreeOverridesDescendants)
{
    TreeContainer* c = Container(Root);
    TreeContainer* inner = Container(c);
    TreeShape* s = Shape(inner, Provider());
    s->SetEdgeMode(TreeNode::Flag_EdgeOn);
    Frame();
    EXPECT_EQ(Cache(s)->Flags & TreeCacheNode::NF_EdgeMode, TreeNode::Flag_EdgeOn);
    c->SetEdgeMode(TreeNode::Flag_EdgeOffSubtree);
    Frame();
    for (TreeNode* n : {static_cast<TreeNode*>(c), static_cast<TreeNode*>(inner), static_cast<TreeNode*>(s)})
        EXPECT_EQ(Cache(n)->Flags & TreeCacheNode::NF_EdgeMode, TreeNode::Flag_EdgeOffSubtree);
    EXPECT_EQ(TreeCacheShapeLayer::MeshGenFlagsOf(Cache(s)->Flags) & 1, 0u);
}

TEST_F(TreeCacheTest, Culling)
{
    TreeShape* faint = Shape(Root, Provider(1, 0xFF000001), 0, 0);
    TreeShape* moving = Shape(Root, Provider(1, 0xFF000002), 2000, 0);
    TreeShape* masked = Keep(TreeShape::Create(Context));
    masked->SetMeshProvider(Provider(1, 0xFF000003));
    moving->SetMaskNode(masked);
    Cxform cx;
    cx.Mul[3] = 0.0005f;
    faint->SetCxform(cx);
    masked->SetCxform(cx);
    Frame();
    EXPECT_NE(Cache(faint)->Flags & TreeCacheNode::NF_Culled, 0);
    EXPECT_EQ(Cache(masked)->Flags & TreeCacheNode::NF_Culled, 0); // inside a mask subtree
    EXPECT_EQ(Cache(moving)->Flags & TreeCacheNode::NF_Culled, 0);

    const uint32_t before = RootCache()->ChainLength;
    moving->SetMatrix(Matrix2x4::Translation(20 * 700, 0)); // past the 640-pixel cull rectangle
    Frame();
    EXPECT_NE(Cache(moving)->Flags & TreeCacheNode::NF_Culled, 0);
    EXPECT_LT(RootCache()->ChainLength, before);
    moving->SetMatrix(Matrix2x4::Translation(2000, 0));
    Frame();
    EXPECT_EQ(Cache(moving)->Flags & TreeCacheNode::NF_Culled, 0);
    EXPECT_EQ(RootCache()->ChainLength, before);

    // A turned viewport never culls; a 3D node outside is still drawn.
    TreeShape* far3D = Shape(Root, Provider(1, 0xFF000004));
    Matrix3x4 m;
    m.M[0][3] = 20 * 5000;
    far3D->SetMatrix3D(m);
    // Without its own projection, where its mask lands is not known: the mask culls nothing.
    TreeShape* far3DMask = Keep(TreeShape::Create(Context));
    far3DMask->SetMeshProvider(Provider(1, 0xFF000005));
    far3D->SetMaskNode(far3DMask);
    moving->SetMatrix(Matrix2x4::Translation(20 * 700, 0));
    Viewport v = Root->GetViewport();
    v.Flags = 0x10;
    Root->SetViewport(v);
    Frame();
    EXPECT_EQ(Cache(moving)->Flags & TreeCacheNode::NF_Culled, 0);
    EXPECT_EQ(Cache(faint)->Flags & TreeCacheNode::NF_Culled, 0);
    EXPECT_EQ(Cache(far3D)->Flags & TreeCacheNode::NF_Culled, 0);
    v.Flags = 0;
    Root->SetViewport(v);
    Frame();
    EXPECT_EQ(Cache(far3D)->Flags & TreeCacheNode::NF_Culled, 0);
    EXPECT_NE(Cache(moving)->Flags & TreeCacheNode::NF_Culled, 0);
}

TEST_F(TreeCacheTest, ChainsMergeShortNonOverlappingSiblings)
{
    // Two containers of nine overlapping shapes with distinct fills: ranges of nine, never merged.
    for (int k = 0; k < 2; ++k) {
        TreeContainer* c = Container(Root);
        for (uint32_t i = 0; i < 9; ++i) Shape(c, Provider(1, 0xFF000100 + i), float(k * 6000 + i * 10), 0);
    }
    // Two far apart shapes with one fill: one bundle, one draw.
    TestProvider* same = Provider(1, 0xFF00FF00);
    TreeContainer* pair = Container(Root);
    TreeShape* left = Shape(pair, same, 0, 6000);
    TreeShape* right = Shape(pair, same, 4000, 6000);
    const std::string log = Frame();
    auto* l = static_cast<TreeCacheShapeLayer*>(Cache(left));
    auto* r = static_cast<TreeCacheShapeLayer*>(Cache(right));
    ASSERT_NE(l->Entry.GetBundle(), nullptr);
    EXPECT_EQ(l->Entry.GetBundle(), r->Entry.GetBundle());
    EXPECT_EQ(static_cast<TreeCacheContainer*>(Cache(pair))->ChainLength, 1u);
    EXPECT_EQ(RootCache()->ChainLength, 19u);
    EXPECT_EQ(Count(log, "DrawPrimitive"), 19);
    EXPECT_EQ(same->Builds, 1); // one mesh key and mesh for both
    TreeContainer* first = static_cast<TreeContainer*>(Root->GetChild(0));
    TreeContainer* second = static_cast<TreeContainer*>(Root->GetChild(1));
    for (size_t i = 0; i < 9; ++i) {
        auto* a = static_cast<TreeCacheShapeLayer*>(Cache(first->GetChild(i)));
        auto* b = static_cast<TreeCacheShapeLayer*>(Cache(second->GetChild(i)));
        EXPECT_NE(a->Entry.GetBundle(), b->Entry.GetBundle());
    }
}

TEST_F(TreeCacheTest, LayerKeysAndMatrices)
{
    // Two fills: a complex key and a complex mesh; one fill: a primitive key and a plain mesh.
    TestProvider* two = Provider();
    two->Fills = 2;
    TreeShape* complex = Shape(Root, two);
    TreeShape* plain = Shape(Root, Provider(1, 0xFF123456), 6000, 0);
    TestProvider* hinted = Provider(1, 0xFF654321);
    hinted->KeyKind = MeshKey_StrokeHinted;
    TreeShape* snapped = Shape(Root, hinted, 0, 6000);
    const std::string log = Frame();
    auto* cl = static_cast<TreeCacheShapeLayer*>(Cache(complex));
    auto* pl = static_cast<TreeCacheShapeLayer*>(Cache(plain));
    EXPECT_EQ(cl->Entry.Key.GetType(), 2);
    EXPECT_TRUE(cl->Complex);
    ASSERT_TRUE(cl->pMeshKey && cl->pMeshKey->pMesh);
    EXPECT_NE(dynamic_cast<ComplexMesh*>(cl->pMeshKey->pMesh), nullptr);
    EXPECT_EQ(pl->Entry.Key.GetType(), 1);
    ASSERT_TRUE(pl->pMeshKey && pl->pMeshKey->pMesh);
    EXPECT_NE(dynamic_cast<Mesh*>(pl->pMeshKey->pMesh), nullptr);
    EXPECT_EQ(Count(log, "DrawComplexMeshes"), 1);

    struct Case {
        float x, expected;
    } cases[] = {{210.0f, 220.0f}, {-210.0f, -220.0f}, {65.0f, 60.0f}}; // twips onto whole pixels
    for (const Case& c : cases) {
        snapped->SetMatrix(Matrix2x4::Translation(c.x, 6000));
        Frame();
        EXPECT_EQ(static_cast<TreeCacheShapeLayer*>(Cache(snapped))->Matrix.GetMatrix2D().Tx(), c.expected) << c.x;
    }
}

TEST_F(TreeCacheTest, EdgeOnStrokeIn3DTessellatesAtTheMinimumScale)
{
    TestProvider* stroke = Provider(1, 0xFF010101);
    stroke->KeyKind = MeshKey_Stroke;
    TestProvider* fill = Provider(1, 0xFF020202);
    TreeShape* s = Shape(Root, stroke);
    TreeShape* f = Shape(Root, fill);
    Matrix3x4 edgeOn;
    edgeOn.M[0][0] = 0;
    edgeOn.M[1][1] = 0;
    s->SetMatrix3D(edgeOn);
    f->SetMatrix3D(edgeOn);
    Frame();
    ASSERT_FALSE(stroke->Views.empty());
    EXPECT_EQ(stroke->Views.back(), Matrix2x4::Scaling(0.05f, 0.05f));
    ASSERT_FALSE(fill->Views.empty());
    EXPECT_EQ(fill->Views.back(), Matrix2x4::Scaling(0.0f, 0.0f));
}

TEST_F(TreeCacheTest, RendererViewportCases)
{
    Shape(Root, Provider());
    // No buffer: nothing drawn, no cache.
    Viewport v;
    Root->SetViewport(v);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Cache(Root), nullptr);

    // A drawing area wholly outside the buffer: the cache is updated, nothing is drawn.
    v.BufferWidth = v.BufferHeight = 100;
    v.Left = 500;
    v.Width = v.Height = 50;
    Root->SetViewport(v);
    const std::string log = Frame();
    ASSERT_NE(Cache(Root), nullptr);
    EXPECT_EQ(Count(log, "DrawPrimitive"), 0);
    EXPECT_EQ(Count(log, "clear("), 0);

    // A quarter turn exchanges width and height in the HAL's viewport rectangle.
    v.Left = 0;
    v.Width = 80;
    v.Height = 30;
    v.Flags = 0x10;
    Root->SetViewport(v);
    Frame();
    const RectI r = Hal->GetMatrixState()->FullViewport;
    EXPECT_EQ(r.x2 - r.x1, 30);
    EXPECT_EQ(r.y2 - r.y1, 80);
}

TEST_F(TreeCacheTest, HALShutdownAndRendererDestructionReleaseContexts)
{
    Shape(Root, Provider());
    Frame();
    EXPECT_TRUE(Renderer->IsRegistered(Context));
    Renderer->OnHALEvent(1);
    EXPECT_FALSE(Renderer->IsRegistered(Context));
    EXPECT_EQ(Cache(Root), nullptr);
    EXPECT_EQ(Renderer->GetMeshKeyManager()->GetLiveSetCount(), 0u);
}

TEST_F(TreeCacheTest, DestroyingTheRendererReleasesItsContextsAndCaches)
{
    TreeShape* s = Shape(Root, Provider());
    Frame();
    ASSERT_NE(Cache(s), nullptr);
    delete Renderer;
    Renderer = nullptr;
    EXPECT_EQ(Cache(s), nullptr);
    EXPECT_EQ(Cache(Root), nullptr); // the context's render side flushed every cached entry
}

// Records what the renderer asks of the glyph cache it owns.
class LoggedGlyphCache : public GlyphCacheBase {
public:
    void Initialize(HAL* hal, PrimitiveFillManager* fills) override
    {
        Calls += hal && fills ? "I" : "i";
    }
    void Reset() override { Calls += "R"; }
    void OnBeginFrame() override { Calls += "F"; }
    void AddCacheRef() override { ++Refs; }
    void ReleaseCache() override { --Refs; }
    static GlyphCacheBase* Make(Vantorium::MemoryHeap*)
    {
        Last = std::make_unique<LoggedGlyphCache>();
        Last->Refs = 1;
        return Last.get();
    }
    static inline std::unique_ptr<LoggedGlyphCache> Last;
    std::string Calls;
    int Refs = 0;
};

TEST_F(TreeCacheTest, TheRendererMakesItsGlyphCacheAndFollowsTheHALWithIt)
{
    auto* renderer = new Renderer2DImpl(Hal, nullptr, &LoggedGlyphCache::Make);
    LoggedGlyphCache* cache = LoggedGlyphCache::Last.get();
    ASSERT_EQ(renderer->GetGlyphCache(), cache);
    EXPECT_EQ(cache->Calls, "I");
    ASSERT_TRUE(renderer->BeginFrame());
    renderer->EndFrame();
    // A resize releases and takes the targets again; the shut-down resets once more.
    for (int code : {2, 3, 1}) renderer->OnHALEvent(code);
    EXPECT_EQ(cache->Calls, "IFRIR");
    delete renderer;
    EXPECT_EQ(cache->Calls, "IFRIRi"); // unbound before it is let go
    EXPECT_EQ(cache->Refs, 0);

    // Without a factory there is no cache until one is set, which is bound and counted.
    auto* plain = new Renderer2DImpl(Hal);
    EXPECT_EQ(plain->GetGlyphCache(), nullptr);
    LoggedGlyphCache own;
    own.Refs = 1;
    plain->SetGlyphCache(&own);
    EXPECT_EQ(own.Refs, 2);
    EXPECT_EQ(own.Calls, "I");
    delete plain;
    EXPECT_EQ(own.Calls, "Ii");
    EXPECT_EQ(own.Refs, 1);
    LoggedGlyphCache::Last.reset();
}

TEST_F(TreeCacheTest, FloatShapesEndToEnd)
{
    // Shapes from float shapes: two one-fill squares and a square with a fill and a stroke.
    std::vector<ShapeMeshProvider*> providers;
    auto make = [&](bool stroke) {
        auto* p = new ShapeDataFloatMP();
        ShapeDataFloat& s = *p->GetShapeData();
        FillStyle fs;
        fs.Color = 0xFF336699;
        s.AddFillStyle(fs);
        uint32_t strokeIndex = 0;
        if (stroke) {
            StrokeStyle ss;
            ss.Width = 40;
            ss.Color = 0xFF000000;
            s.AddStrokeStyle(ss);
            strokeIndex = 1;
        }
        Polygon(s, 1, 0, strokeIndex, Square(0, 0, 400, 400));
        p->Finish();
        providers.push_back(p);
        return p;
    };
    TreeContainer* c = Container(Root);
    Shape(c, make(false), 0, 0);
    Shape(c, make(false), 2000, 0);
    TreeShape* two = Shape(Root, make(true), 0, 4000);
    EXPECT_EQ(providers[2]->LayerCount(), 2u);
    const std::string first = Frame();
    // One fill for all: the far apart siblings and the shape's own layers merge into one primitive.
    EXPECT_EQ(Count(first, "DrawPrimitive"), 1);
    // Every layer has a built, non-empty mesh.
    auto* shape = static_cast<TreeCacheContainer*>(Cache(two));
    for (TreeCacheNode* n : {Cache(c->GetChild(0)), Cache(c->GetChild(1)), shape->pFirstChild, shape->pLastChild}) {
        auto* l = static_cast<TreeCacheShapeLayer*>(n);
        ASSERT_TRUE(l->pMeshKey && l->pMeshKey->pMesh);
        EXPECT_GT(l->pMeshKey->pMesh->VertexCount, 0u);
    }
    // A static tree: the second frame updates nothing and builds nothing.
    const uint64_t updates = RootCache()->Updates;
    const int prepares = Hal->Cache.PrepareCalls;
    const std::string second = Frame();
    EXPECT_EQ(RootCache()->Updates, updates);
    EXPECT_EQ(Count(second, "DrawPrimitive"), Count(first, "DrawPrimitive"));
    EXPECT_EQ(Hal->Cache.PrepareCalls - prepares, 0);
    for (ShapeMeshProvider* p : providers) p->Release();
}

TEST_F(TreeCacheTest, ShapeBoundsCarryTheFilterExpansionOnce)
{
    TestProvider* p = Provider(1, 0xFF000000, {0, 0, 100, 100});
    TreeShape* s = Shape(Root, p);
    auto* filters = new FilterSet();
    BlurFilterParams blur;
    auto* f = new BlurFilter(blur);
    filters->AddFilter(f);
    f->Release();
    s->SetFilters(filters);
    filters->Release();
    Frame();
    const RectF first = static_cast<const TreeShape::NodeData*>(s->GetData())->LocalBounds;
    EXPECT_EQ(first, (RectF{-30, -30, 130, 130})); // 20 for the blur, 10 to the half pixel
    // Propagating again with unchanged bounds writes nothing.
    auto* data = static_cast<TreeShape::NodeData*>(const_cast<TreeNode::NodeData*>(s->GetData()));
    EXPECT_FALSE(data->PropagateUp(s));
    EXPECT_FALSE(data->PropagateUp(s));
    EXPECT_EQ(static_cast<const TreeShape::NodeData*>(s->GetData())->LocalBounds, first);
}

namespace {

FilterSet* VisibleBlur()
{
    auto* filters = new FilterSet();
    BlurFilterParams p;
    p.BlurX = p.BlurY = 40;
    auto* f = new BlurFilter(p);
    filters->AddFilter(f);
    f->Release();
    return filters;
}

} // namespace

TEST_F(TreeCacheTest, EffectsBracketTheNodeInTheirFixedOrder)
{
    TreeShape* s = Shape(Root, Provider(1, 0xFF000010), 400, 400);
    TreeShape* mask = Keep(TreeShape::Create(Context));
    mask->SetMeshProvider(Provider(1, 0xFF000020));
    // States set in another order than the brackets nest.
    s->SetUserDataFlag(0);
    s->SetBlendMode(3);
    Matrix4x4 projection;
    s->SetProjectionMatrix3D(projection);
    s->SetViewMatrix3D(Matrix3x4());
    s->SetMaskNode(mask);
    FilterSet* filters = VisibleBlur();
    s->SetFilters(filters);
    filters->Release();
    const std::string log = Frame();

    std::vector<int32_t> types;
    TreeCacheRoot* root = RootCache();
    for (BundleEntry* e = root->pChainFirst; e; e = e == root->pChainLast ? nullptr : e->pNext)
        types.push_back(e->Key.GetType());
    EXPECT_EQ(types, (std::vector<int32_t>{6, 8, 4, 1, 5, 10, 12, 14, 1, 15, 13, 11, 5, 9, 7}));
    const size_t push = log.find("PushFilters"), submit = log.find("PushMask_BeginSubmit"),
                 end = log.find("EndMaskSubmit"), blend = log.find("blend(3"), pop = log.find("PopMask"),
                 drawFilter = log.find("drawFilter");
    ASSERT_NE(drawFilter, std::string::npos);
    // The blend mode brackets the filter block: the block's image is what it mixes.
    EXPECT_LT(blend, push);
    EXPECT_LT(push, submit);
    EXPECT_LT(submit, end);
    EXPECT_LT(end, pop);
    EXPECT_LT(pop, drawFilter);
    EXPECT_EQ(Hal->GetBlendModeDepth(), 0u);
    EXPECT_EQ(Hal->GetViewMatrix3DDepth(), 0u);
    EXPECT_EQ(Hal->GetProjection3DDepth(), 0u);
    EXPECT_EQ(Hal->GetUserDataDepth(), 0u);

    // Removing the blend mode removes only its brackets; the filter keeps its entries.
    auto* node = Cache(s);
    auto* filter = static_cast<FilterEffect*>(CacheEffect::Find(node->pEffects, CacheEffect::Type_Filter));
    ASSERT_NE(filter, nullptr);
    Bundle* filterBundle = filter->Start.GetBundle();
    s->SetBlendMode(0);
    Frame();
    EXPECT_EQ(CacheEffect::Find(node->pEffects, CacheEffect::Type_Blend) != nullptr,
              s->GetState(StateData::State_Blend) != nullptr);
    EXPECT_EQ(CacheEffect::Find(node->pEffects, CacheEffect::Type_Filter), filter);
    EXPECT_EQ(filter->Start.GetBundle(), filterBundle);
}

TEST_F(TreeCacheTest, CachedFilterKeptWhenItsNodeOnlyMoves)
{
    TreeShape* s = Shape(Root, Provider(), 400, 400);
    FilterSet* filters = VisibleBlur();
    s->SetFilters(filters);
    filters->Release();
    Frame(); // the cache starts with the filter, at the node's first place
    auto* filter = static_cast<FilterEffect*>(CacheEffect::Find(Cache(s)->pEffects, CacheEffect::Type_Filter));
    ASSERT_NE(filter, nullptr);
    Bundle* bundle = filter->Start.GetBundle();
    const Matrix2x4 made = filter->Matrix.GetTextureMatrix(1);
    EXPECT_EQ(made.Tx(), 20); // 400 twips

    // Moves keep the cache and shift the drawing matrix by the move, in pixels of the screen.
    for (float x : {600.0f, 1000.0f}) {
        s->SetMatrix(Matrix2x4::Translation(x, 400));
        Frame();
        EXPECT_EQ(filter->Start.GetBundle(), bundle) << x;
        EXPECT_EQ(filter->Matrix.GetTextureMatrix(1), made) << x;
        EXPECT_NEAR(filter->Matrix.GetMatrix2D().Tx() - filter->Matrix.GetTextureMatrix(0).Tx(), 0, 1e-3) << x;
    }

    // Scaling with a filter that does not accept it restarts the cache.
    Matrix2x4 scaled = Matrix2x4::Scaling(2, 2);
    scaled.M[0][3] = 1000;
    scaled.M[1][3] = 400;
    s->SetMatrix(scaled);
    Frame();
    EXPECT_FLOAT_EQ(filter->Matrix.GetTextureMatrix(1).M[0][0], 0.1f); // twice 1/20
}

namespace {

// Maps twips straight to the pixels of a 640 x 480 view, so projected rectangles equal flat ones.
Matrix4x4 PixelProjection()
{
    Matrix4x4 p;
    p.M[0][0] = 1.0f / 6400;
    p.M[0][3] = -1;
    p.M[1][1] = -1.0f / 4800;
    p.M[1][3] = 1;
    return p;
}

} // namespace

TEST_F(TreeCacheTest, AMaskCullsItsNodeWhenOutsideTheNodeOrTheView)
{
    struct Case {
        const char* name;
        float maskX;
        bool culled;
    } cases[] = {
        {"mask over the node's visible part", 2000, false},
        {"mask beyond the node's bounds", 30000, true},
        {"mask inside the node, past the view", 14000, true},
    };
    for (const Case& c : cases) {
        // A wide shape reaching past the view (0 to 1000 pixels) and a 10-pixel mask.
        TreeShape* s = Shape(Root, Provider(1, 0xFF000001, {0, 0, 20000, 2000}));
        TreeShape* mask = Keep(TreeShape::Create(Context));
        mask->SetMeshProvider(Provider(1, 0xFF000002));
        mask->SetMatrix(Matrix2x4::Translation(c.maskX, 0));
        s->SetMaskNode(mask);
        Frame();
        EXPECT_EQ((Cache(s)->Flags & TreeCacheNode::NF_Culled) != 0, c.culled) << c.name;
        Root->Remove(0, 1);
        Frame();
    }
}

TEST_F(TreeCacheTest, AMaskWidensItsNodesRectangleInTheChain)
{
    // The container's rectangle takes in a mask that reaches past the shapes.
    struct Case {
        float maskAt;
        RectF bounds;
    } cases[] = {{0, {0, 0, 2140, 2000}}, {1800, {0, 0, 2200, 2200}}, {-300, {-300, -300, 2140, 2000}}};
    for (const Case& c : cases) {
        TreeContainer* box = Container(Root);
        Shape(box, Provider(1, 0xFF00FF00, {0, 0, 40, 1000}), 2100, 0);
        TreeShape* a = Shape(box, Provider(1, 0xFF00FF00, {0, 0, 2000, 2000}));
        TreeShape* mask = Keep(TreeShape::Create(Context));
        mask->SetMeshProvider(Provider(1, 0xFF0000FF, {0, 0, 400, 400}));
        mask->SetMatrix(Matrix2x4::Translation(c.maskAt, c.maskAt));
        a->SetMaskNode(mask);
        Frame();
        EXPECT_EQ(Box(box)->Bounds, c.bounds) << c.maskAt;
        Root->Remove(0, 1);
        Frame();
    }
}

TEST_F(TreeCacheTest, ScreenRectanglesOfMasksAndFiltersAreProjectedIn3D)
{
    // The same scene flat and under a 3D container whose projection lands on the same pixels.
    struct Case {
        const char* name;
        float x;
        uint32_t filterState;
    } cases[] = {
        {"inside", 2000, 2},
        {"across the right edge", 20 * 600, 1},
        {"far outside", 20 * 5000, 0},
    };
    for (bool in3D : {false, true}) {
        for (const Case& c : cases) {
            TreeContainer* box = Container(Root);
            if (in3D) {
                box->SetMatrix3D(Matrix3x4());
                box->SetViewMatrix3D(Matrix3x4());
                box->SetProjectionMatrix3D(PixelProjection());
            }
            TreeShape* s = Shape(box, Provider(1, 0xFF000001, {0, 0, 4000, 2000}), c.x, 2000);
            TreeShape* mask = Keep(TreeShape::Create(Context));
            mask->SetMeshProvider(Provider(1, 0xFF000002));
            s->SetMaskNode(mask);
            FilterSet* filters = VisibleBlur();
            s->SetFilters(filters);
            filters->Release();
            Frame();
            const std::string what = std::string(c.name) + (in3D ? " in 3D" : " flat");
            Matrix2x4 screen;
            EXPECT_EQ(Cache(s)->CalcFilterScreenRect(&screen), c.filterState) << what;
            if (c.filterState == 2) {
                // The shape's pixels, its bounds widened by the blur, at (100, 100).
                const RectF b = static_cast<const TreeShape::NodeData*>(s->GetData())->LocalBounds;
                EXPECT_NEAR(screen.Tx(), std::floor((c.x + b.x1) / 20), 1e-3) << what;
                EXPECT_NEAR(screen.Ty(), std::floor((2000 + b.y1) / 20), 1e-3) << what;
                EXPECT_NEAR(screen.M[0][0], std::ceil((c.x + b.x2) / 20) - std::floor((c.x + b.x1) / 20), 1e-3) << what;
                EXPECT_NEAR(screen.M[1][1], std::ceil((2000 + b.y2) / 20) - std::floor((2000 + b.y1) / 20), 1e-3)
                    << what;
                RectF maskRect;
                Matrix2x4 area;
                EXPECT_EQ(Cache(s)->CalcMaskScreenRect(&maskRect, &area), 2u) << what;
                EXPECT_NEAR(maskRect.x1, c.x / 20, 1e-3) << what;
                EXPECT_NEAR(maskRect.x2 - maskRect.x1, 10, 1e-3) << what;
            } else if (c.filterState == 0) {
                // Flat, the container is culled by its bounds. In 3D projected bounds cull
                // nothing, but the mask went with its node: nowhere on screen, the node is culled.
                EXPECT_NE(Cache(in3D ? static_cast<TreeNode*>(s) : box)->Flags & TreeCacheNode::NF_Culled, 0) << what;
            }
            Root->Remove(0, 1);
            Frame();
        }
    }
}

// A masked node in 3D drawn through the HAL's own view and projection (none of its own): where
// it lands is not known to the tree, so the area the mask's stencil is cleared over afterwards
// must cover the whole view, not the node's flat rectangle.
TEST_F(TreeCacheTest, MaskClearAreaUnderTheHALsOwn3DViewCoversTheView)
{
    TreeContainer* box = Container(Root);
    Matrix3x4 turned; // about y
    turned.M[0][0] = 0.6f, turned.M[0][2] = 0.8f;
    turned.M[2][0] = -0.8f, turned.M[2][2] = 0.6f;
    box->SetMatrix3D(turned);
    TreeShape* s = Shape(box, Provider(1, 0xFF000001, {0, 0, 4000, 2000}), 2000, 2000);
    TreeShape* mask = Keep(TreeShape::Create(Context));
    mask->SetMeshProvider(Provider(1, 0xFF000002));
    s->SetMaskNode(mask);
    Frame();
    RectF maskRect;
    Matrix2x4 area;
    ASSERT_EQ(Cache(s)->CalcMaskScreenRect(&maskRect, &area), 2u);
    RectF covered;
    area.TransformBounds(&covered, RectF{0, 0, 1, 1});
    EXPECT_LE(covered.x1, 0);
    EXPECT_LE(covered.y1, 0);
    EXPECT_GE(covered.x2, 640 * 20);
    EXPECT_GE(covered.y2, 480 * 20);
}

TEST_F(TreeCacheTest, ColourTransformsStopAtACachedFilter)
{
    Cxform half;
    half.Mul[0] = 0.5f;
    Cxform quarter;
    quarter.Mul[1] = 0.25f;
    Cxform own;
    own.Add[2] = 0.125f;
    TreeContainer* outer = Container(Root);
    outer->SetCxform(half);
    TreeContainer* filtered = Container(outer);
    filtered->SetCxform(quarter);
    FilterSet* filters = VisibleBlur();
    filtered->SetFilters(filters);
    filters->Release();
    TreeShape* inside = Shape(filtered, Provider(1, 0xFF000001), 400, 400);
    inside->SetCxform(own);
    TreeShape* second = Shape(filtered, Provider(1, 0xFF000003), 2000, 400);
    TreeShape* beside = Shape(outer, Provider(1, 0xFF000002), 4000, 400);
    beside->SetCxform(own);
    Frame();

    // Inside: its own colour transform alone; the filter's image takes the ones above.
    auto cxOf = [&](TreeNode* n) { return static_cast<TreeCacheShapeLayer*>(Cache(n))->Matrix.GetCxform(); };
    EXPECT_EQ(cxOf(inside), own);
    Cxform above;
    Cxform::Append(&above, half, quarter);
    auto* filter = static_cast<FilterEffect*>(CacheEffect::Find(Cache(filtered)->pEffects, CacheEffect::Type_Filter));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Matrix.GetCxform(), above);
    Cxform besideCx;
    Cxform::Append(&besideCx, half, own);
    EXPECT_EQ(cxOf(beside), besideCx);

    // A change inside rebuilds the filter's entries (its image is drawn again); a colour change
    // above keeps them and only recolours the image. The old bundle is held so that a new one
    // cannot take its address.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool rebuilt;
    } steps[] = {
        {"nothing", [] {}, false},
        {"a move inside", [&] { inside->SetMatrix(Matrix2x4::Translation(600, 400)); }, true},
        {"a colour change inside", [&] { inside->SetCxform(quarter); }, true},
        {"a shape inside hidden", [&] { second->SetVisible(false); }, true},
        {"and shown again", [&] { second->SetVisible(true); }, true},
        {"a colour change above", [&] { outer->SetCxform(quarter); }, false},
    };
    for (const Step& step : steps) {
        Bundle* before = filter->Start.GetBundle();
        ASSERT_NE(before, nullptr) << step.name;
        before->AddRef();
        step.change();
        Frame();
        EXPECT_EQ(filter->Start.GetBundle() != before, step.rebuilt) << step.name;
        before->Release();
    }
    EXPECT_EQ(cxOf(inside), quarter);
    Cxform::Append(&above, quarter, quarter);
    EXPECT_EQ(filter->Matrix.GetCxform(), above);
}

TEST_F(TreeCacheTest, TheRootsOwnEffectsBracketItsChain)
{
    Shape(Root, Provider(1, 0xFF000001));
    Root->SetBlendMode(3);
    std::string log = Frame();
    EXPECT_NE(log.find("blend(3"), std::string::npos);
    std::vector<int32_t> types;
    const BundleEntryRange& r = RootCache()->DrawRange;
    for (BundleEntry* e = r.pFirst; e; e = e == r.pLast ? nullptr : e->pNext) types.push_back(e->Key.GetType());
    EXPECT_EQ(types, (std::vector<int32_t>{6, 1, 7}));
    EXPECT_EQ(Hal->GetBlendModeDepth(), 0u);

    // A later change reaches the root's brackets too.
    Root->SetBlendMode(5);
    log = Frame();
    EXPECT_NE(log.find("blend(5"), std::string::npos);
    Root->SetBlendMode(0);
    log = Frame();
    EXPECT_EQ(log.find("blend(5"), std::string::npos);
}

TEST_F(TreeCacheTest, LayersUnderAScale9GridTakeGridKeysAndCarryTheGridToTheirMesh)
{
    TreeContainer* owner = Container(Root);
    owner->SetMatrix(Matrix2x4::Scaling(2, 2));
    owner->SetScale9Grid({100, 100, 900, 900});
    TestProvider* p = Provider(1, 0xFF000001, {0, 0, 1000, 1000});
    TreeShape* s = Shape(owner, p);
    TreeShape* plain = Shape(Root, Provider(1, 0xFF000002), 4000, 0);
    Frame();
    const auto* layer = static_cast<TreeCacheShapeLayer*>(Cache(s));
    ASSERT_TRUE(layer->pMeshKey && layer->pMeshKey->pMesh);
    const MeshKey* key = layer->pMeshKey;
    EXPECT_EQ(key->Flags & (MeshKey_Scale9 | MeshKey_KindMask), MeshKey_Scale9 | MeshKey_Fill);
    ASSERT_EQ(key->Size, 14);
    // The view is in pixels: twice the owner's scale, a twentieth for the twips.
    const float expected[14] = {100, 100, 900, 900, 0, 0, 1000, 1000, 0.1f, 0.1f, 1, 0, 0, 0};
    for (int i = 0; i < 14; ++i) EXPECT_FLOAT_EQ(key->Values()[i], expected[i]) << i;
    const Scale9GridData* grid = key->pMesh->GetScale9Data();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Scale9Rect, (RectF{100, 100, 900, 900}));
    EXPECT_EQ(grid->OwnerMatrix, Matrix2x4::Scaling(2, 2));
    EXPECT_EQ(grid->ShapeToOwner, Matrix2x4());
    EXPECT_EQ(grid->ViewMatrix, Matrix2x4::Scaling(0.1f, 0.1f));
    // Outside the grid: a plain key and no grid on the mesh.
    const auto* plainLayer = static_cast<TreeCacheShapeLayer*>(Cache(plain));
    ASSERT_TRUE(plainLayer->pMeshKey && plainLayer->pMeshKey->pMesh);
    EXPECT_EQ(plainLayer->pMeshKey->Flags & MeshKey_Scale9, 0u);
    EXPECT_EQ(plainLayer->pMeshKey->Size, 4);
    EXPECT_EQ(plainLayer->pMeshKey->pMesh->GetScale9Data(), nullptr);

    // The grid's values match exactly but for the view's scale class, which has a narrow band.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool newMesh;
    } steps[] = {
        {"the owner scaled inside the band", [&] { owner->SetMatrix(Matrix2x4::Scaling(2.005f, 2.005f)); }, false},
        {"the owner scaled past it", [&] { owner->SetMatrix(Matrix2x4::Scaling(2.2f, 2.2f)); }, true},
        {"the shape moved inside the owner", [&] { s->SetMatrix(Matrix2x4::Translation(20, 0)); }, true},
        {"the owner moved", [&] {
             Matrix2x4 m = Matrix2x4::Scaling(2.2f, 2.2f);
             m.M[0][3] = 400;
             owner->SetMatrix(m);
         }, false},
        {"the grid changed", [&] { owner->SetScale9Grid({50, 50, 950, 950}); }, true},
    };
    for (const Step& step : steps) {
        const int builds = p->Builds;
        step.change();
        Frame();
        EXPECT_EQ(p->Builds != builds, step.newMesh) << step.name;
    }
    ASSERT_TRUE(layer->pMeshKey && layer->pMeshKey->pMesh && layer->pMeshKey->pMesh->GetScale9Data());
    EXPECT_EQ(layer->pMeshKey->pMesh->GetScale9Data()->ShapeToOwner.Tx(), 20);
    EXPECT_EQ(layer->pMeshKey->pMesh->GetScale9Data()->Scale9Rect, (RectF{50, 50, 950, 950}));

    // Without the grid the layer goes back to a plain key; a grid set later is taken up.
    owner->SetScale9Grid(RectF());
    Frame();
    ASSERT_TRUE(layer->pMeshKey && layer->pMeshKey->pMesh);
    EXPECT_EQ(layer->pMeshKey->Flags & MeshKey_Scale9, 0u);
    EXPECT_EQ(layer->pMeshKey->pMesh->GetScale9Data(), nullptr);
    owner->SetScale9Grid({100, 100, 900, 900});
    Frame();
    ASSERT_TRUE(layer->pMeshKey && layer->pMeshKey->pMesh);
    EXPECT_NE(layer->pMeshKey->Flags & MeshKey_Scale9, 0u);
    EXPECT_NE(layer->pMeshKey->pMesh->GetScale9Data(), nullptr);
}

TEST_F(TreeCacheTest, GradientsThatMorphRemakeTheFillsAtEveryRatio)
{
    for (bool morphs : {false, true}) {
        TestProvider* p = Provider(1, 0xFF000001);
        p->MorphGradients = morphs;
        TreeShape* s = Shape(Root, p);
        Frame();
        const auto* layer = static_cast<TreeCacheShapeLayer*>(Cache(s));
        ASSERT_NE(layer->pMeshKey, nullptr);
        EXPECT_EQ((layer->pMeshKey->Flags & MeshKey_MorphGradients) != 0, morphs);
        const int fills = p->FillDataCalls;
        s->SetMorphRatio(0.5f);
        Frame();
        EXPECT_EQ(p->FillDataCalls != fills, morphs) << morphs;
        ASSERT_NE(layer->pMeshKey, nullptr);
        float ratio;
        std::memcpy(&ratio, &layer->pMeshKey->Values()[3], sizeof ratio);
        EXPECT_EQ(ratio, 0.5f);
        Root->Remove(0, 1);
        Frame();
    }
}

// The application's frame through the front end: start, capture with its notify object, draw the
// captured root, finish. A HAL that cannot begin a frame (lost device, none at all) stops it.
TEST_F(TreeCacheTest, FrontEndDrivesFramesThroughItsImplementation)
{
    TreeShape* s = Shape(Root, Provider());
    auto* front = new Renderer2D(Hal);
    ASSERT_NE(front->GetImpl(), nullptr);
    EXPECT_EQ(front->GetRenderNotify(), static_cast<ContextImpl::RenderNotify*>(front->GetImpl()));
    ASSERT_TRUE(Context->Capture());
    ASSERT_TRUE(front->StartFrame());
    ASSERT_TRUE(Handle.NextCapture(front->GetRenderNotify()));
    front->DrawTree(Handle.GetRenderEntry());
    front->FinishFrame();
    EXPECT_EQ(Count(Hal->TakeLog(), "DrawPrimitive"), 1);
    ASSERT_NE(Cache(s), nullptr);
    EXPECT_EQ(front->GetImpl()->GetFirstRoot(), RootCache());

    Hal->SetDeviceLost(true);
    EXPECT_FALSE(front->StartFrame());
    Hal->SetDeviceLost(false);
    front->Release(); // its implementation takes the tree caches with it
    EXPECT_EQ(Cache(s), nullptr);

    auto* without = new Renderer2D(nullptr);
    EXPECT_FALSE(without->StartFrame());
    without->DrawTree(nullptr);
    without->FinishFrame();
    without->Release();
}
