#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/render/core/Primitive.h"
#include "ui/render/core/StateObjects.h"
#include "ui/render/image/DICommand.h"
#include "ui/render/image/FilterSet.h"

#include <cmath>

using namespace Vantorium::Render;

namespace {

class HALTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Hal = new RecordingHAL();
    }
    void TearDown() override
    {
        Hal->Release();
        KernelTest::TearDown();
    }
    void Start()
    {
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        ASSERT_TRUE(Hal->BeginFrame());
        Hal->Log.clear();
    }
    static Viewport View(int32_t w, int32_t h, int32_t flags = 0)
    {
        Viewport v;
        v.BufferWidth = w, v.BufferHeight = h, v.Width = w, v.Height = h, v.Flags = flags;
        return v;
    }
    RecordingHAL* Hal = nullptr;
};

class Listener : public HALNotify {
public:
    void OnHALEvent(int code) override { Codes.push_back(code); }
    std::vector<int> Codes;
};

class Command : public DICommand {
public:
    explicit Command(uint32_t type) : Type(type) {}
    uint32_t GetKind() const override { return Type; }
    uint32_t GetStaticFlags() const override { return 0; }
    size_t GetSize() const override { return sizeof(Command); }
    uint32_t Type;
};

} // namespace

TEST_F(HALTest, FrameNeedsInitialisationAndAWorkingDevice)
{
    EXPECT_FALSE(Hal->BeginFrame());
    EXPECT_EQ(Hal->GetState() & HAL::HS_InFrame, 0u);
    EXPECT_FALSE(Hal->BeginScene());
    EXPECT_FALSE(Hal->EndScene());
    HALInitParams bad;
    bad.QueueEntryCount = 1;
    EXPECT_FALSE(Hal->Initialize(bad));
    ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
    EXPECT_NE(Hal->GetRenderThreadId(), 0u);
    Hal->SetDeviceLost(true);
    EXPECT_FALSE(Hal->BeginFrame());
    Hal->SetDeviceLost(false);
    EXPECT_TRUE(Hal->BeginFrame());
    EXPECT_EQ(Hal->Textures->Calls, (std::vector<std::string>{"tm.BeginFrame"}));
    Hal->EndFrame();
    EXPECT_EQ(Hal->GetState(), uint32_t(HAL::HS_Initialized));
}

TEST_F(HALTest, DisplayOpensAndClosesItsOwnScene)
{
    Start();
    Hal->BeginDisplay(0xFF112233, View(100, 50));
    EXPECT_EQ(Hal->GetState() & (HAL::HS_InDisplay | HAL::HS_SceneInDisplay | HAL::HS_InScene | HAL::HS_ViewValid),
              uint32_t(HAL::HS_InDisplay | HAL::HS_SceneInDisplay | HAL::HS_InScene | HAL::HS_ViewValid));
    // The scene it opened applies the requested raster mode (0 until one is set).
    EXPECT_EQ(Hal->TakeLog(),
              "raster(0)\nblend(0,0,0)\nupdateViewport(0,0,100,50 view 0,0,100,50)\nclear(0,0,100,50 FF112233)");
    Hal->EndDisplay();
    EXPECT_EQ(Hal->GetState() & (HAL::HS_InDisplay | HAL::HS_SceneInDisplay | HAL::HS_InScene), 0u);
    EXPECT_EQ(Hal->Textures->Calls.back(), "tm.EndScene");

    // Inside a scene the display begins through the queue, and ends there too.
    ASSERT_TRUE(Hal->BeginScene());
    Hal->BeginDisplay(0, View(10, 10));
    EXPECT_NE(Hal->GetState() & HAL::HS_InDisplay, 0u);
    EXPECT_EQ(Hal->GetState() & HAL::HS_SceneInDisplay, 0u);
    Hal->EndDisplay(); // queued, and emitted at once: the cache does not defer
    EXPECT_EQ(Hal->GetState() & HAL::HS_InDisplay, 0u);
    EXPECT_NE(Hal->GetState() & HAL::HS_InScene, 0u);
    EXPECT_TRUE(Hal->EndScene());
    EXPECT_EQ(Hal->GetState() & HAL::HS_InScene, 0u);
}

