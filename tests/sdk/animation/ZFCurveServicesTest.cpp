#include "ZFCurveTestSupport.h"

#include <cmath>

namespace {

using ZFCurveServices = ZFCurveFixture;

constexpr uint32_t kLinear = 0x4;
constexpr uint32_t kUserBreak = 0xC08;

void Count(ZFCurve*, ZFCurveEvent*, void* user) { ++*static_cast<int*>(user); }

} // namespace

TEST_F(ZFCurveServices, TangentModeAndWordSettersFollowTheStorageRules)
{
    Append({{0, 0}, {1, 1}});
    mCurve->SetKeyTangentMode(0, 0x100, false);
    EXPECT_EQ(mCurve->GetKeyFlags(0) & 0x7F00u, 0x2100u);
    mCurve->SetKeyTangentMode(0, 0x100, true);
    EXPECT_EQ(mCurve->GetKeyFlags(0) & 0x7F00u, 0x100u);

    mCurve->SetKeyAttrWord(0, 2, 1.5f); // weights clamp to 0.99
    EXPECT_EQ(mCurve->GetKeyAttr(0)->GetLow(2), 9899);
    mCurve->SetKeyAttrWord(0, 4, 1.5f); // velocities do not
    EXPECT_EQ(mCurve->GetKeyAttr(0)->GetLow(3), 14998);
    mCurve->SetKeyAttrWord(0, 5, -0.5f);
    EXPECT_EQ(mCurve->GetKeyAttr(0)->GetHigh(3), -4999);
    mCurve->SetKeyAttrWord(0, 1, 2.5f);
    EXPECT_EQ(mCurve->GetKeyAttr(0)->GetFloat(1), 2.5f);

    mCurve->SelectAllKeys();
    mCurve->SetKeyTCB(1, Sec(1), 4.0f, 0.5f, -0.25f, 0.75f);
    EXPECT_EQ(mCurve->GetKeyFlags(1), 0x208u);
    EXPECT_EQ(mCurve->GetKeyValue(1), 4.0f);
    EXPECT_EQ(mCurve->GetKeyAttr(1)->GetFloat(2), 0.75f);

    // Interpolation to Cubic resets the sides; weighted and velocity bits mask correctly.
    mCurve->SetKeyWeightedBits(0, 0xFFFFFFFFu, 0x1000000u);
    EXPECT_EQ(mCurve->GetKeyFlags(0) & 0x3000000u, 0x1000000u);
    mCurve->SetKeyVelocityBits(0, 0x20000000u, 0x30000000u);
    EXPECT_EQ(mCurve->GetKeyFlags(0) & 0x30000000u, 0x20000000u);
    mCurve->SetKeyInterpolation(0, kLinear);
    mCurve->SetKeyInterpolation(0, 0x8);
    EXPECT_EQ(mCurve->GetKeyFlags(0) & 0x33000000u, 0u);
    EXPECT_EQ(mCurve->GetKeyAttr(0)->mData[2], kZFCurveDefaultWeights);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveServices, RepeatedSettersNeitherCopyNorRecord)
{
    Append({{0, 0}, {1, 1}, {2, 2}});
    const ZFCurveKeyAttr* shared = mCurve->GetKeyAttr(1);
    ASSERT_EQ(shared, mCurve->GetKeyAttr(2));
    const int32_t before = mCurve->GetChangeCounter();
    // Already in that state: nothing happens at all.
    mCurve->SetKeyBreak(1, false);
    mCurve->SetKeyAttrFloat(1, 0, 0.0f);
    mCurve->SetKeyTangentVisibility(1, 0);
    mCurve->SetKeyConstantMode(1, 0x100);
    EXPECT_EQ(mCurve->GetChangeCounter(), before);
    EXPECT_EQ(mCurve->GetKeyAttr(1), shared);

    int events = 0;
    mCurve->AddCallback(Count, &events);
    mCurve->SetKeyBreak(1, true);
    EXPECT_EQ(events, 1);
    EXPECT_NE(mCurve->GetKeyAttr(1), shared);
    EXPECT_EQ(mCurve->GetKeyAttr(2), shared); // the other key is untouched
    EXPECT_FALSE(mCurve->GetKeyFlags(2) & 0x800u);
    mCurve->SetKeyBreak(1, true);
    EXPECT_EQ(events, 1);
    mCurve->SetKeyTangentVisibility(1, 0x300000);
    EXPECT_EQ(mCurve->GetChangeCounter() - before, 1 + 65536); // selection changes count high
    EXPECT_EQ(mCurve->GetValueChangeCount(), (before & 0xFFFF) + 1);
    mCurve->RemoveCallback(Count, &events);
}

