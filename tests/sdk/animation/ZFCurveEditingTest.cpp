#include "ZFCurveTestSupport.h"

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kUserBreak = 0xC08;

using ZFCurveEditing = ZFCurveFixture;

void Count(ZFCurve*, ZFCurveEvent*, void* user) { ++*static_cast<int*>(user); }

ZFCurveKeyData UserKey(double seconds, float value, float right, float nextLeft)
{
    ZFCurveKeyData d;
    d.mTime = Sec(seconds);
    d.mValue = value;
    d.mFlags = kUserBreak;
    ZFCurveKeyAttr a{};
    a.SetFloat(0, right);
    a.SetFloat(1, nextLeft);
    d.mData[0] = a.mData[0];
    d.mData[1] = a.mData[1];
    d.mData[2] = kZFCurveDefaultWeights;
    return d;
}

// Keys at 0 .. n - 1 seconds with user slopes: key i has right slope i and left slope -i.
void BuildUserCurve(ZFCurve& c, int n)
{
    for (int i = 0; i < n; ++i) ASSERT_EQ(c.AddKeyData(Sec(i), UserKey(i, float(i), float(i), float(-(i + 1)))), i);
}

} // namespace

TEST_F(ZFCurveEditing, AddKeyDataReplacesAKeyAtTheSameTime)
{
    BuildUserCurve(*mCurve, 3);
    int events = 0;
    mCurve->AddCallback(&Count, &events);
    ZFCurveKeyData same = mCurve->GetKeyData(1);
    EXPECT_EQ(mCurve->AddKeyData(Sec(1), same), 1);
    EXPECT_EQ(events, 0); // nothing changed, nothing recorded
    same.mValue = 9;
    same.mFlags = 0x4;
    EXPECT_EQ(mCurve->AddKeyData(Sec(1), same), 1);
    EXPECT_EQ(mCurve->GetKeyCount(), 3);
    EXPECT_EQ(mCurve->GetKeyValue(1), 9.0f);
    EXPECT_EQ(events, 1);
    int cursor = 0;
    EXPECT_EQ(mCurve->AddKeyData(Sec(1.5), same, &cursor), 2);
    EXPECT_EQ(cursor, 2);
    mCurve->RemoveCallback(&Count, &events);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveEditing, AddKeyTakesTheCurveValueIncludingExtrapolation)
{
    Append({{1, 0}, {2, 10}});
    SetFlags(0, ZFCurveKeyFlag::kLinear);
    mCurve->SetPreExtrapolation(ZFCurve::kExtrapolationKeepSlope, ZFCurve::kUnlimited);
    EXPECT_EQ(mCurve->AddKey(Sec(0)), 0);
    EXPECT_FLOAT_EQ(mCurve->GetKeyValue(0), -10.0f);
    EXPECT_EQ(mCurve->GetKeyFlags(0), kZFCurveDefaultKeyFlags);
    EXPECT_EQ(mCurve->AddKey(Sec(5)), 3);
    EXPECT_FLOAT_EQ(mCurve->GetKeyValue(3), 10.0f);
    EXPECT_EQ(mCurve->AddKey(Sec(1.5)), 2);
    EXPECT_FLOAT_EQ(mCurve->GetKeyValue(2), 5.0f);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveEditing, AppendAcceptsAnEqualTimeAndRefusesAnEarlierOne)
{
    const int32_t before = mCurve->GetChangeCounter();
    EXPECT_EQ(mCurve->AppendKey(Sec(1), 1), 0);
    EXPECT_EQ(mCurve->AppendKey(Sec(1), 2), 1);
    EXPECT_EQ(mCurve->AppendKey(Sec(0.5), 3), -1);
    EXPECT_EQ(mCurve->GetKeyCount(), 2);
    EXPECT_EQ(mCurve->GetChangeCounter(), before + 2);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve, false));
    // Keys sharing a time evaluate and search without dividing by their zero interval.
    EXPECT_EQ(mCurve->FindKeyIndex(Sec(1)), 0.0);
    EXPECT_TRUE(std::isfinite(mCurve->Evaluate(Sec(1))));
    EXPECT_TRUE(std::isfinite(mCurve->GetRightSlope(0)));
}