TEST_F(HALTest, DrawableImagesSuspendAndResumeTheOutputBlockWithItsViewport)
{
    ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
    Hal->ResumeOutput(0, View(8, 8)); // no frame: nothing opens
    EXPECT_FALSE(Hal->IsInOutputBlock());
    ASSERT_TRUE(Hal->BeginFrame());
    Hal->ResumeOutput(1, View(64, 32, 1));
    EXPECT_TRUE(Hal->IsInOutputBlock());
    const Viewport saved = Hal->GetViewportState();
    EXPECT_EQ(saved.Width, 64);
    EXPECT_EQ(saved.Flags, 1);
    Hal->TakeLog();
    Hal->SuspendOutput();
    EXPECT_FALSE(Hal->IsInOutputBlock());
    Hal->ResumeOutput(0, saved);
    EXPECT_TRUE(Hal->IsInOutputBlock());
    EXPECT_EQ(Hal->GetViewportState(), saved);
    EXPECT_EQ(Hal->TakeLog().find("clear("), std::string::npos); // reopened with colour 0: nothing cleared
    Hal->SuspendOutput();
    Hal->SetRenderMode(1);
    EXPECT_EQ(Hal->GetDrawPass(), 1);
    EXPECT_EQ(Hal->GetRenderSync(), nullptr);
}

TEST_F(HALTest, ClearRules)
{
    struct Case {
        uint32_t color;
        int32_t flags;
        const char* clear; // null: no clear
    } cases[] = {
        {0x00FFFFFF, 0, nullptr},
        {0xFF000000, 0x200, nullptr},
        {0x80000000, 0, "clear(0,0,80,40 80000000)"},
        {0x80000000, 0x10, "clear(0,0,80,40 80000000)"}, // the record's own size, whatever the turn
    };
    Start();
    for (const Case& c : cases) {
        Hal->BeginDisplay(c.color, View(80, 40, c.flags));
        const std::string log = Hal->TakeLog();
        const size_t at = log.find("clear(");
        if (c.clear) EXPECT_EQ(log.substr(at), c.clear);
        else EXPECT_EQ(at, std::string::npos) << log;
        Hal->EndDisplay();
        Hal->Log.clear();
    }
}

TEST_F(HALTest, BlendModesAndFillFlags)
{
    struct Case {
        uint32_t mode, applied, fillFlags;
    } cases[] = {{25, 0, 0}, {10, 10, 0x22}, {1, 1, 0}, {3, 3, 0x21}, {4, 4, 0x21}, {2, 2, 0x20}, {17, 17, 0x20}};
    Start();
    for (const Case& c : cases) {
        Hal->applyBlendMode(c.mode, true, false);
        EXPECT_EQ(Hal->GetBlendMode(), c.applied) << c.mode;
        EXPECT_EQ(Hal->GetFillFlags(), c.fillFlags) << c.mode;
        EXPECT_EQ(Hal->TakeLog(), "blend(" + std::to_string(c.applied) + ",1,0)");
    }
}

TEST_F(HALTest, PopsOfEmptyStacksDoNothing)
{
    Start();
    Hal->BeginDisplay(0, View(10, 10));
    Hal->Log.clear();
    Hal->PushBlendMode(5);
    Hal->PushBlendMode(8);
    Hal->PopBlendMode();
    Hal->PopBlendMode(); // the last pop applies mode 1
    Hal->PopBlendMode(); // unbalanced: nothing
    EXPECT_EQ(Hal->TakeLog(), "blend(5,0,0)\nblend(8,0,0)\nblend(5,0,0)\nblend(1,0,0)");
    EXPECT_EQ(Hal->GetBlendModeDepth(), 0u);

    Matrix3x4 view;
    view.M[2][3] = -5;
    Hal->PushViewMatrix3D(view);
    Hal->PopViewMatrix3D();
    Hal->GetMatrixState()->View3D = view; // a pop of an empty stack must not reset it
    Hal->PopViewMatrix3D();
    Hal->PopProjectionMatrix3D();
    EXPECT_EQ(Hal->GetMatrixState()->View3D, view);
    Hal->PushUserData(Hal);
    Hal->PopUserData();
    Hal->PopUserData();
    EXPECT_EQ(Hal->GetUserDataDepth(), 0u);
    Hal->PopFilters();
    EXPECT_EQ(Hal->GetFilterDepth(), 0u);
    EXPECT_EQ(Hal->TakeLog(), "");
}