TEST_F(ZFCurveServices, AccessorsAndThreshold)
{
    EXPECT_EQ(mCurve->SetShareThreshold(0), 2);
    EXPECT_EQ(mCurve->SetShareThreshold(3), 3);
    EXPECT_EQ(mCurve->GetShareThreshold(), 3);
    EXPECT_FALSE(mCurve->IsLocked());
    mCurve->SetLockBit3(true);
    EXPECT_TRUE(mCurve->IsLocked() && mCurve->GetLockBit3() && !mCurve->GetLockBit2());
    mCurve->SetLockBit3(false);
    mCurve->SetLockBit2(true);
    EXPECT_TRUE(mCurve->IsLocked());
    mCurve->SetLockBit2(false);
    EXPECT_FALSE(mCurve->IsLocked());
    mCurve->SetReshareEnabled(false);
    EXPECT_FALSE(mCurve->GetCurveFlags() & ZFCurve::kReshareEnabled);
    mCurve->SetOwnerTag(77);
    EXPECT_EQ(mCurve->GetOwnerTag(), 77);
    const int32_t c = mCurve->GetChangeCounter();
    mCurve->AddToChangeCounter(5);
    EXPECT_EQ(mCurve->GetChangeCounter(), c + 5);
}

TEST_F(ZFCurveServices, CachedValueIsInvalidatedByKeyChanges)
{
    Append({{0, 0}, {1, 10}});
    mCurve->SetKeyInterpolation(0, kLinear);
    EXPECT_FALSE(mCurve->HasCachedValue());
    EXPECT_FLOAT_EQ(mCurve->EvaluateAndCache(Sec(0.5)), 5.0f);
    EXPECT_TRUE(mCurve->HasCachedValue());
    EXPECT_EQ(mCurve->GetCachedTime().Get(), Sec(0.5).Get());
    // Same time: the cache answers even if it was set by hand.
    mCurve->SetCachedValue(Sec(0.5), 42.0);
    EXPECT_FLOAT_EQ(mCurve->EvaluateAndCache(Sec(0.5)), 42.0f);
    mCurve->PutKeyValue(1, 20.0f);
    EXPECT_FALSE(mCurve->HasCachedValue());
    EXPECT_FLOAT_EQ(mCurve->EvaluateAndCache(Sec(0.5)), 10.0f);
    mCurve->PutKeyTime(1, Sec(2));
    EXPECT_FALSE(mCurve->HasCachedValue());
    mCurve->SetCachedValue(Sec(1), 3.0);
    EXPECT_TRUE(mCurve->ClearCachedValue());
    EXPECT_FALSE(mCurve->HasCachedValue());
    EXPECT_EQ(mCurve->GetCachedValue(), 0.0);
}