// A batch lands as the same keys set one by one would, one shared record for all of them, and
// is refused whole when a time goes back, within the batch or against the last key.
TEST_F(ZFCurveEditing, AppendKeysAddsABatchSharingOneRecord)
{
    ZFCurveKeyAttr shape{};
    shape.Set(ZFCurveKeyFlag::kCubic, 0x100, 0.0f, 0.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
    ZFCurve* single = ZFCurve::Create();
    ASSERT_NE(single, nullptr);
    const QelTime times[] = {Sec(0), Sec(1), Sec(1), Sec(3)};
    const float values[] = {1, 4, -2, 0.5f};
    single->ReserveKeys(4, false);
    for (int i = 0; i < 4; ++i)
        single->SetKey(i, times[i], values[i], ZFCurveKeyFlag::kCubic, 0x100, 0.0f, 0.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f,
                       0.0f, 0.0f);
    int events = 0;
    mCurve->AddCallback(&Count, &events);
    const int32_t before = mCurve->GetChangeCounter();
    mCurve->BeginChanges();
    EXPECT_EQ(mCurve->AppendKeys(times, values, 4, shape), 0);
    EXPECT_EQ(mCurve->GetPendingEvent().mCount, 1);
    EXPECT_EQ(mCurve->GetPendingEvent().mFirstIndex, 0);
    EXPECT_EQ(mCurve->GetPendingEvent().mLastIndex, 3);
    EXPECT_EQ(mCurve->GetChangeCounter(), before + 1);
    mCurve->EndChanges();
    EXPECT_EQ(events, 1);
    ASSERT_EQ(mCurve->GetKeyCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mCurve->GetKeyTime(i), times[i]);
        EXPECT_EQ(mCurve->GetKeyValue(i), values[i]);
        EXPECT_EQ(mCurve->GetKeyFlags(i), single->GetKeyFlags(i));
        EXPECT_EQ(mCurve->GetLeftSlope(i), single->GetLeftSlope(i));
        EXPECT_EQ(mCurve->GetRightWeight(i), single->GetRightWeight(i));
        EXPECT_EQ(mCurve->GetKeyAttr(i), mCurve->GetKeyAttr(0));
    }
    EXPECT_EQ(mCurve->GetKeyAttr(0)->mRefCount, 4);
    ZFCurve::Destroy(single);

    const QelTime back[] = {Sec(4), Sec(3.5)};
    const QelTime early[] = {Sec(2), Sec(5)};
    const float two[] = {7, 8};
    EXPECT_EQ(mCurve->AppendKeys(back, two, 2, shape), -1);
    EXPECT_EQ(mCurve->AppendKeys(early, two, 2, shape), -1);
    EXPECT_EQ(mCurve->AppendKeys(times, values, 0, shape), -1);
    EXPECT_EQ(mCurve->GetKeyCount(), 4);
    const QelTime later[] = {Sec(3), Sec(6)};
    EXPECT_EQ(mCurve->AppendKeys(later, two, 2, shape), 4);
    EXPECT_EQ(mCurve->GetKeyCount(), 6);
    mCurve->RemoveCallback(&Count, &events);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve, false));
}

// Batches are written block by block: batches that start at every offset within a block, end on
// and past block bounds and span several blocks give the keys that appending one by one gives.
TEST_F(ZFCurveEditing, AppendKeysAcrossBlocksGivesTheKeysOneByOne)
{
    ZFCurveKeyAttr shape{};
    shape.Set(ZFCurveKeyFlag::kCubic, 0x100, 0.0f, 0.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
    const int block = ZFCurve::kKeysPerBlock;
    const int sizes[] = {1, 2, block - 1, block, block + 1, 3 * block + 5, 1, 7, 2 * block, 11};
    std::vector<QelTime> times;
    std::vector<float> values;
    for (int i = 0; i < 600; ++i) {
        times.push_back(Sec(i * 0.25));
        values.push_back(float(i % 13) - 0.5f * float(i % 5));
    }
    ZFCurve* single = ZFCurve::Create();
    ASSERT_NE(single, nullptr);
    int at = 0;
    for (int round = 0; at < 600; ++round) {
        const int count = std::min(sizes[round % 10], 600 - at);
        ASSERT_EQ(mCurve->AppendKeys(&times[size_t(at)], &values[size_t(at)], count, shape), at);
        for (int i = at; i < at + count; ++i) ASSERT_EQ(single->AppendKey(times[size_t(i)], values[size_t(i)]), i);
        at += count;
    }
    ASSERT_EQ(mCurve->GetKeyCount(), 600);
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(mCurve->GetKeyTime(i), single->GetKeyTime(i)) << i;
        EXPECT_EQ(mCurve->GetKeyValue(i), single->GetKeyValue(i)) << i;
        ASSERT_NE(mCurve->GetKeyAttr(i), nullptr) << i;
    }
    ZFCurve::Destroy(single);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve, false));
}

