#include "ZFCurveTestSupport.h"

#include <cmath>
#include <vector>

namespace {

struct Seen {
    uint32_t type;
    int first;
    int last;
    int count;
};

void Observe(ZFCurve*, ZFCurveEvent* ev, void* user)
{
    static_cast<std::vector<Seen>*>(user)->push_back({ev->mType, ev->mFirstIndex, ev->mLastIndex, ev->mCount});
}

using ZFCurveStorage = ZFCurveFixture;

} // namespace

TEST_F(ZFCurveStorage, NewCurveStartsEmptyWithTheInitialState)
{
    EXPECT_EQ(mCurve->GetKeyCount(), 0);
    EXPECT_EQ(mCurve->GetDefaultValue(), 0.0f);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(mCurve->GetColor()[c], 1.0f);
    EXPECT_EQ(mCurve->GetPreExtrapolationMode(), 1);
    EXPECT_EQ(mCurve->GetPreExtrapolationCount(), 0u);
    EXPECT_EQ(mCurve->GetPostExtrapolationMode(), 1);
    EXPECT_EQ(mCurve->GetPostExtrapolationCount(), 0u);
    EXPECT_EQ(mCurve->GetCurveFlags(), 3u);
    EXPECT_EQ(mCurve->GetShareThreshold(), 16);
    EXPECT_EQ(mCurve->GetLastBlockIndex(), -1);
    EXPECT_EQ(ZFCurve::GetKeyTimeTolerance().Get(), 461861);
}

TEST_F(ZFCurveStorage, PoolsStartWithOneSpareBlockAndCountTheirBytes)
{
    EXPECT_EQ(ZFCurve::GetAllocatedBlockBytes(), 1024);
    EXPECT_EQ(ZFCurve::GetBlockSize(), 1024);
    // One block comes from the spare, the 32-pointer table (256 bytes) from the heap.
    mCurve->ReserveKeys(1, false);
    EXPECT_EQ(ZFCurve::GetAllocatedBlockBytes(), 1024 + 256);
    EXPECT_EQ(ZFCurve::GetSpareBlockCount(), 0);
    mCurve->ClearKeys();
    EXPECT_EQ(ZFCurve::GetSpareBlockCount(), 1);
    EXPECT_EQ(ZFCurve::GetAllocatedBlockBytes(), 1024);
    ZFCurve::SetSpareBlockCount(3);
    EXPECT_EQ(ZFCurve::GetAllocatedBlockBytes(), 3 * 1024);
    ZFCurve::FreeSpareBlocks();
    EXPECT_EQ(ZFCurve::GetAllocatedBlockBytes(), 0);
}

TEST_F(ZFCurveStorage, ReservationGrowsTheTableInStepsAndBlocksOnDemand)
{
    struct Case {
        int reserve;
        int capacity;
        int lastBlock;
    };
    constexpr Case cases[] = {{1, 1344, 0}, {42, 1344, 0}, {43, 1344, 1}, {1344, 1344, 31}, {1345, 2688, 32}};
    for (const Case& c : cases) {
        ZFCurve* curve = ZFCurve::Create();
        curve->ReserveKeys(c.reserve, false);
        EXPECT_EQ(curve->GetKeyCapacity(), c.capacity) << c.reserve;
        EXPECT_EQ(curve->GetLastBlockIndex(), c.lastBlock) << c.reserve;
        EXPECT_TRUE(CurveInvariantsHold(*curve));
        ZFCurve::Destroy(curve);
    }
}

