#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/HalTestSupport.h"

#include "ui/render/text/GlyphSlotQueue.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

using GlyphSlotQueues = KernelTest;

namespace {

FontCacheHandle* FontAt(uintptr_t n) { return reinterpret_cast<FontCacheHandle*>(n * 64); }
TextMeshProvider* ProviderAt(uintptr_t n) { return reinterpret_cast<TextMeshProvider*>(n * 64); }

GlyphKey KeyOf(uintptr_t font, uint16_t glyph) { return GlyphKey{FontAt(font), glyph, 160, 0, 0, 0, 0}; }

// Acts for the providers: told of an eviction, the provider drops every pin it holds.
class ProviderDouble : public GlyphEvictNotifier {
public:
    void NotifyEvict(TextMeshProvider* provider) override
    {
        Events.push_back("evict");
        Evicted.push_back(provider);
        auto& pins = Held[provider];
        for (GlyphSlotPin* pin : pins) pQueue->RemovePin(pin);
        pins.clear();
    }
    void BeforeEvict(uint32_t, uint32_t) override { Events.push_back("before"); }
    bool FreeIdle() override
    {
        Events.push_back("idle");
        return false;
    }
    GlyphSlotPin* Pin(GlyphNode* node, TextMeshProvider* provider)
    {
        GlyphSlotPin* pin = pQueue->AddPin(node, provider);
        if (pin) Held[provider].push_back(pin);
        return pin;
    }

    GlyphSlotQueue* pQueue = nullptr;
    std::vector<std::string> Events;
    std::vector<TextMeshProvider*> Evicted;
    std::map<TextMeshProvider*, std::vector<GlyphSlotPin*>> Held;
};

struct QueueSetup {
    uint32_t Textures, Width, Height, Band;
    bool Wait = false;
};

struct SlotQueueFixture {
    explicit SlotQueueFixture(const QueueSetup& s)
    {
        Notifier.pQueue = &Queue;
        Queue.Reset(&Notifier, 3, s.Textures, s.Width, s.Height, s.Band, s.Wait);
    }
    GlyphNode* Put(uintptr_t font, uint16_t glyph, uint32_t w, uint32_t h)
    {
        return Queue.GetNode(KeyOf(font, glyph), w, h);
    }
    GlyphSlotQueue Queue;
    ProviderDouble Notifier;
};

} // namespace

TEST_F(GlyphSlotQueues, CutsTexturesIntoBandsOpenedOnDemand)
{
    const struct {
        const char* Name;
        QueueSetup Setup;
        uint32_t BandsPerTexture;
        std::vector<std::array<uint16_t, 3>> Bands; // texture, top, height
    } cases[] = {
        {"last band takes the rest", {1, 64, 1024, 48}, 21, {}},
        {"two textures", {2, 64, 100, 48}, 2, {{3, 0, 48}, {3, 48, 52}, {4, 0, 48}, {4, 48, 52}}},
        {"band taller than texture", {1, 64, 40, 48}, 0, {}},
        {"no band height", {1, 64, 40, 0}, 0, {}},
        {"texture wider than a band can say", {1, 70000, 64, 16}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SlotQueueFixture f(c.Setup);
        EXPECT_EQ(f.Queue.GetBandsPerTexture(), c.BandsPerTexture);
        const uint32_t total = c.Setup.Textures * c.BandsPerTexture;
        // Full-width glyphs: one band each, then nothing more fits.
        const uint32_t h = std::max(c.Setup.Band, 1u);
        for (uint32_t i = 0; i < total; ++i) ASSERT_NE(f.Put(1, uint16_t(i), c.Setup.Width, h), nullptr);
        EXPECT_EQ(f.Queue.GetOpenBandCount(), total);
        for (size_t i = 0; i < c.Bands.size(); ++i) {
            const GlyphBand* b = f.Queue.GetBand(uint32_t(i));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->TextureIndex, c.Bands[i][0]);
            EXPECT_EQ(b->TopY, c.Bands[i][1]);
            EXPECT_EQ(b->Height, c.Bands[i][2]);
        }
        if (c.BandsPerTexture == 21) EXPECT_EQ(f.Queue.GetBand(20)->Height, 64);
        // Every slot holds a glyph now; pin them all so no victim can be found.
        for (GlyphSlot* s = f.Queue.GetFirstUsed(); s; s = f.Queue.GetNextUsed(s)) f.Notifier.Pin(s->pRoot, ProviderAt(9));
        EXPECT_EQ(f.Put(1, 999, c.Setup.Width, h), nullptr);
    }
}