// A range of another curve lands as the keys appended one by one would, records shared; a range
// reaching back before the last key, or past the other curve's keys, is refused whole.
TEST_F(ZFCurveEditing, AppendKeysFromCopiesARangeSharingRecords)
{
    BuildUserCurve(*mCurve, 6);
    ZFCurve* bulk = ZFCurve::Create();
    ZFCurve* single = ZFCurve::Create();
    ASSERT_TRUE(bulk && single);
    EXPECT_EQ(bulk->AppendKeysFrom(mCurve, 2, 3), 0);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(single->AppendKeyFrom(mCurve->GetKeyTime(i), mCurve, i), i - 2);
    ASSERT_EQ(bulk->GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bulk->GetKeyData(i).mTime, single->GetKeyData(i).mTime);
        EXPECT_EQ(bulk->GetKeyValue(i), single->GetKeyValue(i));
        EXPECT_EQ(bulk->GetKeyAttr(i), mCurve->GetKeyAttr(i + 2));
        EXPECT_EQ(bulk->GetRightSlope(i), single->GetRightSlope(i));
    }
    EXPECT_EQ(mCurve->GetKeyAttr(2)->mRefCount, 3);
    EXPECT_EQ(bulk->AppendKeysFrom(mCurve, 0, 2), -1); // earlier than the last key
    EXPECT_EQ(bulk->AppendKeysFrom(mCurve, 4, 3), -1); // past the other curve's keys
    EXPECT_EQ(bulk->AppendKeysFrom(bulk, 0, 1), -1);
    EXPECT_EQ(bulk->GetKeyCount(), 3);
    EXPECT_EQ(bulk->AppendKeysFrom(mCurve, 5, 1), 3);
    EXPECT_TRUE(CurveInvariantsHold(*bulk));
    ZFCurve::Destroy(bulk);
    ZFCurve::Destroy(single);
}

// A tail set aside and put back is the same keys with the same records and counts, across blocks
// that removals in between gave back; keys that would end before the last key are refused.
TEST_F(ZFCurveEditing, TakeTailAndPutTailGiveBackTheSameKeys)
{
    BuildUserCurve(*mCurve, 120);
    std::vector<ZFCurveKey> tail(100);
    const ZFCurveKeyAttr* record = mCurve->GetKeyAttr(70);
    const int references = record->mRefCount;
    mCurve->TakeTail(20, tail.data());
    EXPECT_EQ(mCurve->GetKeyCount(), 20);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
    EXPECT_EQ(record->mRefCount, references);
    EXPECT_TRUE(mCurve->RemoveKeyRange(2, 17));
    const ZFCurveKey early[1] = {{Sec(0.5), tail[0].mAttr, 1.0f}};
    EXPECT_FALSE(mCurve->PutTail(early, 1));
    EXPECT_EQ(mCurve->GetKeyCount(), 4);
    EXPECT_TRUE(mCurve->PutTail(tail.data(), 100));
    ASSERT_EQ(mCurve->GetKeyCount(), 104);
    for (int i = 4; i < 104; ++i) {
        EXPECT_EQ(mCurve->GetKeyTime(i), Sec(i + 16)) << i;
        EXPECT_EQ(mCurve->GetKeyValue(i), float(i + 16)) << i;
        // The last key has no right side of its own.
        if (i < 103) {
            EXPECT_EQ(mCurve->GetRightSlope(i), float(i + 16)) << i;
        }
    }
    EXPECT_EQ(mCurve->GetKeyAttr(54), record);
    EXPECT_EQ(record->mRefCount, references);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveEditing, SetKeyDataRefusesTimesOutsideItsNeighbours)
{
    BuildUserCurve(*mCurve, 3);
    EXPECT_FALSE(mCurve->SetKeyData(1, UserKey(0, 5, 0, 0)));
    EXPECT_FALSE(mCurve->SetKeyData(1, UserKey(2, 5, 0, 0)));
    EXPECT_FALSE(mCurve->SetKeyData(5, UserKey(9, 5, 0, 0)));
    EXPECT_TRUE(mCurve->SetKeyData(1, UserKey(1.5, 5, 0, 0)));
    EXPECT_TRUE(mCurve->SetKeyData(3, UserKey(3, 5, 0, 0))); // at the count: appended
    EXPECT_EQ(mCurve->GetKeyCount(), 4);
    EXPECT_FALSE(mCurve->SetKeyFrom(1, mCurve, 3));
    EXPECT_TRUE(mCurve->SetKeyFrom(4, mCurve, 3) == false); // time equal to key 3's
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveEditing, RemovingTheLastKeysKeepsTheirValueAsDefault)
{
    Append({{0, 4}});
    EXPECT_FALSE(mCurve->RemoveKey(1));
    EXPECT_TRUE(mCurve->RemoveKey(0));
    EXPECT_EQ(mCurve->GetDefaultValue(), 4.0f);
    Append({{0, 6}, {1, 7}, {2, 8}});
    EXPECT_TRUE(mCurve->RemoveKeyRange(0, 2));
    EXPECT_EQ(mCurve->GetKeyCount(), 0);
    EXPECT_EQ(mCurve->GetDefaultValue(), 6.0f);
    EXPECT_FALSE(mCurve->RemoveKeyRange(0, 2));
    Append({{0, 1}, {1, 2}});
    EXPECT_TRUE(mCurve->RemoveKeyRange(1, 0)); // reversed: nothing
    EXPECT_EQ(mCurve->GetKeyCount(), 2);
}