TEST_F(HALTest, EmptyViewRectangleStillUpdatesTheViewport)
{
    Start();
    Viewport v = View(100, 100);
    v.Width = 0;
    Hal->BeginDisplay(0, v);
    EXPECT_EQ(Hal->GetState() & HAL::HS_ViewValid, 0u);
    EXPECT_EQ(Hal->TakeLog(), "raster(0)\nblend(0,0,0)\nupdateViewport(0,0,0,100 view 0,0,0,100)");
}

TEST_F(HALTest, DrawableImageCaps)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 10}, {2, 10}, {3, 6},  {10, 6}, {11, 0},
                                                   {17, 6}, {19, 6}, {24, 6}, {25, 2}, {26, 0}};
    EXPECT_EQ(Hal->GetDrawableImageCaps(nullptr), 0u);
    for (auto [type, caps] : cases) {
        Command c(type);
        EXPECT_EQ(Hal->GetDrawableImageCaps(&c), caps) << type;
    }
}

TEST_F(HALTest, StereoWidthFromDiagonal)
{
    Start();
    StereoParams p;
    Hal->SetStereoParams(&p);
    EXPECT_FLOAT_EQ(p.ScreenWidth, float(52.0 / std::sqrt(1.0 / (0.5625 * 0.5625) + 1.0) * 2.54));
    EXPECT_FLOAT_EQ(Hal->GetMatrixState()->GetStereoImpl()->GetParams().ScreenWidth, p.ScreenWidth);
    Hal->SetStereoDisplay(1);
    EXPECT_EQ(Hal->GetMatrixState()->StereoEye, 1u);
}

TEST_F(HALTest, DeviceViewMatrixBothWays)
{
    Matrix2x4 m;
    const RectI r{0, 0, 200, 100};
    Hal->computeDeviceViewMatrix(0, &m, r, 10, 20);
    EXPECT_FLOAT_EQ(m.M[0][0], 0.01f);
    EXPECT_FLOAT_EQ(m.M[1][1], -0.02f);
    EXPECT_FLOAT_EQ(m.M[0][3], -1.0f - 10 * 0.01f);
    EXPECT_FLOAT_EQ(m.M[1][3], 1.0f + 20 * 0.02f);
    Hal->computeDeviceViewMatrix(0x101, &m, r, 0, 0);
    EXPECT_FLOAT_EQ(m.M[1][1], 0.02f);
    EXPECT_FLOAT_EQ(m.M[0][3], -1.0f - 1.0f / 200);
    EXPECT_FLOAT_EQ(m.M[1][3], -1.0f - 1.0f / 100);
    EXPECT_EQ(m.M[0][1], 0.0f);
}

TEST_F(HALTest, ListenersHearInitialisationAndShutdown)
{
    Listener a, b;
    Hal->AddListener(&a);
    Hal->AddListener(&b);
    Start();
    EXPECT_TRUE(Hal->Shutdown());
    EXPECT_EQ(a.Codes, (std::vector<int>{0, 1}));
    EXPECT_EQ(b.Codes, (std::vector<int>{0, 1}));
    EXPECT_EQ(Hal->GetState(), 0u);
    EXPECT_TRUE(Hal->Shutdown()); // nothing left to tell
    EXPECT_EQ(a.Codes.size(), 2u);
}

TEST_F(HALTest, RasterModeAppliedPerScene)
{
    Start();
    Hal->SetRasterMode(2);
    ASSERT_TRUE(Hal->BeginScene());
    Hal->updateRasterMode(2);
    Hal->updateRasterMode(1);
    EXPECT_EQ(Hal->TakeLog(), "raster(2)\nraster(1)");
    EXPECT_EQ(Hal->GetRasterModeApplied(), 1u);
}

