// A sprite's frame-label table and the load arena's block shrinking.
#include "LoaderTestSupport.h"

#include "ui/player/FrameLabelHash.h"
#include "ui/player/PageArena.h"
#include "ui/player/SpriteDef.h"

#include <string>

using namespace Vantorium;
using Vantorium::Wqo::FrameLabelHash;
using Vantorium::Wqo::FrameLabelHashFn;
using Vantorium::Wqo::PageArena;

namespace {

uint64_t Home(const char* label, uint64_t mask) { return FrameLabelHashFn()(String(label)) & mask; }

int32_t FrameOf(const FrameLabelHash& t, const char* label)
{
    const Wqo::FrameLabel* e = t.Lookup(String(label));
    return e ? e->Frame : -1;
}

// The first label "<prefix><n>" whose home (with 8 slots) is the given one.
std::string LabelWithHome(const char* prefix, uint64_t home)
{
    for (int n = 0;; ++n) {
        std::string s = prefix + std::to_string(n);
        if (Home(s.c_str(), 7) == home) return s;
    }
}

} // namespace

TEST_F(LoaderTest, LabelsDifferingInCaseAreTwoEntriesInOneChain)
{
    FrameLabelHash t;
    EXPECT_EQ(t.Lookup(String("intro")), nullptr);
    ASSERT_TRUE(t.Assign(String("Intro"), 3));
    ASSERT_TRUE(t.Assign(String("intro"), 5));
    EXPECT_EQ(Home("Intro", 7), Home("intro", 7));
    EXPECT_EQ(t.GetCount(), 2u);
    EXPECT_EQ(FrameOf(t, "Intro"), 3);
    EXPECT_EQ(FrameOf(t, "intro"), 5);
    EXPECT_EQ(FrameOf(t, "INTRO"), -1);
    EXPECT_EQ(FrameOf(t, "intr"), -1);
}

TEST_F(LoaderTest, AssigningAHeldLabelMovesItWithoutAddingOne)
{
    FrameLabelHash t;
    t.Assign(String("loop"), 1);
    t.Assign(String("end"), 2);
    t.Assign(String("loop"), 9);
    EXPECT_EQ(t.GetCount(), 2u);
    EXPECT_EQ(FrameOf(t, "loop"), 9);
    EXPECT_EQ(FrameOf(t, "end"), 2);
}

TEST_F(LoaderTest, TableGrowsAtTheEighthAndFourteenthLabel)
{
    FrameLabelHash t;
    for (int i = 0; i < 14; ++i) {
        const size_t before = t.GetSlotCount();
        t.Assign(String(("label" + std::to_string(i)).c_str()), i);
        const size_t expected = i < 7 ? 8 : i < 13 ? 16 : 32;
        EXPECT_EQ(t.GetSlotCount(), expected) << "after label " << i + 1 << " (was " << before << ")";
    }
    for (int i = 0; i < 14; ++i) EXPECT_EQ(FrameOf(t, ("label" + std::to_string(i)).c_str()), i);
}

TEST_F(LoaderTest, LabelWhoseHomeHoldsAnotherChainDisplacesIt)
{
    FrameLabelHash t;
    // a and b share home h; b's insertion moves a to h + 1 (the next free slot); c's home is
    // h + 1, held by a of another chain, which moves on again.
    const uint64_t h = 2;
    const std::string a = LabelWithHome("a", h), b = LabelWithHome("b", h), c = LabelWithHome("c", h + 1);
    t.Assign(String(a.c_str()), 10);
    t.Assign(String(b.c_str()), 20);
    EXPECT_EQ(t.FindSlot(String(b.c_str()), h), int64_t(h)) << "the newest label heads its chain";
    EXPECT_EQ(t.FindSlot(String(a.c_str()), h), int64_t(h + 1));
    t.Assign(String(c.c_str()), 30);
    EXPECT_EQ(t.FindSlot(String(c.c_str()), h + 1), int64_t(h + 1));
    EXPECT_EQ(FrameOf(t, a.c_str()), 10);
    EXPECT_EQ(FrameOf(t, b.c_str()), 20);
    EXPECT_EQ(FrameOf(t, c.c_str()), 30);
    EXPECT_EQ(t.FindSlot(String(c.c_str()), h), -1) << "a home names only its own chain";
}