TEST_F(ZFCurveEditing, RemoveKeyRangeKeepsTheFollowersLeftTangent)
{
    BuildUserCurve(*mCurve, 10);
    const float left5 = mCurve->GetLeftSlope(5);
    ASSERT_EQ(left5, -5.0f);
    EXPECT_TRUE(mCurve->RemoveKeyRange(2, 4));
    EXPECT_EQ(mCurve->GetKeyCount(), 7);
    EXPECT_EQ(mCurve->GetKeyTime(2), Sec(5));
    EXPECT_EQ(mCurve->GetLeftSlope(2), left5);
    EXPECT_EQ(mCurve->GetRightSlope(1), 1.0f);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
    // One key likewise.
    const float left3 = mCurve->GetLeftSlope(3);
    EXPECT_TRUE(mCurve->RemoveKey(2));
    EXPECT_EQ(mCurve->GetLeftSlope(2), left3);
}

// The key after a gap keeps its left slope where its new neighbour makes that side a slope, even
// when its old neighbour made it automatic.
TEST_F(ZFCurveEditing, RemovalCarriesTheLeftSlopeOfTheSideItsNewNeighbourMakes)
{
    struct Case {
        uint32_t flags[5];
        int first, last;
    };
    constexpr uint32_t kAuto = ZFCurveKeyFlag::kCubic | ZFCurveKeyFlag::kTangentAuto;
    constexpr uint32_t kLinear = ZFCurveKeyFlag::kLinear;
    const Case cases[] = {
        {{kUserBreak, kAuto, kAuto, kLinear, kUserBreak}, 1, 2}, // a range after a user key
        {{kUserBreak, kUserBreak, kAuto, kLinear, kUserBreak}, 2, 2}, // one key
        {{kUserBreak, kAuto, kAuto, kUserBreak, kUserBreak}, 1, 2}, // the follower itself user
    };
    const float values[5] = {0.0f, 5.0f, 3.0f, 2.0f, 7.0f};
    for (const Case& c : cases) {
        ZFCurve* curve = ZFCurve::Create();
        for (int i = 0; i < 5; ++i) {
            ZFCurveKeyData key = UserKey(i, values[i], 1.5f, -2.5f);
            key.mFlags = c.flags[i];
            ASSERT_EQ(curve->AddKeyData(Sec(i), key), i);
        }
        const float before = curve->GetLeftSlope(c.last + 1);
        ASSERT_NE(before, 0.0f);
        if (c.first == c.last) EXPECT_TRUE(curve->RemoveKey(c.first));
        else EXPECT_TRUE(curve->RemoveKeyRange(c.first, c.last));
        EXPECT_EQ(curve->GetLeftSlope(c.first), before) << c.first << ".." << c.last;
        EXPECT_TRUE(CurveInvariantsHold(*curve));
        ZFCurve::Destroy(curve);
    }
}

