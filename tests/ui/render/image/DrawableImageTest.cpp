#include "tests/ui/render/image/DrawableFixture.h"

#include "ui/render/image/DICommandQueue.h"
#include "ui/render/image/DICommand_FillRect.h"
#include "ui/render/core/TreeContainer.h"
#include "ui/render/image/RawImage.h"

#include <cstring>

using namespace Vantorium;
using namespace Vantorium::Render;

TEST_F(DrawableTest, AnOpaqueImageIsClearedOpaqueAndTheCallerSeesTheColourItGot)
{
    uint32_t fill = 0x00FF0000;
    auto* d = new DrawableImage(Image_R8G8B8A8, {3, 2}, false, &fill, Context);
    EXPECT_EQ(fill, 0xFFFF0000u);
    EXPECT_EQ(All(d), std::vector<uint32_t>(6, 0xFFFF0000u));
    // A transparent image keeps the colour as given, alpha included.
    DrawableImage* t = Make(2, 2, true, 0x40102030);
    EXPECT_EQ(All(t), std::vector<uint32_t>(4, 0x40102030u));
    d->Release();
    t->Release();
}

TEST_F(DrawableTest, TexturesAreAtLeastOnePixelAndPowersOfTwoWhereTheManagerAsks)
{
    DrawableImage* empty = Make(0, 0);
    EXPECT_EQ(Textures->LastSize.Width, 1u);
    EXPECT_EQ(Textures->LastSize.Height, 1u);
    Textures->AnySize = false;
    DrawableImage* d = Make(100, 30);
    EXPECT_EQ(Textures->LastSize.Width, 128u);
    EXPECT_EQ(Textures->LastSize.Height, 32u);
    EXPECT_EQ(d->GetDimensions().Width, 100u);
    EXPECT_EQ(d->GetDimensions().Height, 30u);
    // Commands stay inside the image, never in the texture's padding.
    d->SubmitFillRect({0, 0, 1000, 1000}, 0xFF00FF00);
    EXPECT_EQ(At(d, 99, 29), 0xFF00FF00u);
    EXPECT_EQ(At(d, 100, 0), 0u);
    EXPECT_EQ(At(d, 0, 30), 0u);
    empty->Release();
    d->Release();
}

TEST_F(DrawableTest, FillRectClipsToTheImageAndForcesAlphaInOpaqueImages)
{
    struct Case {
        DIRect Rect;
        bool Transparent;
        std::vector<uint32_t> Expected; // 3 x 2, 0 = untouched (image cleared to 0 or 0xFF000000)
    };
    const uint32_t c = 0x80AABBCC, o = 0xFFAABBCC, z = 0, k = 0xFF000000;
    const Case cases[] = {
        {{0, 0, 3, 2}, true, {c, c, c, c, c, c}},
        {{-5, 0, 1, 1}, true, {c, z, z, z, z, z}},       // negative x1 starts at column 0
        {{2, 0, 1, 2}, true, {z, z, z, z, z, z}},        // x1 > x2 fills nothing
        {{1, 1, 99, 99}, true, {z, z, z, z, c, c}},      // clipped to the image
        {{3, 0, 5, 2}, true, {z, z, z, z, z, z}},        // starts at the right edge
        {{0, -3, 3, 0}, true, {z, z, z, z, z, z}},       // ends at the top edge
        {{0, 0, 2, 1}, false, {o, o, k, k, k, k}},       // opaque: alpha forced
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false, {o, o, o, o, o, o}},
    };
    for (const Case& t : cases) {
        DrawableImage* d = Make(3, 2, t.Transparent, 0);
        d->SubmitFillRect(t.Rect, c);
        EXPECT_EQ(All(d), t.Expected) << t.Rect.x1 << "," << t.Rect.y1 << "," << t.Rect.x2 << "," << t.Rect.y2;
        d->Release();
    }
}