TEST_F(ZFCurveServices, InsertKeyKeepsTheShape)
{
    EXPECT_EQ(mCurve->InsertKey(Sec(1)), 0);
    ASSERT_EQ(mCurve->GetKeyCount(), 1);
    EXPECT_TRUE(mCurve->GetKeyAttr(0)->Equals(*ZFCurve::GetDefaultKeyAttr()));
    mCurve->ClearKeys();

    // Linear and user-tangent segments: values at and around the new keys stay.
    Append({{0, 0}, {2, 4}, {4, 0}});
    mCurve->SetKeyInterpolation(0, kLinear);
    mCurve->SetKeyInterpolation(1, 0x8);
    mCurve->SetKeyTangentMode(1, 0xC00, true);
    mCurve->SetKeyTangentMode(2, 0xC00, true);
    mCurve->SetRightSlope(1, 1.0f);
    mCurve->SetLeftSlope(2, -3.0f);
    const double probes[] = {0.25, 0.5, 1.0, 1.5, 2.0, 3.0};
    float before[6];
    for (int i = 0; i < 6; ++i) before[i] = mCurve->Evaluate(Sec(probes[i]));
    const float at3 = mCurve->Evaluate(Sec(3));
    EXPECT_EQ(mCurve->InsertKey(Sec(1)), 1);
    ASSERT_EQ(mCurve->GetKeyCount(), 4);
    EXPECT_FLOAT_EQ(mCurve->GetKeyValue(1), 2.0f);
    EXPECT_EQ(mCurve->GetKeyFlags(1) & 0xEu, kLinear);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(mCurve->Evaluate(Sec(probes[i])), before[i], 1e-5) << probes[i];
    EXPECT_EQ(mCurve->InsertKey(Sec(3)), 3);
    EXPECT_FLOAT_EQ(mCurve->GetKeyValue(3), at3);
    EXPECT_NEAR(mCurve->EvaluateSlopeRight(Sec(2)), 1.0f, 1e-4);
    EXPECT_NEAR(mCurve->EvaluateSlopeLeft(Sec(4)), -3.0f, 1e-4);
    // An existing time: nothing changes.
    const int32_t counter = mCurve->GetChangeCounter();
    EXPECT_EQ(mCurve->InsertKey(Sec(2)), 2);
    EXPECT_EQ(mCurve->GetKeyCount(), 5);
    EXPECT_EQ(mCurve->GetChangeCounter(), counter);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveServices, InsertAtCachedValueHonoursStyleAndReplaceFlag)
{
    EXPECT_FALSE(mCurve->InsertKeyAtCachedValue(nullptr, 0x8, 0x100, 0, true, QelTime(QelTime::kInfinite), 0));
    mCurve->SetCachedValue(Sec(1), 7.0);
    EXPECT_TRUE(mCurve->InsertKeyAtCachedValue(nullptr, 0x8, 0x100, 0, true, QelTime(QelTime::kInfinite), 0));
    ASSERT_EQ(mCurve->GetKeyCount(), 1);
    EXPECT_EQ(mCurve->GetKeyTime(0).Get(), Sec(1).Get());
    EXPECT_EQ(mCurve->GetKeyValue(0), 7.0f);

    Append({{2, 2}});
    mCurve->SetKeyTangentMode(1, 0xC00, true);
    const uint32_t flags = mCurve->GetKeyFlags(1);
    // Shape keeping refuses an existing key and changes nothing.
    mCurve->SetCachedValue(Sec(2), 9.0);
    EXPECT_FALSE(mCurve->InsertKeyAtCachedValue(nullptr, kLinear, 0, ZFCurve::kInsertKeepShape, false,
                                                QelTime(QelTime::kInfinite), 0));
    EXPECT_EQ(mCurve->GetKeyValue(1), 2.0f);
    // Replace off: value only.
    mCurve->SetCachedValue(Sec(2), 9.0);
    EXPECT_TRUE(mCurve->InsertKeyAtCachedValue(nullptr, kLinear, 0, 0, false, QelTime(QelTime::kInfinite), 0));
    EXPECT_EQ(mCurve->GetKeyValue(1), 9.0f);
    EXPECT_EQ(mCurve->GetKeyFlags(1) & 0xF0Eu, flags & 0xF0Eu);
    // Replace on: the whole key; the time argument sets the cached time.
    mCurve->SetCachedValue(Sec(5), 11.0);
    EXPECT_TRUE(mCurve->InsertKeyAtCachedValue(nullptr, kLinear, 0, 0, true, Sec(2), 0));
    EXPECT_EQ(mCurve->GetKeyValue(1), 11.0f);
    EXPECT_EQ(mCurve->GetKeyFlags(1) & 0xEu, kLinear);
    EXPECT_EQ(mCurve->GetKeyCount(), 2);
    // A flat TCB key.
    mCurve->SetCachedValue(Sec(3), 1.0);
    EXPECT_TRUE(mCurve->InsertKeyAtCachedValue(nullptr, 0x8, 0x200, ZFCurve::kInsertFlatTension, true,
                                               QelTime(QelTime::kInfinite), 0));
    ASSERT_EQ(mCurve->GetKeyCount(), 3);
    EXPECT_EQ(mCurve->GetKeyFlags(2) & 0xF0Eu, 0x208u);
    EXPECT_EQ(mCurve->GetKeyAttr(2)->GetFloat(0), 1.0f);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveServices, KeepShapeSplitsAWeightedSegment)
{
    Append({{0, 0}, {1, 1}});
    mCurve->SetKeyTangentMode(0, 0xC00, true);
    mCurve->SetKeyTangentMode(1, 0xC00, true);
    mCurve->SetRightSlope(0, 3.0f);
    mCurve->SetLeftSlope(1, 0.0f);
    mCurve->SetKeyWeightedBits(0, 0x3000000, 0x3000000);
    mCurve->SetRightWeight(0, 0.5f, false);
    mCurve->SetLeftWeight(1, 0.2f, false);
    float before[9];
    for (int i = 1; i <= 9; ++i) before[i - 1] = mCurve->Evaluate(Sec(i / 10.0));
    mCurve->SetCachedValue(Sec(0.4), mCurve->Evaluate(Sec(0.4)));
    ASSERT_TRUE(mCurve->InsertKeyAtCachedValue(nullptr, 0x8, 0xC00, ZFCurve::kInsertKeepShape, true,
                                               QelTime(QelTime::kInfinite), 0));
    ASSERT_EQ(mCurve->GetKeyCount(), 3);
    for (int i = 1; i <= 9; ++i) EXPECT_NEAR(mCurve->Evaluate(Sec(i / 10.0)), before[i - 1], 2e-3) << i;
}