TEST_F(ZFCurveEditing, RemoveKeyRangeDropsWholeBlocks)
{
    for (int i = 0; i < 300; ++i) ASSERT_EQ(mCurve->AppendKey(Sec(i), float(i)), i);
    EXPECT_EQ(mCurve->GetLastBlockIndex(), 7);
    EXPECT_TRUE(mCurve->RemoveKeyRange(10, 200));
    EXPECT_EQ(mCurve->GetKeyCount(), 109);
    EXPECT_EQ(mCurve->GetLastBlockIndex(), 4); // blocks 1 .. 3 were wholly inside
    for (int i = 0; i < 109; ++i) ASSERT_EQ(mCurve->GetKeyValue(i), float(i < 10 ? i : i + 191)) << i;
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveEditing, RemoveKeysBetweenHonoursInclusion)
{
    struct Case {
        double from, to;
        bool inclusive;
        int remaining;
    };
    const Case cases[] = {{2, 5, true, 6}, {2, 5, false, 8}, {1.5, 5.5, false, 6}, {-3, 20, true, 0}, {4, 2, true, 10}};
    for (const Case& c : cases) {
        ZFCurve* curve = ZFCurve::Create();
        for (int i = 0; i < 10; ++i) curve->AppendKey(Sec(i), float(i));
        EXPECT_TRUE(curve->RemoveKeysBetween(Sec(c.from), Sec(c.to), c.inclusive));
        EXPECT_EQ(curve->GetKeyCount(), c.remaining) << c.from << " " << c.to << " " << c.inclusive;
        EXPECT_TRUE(CurveInvariantsHold(*curve));
        ZFCurve::Destroy(curve);
    }
}

TEST_F(ZFCurveEditing, SetKeyTimeMovesInPlaceOrReinsertsPastTakenTimes)
{
    BuildUserCurve(*mCurve, 8);
    EXPECT_EQ(mCurve->SetKeyTime(3, Sec(3.5)), 3);
    EXPECT_EQ(mCurve->GetKeyTime(3), Sec(3.5));
    const float value = mCurve->GetKeyValue(3);
    EXPECT_EQ(mCurve->SetKeyTime(3, Sec(5)), 5);
    EXPECT_EQ(mCurve->GetKeyTime(5).Get(), Sec(5).Get() + ZFCurve::GetKeyTimeTolerance().Get());
    EXPECT_EQ(mCurve->GetKeyValue(5), value);
    EXPECT_EQ(mCurve->GetKeyTime(4), Sec(5));
    EXPECT_EQ(mCurve->GetKeyValue(3), 4.0f);
    // Taken twice over: the time moves on by the tolerance until it is free.
    ASSERT_EQ(mCurve->SetKeyTime(0, Sec(5)), 5);
    EXPECT_EQ(mCurve->GetKeyTime(5).Get(), Sec(5).Get() + 2 * ZFCurve::GetKeyTimeTolerance().Get());
    EXPECT_EQ(mCurve->SetKeyTime(99, Sec(1)), -1);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveEditing, OffsetKeys)
{
    BuildUserCurve(*mCurve, 5);
    EXPECT_TRUE(mCurve->OffsetKeys(false, QelTime(0), 2.0f));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mCurve->GetKeyTime(i), Sec(i));
        EXPECT_EQ(mCurve->GetKeyValue(i), float(i + 2));
    }
    mCurve->SelectAllKeys();
    EXPECT_TRUE(mCurve->OffsetKeys(true, Sec(0.5), 0.0f));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mCurve->GetKeyTime(i), Sec(i) + Sec(0.5));
        EXPECT_EQ(mCurve->GetKeyValue(i), float(i + 2));
    }
    // One selected key pushed past its neighbour is re-inserted behind it.
    mCurve->UnselectAllKeys();
    ZFCurveKeyData d = mCurve->GetKeyData(1);
    d.mFlags |= ZFCurveKeyFlag::kSelectKey;
    ASSERT_TRUE(mCurve->SetKeyData(1, d));
    EXPECT_TRUE(mCurve->OffsetKeys(true, Sec(1.5), 10.0f));
    EXPECT_EQ(mCurve->GetKeyValue(2), 13.0f);
    EXPECT_EQ(mCurve->GetKeyTime(2), Sec(3));
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
    // Offsets that would wrap the times are refused.
    EXPECT_FALSE(mCurve->OffsetKeys(false, QelTime(INT64_MAX), 0.0f));
    EXPECT_EQ(mCurve->GetKeyTime(0), Sec(0.5));
    // Empty curve: the default value moves.
    mCurve->ClearKeys();
    EXPECT_TRUE(mCurve->OffsetKeys(false, Sec(1), 3.0f));
    EXPECT_EQ(mCurve->GetDefaultValue(), 3.0f);
}

