#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

using namespace Vantorium::Render;

namespace {

// Logs "p<data>" per preparation and "e<data>" per emission; answers Pending for the next few
// preparations of the item whose data is PendingData.
class LoggingItem : public RenderQueueItem::Interface {
public:
    int Prepare(RenderQueueItem& item, RenderQueueProcessor& processor, bool wait) override
    {
        Log.push_back("p" + std::to_string(item.Data) + (wait ? "w" : ""));
        if (processor.State.GiveUp) {
            Log.push_back("giveup" + std::to_string(item.Data));
            return 0;
        }
        if (item.Data == PendingData && Pending != 0) {
            if (Pending > 0) --Pending;
            return 1;
        }
        return 0;
    }
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor&) override { Log.push_back("e" + std::to_string(item.Data)); }
    std::string Take()
    {
        std::string s;
        for (const std::string& e : Log) s += (s.empty() ? "" : " ") + e;
        Log.clear();
        return s;
    }
    std::vector<std::string> Log;
    uintptr_t PendingData = ~uintptr_t(0);
    int Pending = 0; // -1: for ever
};

class RenderQueueTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Hal = new RecordingHAL();
        HALInitParams p;
        p.QueueEntryCount = 256;
        ASSERT_TRUE(Hal->Initialize(p));
    }
    void TearDown() override
    {
        Hal->Release();
        KernelTest::TearDown();
    }
    void BeginDisplay()
    {
        ASSERT_TRUE(Hal->BeginFrame());
        ASSERT_TRUE(Hal->BeginScene());
        Viewport v;
        v.BufferWidth = v.Width = v.BufferHeight = v.Height = 10;
        Hal->BeginDisplay(0, v);
    }
    RecordingHAL* Hal = nullptr;
    LoggingItem Item;
};

} // namespace

TEST_F(RenderQueueTest, ItemsOutsideADisplayAreDropped)
{
    ASSERT_TRUE(Hal->BeginFrame());
    Hal->AddQueueItem(RenderQueueItem{&Item, 1});
    EXPECT_EQ(Item.Take(), "");
    EXPECT_EQ(Hal->GetRenderQueue().GetItemCount(), 0u);
}

TEST_F(RenderQueueTest, DeferredEmissionWaitsForTheRingToFill)
{
    Hal->Cache.Defer = 1;
    BeginDisplay(); // the display item is emitted: nothing mapped yet
    Hal->Cache.MapBuffers();
    for (uintptr_t i = 0; i < 255; ++i) Hal->AddQueueItem(RenderQueueItem{&Item, i});
    // 255 items fit in 256 entries; each was prepared at once, none emitted.
    EXPECT_EQ(Hal->GetRenderQueue().GetItemCount(), 255u);
    EXPECT_EQ(Item.Log.size(), 255u);
    EXPECT_EQ(Item.Log.front(), "p0");
    EXPECT_EQ(Item.Log.back(), "p254");
    Item.Log.clear();
    // Full: the caches unmap and every prepared item is emitted; the new one is queued and, with
    // nothing mapped any more, emitted after its preparation.
    Hal->AddQueueItem(RenderQueueItem{&Item, 255});
    EXPECT_FALSE(Hal->Cache.Mapped);
    EXPECT_EQ(Hal->Log.back(), "cache.Unmap");
    ASSERT_EQ(Item.Log.size(), 257u);
    EXPECT_EQ(Item.Log[0], "e0");
    EXPECT_EQ(Item.Log[254], "e254");
    EXPECT_EQ(Item.Log[255], "p255");
    EXPECT_EQ(Item.Log[256], "e255");
    EXPECT_EQ(Hal->GetRenderQueue().GetItemCount(), 0u);
}

TEST_F(RenderQueueTest, PartlyPreparedHeadEmitsAndStays)
{
    BeginDisplay();
    Item.PendingData = 1;
    Item.Pending = 1;
    Hal->AddQueueItem(RenderQueueItem{&Item, 0});
    Hal->AddQueueItem(RenderQueueItem{&Item, 1});
    // Item 1 answers 1: what was prepared is emitted, the head (item 1 itself) draws its ready
    // part and stays, then it is prepared again with waiting allowed.
    EXPECT_EQ(Item.Take(), "p0 e0 p1 e1 p1w e1");
    EXPECT_EQ(Hal->GetRenderQueue().GetItemCount(), 0u);
}

TEST_F(RenderQueueTest, AnItemThatCanNeverGoOnIsGivenUp)
{
    BeginDisplay();
    Item.PendingData = 7;
    Item.Pending = -1;
    Hal->AddQueueItem(RenderQueueItem{&Item, 7});
    EXPECT_EQ(Item.Take(), "p7 e7 p7w e7 p7w e7 p7w giveup7 e7");
    Hal->AddQueueItem(RenderQueueItem{&Item, 8});
    EXPECT_EQ(Item.Take(), "p8 e8");
}