TEST_F(DrawableTest, QueuedCommandsWaitForTheCaptureAndRunInIssueOrder)
{
    DrawableImage* d = Make(2, 1);
    Flush(d);
    d->SubmitFillRect({0, 0, 2, 1}, 0xFF0000FF);
    d->SubmitFillRect({1, 0, 2, 1}, 0xFF00FF00);
    DICommandQueue* q = d->GetQueue();
    EXPECT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->CountPages(0), 1u);
    Context->OnCapture();
    EXPECT_EQ(q->CountPages(0), 0u);
    EXPECT_EQ(q->CountPages(1), 1u);
    // Issued after the capture: waits for the next one.
    d->SubmitFillRect({0, 0, 1, 1}, 0xFFFF0000);
    Context->OnNextCapture(nullptr);
    EXPECT_EQ(q->CountPages(0), 1u);
    EXPECT_EQ(TextureOf(d)->GetPixels()[4 * 1 + 1], 0xFF); // the green fill ran last on pixel 1
    EXPECT_EQ(TextureOf(d)->GetPixels()[0 * 4 + 2], 0xFF); // pixel 0 still blue
    Context->OnCapture();
    Context->OnNextCapture(nullptr);
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_EQ(At(d, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(d, 1, 0), 0xFF00FF00u);
    d->Release();
}

TEST_F(DrawableTest, PagesFillBySizeAreRecycledUpToThreeAndPendingWorkIsBounded)
{
    DrawableImage* d = Make(4, 4);
    Flush(d);
    DICommandQueue* q = d->GetQueue();
    const size_t slot = DICommandQueue::SlotSize(sizeof(DICommand_FillRect));
    const size_t perPage = DICommandPage::StorageBytes / slot;
    for (size_t i = 0; i < perPage * 4 + 1; ++i) d->SubmitFillRect({0, 0, 1, 1}, uint32_t(i));
    EXPECT_EQ(q->CountPages(0), 5u); // a command never spans pages
    EXPECT_EQ(q->GetPageCount(), 5u);
    Flush(d);
    EXPECT_EQ(q->GetFreePageCount(), 3u);
    EXPECT_EQ(q->GetPageCount(), 0u);
    EXPECT_EQ(At(d, 0, 0), uint32_t(perPage * 4));

    // Past the bound, the queue runs what it holds before it takes another page.
    for (size_t i = 0; i < perPage * DICommandQueue::MaxPages; ++i) d->SubmitFillRect({0, 0, 1, 1}, 7);
    EXPECT_EQ(q->GetPageCount(), DICommandQueue::MaxPages);
    d->SubmitFillRect({1, 0, 2, 1}, 9);
    EXPECT_EQ(q->GetPageCount(), 1u);
    EXPECT_EQ(q->CountPages(0), 1u);
    EXPECT_EQ(TextureOf(d)->GetPixels()[2], 7); // the earlier ones ran
    EXPECT_EQ(At(d, 1, 0), 9u);
    d->Release();
}

TEST_F(DrawableTest, WithoutARenderQueueWorkRunsOnTheCallingThread)
{
    RenderInterfaces overrides;
    overrides.pTextureManager = Textures;
    auto* context = new DrawableImageContext(nullptr, nullptr, &overrides);
    uint32_t fill = 0x11223344;
    auto* d = new DrawableImage(Image_R8G8B8A8, {2, 2}, true, &fill, context);
    d->SubmitFillRect({0, 0, 1, 1}, 0x55667788);
    d->GetQueue()->ExecuteAndWait();
    EXPECT_TRUE(d->GetQueue()->IsEmpty());
    EXPECT_EQ(At(d, 0, 0), 0x55667788u);
    EXPECT_EQ(At(d, 1, 1), 0x11223344u);
    d->Release();
    context->OnShutdown(true);
    context->Release();
}

TEST_F(DrawableTest, TheLastReleaseOffTheRenderThreadDestroysTheImageThere)
{
    TestRenderQueue deferred(TestRenderQueue::Deferred);
    deferred.Interfaces.pTextureManager = Textures;
    deferred.Interfaces.RenderThreadId = GetCurrentThreadId(); // flushes run here
    auto* context = new DrawableImageContext(nullptr, &deferred);
    uint32_t fill = 0;
    auto* d = new DrawableImage(Image_R8G8B8A8, {2, 2}, true, &fill, context);
    d->GetQueue()->ExecuteAndWait();
    Texture* texture = d->GetTexture(nullptr);
    texture->AddRef();
    deferred.Interfaces.RenderThreadId = GetCurrentThreadId() + 1; // now another thread renders
    d->Release();
    EXPECT_EQ(deferred.PendingCount(), 1u);
    EXPECT_EQ(texture->GetRefCount(), 2); // the image still holds it
    deferred.RunPending();
    EXPECT_EQ(texture->GetRefCount(), 1);
    texture->Release();
    context->OnShutdown(false);
    context->Release();
}