TEST_F(LoaderTest, SpriteLabelsLogMovesAndOutOfRangeFramesAndSetButtonFlags)
{
    Ptr<Wqo::SpriteDef> sprite = Ptr<Wqo::SpriteDef>::Adopt(new Wqo::SpriteDef(2));
    sprite->AddFrameName(String("_up"), Log.Get());
    sprite->CommitFrame();
    sprite->AddFrameName(String("_up"), Log.Get());
    sprite->AddFrameName(String("_over"), Log.Get());
    sprite->CommitFrame();
    sprite->AddFrameName(String("late"), Log.Get());
    uint32_t frame = 99;
    EXPECT_TRUE(sprite->GetLabeledFrame(String("_up"), &frame));
    EXPECT_EQ(frame, 1u);
    EXPECT_FALSE(sprite->GetLabeledFrame(String("late"), &frame));
    EXPECT_EQ(sprite->GetButtonLabelFlags(), uint32_t(Wqo::SpriteDef::ButtonLabel_Up | Wqo::SpriteDef::ButtonLabel_Over));
    EXPECT_TRUE(Log->Has("AddFrameName(1, '_up') -- frame name already assigned to frame 0; overriding"));
    EXPECT_TRUE(Log->Has("AddFrameName(2, 'late') -- frame is out of range (frameCount = 2; skipping"));
    ASSERT_EQ(Log->Messages.size(), 2u);
    for (const auto& m : Log->Messages) EXPECT_EQ(m.first, 0x21000) << "a warning: " << m.second;
}

TEST_F(LoaderTest, ArenaHandsOutBlocksFromThePageFront)
{
    PageArena arena(8192);
    auto* a = static_cast<uint8_t*>(arena.Alloc(100));
    auto* b = static_cast<uint8_t*>(arena.Alloc(50));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 100);
    EXPECT_EQ(arena.GetFree(), 8192 - 150);
    // A block that does not fit starts a new page and closes the old one at its used part.
    auto* c = static_cast<uint8_t*>(arena.Alloc(8100));
    EXPECT_EQ(arena.GetFirstPage()->Size, 150u);
    EXPECT_EQ(arena.GetCurrentPage()->GetData(), c);
    EXPECT_EQ(arena.GetFree(), 92);
}

TEST_F(LoaderTest, ShrinkLastGivesBackOnlyTheNewestBlocksEnd)
{
    PageArena arena(8192);
    auto* older = static_cast<uint8_t*>(arena.Alloc(64));
    auto* last = static_cast<uint8_t*>(arena.Alloc(100));
    const uint16_t free = arena.GetFree();
    struct Refused {
        const char* Why;
        void* Block;
        uint32_t Old, New;
    } refused[] = {
        {"same size", last, 100, 100},
        {"larger", last, 100, 120},
        {"not the last block", older, 64, 10},
    };
    for (const Refused& r : refused) {
        arena.ShrinkLast(r.Block, r.Old, r.New);
        EXPECT_EQ(arena.GetFree(), free) << r.Why;
    }
    arena.ShrinkLast(last, 100, 40);
    EXPECT_EQ(arena.GetFree(), free + 60);
    EXPECT_EQ(arena.Alloc(8), last + 40);

    // A block of an older page is left alone.
    arena.Alloc(8192);
    const uint16_t newPageFree = arena.GetFree();
    arena.ShrinkLast(last, 48, 8);
    EXPECT_EQ(arena.GetFree(), newPageFree);
}

TEST_F(LoaderTest, ShrinkOfAPageOfItsOwnStopsWhereFreeWouldOverflow)
{
    PageArena arena(8192);
    void* big = arena.Alloc(70000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(arena.GetFree(), 0);
    arena.ShrinkLast(big, 70000, 2);
    EXPECT_EQ(arena.GetFree(), 0) << "69998 does not fit the free count";
    arena.ShrinkLast(big, 70000, 69000);
    EXPECT_EQ(arena.GetFree(), 1000);
}