TEST_F(ZFCurveStorage, InsertionAtTheFrontCarriesRecordsAcrossBlocks)
{
    for (int i = 0; i < 42; ++i) ASSERT_EQ(mCurve->AppendKey(Sec(i + 1), float(i)), i);
    EXPECT_EQ(mCurve->GetLastBlockIndex(), 0);
    ZFCurveKeyData d = mCurve->GetKeyData(0);
    d.mTime = Sec(0);
    d.mValue = -1;
    ASSERT_EQ(mCurve->AddKeyData(Sec(0), d), 0);
    EXPECT_EQ(mCurve->GetLastBlockIndex(), 1);
    // The former key 41 now opens block 1.
    EXPECT_EQ(mCurve->GetKeyBlock(1)[0].mValue, 41.0f);
    EXPECT_EQ(mCurve->GetKeyBlock(1)[0].mTime, Sec(42));
    EXPECT_EQ(mCurve->GetKeyValue(0), -1.0f);
    for (int i = 1; i <= 42; ++i) EXPECT_EQ(mCurve->GetKeyValue(i), float(i - 1));
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
    // And back: removing key 0 pulls slot 0 of block 1 into slot 41 of block 0.
    ASSERT_TRUE(mCurve->RemoveKey(0));
    EXPECT_EQ(mCurve->GetKeyBlock(0)[41].mValue, 41.0f);
    EXPECT_EQ(mCurve->GetKeyBlock(1)[0].mAttr, nullptr);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

// Spans that start, end or both inside a block, at its edges, and over several blocks read the
// same values as one key at a time, and write nothing past the span.
TEST_F(ZFCurveStorage, KeyValuesOfASpanMatchTheKeysOneByOne)
{
    const int count = 3 * ZFCurve::kKeysPerBlock + 5;
    for (int i = 0; i < count; ++i) ASSERT_EQ(mCurve->AppendKey(Sec(i + 1), float(i) * 0.5f - 7.0f), i);
    const int spans[][2] = {{0, 0},   {0, 41},  {41, 42},  {40, 43}, {42, 83},
                            {1, 130}, {0, count - 1}, {126, count - 1}, {83, 84}, {5, 5}};
    for (const auto& span : spans) {
        SCOPED_TRACE(testing::Message() << span[0] << ".." << span[1]);
        const int n = span[1] - span[0] + 1;
        std::vector<float> out(size_t(n) + 1, 12345.0f);
        mCurve->GetKeyValues(span[0], span[1], out.data());
        for (int i = 0; i < n; ++i) EXPECT_EQ(out[size_t(i)], mCurve->GetKeyValue(span[0] + i)) << i;
        EXPECT_EQ(out[size_t(n)], 12345.0f);
    }
}

TEST_F(ZFCurveStorage, AppendedKeysShareTheDefaultAndEditsCopyOnWrite)
{
    Append({{0, 0}, {1, 1}, {2, 2}});
    const ZFCurveKeyAttr* def = ZFCurve::GetDefaultKeyAttr();
    ASSERT_NE(def, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mCurve->GetKeyAttr(i), def);
    EXPECT_EQ(def->mRefCount, 4);
    EXPECT_EQ(ZFCurve::GetKeyAttrCount(), 0);

    mCurve->SetRightWeighted(1, true); // a flag edit on key 1
    EXPECT_NE(mCurve->GetKeyAttr(1), def);
    EXPECT_EQ(mCurve->GetKeyAttr(1)->mRefCount, 1);
    EXPECT_EQ(def->mRefCount, 3);
    EXPECT_EQ(def->mFlags, kZFCurveDefaultKeyFlags);
    EXPECT_EQ(ZFCurve::GetKeyAttrCount(), 1);

    // Keys of another curve share the record; its edit leaves ours alone.
    ZFCurve* other = ZFCurve::Create();
    ASSERT_EQ(other->AppendKeyFrom(Sec(0), mCurve, 1), 0);
    ASSERT_EQ(other->AppendKeyFrom(Sec(1), mCurve, 1), 1);
    EXPECT_EQ(mCurve->GetKeyAttr(1)->mRefCount, 3);
    other->SetRightWeighted(0, false);
    EXPECT_EQ(mCurve->GetKeyAttr(1)->mRefCount, 2);
    EXPECT_TRUE(mCurve->IsRightWeighted(1));
    ZFCurve::Destroy(other);
    EXPECT_EQ(mCurve->GetKeyAttr(1)->mRefCount, 1);
}

TEST_F(ZFCurveStorage, SelectAllLeavesTheSharedDefaultUnselected)
{
    Append({{0, 0}, {1, 1}});
    mCurve->SelectAllKeys();
    EXPECT_EQ(mCurve->GetSelectedKeyCount(), 2);
    ASSERT_GE(mCurve->AppendKey(Sec(2), 2), 0);
    EXPECT_FALSE(mCurve->GetKeyFlags(2) & ZFCurveKeyFlag::kSelectKey);
    EXPECT_EQ(mCurve->GetSelectedKeyCount(), 2);
    mCurve->UnselectAllKeys();
    EXPECT_EQ(mCurve->GetSelectedKeyCount(), 0);
}

TEST_F(ZFCurveStorage, BracketsSendTheUnionOfTheirChangesOnce)
{
    std::vector<Seen> seen;
    mCurve->AddCallback(&Observe, &seen);
    const int32_t before = mCurve->GetChangeCounter();
    mCurve->BeginChanges();
    mCurve->SetDefaultValue(1);
    mCurve->BeginChanges();
    mCurve->SetDefaultValue(2);
    mCurve->EndChanges();
    EXPECT_TRUE(seen.empty()); // the nested close sends nothing
    mCurve->EndChanges();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, 0x1u);
    EXPECT_EQ(seen[0].first, -1);
    EXPECT_EQ(seen[0].last, -1);
    EXPECT_EQ(seen[0].count, 2);
    EXPECT_EQ(mCurve->GetChangeCounter(), before + 2);
    EXPECT_EQ(mCurve->GetCurveFlags() & 1u, 1u);

    // Outside a bracket each change goes out at once; selection changes count in the high half.
    mCurve->RecordChange(0x100, -1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(mCurve->GetChangeCounter(), before + 2 + 65536);
    mCurve->RemoveCallback(&Observe, &seen);
}

TEST_F(ZFCurveStorage, RecordedIndicesFollowTheFirstAndLastRules)
{
    struct Case {
        std::vector<int> indices;
        int first;
        int last;
    };
    const Case cases[] = {{{3, -1, 7}, 7, 7}, {{3, -1}, -1, 3}, {{5, 2, 9}, 2, 9}};
    for (const Case& c : cases) {
        mCurve->BeginChanges();
        for (int i : c.indices) mCurve->RecordChange(0x2010, i);
        EXPECT_EQ(mCurve->GetPendingEvent().mFirstIndex, c.first);
        EXPECT_EQ(mCurve->GetPendingEvent().mLastIndex, c.last);
        EXPECT_EQ(mCurve->GetPendingEvent().mCount, int(c.indices.size()));
        mCurve->DiscardPendingEvent();
        mCurve->EndChanges();
    }
}

TEST_F(ZFCurveStorage, SendSwitchAndCallbackRegistration)
{
    std::vector<Seen> seen;
    int other = 0;
    EXPECT_EQ(mCurve->AddCallback(&Observe, &seen), 0);
    mCurve->RemoveCallback(&Observe, &other); // never registered: nothing changes
    mCurve->SetSendChanges(false);
    mCurve->SetDefaultValue(3);
    EXPECT_TRUE(seen.empty());
    mCurve->SetSendChanges(true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].count, 1);
    mCurve->RemoveCallback(&Observe, &seen);
    mCurve->SetDefaultValue(4);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ZFCurveStorage, SetKeyAttrAtTheCountAppendsWithTwoEvents)
{
    std::vector<Seen> seen;
    mCurve->ReserveKeys(8, false);
    mCurve->AddCallback(&Observe, &seen);
    ZFCurveKeyAttr v = ZFCurveKeyAttr::MakeDefault();
    v.mFlags = 0x404;
    mCurve->SetKeyAttr(0, v);
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.type, 0x810u);
        EXPECT_EQ(s.first, 0);
        EXPECT_EQ(s.last, 0);
    }
    EXPECT_EQ(mCurve->GetKeyCount(), 1);
    // Equal contents: nothing at all.
    mCurve->SetKeyAttr(0, v);
    EXPECT_EQ(seen.size(), 2u);
    mCurve->RemoveCallback(&Observe, &seen);
}