TEST_F(GlyphSlotQueues, SplitsNodesByLeftoverAgainstSmallestDimension)
{
    const struct {
        const char* Name;
        uint32_t W, H;
        size_t Nodes;
        uint32_t NextW, NextH;
        int NextX, NextY; // -1: the second glyph does not fit beside the first
    } cases[] = {
        {"exact fill", 40, 40, 1, 10, 10, -1, -1},
        {"leftover 9 both ways", 31, 31, 1, 9, 9, -1, -1},
        {"leftover 10 wide only", 30, 31, 2, 10, 40, 30, 0},
        {"leftover 10 both ways", 30, 30, 3, 40, 10, 0, 30},
        {"right part full height, part below", 21, 28, 3, 21, 12, 0, 28},
        // Half the free width or less: the new slot is only as wide as the glyph.
        {"slot as wide as the glyph", 20, 25, 2, 20, 15, 0, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SlotQueueFixture f({1, 40, 40, 40});
        GlyphNode* n = f.Put(1, 1, c.W, c.H);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->X, 0);
        EXPECT_EQ(n->Y, 0);
        EXPECT_EQ(n->Width, c.W);
        EXPECT_EQ(n->Height, c.H);
        EXPECT_EQ(f.Queue.GetNodeCount(), c.Nodes);
        f.Notifier.Pin(n, ProviderAt(1)); // keeps the first glyph from being evicted
        GlyphNode* m = f.Put(1, 2, c.NextW, c.NextH);
        if (c.NextX < 0) {
            EXPECT_EQ(m, nullptr);
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->X, c.NextX);
        EXPECT_EQ(m->Y, c.NextY);
        EXPECT_EQ(f.Queue.Find(KeyOf(1, 1)), n);
    }
}

TEST_F(GlyphSlotQueues, SmallestDimensionFollowsRequests)
{
    SlotQueueFixture f({1, 256, 256, 32});
    EXPECT_EQ(f.Queue.GetSmallestDimension(), 10u);
    ASSERT_NE(f.Put(1, 1, 6, 20), nullptr);
    EXPECT_EQ(f.Queue.GetSmallestDimension(), 6u);
    ASSERT_NE(f.Put(1, 2, 12, 12), nullptr);
    EXPECT_EQ(f.Queue.GetSmallestDimension(), 6u);
    // Refused requests leave it alone.
    EXPECT_EQ(f.Put(1, 3, 0, 4), nullptr);
    EXPECT_EQ(f.Queue.GetNode(GlyphKey{}, 4, 4), nullptr);
    EXPECT_EQ(f.Queue.GetSmallestDimension(), 6u);
    f.Queue.Clear();
    EXPECT_EQ(f.Queue.GetSmallestDimension(), 6u);
    EXPECT_EQ(f.Queue.GetSlotCount(), 0u);
    EXPECT_EQ(f.Queue.Find(KeyOf(1, 1)), nullptr);
}