TEST_F(DrawableTest, AChargeForThePixelsIsGivenBackAtTheLastReleaseNotAtTheLaterDestruction)
{
    TestRenderQueue deferred(TestRenderQueue::Deferred);
    deferred.Interfaces.pTextureManager = Textures;
    deferred.Interfaces.RenderThreadId = GetCurrentThreadId();
    auto* context = new DrawableImageContext(nullptr, &deferred);
    uint32_t fill = 0;
    auto* d = new DrawableImage(Image_R8G8B8A8, {2, 2}, true, &fill, context);
    d->GetQueue()->ExecuteAndWait();
    auto account = Ptr<HeldBytes>::Adopt(new HeldBytes);
    account->Add(16 + 5);
    d->HoldCharge(account.Get(), 16);
    d->AddRef();
    d->Release();
    EXPECT_EQ(account->Get(), 21u) << "a reference is left";
    deferred.Interfaces.RenderThreadId = GetCurrentThreadId() + 1;
    d->Release();
    EXPECT_EQ(deferred.PendingCount(), 1u);
    EXPECT_EQ(account->Get(), 5u) << "only the image's own bytes come back";
    EXPECT_EQ(account->GetRefCount(), 1);
    deferred.RunPending();
    EXPECT_EQ(account->Get(), 5u) << "and only once";
    context->OnShutdown(false);
    context->Release();
}

TEST_F(DrawableTest, AThreadedRenderQueueRunsImmediateWorkForTheScriptThread)
{
    TestRenderQueue thread(TestRenderQueue::Threaded);
    thread.Interfaces.pTextureManager = Textures;
    auto* context = new DrawableImageContext(nullptr, &thread);
    uint32_t fill = 0x01020304;
    auto* d = new DrawableImage(Image_R8G8B8A8, {2, 1}, true, &fill, context);
    d->SubmitFillRect({1, 0, 2, 1}, 0x0A0B0C0D);
    d->GetQueue()->ExecuteAndWait(); // handed to the render thread; returns once it ran
    EXPECT_TRUE(d->GetQueue()->IsEmpty());
    // A flush asked for on the render thread itself runs at once instead of waiting for itself.
    thread.RunOnRenderThread([&] {
        d->SubmitFillRect({0, 0, 1, 1}, 0x0E0E0E0E);
        d->GetQueue()->ExecuteAndWait();
    });
    EXPECT_TRUE(d->GetQueue()->IsEmpty());
    thread.RunOnRenderThread([&] { d->Release(); }); // destroyed where it is released
    thread.Stop();
    context->OnShutdown(true);
    context->Release();
}

TEST_F(DrawableTest, ShutdownRunsOrDiscardsWhatIsQueued)
{
    for (const bool wait : {true, false}) {
        auto* context = new DrawableImageContext(nullptr, &Queue);
        uint32_t fill = 0;
        auto* d = new DrawableImage(Image_R8G8B8A8, {1, 1}, true, &fill, context);
        d->GetQueue()->ExecuteAndWait();
        d->SubmitFillRect({0, 0, 1, 1}, 0xFFFFFFFF);
        MemoryTexture* t = TextureOf(d);
        t->AddRef();
        context->OnShutdown(wait);
        EXPECT_TRUE(d->GetQueue()->IsEmpty());
        EXPECT_EQ(t->GetPixels()[0], wait ? 0xFF : 0x00) << wait;
        t->Release();
        d->Release();
        context->Release();
    }
}

namespace {

// The GPU path: a recording HAL with memory targets; the log keeps the calls the tests look at.
class DrawableGpuTest : public DrawableTest {
protected:
    void SetUp() override
    {
        DrawableTest::SetUp();
        Hal = new DrawableHAL();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        Sync = new TestRenderSync();
        Hal->pRenderSync = Sync;
        Sync->BeginFrame();
        Gpu.Interfaces = RenderInterfaces{Hal->Memory, Hal, nullptr, 0};
        GpuContext = new DrawableImageContext(nullptr, &Gpu);
    }
    void TearDown() override
    {
        GpuContext->OnShutdown(true);
        GpuContext->Release();
        Hal->Release();
        Sync->Release(); // before the kernel's heaps go
        DrawableTest::TearDown();
    }
    DrawableImage* MakeGpu(const char* name, uint32_t w, uint32_t h, bool transparent = true)
    {
        uint32_t fill = 0;
        auto* d = new DrawableImage(Image_R8G8B8A8, {w, h}, transparent, &fill, GpuContext);
        Hal->SetName(d->GetTexture(nullptr), name);
        return d;
    }
    // The log lines about targets, scenes, clears and drawable passes.
    std::string Calls()
    {
        std::string out;
        for (const std::string& line : Hal->Log)
            for (const char* key : {"PushRenderTarget", "PopRenderTarget", "clear(", "Drawable", "CreateRenderTarget",
                                    "CreateTemp"})
                if (line.rfind(key, 0) == 0) {
                    out += (out.empty() ? "" : "\n") + line;
                    break;
                }
        Hal->Log.clear();
        return out;
    }