TEST_F(ZFCurveEditing, ValueAndSlopeScaling)
{
    mCurve->SetDefaultValue(2);
    EXPECT_TRUE(mCurve->ScaleKeySlopes(false, 3));
    EXPECT_EQ(mCurve->GetDefaultValue(), 2.0f);
    EXPECT_TRUE(mCurve->ScaleKeyValues(false, 3));
    EXPECT_EQ(mCurve->GetDefaultValue(), 6.0f);
    BuildUserCurve(*mCurve, 3);
    EXPECT_TRUE(mCurve->ScaleKeyValuesAndSlopes(false, 2));
    EXPECT_EQ(mCurve->GetDefaultValue(), 12.0f);
    EXPECT_EQ(mCurve->GetKeyValue(2), 4.0f);
    EXPECT_EQ(mCurve->GetRightSlope(1), 2.0f);
    EXPECT_EQ(mCurve->GetLeftSlope(2), -4.0f);
    EXPECT_TRUE(mCurve->SetKeyValues(false, 1));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mCurve->GetKeyValue(i), 1.0f);
}

TEST_F(ZFCurveEditing, InterpolationChangeKeepsSlopesAndResetsWeights)
{
    Append({{0, 0}, {1, 2}, {2, 0}});
    ZFCurveKeyData d = mCurve->GetKeyData(0);
    d.mFlags = ZFCurveKeyFlag::kLinear | ZFCurveKeyFlag::kTangentUser | ZFCurveKeyFlag::kWeightedRight |
               ZFCurveKeyFlag::kVelocityRight;
    d.mData[2] = 0x11112222;
    d.mData[3] = 0x33334444;
    ASSERT_TRUE(mCurve->SetKeyData(0, d));
    const float s1 = mCurve->GetRightSlope(0);
    const float s2 = mCurve->GetLeftSlope(1);
    mCurve->SetKeysInterpolation(false, ZFCurveKeyFlag::kCubic);
    const ZFCurveKeyData after = mCurve->GetKeyData(0);
    EXPECT_EQ(after.mFlags & 0xE, 0x8u);
    EXPECT_EQ(after.mFlags & (ZFCurveKeyFlag::kWeightedMask | ZFCurveKeyFlag::kVelocityMask), 0u);
    EXPECT_EQ(after.mData[2], kZFCurveDefaultWeights);
    EXPECT_EQ(after.mData[3], 0u);
    EXPECT_FLOAT_EQ(mCurve->GetRightSlope(0), s1);
    EXPECT_FLOAT_EQ(mCurve->GetLeftSlope(1), s2);
}

TEST_F(ZFCurveEditing, TangentModeChangeAddsTimeIndependenceToAuto)
{
    BuildUserCurve(*mCurve, 3);
    const float s1 = mCurve->GetRightSlope(0);
    mCurve->SetKeysTangentMode(false, ZFCurveKeyFlag::kTangentAuto);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mCurve->GetKeyFlags(i) & 0x7F00, 0x2100u) << i;
    EXPECT_NEAR(mCurve->GetRightSlope(0), s1, 1e-4);
}

