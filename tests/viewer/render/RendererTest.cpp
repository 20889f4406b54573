#include "tests/viewer/ViewerTestSupport.h"

#include "sdk/scene/QelNull.h"
#include "viewer/VertexBuffer.h"
#include "viewer/render/Renderer.h"

#include <map>
#include <string>

namespace {

using namespace ViewerTest;
using namespace Tessarin;

std::string gLog;
// Evaluations by draw object name, kept when the objects go.
std::map<std::string, int> gEvaluations;

// A back end that records the device steps a frame is made of.
class RecordingRenderer final : public Renderer {
public:
    explicit RecordingRenderer(Viewport* v) : Renderer(v) {}
    bool Initialize(const RendererInitParams&) override { return true; }
    void Shutdown() override {}
    bool IsReady() const override { return ready; }
    void HandleWindowEvent(const ViewerEvent&) override {}
    int32_t GetTextureSlotCount() const override { return 16; }
    void BeginFrame() override { gLog += "begin "; }
    void ClearDepth() override { gLog += "clearDepth "; }
    void ClearTextureSlot(int32_t) override {}
    void BindMainTarget() override { gLog += "main "; }
    void BindPass(int32_t pass) override { gLog += "pass" + std::to_string(pass) + " "; }
    void UpdateLights() override { gLog += "lights "; }
    void SetRasterizerMode(int32_t mode) override { gLog += "raster" + std::to_string(mode) + " "; }
    void SetBlending(bool on) override { gLog += on ? "blend+ " : "blend- "; }
    void SetDepthState(int32_t index) override { gLog += "depth" + std::to_string(index) + " "; }
    void SetDefaultMaterial() override {}
    void Present() override { gLog += "present"; }
    void DrawGrid() override { gLog += "grid "; }
    void DrawAxis() override { gLog += "axis "; }
    bool ReadPixels(void*, uint32_t, uint32_t) override { return false; }
    bool ready = true;
};

// A draw object that records its draws and evaluations and answers the list questions as told.
class FakeDrawable : public Drawable {
public:
    enum Kind { Light, Opaque, Transparent, Overlay, Nothing };
    FakeDrawable(QelObject* object, Viewport* v, Kind kind, const char* name, bool drawResult = true)
        : Drawable(object, v), mKind(kind), mName(name), mDrawResult(drawResult)
    {
    }
    bool Evaluate(const QelTime&) override
    {
        ++evaluations;
        ++gEvaluations[mName];
        return true;
    }
    bool Draw() override
    {
        gLog += mName + " ";
        return mDrawResult;
    }
    bool IsLight() const override { return mKind == Light; }
    bool IsGeometry() const override { return mKind == Opaque || mKind == Transparent; }
    bool IsOverlay() const override { return mKind == Overlay; }
    bool IsTransparent() const override { return mKind == Transparent; }
    int evaluations = 0;

private:
    Kind mKind;
    std::string mName;
    bool mDrawResult;
};

// A node draw object that draws as its name (its world matrix) and takes children by hand.
class FakeNode : public Node {
public:
    FakeNode(QelObject* object, Viewport* v, const char* name) : Node(object, v), mName(name) {}
    bool Draw() override
    {
        gLog += mName + " ";
        return true;
    }
    void Attach(Drawable* child)
    {
        children.Add(child);
        child->AddParent(this);
    }
    bool Evaluate(const QelTime& time) override
    {
        ++evaluations;
        return Node::Evaluate(time);
    }
    int evaluations = 0;

private:
    std::string mName;
};

// A viewport whose renderer records the frame.
class RecordingViewport final : public Viewport {
protected:
    Renderer* CreateRenderer() override { return QelNew<RecordingRenderer>(this); }
};

class RendererFrameOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        gEvaluations.clear();
        SceneSource::Reset();
        ASSERT_TRUE(viewport.Initialize(RendererInitParams{}));
        renderer = static_cast<RecordingRenderer*>(viewport.GetRenderer());
        RegisterSceneSource(viewport.GetManager());
        SceneSource::Get().build = [](QelScene* made) { made->GetGlobalSettings()->SetDefaultCamera("CameraNode"); };
        ASSERT_TRUE(viewport.Load("frame.scn"));
        scene = viewport.GetScene();
        camera = QelCamera::CreateInContainer(scene, "Camera");
        cameraNode = MakeNode("CameraNode", camera);
        new FakeNode(cameraNode, &viewport, "cameraNode");
        cameraObject = new FakeDrawable(camera, &viewport, FakeDrawable::Nothing, "camera");
    }
    void TearDown() override { SceneSource::Reset(); }

    QelNode* MakeNode(const char* name, QelNodeAttribute* attribute = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        if (attribute) node->SetNodeAttribute(attribute);
        scene->GetRootNode()->AddChild(node);
        return node;
    }

    // A node with one child draw object of the kind.
    FakeDrawable* Add(const char* nodeName, FakeDrawable::Kind kind, const char* name, bool drawResult = true)
    {
        QelNull* attribute = QelNull::Create(viewport.GetManager(), name);
        QelNode* node = MakeNode(nodeName, attribute);
        auto* drawNode = new FakeNode(node, &viewport, nodeName);
        auto* object = new FakeDrawable(attribute, &viewport, kind, name, drawResult);
        drawNode->Attach(object);
        return object;
    }

    // The scene as it is now, prepared: node list, draw lists, the camera current, ready.
    void Prepare()
    {
        ASSERT_TRUE(viewport.Prepare());
        ASSERT_EQ(renderer->GetCurrentCamera(), camera);
    }

    std::string FrameLog()
    {
        gLog.clear();
        renderer->DrawFrame();
        return gLog;
    }

    RecordingViewport viewport;
    RecordingRenderer* renderer = nullptr;
    QelScene* scene = nullptr;
    QelCamera* camera = nullptr;
    QelNode* cameraNode = nullptr;
    FakeDrawable* cameraObject = nullptr;
};