TEST_F(GlyphSlotQueues, FindsVictimsRespectingPinsAndFences)
{
    enum Guard { None, Pin, PendingFence, PassedFence };
    const struct {
        const char* Name;
        Guard OnFirst, OnSecond, OnThird;
        bool Wait;
        bool Fits;
        std::vector<uint16_t> Kept; // glyphs still found afterwards
        int X;
    } cases[] = {
        {"oldest two merge", None, None, None, false, true, {3}, 0},
        {"pinned middle blocks", None, Pin, None, false, false, {2, 3}, -1},
        {"pinned oldest, free run right", Pin, None, None, false, true, {1}, 10},
        {"pending fences skip", PendingFence, PendingFence, PendingFence, false, false, {1, 2, 3}, -1},
        {"pending fences waited for", PendingFence, PendingFence, PendingFence, true, true, {3}, 0},
        {"passed fences", PassedFence, PassedFence, None, false, true, {3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TestRenderSync sync;
        sync.BeginFrame();
        SlotQueueFixture f({1, 30, 16, 16, c.Wait});
        GlyphNode* nodes[3];
        for (uint16_t i = 0; i < 3; ++i) ASSERT_NE(nodes[i] = f.Put(1, uint16_t(i + 1), 10, 16), nullptr);
        ASSERT_EQ(f.Queue.GetSlotCount(), 3u);
        const Guard guards[3] = {c.OnFirst, c.OnSecond, c.OnThird};
        for (int i = 0; i < 3; ++i) {
            if (guards[i] == Pin) f.Notifier.Pin(nodes[i], ProviderAt(1));
            if (guards[i] == PendingFence || guards[i] == PassedFence) {
                FenceHandle* h = sync.InsertFence();
                ASSERT_NE(h, nullptr);
                f.Queue.SetFence(nodes[i]->pSlot, h);
            }
        }
        if (c.OnFirst == PassedFence) sync.PassAll();
        f.Notifier.Events.clear();
        GlyphNode* n = f.Put(1, 50, 20, 16);
        EXPECT_EQ(n != nullptr, c.Fits);
        if (n) {
            EXPECT_EQ(n->X, c.X);
            EXPECT_EQ(f.Queue.Find(KeyOf(1, 50)), n);
        } else {
            EXPECT_EQ(f.Notifier.Events, (std::vector<std::string>{"before", "idle"}));
        }
        for (uint16_t g = 1; g <= 3; ++g) {
            const bool kept = std::find(c.Kept.begin(), c.Kept.end(), g) != c.Kept.end();
            EXPECT_EQ(f.Queue.Find(KeyOf(1, g)) != nullptr, kept) << "glyph " << g;
        }
        EXPECT_TRUE(f.Notifier.Evicted.empty());
        f.Queue.Clear();
    }
}

TEST_F(GlyphSlotQueues, SlotLeavesActiveListAfterSeventeenFailures)
{
    SlotQueueFixture f({1, 40, 40, 40});
    GlyphNode* n = f.Put(1, 1, 40, 40);
    ASSERT_NE(n, nullptr);
    GlyphSlot* slot = n->pSlot;
    f.Notifier.Pin(n, ProviderAt(1));
    for (int i = 0; i < 17; ++i) {
        EXPECT_TRUE(slot->IsActive()) << i;
        EXPECT_EQ(f.Put(1, uint16_t(100 + i), 5, 5), nullptr);
    }
    EXPECT_FALSE(slot->IsActive());
    EXPECT_EQ(slot->FailCount, 17);
    f.Queue.EvictTexture(3);
    EXPECT_TRUE(slot->IsActive());
    EXPECT_EQ(slot->FailCount, 0);
    EXPECT_EQ(f.Notifier.Evicted, std::vector<TextMeshProvider*>{ProviderAt(1)});
    EXPECT_EQ(f.Queue.GetPinCount(), 0u);
    EXPECT_EQ(f.Queue.Find(KeyOf(1, 1)), nullptr);
    EXPECT_NE(f.Put(1, 2, 5, 5), nullptr);
}

TEST_F(GlyphSlotQueues, PinsOncePerProviderInARow)
{
    SlotQueueFixture f({1, 64, 64, 32});
    GlyphNode* n = f.Put(1, 1, 8, 8);
    ASSERT_NE(n, nullptr);
    EXPECT_NE(f.Notifier.Pin(n, ProviderAt(1)), nullptr);
    EXPECT_EQ(f.Notifier.Pin(n, ProviderAt(1)), nullptr);
    EXPECT_NE(f.Notifier.Pin(n, ProviderAt(2)), nullptr);
    EXPECT_NE(f.Notifier.Pin(n, ProviderAt(1)), nullptr);
    EXPECT_EQ(f.Queue.GetPinCount(), 3u);
    // A reset reports every pin, newest first.
    f.Queue.Clear();
    EXPECT_EQ(f.Notifier.Evicted, (std::vector<TextMeshProvider*>{ProviderAt(1), ProviderAt(2)}));
    EXPECT_EQ(f.Queue.GetPinCount(), 0u);
}

TEST_F(GlyphSlotQueues, EqualKeysKeepTheOlderEntryUntilEvicted)
{
    SlotQueueFixture f({1, 40, 40, 20});
    GlyphNode* first = f.Put(1, 7, 40, 20);
    GlyphNode* second = f.Put(1, 7, 40, 20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->pSlot, second->pSlot);
    EXPECT_EQ(f.Queue.Find(KeyOf(1, 7)), first);
    f.Notifier.Pin(second, ProviderAt(1));
    // The oldest slot (the first glyph's) goes; the newer copy was never entered.
    GlyphNode* other = f.Put(2, 1, 40, 20);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->pSlot, first->pSlot);
    EXPECT_EQ(f.Queue.Find(KeyOf(1, 7)), nullptr);
    EXPECT_EQ(f.Queue.Find(KeyOf(2, 1)), other);
}

TEST_F(GlyphSlotQueues, RemovesFontsAndMergesFreedSlots)
{
    const struct {
        const char* Name;
        bool ByFont; // else by texture
        std::vector<uint16_t> Kept;
        uint32_t Slots;
        uint16_t FirstWidth;
    } cases[] = {
        // Whole slots go: font 2's glyph shares the slot with font 1's.
        {"font", true, {3, 4}, 3, 10},
        {"texture", false, {}, 1, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SlotQueueFixture f({1, 64, 16, 16});
        // Slot 0: font 1 and font 2 (8 wide each, stacked); slots 1 and 2: font 3 and font 4.
        ASSERT_NE(f.Put(1, 1, 10, 8), nullptr);
        GlyphNode* shared = f.Put(2, 2, 10, 8);
        ASSERT_NE(shared, nullptr);
        GlyphNode* third = f.Put(3, 3, 10, 16);
        ASSERT_NE(third, nullptr);
        ASSERT_NE(f.Put(4, 4, 10, 16), nullptr);
        EXPECT_NE(third->pSlot, shared->pSlot);
        f.Notifier.Pin(shared, ProviderAt(5));
        if (c.ByFont) f.Queue.RemoveFont(FontAt(1));
        else f.Queue.EvictTexture(3);
        EXPECT_EQ(f.Notifier.Evicted, std::vector<TextMeshProvider*>{ProviderAt(5)});
        for (uint16_t g = 1; g <= 4; ++g) {
            const bool kept = std::find(c.Kept.begin(), c.Kept.end(), g) != c.Kept.end();
            EXPECT_EQ(f.Queue.Find(KeyOf(g, g)) != nullptr, kept) << "glyph " << g;
        }
        EXPECT_EQ(f.Queue.GetSlotCount(), c.Slots);
        const GlyphBand* band = f.Queue.GetBand(0);
        EXPECT_EQ(band->pFirst->Width, c.FirstWidth);
        EXPECT_EQ(band->pFirst->pRoot->Width, c.FirstWidth);
        // The freed room is used again.
        EXPECT_NE(f.Put(6, 1, 10, 16), nullptr);
    }
}

TEST_F(GlyphSlotQueues, JoinsARunOfOlderSlotsWhenNoSingleSlotIsWideEnough)
{
    SlotQueueFixture f({1, 70, 16, 16});
    // Slots of 10, 12, 14, 16 and 18 columns (the last takes the band's rest), each narrower than
    // its right neighbour, so no slot merges into its neighbour.
    const uint32_t widths[] = {10, 12, 14, 16, 12};
    for (uint16_t i = 0; i < 5; ++i) ASSERT_NE(f.Put(1, uint16_t(i + 1), widths[i], 16), nullptr);
    ASSERT_EQ(f.Queue.GetSlotCount(), 5u);
    GlyphNode* n = f.Put(2, 1, 30, 16);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->X, 0);
    EXPECT_EQ(n->pSlot->Width, 36);
    EXPECT_EQ(f.Queue.GetSlotCount(), 3u);
    for (uint16_t g = 1; g <= 5; ++g) EXPECT_EQ(f.Queue.Find(KeyOf(1, g)) != nullptr, g >= 4) << "glyph " << g;
    // Band order is kept: the joined slot, then the two untouched ones.
    const GlyphBand* band = f.Queue.GetBand(0);
    std::vector<uint16_t> xs;
    for (GlyphSlot* s = band->pFirst; s; s = s->pBandNext) xs.push_back(s->X);
    EXPECT_EQ(xs, (std::vector<uint16_t>{0, 36, 52}));
}