// Seeded random edits over two curves sharing records; after every edit the storage, ordering
// and reference-count invariants must hold and evaluation must stay in bounds.
TEST_F(ZFCurveEditing, RandomEditsKeepTheInvariants)
{
    ZFCurve* other = ZFCurve::Create();
    ZFCurve* curves[2] = {mCurve, other};
    std::mt19937 rng(20240611);
    const auto randTime = [&] { return QelTime(int64_t(rng() % 4000) * 100000000 - 50000000000); };
    int most = 0, reinserted = 0;
    for (int step = 0; step < 3000; ++step) {
        ZFCurve& c = *curves[rng() % 2];
        const ZFCurve& src = *curves[rng() % 2];
        const int n = c.GetKeyCount();
        const int i = n > 0 ? int(rng() % uint32_t(n)) : 0;
        ZFCurveKeyData d;
        d.mTime = randTime();
        d.mValue = float(int(rng() % 200) - 100);
        d.mFlags = std::initializer_list<uint32_t>{0x2108, 0x4, 0x2, 0x408, 0xC08, 0x208, 0x1108, 0x6108}.begin()[rng() % 8];
        d.mData[0] = rng() % 2 ? 0 : 0x3F800000;
        d.mData[2] = kZFCurveDefaultWeights;
        switch (rng() % 22) {
        case 0: case 16: case 17: case 18: c.AddKeyData(d.mTime, d); break;
        case 1: case 19: c.AddKey(randTime()); break;
        case 2: case 20: case 21: c.AppendKey(n > 0 ? c.GetKeyTime(n - 1) + QelTime(1 + rng() % 999999) : d.mTime, d.mValue); break;
        case 3: if (src.GetKeyCount() > 0) c.AddKeyFrom(d.mTime, &src, int(rng() % uint32_t(src.GetKeyCount()))); break;
        case 4: c.SetKeyData(i, d); break;
        case 5:
            if (n > 0) {
                const QelTime to = randTime();
                const int at = c.SetKeyTime(i, to);
                ASSERT_GE(at, 0);
                if (at != i || c.GetKeyTime(at) != to) ++reinserted;
            }
            break;
        case 6: if (rng() % 3 == 0) c.RemoveKey(i); break;
        case 7: if (rng() % 3 == 0) c.RemoveKeyRange(i, i + int(rng() % 8)); break;
        case 8: {
            if (rng() % 3) break;
            const QelTime from = randTime();
            c.RemoveKeysBetween(from, from + QelTime(int64_t(rng() % 1000) * 100000000), rng() % 2);
            break;
        }
        case 9: c.OffsetKeys(rng() % 2, QelTime(int64_t(rng() % 2000000000) - 1000000000), 1.0f); break;
        case 10: if (rng() % 2) c.SelectAllKeys(); else c.UnselectAllKeys(); break;
        case 11: c.SetKeysInterpolation(rng() % 2, 1u << (1 + rng() % 3)); break;
        case 12: c.SetKeysTangentMode(rng() % 2, std::initializer_list<uint32_t>{0x100, 0x400, 0xC00, 0x200}.begin()[rng() % 4]); break;
        case 13: c.ScaleKeyValuesAndSlopes(rng() % 2, 0.5f); break;
        case 14: c.SetLeftTangent(i, c.GetRightTangent(i), rng() % 2); break;
        case 15: if (rng() % 4 == 0) c.CompactStorage(); else if (n > 0) c.SetSendChanges(true); break;
        }
        ASSERT_TRUE(CurveInvariantsHold(*curves[0])) << "step " << step;
        ASSERT_TRUE(CurveInvariantsHold(*curves[1])) << "step " << step;
        std::map<const ZFCurveKeyAttr*, int> uses;
        for (const ZFCurve* k : curves)
            for (int j = 0; j < k->GetKeyCount(); ++j) ++uses[k->GetKeyAttr(j)];
        int records = 0;
        for (const auto& [a, count] : uses) {
            const bool isDefault = a == ZFCurve::GetDefaultKeyAttr();
            ASSERT_EQ(a->mRefCount, count + (isDefault ? 1 : 0)) << "step " << step;
            records += isDefault ? 0 : 1;
        }
        ASSERT_EQ(ZFCurve::GetKeyAttrCount(), records) << "step " << step;
        most = std::max(most, c.GetKeyCount());
        int cursor = int(rng() % 50);
        (void)c.Evaluate(randTime(), &cursor);
        (void)c.EvaluateSlopeLeft(randTime(), &cursor);
    }
    // The sequence reached sizeable curves and collisions, so the checks above had work to do.
    EXPECT_GT(most, 170); // past four blocks
    EXPECT_GT(reinserted, 0);
    ZFCurve::Destroy(other);
}