TEST_F(RendererFrameOrderTest, GridAndAxisFigures)
{
    const VertexBuffer* grid = renderer->GetGridVertices();
    ASSERT_EQ(grid->GetVertexCount(), 204);
    ASSERT_EQ(grid->GetStride(), 6);
    const auto* g = reinterpret_cast<const float*>(grid->GetVertexData());
    // The first line at x = -500 (a multiple of 100) is darker; the next one lighter.
    EXPECT_FLOAT_EQ(g[0], -500.0f);
    EXPECT_FLOAT_EQ(g[2], -500.0f);
    EXPECT_FLOAT_EQ(g[3], 0.3f);
    EXPECT_FLOAT_EQ(g[6 * 4], -480.0f);
    EXPECT_FLOAT_EQ(g[6 * 4 + 3], 0.4f);
    EXPECT_FLOAT_EQ(g[6 * 203], 500.0f);
    EXPECT_FLOAT_EQ(g[6 * 203 + 2], 500.0f);
    const VertexBuffer* axis = renderer->GetAxisVertices();
    ASSERT_EQ(axis->GetVertexCount(), 6);
    const auto* a = reinterpret_cast<const float*>(axis->GetVertexData());
    EXPECT_FLOAT_EQ(a[6 * 1], 30.0f);
    EXPECT_FLOAT_EQ(a[6 * 1 + 3], 1.0f);
    EXPECT_FLOAT_EQ(a[6 * 3 + 1], 30.0f);
    EXPECT_FLOAT_EQ(a[6 * 3 + 4], 1.0f);
    EXPECT_FLOAT_EQ(a[6 * 5 + 2], 30.0f);
    EXPECT_FLOAT_EQ(a[6 * 5 + 5], 1.0f);
}

TEST_F(RendererFrameOrderTest, DrawListsSortByKindOnceEach)
{
    FakeDrawable* light = Add("L", FakeDrawable::Light, "light");
    FakeDrawable* solid = Add("S", FakeDrawable::Opaque, "solid");
    FakeDrawable* glass = Add("G", FakeDrawable::Transparent, "glass");
    FakeDrawable* marker = Add("M", FakeDrawable::Overlay, "marker");
    Add("N", FakeDrawable::Nothing, "nothing");
    // A second node holding the solid object again (instancing).
    QelNode* second = MakeNode("S2");
    (new FakeNode(second, &viewport, "S2"))->Attach(solid);
    Prepare();
    ASSERT_EQ(renderer->GetLightList().GetCount(), 1);
    EXPECT_EQ(renderer->GetLightList()[0], light);
    ASSERT_EQ(renderer->GetOpaqueList().GetCount(), 1);
    EXPECT_EQ(renderer->GetOpaqueList()[0], solid);
    ASSERT_EQ(renderer->GetTransparentList().GetCount(), 1);
    EXPECT_EQ(renderer->GetTransparentList()[0], glass);
    ASSERT_EQ(renderer->GetOverlayList().GetCount(), 1);
    EXPECT_EQ(renderer->GetOverlayList()[0], marker);
    // Lists are cut to their size.
    EXPECT_EQ(renderer->GetOpaqueList().GetCapacity(), 1);
    // The shared object is drawn once under each of its nodes, after that node.
    gLog.clear();
    renderer->DrawList(renderer->GetOpaqueList());
    EXPECT_EQ(gLog, "S solid S2 solid ");
}