    DrawableHAL* Hal = nullptr;
    TestRenderSync* Sync = nullptr;
    TestRenderQueue Gpu{TestRenderQueue::Immediate};
    DrawableImageContext* GpuContext = nullptr;
};

} // namespace

TEST_F(DrawableGpuTest, CommandsOnOneTargetShareABindingAndEachSwitchFinishesAndFencesTheLast)
{
    DrawableImage* a = MakeGpu("A", 4, 4);
    DrawableImage* b = MakeGpu("B", 2, 2);
    ASSERT_TRUE(a->JoinQueue(b));
    EXPECT_EQ(a->GetQueue(), b->GetQueue());
    a->GetQueue()->ExecuteAndWait();
    Calls();
    a->SubmitFillRect({0, 0, 1, 1}, 1);
    a->SubmitFillRect({0, 0, 2, 2}, 2);
    b->SubmitFillRect({0, 0, 1, 1}, 3);
    a->SubmitFillRect({0, 0, 3, 3}, 4);
    a->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Calls(), "PushRenderTarget(A,4x4,3)\n"
                       "clear(0,0,1,1 1)\n"
                       "clear(0,0,2,2 2)\n"
                       "PopRenderTarget(2)\n"
                       "PushRenderTarget(B,2x2,3)\n"
                       "clear(0,0,1,1 3)\n"
                       "PopRenderTarget(2)\n"
                       "PushRenderTarget(A,4x4,3)\n"
                       "clear(0,0,3,3 4)\n"
                       "PopRenderTarget(2)");
    EXPECT_NE(a->GetGpuFence(), nullptr);
    EXPECT_NE(b->GetGpuFence(), nullptr);
    EXPECT_EQ(Hal->GetState() & (HAL::HS_InFrame | HAL::HS_InScene), 0u); // brackets closed again
    a->Release();
    b->Release();
}

TEST_F(DrawableGpuTest, ACommandWhoseTargetCannotBeMadeIsSkippedAndTheRestRun)
{
    DrawableImage* a = MakeGpu("A", 2, 2);
    a->GetQueue()->ExecuteAndWait();
    Calls();
    a->OnTextureLost(1); // device loss drops the target only
    EXPECT_EQ(a->GetRenderTarget(), nullptr);
    Hal->FailTargets = true;
    a->SubmitFillRect({0, 0, 1, 1}, 5);
    a->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Calls(), "CreateRenderTarget(A)");
    Hal->FailTargets = false;
    a->SubmitFillRect({0, 0, 1, 1}, 6);
    a->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Calls(), "CreateRenderTarget(A)\nPushRenderTarget(A,2x2,3)\nclear(0,0,1,1 6)\nPopRenderTarget(2)");
    a->Release();
}

TEST_F(DrawableGpuTest, ClearAndFillRectOnTheGpuWriteOpaqueColoursIntoOpaqueImages)
{
    DrawableImage* o = MakeGpu("O", 2, 2, false);
    o->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Calls(), "CreateRenderTarget(?)\nPushRenderTarget(O,2x2,3)\nclear(0,0,2,2 FF000000)\nPopRenderTarget(2)");
    o->SubmitFillRect({0, 0, 2, 2}, 0x00123456);
    o->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Calls(), "PushRenderTarget(O,2x2,3)\nclear(0,0,2,2 FF123456)\nPopRenderTarget(2)");
    o->Release();
}