TEST_F(ZFCurveServices, SamplingKindAndFlatAutoKeys)
{
    struct Case {
        int64_t last;
        int kind;
    };
    for (const Case c : {Case{32, 1}, Case{31, 2}, Case{29, 2}, Case{28, 1}}) {
        mCurve->ClearKeys();
        for (int64_t t : {int64_t(0), int64_t(10), int64_t(20), c.last}) mCurve->AppendKey(QelTime(t), 0.0f);
        for (int i = 0; i < 4; ++i) mCurve->SetKeyInterpolation(i, kLinear);
        QelTime first, interval;
        EXPECT_EQ(mCurve->GetSamplingKind(first, interval), c.kind) << c.last;
        EXPECT_EQ(interval.Get(), 10);
    }
    mCurve->SetKeyInterpolation(2, 0x8);
    QelTime first, interval;
    EXPECT_EQ(mCurve->GetSamplingKind(first, interval), 0);

    mCurve->ClearKeys();
    EXPECT_EQ(mCurve->GetSamplingKind(first, interval), 1);
    Append({{0, 0}, {1, 1}});
    EXPECT_TRUE(mCurve->HasFlatAutoKeys()); // key 1 is an auto key with zero words
    mCurve->SetKeyAttrFloat(1, 0, 0.5f);
    EXPECT_FALSE(mCurve->HasFlatAutoKeys());
}