TEST_F(RendererFrameOrderTest, FramePassesInOrder)
{
    Add("L", FakeDrawable::Light, "light");
    Add("S", FakeDrawable::Opaque, "solid");
    Add("G", FakeDrawable::Transparent, "glass");
    Add("M", FakeDrawable::Overlay, "marker");
    Prepare();
    renderer->DisplayMode = 2;
    renderer->ShowAxis = true;
    EXPECT_EQ(FrameLog(), "pass0 begin depth0 raster0 "
                          "pass1 light S solid "            // shadow pass: the light binds its map, opaque geometry
                          "main lights camera "             // main target, lights, view constants
                          "pass2 S solid "                  // opaque pass
                          "pass4 grid "                     // grid
                          "pass3 blend+ depth1 raster1 G glass raster0 G glass depth0 blend- "
                          "pass4 clearDepth M marker "      // overlay objects show through
                          "pass4 axis present");
}

TEST_F(RendererFrameOrderTest, ShadowPassNeedsTexturedShadingWithLights)
{
    Add("L", FakeDrawable::Light, "light");
    Add("S", FakeDrawable::Opaque, "solid");
    Prepare();
    renderer->ShowGrid = false;
    renderer->LightsEnable = false;
    EXPECT_EQ(FrameLog(), "pass0 begin depth0 raster0 main lights camera pass2 S solid present");
    renderer->LightsEnable = true;
    renderer->ShadingMode = kShadingMaterial;
    EXPECT_EQ(FrameLog().find("pass1"), std::string::npos);
    // A light whose shadow map cannot be bound draws nothing into it.
    gLog.clear();
    FakeDrawable* dark = Add("D", FakeDrawable::Light, "dark", false);
    (void)dark;
    Prepare();
    renderer->ShadingMode = kShadingTextured;
    EXPECT_EQ(FrameLog(), "pass0 begin depth0 raster0 pass1 light S solid dark main lights camera pass2 S solid present");
}

TEST_F(RendererFrameOrderTest, WireframeOverlay)
{
    Add("S", FakeDrawable::Opaque, "solid");
    Add("G", FakeDrawable::Transparent, "glass");
    Prepare();
    renderer->ShowGrid = false;
    renderer->WireframeOverlayEnable = true;
    renderer->ShadingMode = kShadingFaceted;
    renderer->TessellationEnable = true;
    // The overlay draws everything again as wireframe in front, then restores the settings.
    const std::string log = FrameLog();
    EXPECT_NE(log.find("pass2 raster4 S solid G glass raster0 present"), std::string::npos) << log;
    EXPECT_EQ(renderer->ShadingMode, kShadingFaceted);
    EXPECT_TRUE(renderer->TessellationEnable);
    // Without culling the overlay uses the wireframe mode that culls nothing.
    renderer->CullingEnable = false;
    EXPECT_NE(FrameLog().find("pass2 raster3 S solid G glass raster2 present"), std::string::npos);
    // Wireframe shading has no overlay, and draws transparent objects once without blending.
    renderer->CullingEnable = true;
    renderer->ShadingMode = kShadingWireframe;
    EXPECT_EQ(FrameLog(), "pass0 begin depth0 raster3 main lights camera pass2 S solid pass3 G glass present");
}

TEST_F(RendererFrameOrderTest, NothingButTheClearedFrameWithoutScene)
{
    Add("S", FakeDrawable::Opaque, "solid");
    Prepare();
    renderer->SetCurrentCamera(nullptr);
    EXPECT_EQ(FrameLog(), "pass0 begin depth0 raster0 main present");
    // Between the two halves of a resize there are no targets: nothing at all is drawn.
    renderer->SetCurrentCamera(camera);
    renderer->ready = false;
    EXPECT_EQ(FrameLog(), "");
    // No scene at all.
    renderer->ready = true;
    viewport.Clear();
    EXPECT_EQ(FrameLog(), "pass0 begin depth0 raster0 main present");
}

