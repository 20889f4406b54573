#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/HalTestSupport.h"

using namespace Vantorium::Render;

namespace {

class RenderSyncTest : public KernelTest {};

} // namespace

TEST_F(RenderSyncTest, NewestFrameIsNeverRetired)
{
    auto* sync = new TestRenderSync();
    EXPECT_EQ(sync->InsertFence(), nullptr); // no frame
    EXPECT_FALSE(sync->EndFrame());
    sync->BeginFrame();
    sync->PassAll();
    EXPECT_TRUE(sync->EndFrame());
    EXPECT_EQ(sync->GetFrameCount(), 1u); // passed, but the newest
    sync->BeginFrame();
    sync->PassAll();
    sync->EndFrame();
    EXPECT_EQ(sync->GetFrameCount(), 1u); // the older one retired

    // Two frames begun and one ended: the older of them has no end fence, so it stays.
    sync->BeginFrame();
    sync->BeginFrame();
    sync->PassAll();
    sync->EndFrame();
    EXPECT_EQ(sync->GetFrameCount(), 2u); // the ended older frame went; the unended one stays
    sync->Release();
}

TEST_F(RenderSyncTest, PendingEndFenceStopsRetirement)
{
    auto* sync = new TestRenderSync();
    sync->BeginFrame();
    sync->EndFrame();
    sync->BeginFrame();
    sync->EndFrame(); // the first frame's end fence has not passed
    EXPECT_EQ(sync->GetFrameCount(), 2u);
    sync->PassUpTo(1);
    sync->BeginFrame();
    sync->EndFrame();
    EXPECT_EQ(sync->GetFrameCount(), 2u); // the second's end fence (2) is still pending
    sync->Release();
}

TEST_F(RenderSyncTest, HandleOutlivesItsFrameWithoutFence)
{
    auto* sync = new TestRenderSync();
    sync->BeginFrame();
    FenceHandle* h = sync->InsertFence();
    ASSERT_NE(h, nullptr);
    h->AddRef(); // a resource keeps it
    EXPECT_TRUE(h->HasFence());
    EXPECT_TRUE(h->IsPending(1));
    const uint64_t api = h->GetFence()->Api;
    EXPECT_EQ(h->GetFence()->Serial, 1u);
    sync->EndFrame();
    sync->BeginFrame();
    sync->PassAll();
    sync->EndFrame();
    EXPECT_FALSE(h->HasFence());
    EXPECT_FALSE(h->IsPending(1));
    EXPECT_EQ(h->GetFence(), nullptr);
    h->Wait(1); // nothing to wait for
    EXPECT_EQ(sync->Waits, 0);
    EXPECT_EQ(sync->Live.count(api), 0u);
    h->Release();
    EXPECT_EQ(sync->GetLiveHandleCount(), 1u); // the newest frame's end fence
    sync->Release();
}

TEST_F(RenderSyncTest, WaitAndSerialOrder)
{
    auto* sync = new TestRenderSync();
    sync->BeginFrame();
    FenceHandle* a = sync->InsertFence();
    FenceHandle* b = sync->InsertFence();
    EXPECT_TRUE(b->GetFence()->IsNewerThan(*a->GetFence()));
    EXPECT_FALSE(a->GetFence()->IsNewerThan(*b->GetFence()));
    a->Wait(1);
    EXPECT_EQ(sync->Waits, 1);
    EXPECT_FALSE(a->IsPending(1));
    EXPECT_TRUE(b->IsPending(1));
    sync->Release();
}