TEST_F(HALTest, FilterBlocksAndTheirCache)
{
    Start();
    Hal->BeginDisplay(0, View(10, 10));
    auto* set = new FilterSet();
    auto* open = new FilterPrimitive(set, 1);
    auto* close = new FilterPrimitive(nullptr, 0);
    Hal->SetName(open, "open");
    Hal->SetName(close, "close");
    Hal->Log.clear();
    RenderQueueProcessor& q = Hal->GetQueueProcessor();
    RenderQueueItem openItem{open, 0}, closeItem{close, 0};
    open->EmitToHAL(openItem, q);
    open->EmitToHAL(openItem, q); // the same item again: once
    close->EmitToHAL(closeItem, q);
    EXPECT_EQ(Hal->TakeLog(), "PushFilters(open)\ndrawFilter(open)");
    EXPECT_EQ(Hal->GetState() & HAL::HS_InFilter, 0u);

    // A block with valid cached results skips preparing its contents; the closing item resumes.
    Hal->prepareFilterCache(open); // no results: nesting stays off
    EXPECT_EQ(Hal->GetFilterCacheNesting(), -1);
    auto* rbm = new RBGenericImpl::RenderBufferManager(1, -1, 0);
    rbm->Initialize(Hal->Textures, 1, 64, 64);
    RenderTarget* target = rbm->CreateTempRenderTarget(16, 16);
    target->pOwner = open;
    open->SetCacheResults(1, &target, 1);
    Hal->prepareFilterCache(open);
    EXPECT_EQ(Hal->GetFilterCacheNesting(), 0);
    EXPECT_EQ(q.SkipPrepare, 1u);
    Hal->prepareFilterCache(close);
    EXPECT_EQ(q.SkipPrepare, 0u);
    EXPECT_EQ(Hal->GetFilterCacheNesting(), -1);

    // Results whose target serves another primitive are dropped.
    target->pOwner = close;
    Hal->prepareFilterCache(open);
    EXPECT_EQ(open->GetCacheState(), 0u);
    EXPECT_EQ(open->GetCachedTarget(0), nullptr);
    EXPECT_EQ(q.SkipPrepare, 0u);

    target->Release();
    open->Release();
    close->Release();
    set->Release();
    rbm->Release();
}

TEST_F(HALTest, MatrixAndUserDataBrackets)
{
    Start();
    Hal->BeginDisplay(0, View(10, 10));
    RenderQueueProcessor& q = Hal->GetQueueProcessor();
    Matrix3x4 view;
    view.M[0][3] = 4;
    Matrix4x4 projection;
    projection.M[3][2] = -1;
    auto* pushView = new ViewMatrix3DPrimitive(view);
    auto* popView = new ViewMatrix3DPrimitive();
    auto* pushProjection = new ProjectionMatrix3DPrimitive(projection);
    auto* popProjection = new ProjectionMatrix3DPrimitive();
    auto* data = new UserDataState::Data();
    auto* pushData = new UserDataPrimitive(data);
    auto* popData = new UserDataPrimitive(nullptr);
    RenderQueueItem item;
    pushView->EmitToHAL(item, q);
    pushProjection->EmitToHAL(item, q);
    pushData->EmitToHAL(item, q);
    EXPECT_EQ(Hal->GetMatrixState()->View3D, view);
    EXPECT_EQ(Hal->GetMatrixState()->Projection, projection);
    EXPECT_EQ(Hal->GetUserDataTop(), data);
    popView->EmitToHAL(item, q);
    popProjection->EmitToHAL(item, q);
    popData->EmitToHAL(item, q);
    EXPECT_EQ(Hal->GetMatrixState()->View3D, Matrix3x4());
    EXPECT_EQ(Hal->GetMatrixState()->Projection, Matrix4x4());
    EXPECT_EQ(Hal->GetUserDataDepth(), 0u);
    for (Vantorium::RefCountImpl* p : std::initializer_list<Vantorium::RefCountImpl*>{pushView, popView, pushProjection, popProjection,
                                                                 pushData, popData, data})
        p->Release();
}