TEST_F(RendererFrameOrderTest, EvaluationSkipsUnchangedTimesButNotTheCamera)
{
    FakeDrawable* solid = Add("S", FakeDrawable::Opaque, "solid");
    auto* cameraDraw = static_cast<FakeNode*>(Object::GetAttached(cameraNode));
    Prepare();
    renderer->EvaluateDrawObjects(QelTime(0));
    EXPECT_EQ(solid->evaluations, 1);
    EXPECT_EQ(cameraDraw->evaluations, 2); // first alone, then with every node of the list
    renderer->EvaluateDrawObjects(QelTime(0));
    EXPECT_EQ(solid->evaluations, 1);
    EXPECT_EQ(cameraDraw->evaluations, 3);
    // A changed setting makes the same time evaluate again, down to the nodes' own caches.
    renderer->InvalidateEvaluation();
    renderer->EvaluateDrawObjects(QelTime(0));
    EXPECT_EQ(solid->evaluations, 2);
    renderer->EvaluateDrawObjects(QelTime(5));
    EXPECT_EQ(solid->evaluations, 3);
    EXPECT_EQ(renderer->GetLastEvaluatedTime(), QelTime(5));
    // Rebuilding the lists forgets the last time too.
    Prepare();
    EXPECT_EQ(renderer->GetLastEvaluatedTime(), QelTime(QelTime::kInfinite));
    // Nothing while the viewport shows no scene.
    viewport.Clear();
    renderer->EvaluateDrawObjects(QelTime(7));
    EXPECT_EQ(gEvaluations["solid"], 3);
}

TEST_F(RendererFrameOrderTest, FactoryAttachesOneDrawObjectPerSdkObject)
{
    EXPECT_EQ(renderer->GetDrawObject(nullptr), nullptr);
    EXPECT_TRUE(Renderer::HasDrawObject(camera));
    EXPECT_EQ(renderer->GetDrawObject(camera), cameraObject);
    EXPECT_EQ(renderer->GetDrawObject(camera), cameraObject);
    // The base factory knows no SDK class of its own.
    QelNull* null = QelNull::Create(viewport.GetManager(), "Null");
    EXPECT_EQ(renderer->GetDrawObject(null), nullptr);
    EXPECT_FALSE(Renderer::HasDrawObject(null));
    EXPECT_FALSE(Renderer::HasDrawObject(nullptr));
    // Deleting a draw object leaves its SDK object without one.
    delete cameraObject;
    EXPECT_FALSE(Renderer::HasDrawObject(camera));
    null->Destroy();
}

TEST(ViewportNodes, HiddenNodesFollowShowAndInheritedVisibility)
{
    Viewport viewport;
    QelScene* scene = QelScene::Create(viewport.GetManager(), "Test");
    auto make = [&](const char* name, QelNode* parent) {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        return node;
    };
    QelNode* a = make("A", nullptr);
    QelNode* a1 = make("A1", a);
    QelNode* b = make("B", nullptr);
    QelNode* b1 = make("B1", b);
    QelNode* c = make("C", nullptr);
    QelNode* c1 = make("C1", c);
    // A: Show false hides only itself. B: low visibility passed on. C: low visibility kept.
    a->Show.Set(false);
    b->Visibility.Set(0.4);
    b->VisibilityInheritance.Set(true);
    c->Visibility.Set(0.4);
    c->VisibilityInheritance.Set(false);
    QelArray<QelNode*> hidden;
    for (QelNode* top : {a, b, c})
        Viewport::CollectHiddenNodes(top, top->Visibility.Get<double>() < 0.5 && top->VisibilityInheritance.Get<bool>(),
                                     hidden);
    EXPECT_GE(hidden.Find(a), 0);
    EXPECT_LT(hidden.Find(a1), 0);
    EXPECT_GE(hidden.Find(b), 0);
    EXPECT_GE(hidden.Find(b1), 0);
    EXPECT_GE(hidden.Find(c), 0);
    EXPECT_LT(hidden.Find(c1), 0);
    EXPECT_EQ(hidden.GetCount(), 4);
    // A node is listed once however often it is met.
    Viewport::CollectHiddenNodes(a, true, hidden);
    EXPECT_EQ(hidden.GetCount(), 5); // a1 joins, a does not repeat
    scene->Destroy();
}

TEST(ViewportBox, CornersInTheirOrder)
{
    Viewport viewport;
    viewport.MakeBoundingBoxCorners(QelVector4(-1, -2, -3, 0), QelVector4(4, 5, 6, 0));
    const QelArray<QelVector4>& c = viewport.GetBoundingBoxCorners();
    ASSERT_EQ(c.GetCount(), 8);
    const double expected[8][3] = {{-1, -2, -3}, {-1, -2, 6}, {-1, 5, -3}, {-1, 5, 6},
                                   {4, 5, 6},    {4, 5, -3},  {4, -2, 6},  {4, -2, -3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c[i].x, expected[i][0]);
        EXPECT_EQ(c[i].y, expected[i][1]);
        EXPECT_EQ(c[i].z, expected[i][2]);
        EXPECT_EQ(c[i].w, 1.0);
    }
}

} // namespace