TEST_F(DrawableGpuTest, DrawingATreeRendersItsCloneAndAnEmptyClipDrawsNothing)
{
    ContextImpl movie(GlobalHeap);
    TreeContainer* node = TreeContainer::Create(&movie);
    ASSERT_NE(node, nullptr);
    DrawableImage* d = MakeGpu("D", 4, 4);
    d->GetQueue()->ExecuteAndWait();
    Hal->Log.clear();
    struct Case {
        const DIRect* Clip;
        bool Draws;
    };
    const DIRect inside{1, 1, 3, 3}, empty{2, 2, 2, 9}, outside{10, 10, 20, 20};
    for (const Case& c : {Case{nullptr, true}, Case{&inside, true}, Case{&empty, false}, Case{&outside, false}}) {
        d->SubmitDrawTree(node, Matrix2x4::Translation(1, 1), Cxform(), 0, c.Clip);
        d->GetQueue()->ExecuteAndWait();
        bool drew = false;
        for (const std::string& line : Hal->Log) drew |= line == "blend(1,0,1)";
        Hal->Log.clear();
        EXPECT_EQ(drew, c.Draws) << (c.Clip ? c.Clip->x1 : -1);
        EXPECT_EQ(GpuContext->GetDeferredRootCount(), 1u); // kept until the next capture
        EXPECT_EQ(Hal->GetDrawPass(), 3);
        GpuContext->OnCapture();
        EXPECT_EQ(GpuContext->GetDeferredRootCount(), 0u);
    }
    d->Release();
    node->Release();
    movie.Shutdown(true);
}

TEST_F(DrawableGpuTest, DrawingAnImageFillsAShapeWithItUntilTheNextCapture)
{
    RawImage* source = RawImage::Create(Image_R8G8B8A8, 1, {3, 2}, 0);
    ASSERT_NE(source, nullptr);
    DrawableImage* d = MakeGpu("D", 4, 4);
    d->GetQueue()->ExecuteAndWait();
    Hal->Log.clear();
    const int32_t before = source->GetRefCount();
    d->SubmitDrawImage(source, Matrix2x4::Translation(1, 1), Cxform(), 0, nullptr);
    d->GetQueue()->ExecuteAndWait();
    bool drew = false;
    for (const std::string& line : Hal->Log) drew |= line == "blend(1,0,1)";
    EXPECT_TRUE(drew);
    EXPECT_EQ(GpuContext->GetDeferredRootCount(), 1u);
    EXPECT_GT(source->GetRefCount(), before) << "the fill holds the source";
    GpuContext->OnCapture();
    EXPECT_EQ(GpuContext->GetDeferredRootCount(), 0u);
    d->SubmitDrawImage(nullptr, Matrix2x4(), Cxform(), 0, nullptr); // nothing to draw
    EXPECT_EQ(GpuContext->GetDeferredRootCount(), 0u);
    d->Release();
    source->Release();
}

TEST_F(DrawableTest, AnImageOverAnotherReadsItsPixelsAndNeverWritesIntoThem)
{
    RawImage* raw = RawImage::Create(Image_R8G8B8A8, 1, {2, 1}, 0);
    ASSERT_NE(raw, nullptr);
    uint8_t* p = raw->GetData().Planes[0].Data;
    const uint8_t original[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    std::memcpy(p, original, 8);
    auto* d = new DrawableImage(true, raw, Context);
    EXPECT_EQ(d->GetDelegate(), raw);
    EXPECT_EQ(d->SubmitGetPixel32(1, 0), 0x80506070u); // read from the delegate
    d->SubmitSetPixel32(0, 0, 0x11223344);
    EXPECT_EQ(d->SubmitGetPixel32(0, 0), 0x11223344u);
    EXPECT_EQ(d->SubmitGetPixel32(1, 0), 0x80506070u); // the delegate's pixels were copied in
    EXPECT_EQ(d->GetDelegate(), nullptr);
    EXPECT_EQ(std::memcmp(p, original, 8), 0);
    d->Release();
    raw->Release();
}

TEST_F(DrawableGpuTest, ALostDeviceTakesTheMappingAndTheTargetButLeavesTheTexture)
{
    DrawableImage* d = MakeGpu("D", 2, 2);
    d->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(d->SubmitGetPixel32(0, 0), 0u); // maps the pixels for the read
    EXPECT_TRUE(d->IsMapped());
    Texture* t = d->GetOwnTexture();
    t->LoseDevice();
    EXPECT_FALSE(d->IsMapped());
    EXPECT_EQ(d->GetRenderTarget(), nullptr);
    EXPECT_EQ(d->GetOwnTexture(), t);
    d->SubmitFillRect({0, 0, 1, 1}, 1); // the next GPU command makes the target again
    d->GetQueue()->ExecuteAndWait();
    EXPECT_NE(d->GetRenderTarget(), nullptr);
    d->Release();
}