TEST_F(ZFCurveStorage, SetKeyAttrPastTheCountFillsTheGapWithTheDefault)
{
    mCurve->ReserveKeys(8, false);
    Append({{0, 0}, {1, 1}, {2, 2}});
    ZFCurveKeyAttr v{};
    v.mFlags = 0x4;
    mCurve->SetKeyAttr(5, v);
    EXPECT_EQ(mCurve->GetKeyCount(), 6);
    EXPECT_EQ(mCurve->GetKeyAttr(3), ZFCurve::GetDefaultKeyAttr());
    EXPECT_EQ(mCurve->GetKeyAttr(4), ZFCurve::GetDefaultKeyAttr());
    EXPECT_EQ(mCurve->GetKeyFlags(5), 0x4u);
    // Beyond the storage nothing is written.
    mCurve->SetKeyAttr(5000, v);
    EXPECT_EQ(mCurve->GetKeyCount(), 6);
}

TEST_F(ZFCurveStorage, ClearKeysKeepsTheDefaultValueAndFreesStorage)
{
    mCurve->SetDefaultValue(7);
    Append({{0, 1}, {1, 2}});
    mCurve->ClearKeys();
    EXPECT_EQ(mCurve->GetKeyCount(), 0);
    EXPECT_EQ(mCurve->GetKeyCapacity(), 0);
    EXPECT_EQ(mCurve->GetLastBlockIndex(), -1);
    EXPECT_EQ(mCurve->GetDefaultValue(), 7.0f);
    EXPECT_EQ(ZFCurve::GetDefaultKeyAttr()->mRefCount, 1);
}