TEST_F(ZFCurveServices, HideAllTangentsSendsOneEvent)
{
    Append({{0, 0}, {1, 1}, {2, 2}});
    mCurve->SetKeyTangentVisibility(0, 0x100000);
    mCurve->SetKeyTangentVisibility(2, 0x300000);
    int events = 0;
    mCurve->AddCallback(Count, &events);
    mCurve->HideAllTangents();
    EXPECT_EQ(events, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mCurve->GetKeyFlags(i) & 0x300000u, 0u);
    mCurve->RemoveCallback(Count, &events);
}

TEST_F(ZFCurveServices, MapRepeatedKeyIndex)
{
    Append({{0, 0}, {1, 1}, {2, 2}}); // n = 3, m = 2
    mCurve->SetPreExtrapolation(ZFCurve::kExtrapolationRepetition, 2);
    mCurve->SetPostExtrapolation(ZFCurve::kExtrapolationConstant, 1);
    struct Case {
        int64_t a;
        int phase, key;
    };
    const Case cases[] = {{-1, 0, 0}, {0, 1, 0}, {3, 1, 1}, {4, 2, 0}, {6, 2, 2}, {7, 3, 2}, {9, 4, 2}};
    for (const Case& c : cases) {
        int phase = -1;
        EXPECT_EQ(mCurve->MapRepeatedKeyIndex(c.a, phase), c.key) << c.a;
        EXPECT_EQ(phase, c.phase) << c.a;
    }
    mCurve->SetPostExtrapolation(ZFCurve::kExtrapolationRepetition, 1);
    int phase = 0;
    EXPECT_EQ(mCurve->MapRepeatedKeyIndex(7, phase), 1);
    EXPECT_EQ(mCurve->MapRepeatedKeyIndex(8, phase), 0);
    mCurve->ClearKeys();
    EXPECT_EQ(mCurve->MapRepeatedKeyIndex(5, phase), 0);
}

TEST_F(ZFCurveServices, CopyKeyBlocksAndStorageCheck)
{
    EXPECT_TRUE(mCurve->CheckStorage());
    ZFCurve* src = ZFCurve::Create();
    for (int i = 0; i < 50; ++i) src->AppendKey(QelTime(i * 100), float(i));
    src->SetKeyBreak(3, true);
    src->SetKeyBreak(4, true); // equal to key 3's record, not the same pointer
    const ZFCurveKey* blocks[2] = {src->GetKeyBlock(0), src->GetKeyBlock(1)};
    Append({{0, 5}});
    mCurve->CopyKeyBlocks(blocks, 50);
    ASSERT_EQ(mCurve->GetKeyCount(), 50);
    EXPECT_TRUE(mCurve->CheckStorage());
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
    EXPECT_EQ(mCurve->GetKeyValue(49), 49.0f);
    EXPECT_EQ(mCurve->GetKeyAttr(0), ZFCurve::GetDefaultKeyAttr());
    EXPECT_NE(mCurve->GetKeyAttr(3), src->GetKeyAttr(3));
    EXPECT_EQ(mCurve->GetKeyAttr(3), mCurve->GetKeyAttr(4));
    EXPECT_EQ(mCurve->GetKeyAttr(3)->mRefCount, 2);
    ZFCurve::Destroy(src);
    EXPECT_TRUE(mCurve->GetKeyFlags(4) & 0x800u); // own records survive the source

    // A locked curve without storage receives nothing instead of writing past its blocks.
    ZFCurve* locked = ZFCurve::Create();
    locked->SetLockBit2(true);
    const ZFCurveKey* mine[2] = {mCurve->GetKeyBlock(0), mCurve->GetKeyBlock(1)};
    locked->CopyKeyBlocks(mine, 50);
    EXPECT_EQ(locked->GetKeyCount(), 0);
    EXPECT_TRUE(locked->CheckStorage());
    ZFCurve::Destroy(locked);
}