TEST_F(ZFCurveStorage, EndOfBracketResharesEqualNeighbours)
{
    for (int i = 0; i < 20; ++i) ASSERT_GE(mCurve->AppendKey(Sec(i), float(i)), 0);
    mCurve->BeginChanges();
    for (int i = 5; i < 10; ++i) mCurve->SetRightWeighted(i, true);
    mCurve->EndChanges();
    // Keys 6..9 now point to key 5's record again; key 10 kept the default.
    const ZFCurveKeyAttr* shared = mCurve->GetKeyAttr(5);
    for (int i = 6; i < 10; ++i) EXPECT_EQ(mCurve->GetKeyAttr(i), shared) << i;
    EXPECT_EQ(shared->mRefCount, 5);
    EXPECT_EQ(ZFCurve::GetKeyAttrCount(), 1);
    // A record that equals the default goes back to it.
    mCurve->BeginChanges();
    for (int i = 5; i < 10; ++i) mCurve->SetRightWeighted(i, false);
    mCurve->EndChanges();
    EXPECT_EQ(mCurve->GetKeyAttr(6), ZFCurve::GetDefaultKeyAttr());
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveStorage, CompactStorageReturnsUnusedBlocksAndShrinksTheTable)
{
    mCurve->ReserveKeys(3000, false);
    EXPECT_EQ(mCurve->GetKeyCapacity(), 3 * 1344);
    Append({{0, 0}, {1, 1}});
    mCurve->CompactStorage();
    EXPECT_EQ(mCurve->GetLastBlockIndex(), 0);
    EXPECT_EQ(mCurve->GetKeyCapacity(), 1344);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
    mCurve->ClearKeys();
    mCurve->ReserveKeys(100, false);
    mCurve->CompactStorage();
    EXPECT_EQ(mCurve->GetKeyCapacity(), 0);
    EXPECT_EQ(mCurve->GetLastBlockIndex(), -1);
}

TEST_F(ZFCurveStorage, ClearingReservationDropsKeysButKeepsTheSlots)
{
    Append({{1, 5}, {2, 6}});
    mCurve->ReserveKeys(10, true);
    EXPECT_EQ(mCurve->GetKeyCount(), 0);
    EXPECT_EQ(mCurve->GetKeyBlock(0)[0].mValue, 5.0f);
    EXPECT_EQ(mCurve->GetKeyBlock(0)[0].mAttr, nullptr);
    EXPECT_EQ(ZFCurve::GetDefaultKeyAttr()->mRefCount, 1);
}

TEST_F(ZFCurveStorage, DestructionSendsTheDestroyEventOnAnEmptyCurve)
{
    std::vector<Seen> seen;
    ZFCurve* c = ZFCurve::Create();
    ASSERT_GE(c->AppendKey(Sec(0), 1), 0);
    c->AddCallback(&Observe, &seen);
    ZFCurve::Destroy(c);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, 0x1010u);
    EXPECT_EQ(seen[1].type, 0x200u);
    ZFCurve::Destroy(nullptr);
}

TEST_F(ZFCurveStorage, WeightAndVelocityStorageRule)
{
    struct Case {
        double in;
        int16_t weight;
        int16_t velocity;
    };
    const Case cases[] = {{0.5, 4999, 4999},   {1.0, 9899, 9999},   {0.0, 1, 0},          {-2.0, 1, -19998},
                          {1.0 / 3, 3333, 3333}, {100.0, 9899, INT16_MAX}, {-100.0, 1, INT16_MIN}, {NAN, 3333, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZFCurveKeyAttr::WeightToStorage(c.in), c.weight) << c.in;
        EXPECT_EQ(ZFCurveKeyAttr::VelocityToStorage(c.in), c.velocity) << c.in;
    }
}

TEST(ZFCurvePools, RecordsOutlivingThePoolsAreStillFreed)
{
    ZFCurve::InitializePools();
    ZFCurve* c = ZFCurve::Create();
    ASSERT_GE(c->AppendKey(Sec(0), 1), 0);
    ZFCurve::ReleasePools();
    EXPECT_EQ(ZFCurve::GetDefaultKeyAttr(), nullptr);
    // Without pools the curve still works from the heap; LeakSanitizer checks the frees.
    ASSERT_GE(c->AppendKey(Sec(1), 2), 0);
    c->SetRightWeighted(0, true);
    ZFCurve::Destroy(c);
}
