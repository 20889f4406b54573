// Whole-curve utilities: comparison, summaries, key-kind counts and time distances.
#include "sdk/animation/ZFCurveUtilities.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/object/QelStatus.h"
#include "tests/sdk/animation/ZFCurveTestSupport.h"

#include <cstring>
#include <vector>

namespace {

class ZFCurveUtilitiesTest : public ZFCurveFixture {
protected:
    void SetUp() override
    {
        ZFCurveFixture::SetUp();
        mOther = ZFCurve::Create();
        ASSERT_NE(mOther, nullptr);
    }
    void TearDown() override
    {
        ZFCurve::Destroy(mOther);
        ZFCurveFixture::TearDown();
    }
    static void AppendTo(ZFCurve* c, std::initializer_list<std::pair<double, float>> keys)
    {
        for (const auto& [t, v] : keys) ASSERT_GE(c->AppendKey(Sec(t), v), 0);
    }
    static void SetFlagsOf(ZFCurve* c, int i, uint32_t flags, float w0 = 0, float w1 = 0)
    {
        ZFCurveKeyData d = c->GetKeyData(i);
        d.mFlags = flags;
        std::memcpy(&d.mData[0], &w0, 4);
        std::memcpy(&d.mData[1], &w1, 4);
        ASSERT_TRUE(c->SetKeyData(i, d));
    }
    ZFCurve* mOther = nullptr;
};

TEST_F(ZFCurveUtilitiesTest, SameKeysIgnoresColourExtrapolationAndUnusedWords)
{
    Append({{0, 1}, {1, 2}, {2, 0}});
    AppendTo(mOther, {{0, 1}, {1, 2}, {2, 0}});
    const float red[3] = {1, 0, 0};
    mOther->SetColor(red);
    mOther->SetPreExtrapolation(ZFCurve::kExtrapolationMirror, 3);
    mOther->SetPostExtrapolation(ZFCurve::kExtrapolationRepetition, 2);
    // Automatic keys carry no compared words: different stored slopes do not matter.
    SetFlagsOf(mCurve, 1, 0x2108, 5.0f, 6.0f);
    SetFlagsOf(mOther, 1, 0x2108, 7.0f, 8.0f);
    EXPECT_TRUE(mCurve->HasSameKeys(mOther));
    EXPECT_TRUE(mOther->HasSameKeys(mCurve));
    EXPECT_FALSE(mCurve->HasSameKeys(nullptr));
}

TEST_F(ZFCurveUtilitiesTest, SameKeysDetectsEachComparedDifference)
{
    struct Case {
        const char* what;
        void (*change)(ZFCurve*);
    };
    const Case cases[] = {
        {"default value", [](ZFCurve* c) { c->SetDefaultValue(0.5f); }},
        {"value", [](ZFCurve* c) {
             ZFCurveKeyData d = c->GetKeyData(2);
             d.mValue = 0.25f;
             c->SetKeyData(2, d);
         }},
        {"time", [](ZFCurve* c) { c->SetKeyTime(2, Sec(2.5)); }},
        {"interpolation", [](ZFCurve* c) { SetFlagsOf(c, 0, 0x4); }},
        {"kind", [](ZFCurve* c) { SetFlagsOf(c, 1, 0x908); }},
        {"user slope", [](ZFCurve* c) { SetFlagsOf(c, 1, 0x408, 1, 3); }},
        {"extra key", [](ZFCurve* c) { c->AppendKey(Sec(3), 0); }},
    };
    for (const Case& k : cases) {
        ZFCurve* a = ZFCurve::Create();
        ZFCurve* b = ZFCurve::Create();
        AppendTo(a, {{0, 1}, {1, 2}, {2, 0}});
        AppendTo(b, {{0, 1}, {1, 2}, {2, 0}});
        SetFlagsOf(a, 1, 0x408, 1, 2);
        SetFlagsOf(b, 1, 0x408, 1, 2);
        EXPECT_TRUE(a->HasSameKeys(b)) << k.what;
        k.change(b);
        EXPECT_FALSE(a->HasSameKeys(b)) << k.what;
        ZFCurve::Destroy(a);
        ZFCurve::Destroy(b);
    }
}

TEST_F(ZFCurveUtilitiesTest, SameKeysComparesTcbWords)
{
    AppendTo(mCurve, {{0, 1}, {1, 2}});
    AppendTo(mOther, {{0, 1}, {1, 2}});
    SetFlagsOf(mCurve, 0, 0x208, 0.1f, 0.2f);
    SetFlagsOf(mOther, 0, 0x208, 0.1f, 0.2f);
    EXPECT_TRUE(mCurve->HasSameKeys(mOther));
    ZFCurveKeyData d = mOther->GetKeyData(0);
    const float bias = 0.3f;
    std::memcpy(&d.mData[2], &bias, 4);
    ASSERT_TRUE(mOther->SetKeyData(0, d));
    EXPECT_FALSE(mCurve->HasSameKeys(mOther));
}

TEST_F(ZFCurveUtilitiesTest, UnionsAndMixedFlag)
{
    uint32_t mask = 77;
    QelStatus status;
    EXPECT_FALSE(ZFCurveUtil::GetInterpolationUnion(mask, mCurve, &status));
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "No keys");
    EXPECT_EQ(ZFCurveUtil::GetMixedFlag(), 0);

    Append({{0, 0}, {1, 1}, {2, 2}});
    ASSERT_TRUE(ZFCurveUtil::GetInterpolationUnion(mask, mCurve, nullptr));
    EXPECT_EQ(mask, 0x8u);
    EXPECT_EQ(ZFCurveUtil::GetMixedFlag(), 0);
    ASSERT_TRUE(ZFCurveUtil::GetTangentModeUnion(mask, mCurve, nullptr));
    EXPECT_EQ(mask, 0x100u); // GenericTimeIndependent lies outside the kinds
    EXPECT_EQ(ZFCurveUtil::GetMixedFlag(), 0);

    SetFlags(1, 0x4);
    SetFlags(2, 0xC08);
    ASSERT_TRUE(ZFCurveUtil::GetInterpolationUnion(mask, mCurve, nullptr));
    EXPECT_EQ(mask, 0xCu);
    EXPECT_EQ(ZFCurveUtil::GetMixedFlag(), 1);
    ASSERT_TRUE(ZFCurveUtil::GetTangentModeUnion(mask, mCurve, nullptr));
    EXPECT_EQ(mask, 0xD00u);

    // Only an empty curve clears the flag again.
    ZFCurve* single = ZFCurve::Create();
    single->AppendKey(Sec(0), 0);
    ASSERT_TRUE(ZFCurveUtil::GetInterpolationUnion(mask, single, nullptr));
    EXPECT_EQ(ZFCurveUtil::GetMixedFlag(), 1);
    ZFCurve::Destroy(single);
    EXPECT_FALSE(ZFCurveUtil::GetTangentModeUnion(mask, mOther, nullptr));
    EXPECT_EQ(ZFCurveUtil::GetMixedFlag(), 0);

    // A break kind after its plain kind is a mix too, although its bits hold the union's.
    SetFlags(0, 0x108);
    SetFlags(1, 0x908);
    SetFlags(2, 0x908);
    ASSERT_TRUE(ZFCurveUtil::GetTangentModeUnion(mask, mCurve, nullptr));
    EXPECT_EQ(mask, 0x900u);
    EXPECT_EQ(ZFCurveUtil::GetMixedFlag(), 1);
}

TEST_F(ZFCurveUtilitiesTest, CountsKeysByKind)
{
    Append({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}});
    const uint32_t flags[] = {0x2, 0x102, 0x4, 0x2108, 0x908, 0x408, 0xC08, 0x208, 0x1008};
    for (int i = 0; i < 9; ++i) SetFlags(i, flags[i]);
    int32_t counts[kZFCurveKeyKindCount];
    std::fill(counts, counts + kZFCurveKeyKindCount, 99);
    ASSERT_TRUE(ZFCurveUtil::CountKeysByKind(mCurve, counts));
    const int32_t expected[kZFCurveKeyKindCount] = {2, 1, 1, 1, 1, 1, 1}; // 0x1008 has no kind
    for (int k = 0; k < kZFCurveKeyKindCount; ++k) EXPECT_EQ(counts[k], expected[k]) << k;
}

TEST_F(ZFCurveUtilitiesTest, TimeOutsideTheKeys)
{
    ASSERT_GE(mCurve->AppendKey(QelTime(4), 0), 0);
    ASSERT_GE(mCurve->AppendKey(QelTime(10), 0), 0);
    struct Case {
        int64_t time, before, after;
    } const cases[] = {
        {25, 0, -15}, {-6, 10, 0}, {4, 0, 0}, {10, 0, 0}, {7, 0, 0},
        {INT64_MAX, 0, 10 - INT64_MAX}, {-INT64_MAX, INT64_MAX, 0}, // saturated, not wrapped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZFCurveUtil::GetTimeBeforeFirstKey(mCurve, QelTime(c.time)).Get(), c.before) << c.time;
        EXPECT_EQ(ZFCurveUtil::GetTimeAfterLastKey(mCurve, QelTime(c.time)).Get(), c.after) << c.time;
    }
}


// Key times in ticks and values of a curve, for table checks.
std::vector<std::pair<int64_t, float>> KeysOf(const ZFCurve* c)
{
    std::vector<std::pair<int64_t, float>> keys;
    for (int i = 0; i < c->GetKeyCount(); ++i) keys.emplace_back(c->GetKeyTime(i).Get(), c->GetKeyValue(i));
    return keys;
}

// value = time in ticks over [0, 100], linear; constant extrapolation beyond.
void MakeRamp(ZFCurve* c)
{
    c->ClearKeys();
    ASSERT_GE(c->AppendKey(QelTime(0), 0), 0);
    ASSERT_GE(c->AppendKey(QelTime(100), 100), 0);
    for (int i = 0; i < 2; ++i) {
        ZFCurveKeyData d = c->GetKeyData(i);
        d.mFlags = ZFCurveKeyFlag::kLinear;
        ASSERT_TRUE(c->SetKeyData(i, d));
    }
}

TEST_F(ZFCurveUtilitiesTest, ResampleAtFixedStep)
{
    MakeRamp(mCurve);
    struct Case {
        int64_t step;
        bool includeStop;
        std::vector<int64_t> times;
    } const cases[] = {
        {30, false, {0, 30, 60, 90}},
        {30, true, {0, 30, 60, 90, 100}},
        {25, false, {0, 25, 50, 75, 100}},
        {25, true, {0, 25, 50, 75, 100}},
    };
    for (const Case& c : cases) {
        mCurve->Resample(mOther, QelTime(0), QelTime(100), QelTime(c.step), ZFCurveKeyFlag::kLinear, 0, c.includeStop);
        ASSERT_EQ(mOther->GetKeyCount(), int(c.times.size())) << c.step << c.includeStop;
        for (int i = 0; i < mOther->GetKeyCount(); ++i) {
            EXPECT_EQ(mOther->GetKeyTime(i).Get(), c.times[i]);
            EXPECT_FLOAT_EQ(mOther->GetKeyValue(i), float(c.times[i]));
            EXPECT_EQ(mOther->GetKeyFlags(i) & ZFCurveKeyFlag::kInterpolationMask, ZFCurveKeyFlag::kLinear);
        }
        EXPECT_TRUE(CurveInvariantsHold(*mOther));
    }
    // Empty span or non-positive step: the destination is left alone.
    const auto before = KeysOf(mOther);
    mCurve->Resample(mOther, QelTime(100), QelTime(100), QelTime(10), ZFCurveKeyFlag::kLinear, 0, true);
    mCurve->Resample(mOther, QelTime(0), QelTime(100), QelTime(0), ZFCurveKeyFlag::kLinear, 0, true);
    mCurve->Resample(mOther, QelTime(0), QelTime(100), QelTime(-5), ZFCurveKeyFlag::kLinear, 0, true);
    EXPECT_EQ(KeysOf(mOther), before);
}

TEST_F(ZFCurveUtilitiesTest, ResampleIntoItselfReadsTheOriginalKeys)
{
    MakeRamp(mCurve);
    mCurve->Resample(mCurve, QelTime(0), QelTime(100), QelTime(50), ZFCurveKeyFlag::kLinear, 0, false);
    const std::vector<std::pair<int64_t, float>> expected = {{0, 0}, {50, 50}, {100, 100}};
    EXPECT_EQ(KeysOf(mCurve), expected);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveUtilitiesTest, ResampleKeepTangentsMapsKinds)
{
    Append({{0, 0}, {1, 2}, {2, 2}});
    struct Case {
        uint32_t flags;
        uint32_t interpolation, mode;
    } const cases[] = {
        {0x102, 0x2, 0x100},  // constant keeps its kind bits
        {0x4, 0x4, 0},        // linear
        {0x1208, 0x8, 0x1100}, // TCB becomes automatic, extras kept
        {0x908, 0x8, 0x900},
        {0x5408, 0x8, 0x5400}, // user with clamp extras
    };
    for (const Case& c : cases) {
        SetFlags(0, c.flags, 1.0f, 0.0f);
        mCurve->ResampleKeepTangents(mOther, Sec(0), Sec(3), Sec(1), false);
        ASSERT_EQ(mOther->GetKeyCount(), 4) << std::hex << c.flags;
        const uint32_t got = mOther->GetKeyFlags(0);
        EXPECT_EQ(got & ZFCurveKeyFlag::kInterpolationMask, c.interpolation) << std::hex << c.flags;
        EXPECT_EQ(got & 0x7F00u & ~ZFCurveKeyFlag::kTimeIndependent, c.mode & ~ZFCurveKeyFlag::kTimeIndependent)
            << std::hex << c.flags;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(mOther->GetKeyValue(i), mCurve->Evaluate(Sec(i))) << i;
        // The sample after the last key falls back to cubic automatic.
        EXPECT_EQ(mOther->GetKeyFlags(3) & 0xF0Eu, 0x108u);
    }
    // The user sample at the key takes the key's own right slope.
    SetFlags(0, 0x408, 1.5f, 0.0f);
    mCurve->ResampleKeepTangents(mOther, Sec(0), Sec(2), Sec(1), false);
    EXPECT_FLOAT_EQ(mOther->GetRightSlope(0), 1.5f);
}

TEST_F(ZFCurveUtilitiesTest, ResampleInPlaceAlignsStart)
{
    struct Case {
        int64_t start;
        int64_t firstSample;
    } const cases[] = {{15, 20}, {5, 5}, {-5, -5}, {20, 20}};
    for (const Case& c : cases) {
        MakeRamp(mCurve);
        mCurve->SetPreExtrapolation(ZFCurve::kExtrapolationKeepSlope, 0);
        ZFCurveUtil::ResampleInPlace(mCurve, QelTime(10), QelTime(c.start), QelTime(60), true);
        EXPECT_TRUE(CurveInvariantsHold(*mCurve));
        // Every sample lies on the ramp; the first one in the range is the aligned time.
        bool found = false;
        for (const auto& [t, v] : KeysOf(mCurve)) {
            if (t >= c.start && t <= 60) {
                if (!found) {
                    EXPECT_EQ(t, c.firstSample) << c.start;
                }
                found = true;
                if (t > c.firstSample && t < 60) {
                    EXPECT_EQ((t - c.firstSample) % 10, 0) << t;
                }
            }
        }
        EXPECT_TRUE(found) << c.start;
        MakeRamp(mOther);
        mOther->SetPreExtrapolation(ZFCurve::kExtrapolationKeepSlope, 0);
        for (const auto& [t, v] : KeysOf(mCurve)) EXPECT_NEAR(v, mOther->Evaluate(QelTime(t)), 1e-3) << t;
    }
    // Lowest and largest times stand for the keys.
    MakeRamp(mCurve);
    ZFCurveUtil::ResampleInPlace(mCurve, QelTime(25), QelTime(ZFCurveUtil::kLowestTime),
                                 QelTime(ZFCurveUtil::kLargestTime), false);
    std::vector<int64_t> times;
    for (const auto& [t, v] : KeysOf(mCurve)) times.push_back(t);
    EXPECT_EQ(times, (std::vector<int64_t>{0, 25, 50, 75, 100}));
    // Nothing for a bad step.
    const auto before = KeysOf(mCurve);
    ZFCurveUtil::ResampleInPlace(mCurve, QelTime(0), QelTime(0), QelTime(50), false);
    EXPECT_EQ(KeysOf(mCurve), before);
}

TEST_F(ZFCurveUtilitiesTest, ConvertInterpolation)
{
    // Automatic key to user: one key carrying the automatic slopes.
    Append({{0, 0}, {1, 2}, {2, 0}});
    const float right0 = mCurve->GetRightSlope(0);
    const float left1 = mCurve->GetLeftSlope(1);
    ZFCurve* out = ZFCurveUtil::ConvertInterpolation(mCurve, mOther, ZFCurveKeyFlag::kCubic,
                                                     ZFCurveKeyFlag::kTangentUser, Sec(0.25));
    ASSERT_EQ(out, mOther);
    ASSERT_EQ(mOther->GetKeyCount(), 3);
    EXPECT_EQ(mOther->GetKeyFlags(0) & 0xF0Eu, 0x408u);
    EXPECT_FLOAT_EQ(mOther->GetRightSlope(0), right0);
    EXPECT_FLOAT_EQ(mOther->GetLeftSlope(1), left1);
    for (double t = 0; t <= 2; t += 0.125) EXPECT_NEAR(mOther->Evaluate(Sec(t)), mCurve->Evaluate(Sec(t)), 1e-5) << t;

    // Automatic to TCB is not exact: samples every step up to the next key.
    ZFCurveUtil::ConvertInterpolation(mCurve, mOther, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentTCB, Sec(0.25));
    ASSERT_EQ(mOther->GetKeyCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(mOther->GetKeyTime(i), Sec(i * 0.25)) << i;
        EXPECT_FLOAT_EQ(mOther->GetKeyValue(i), mCurve->Evaluate(Sec(i * 0.25))) << i;
        EXPECT_EQ(mOther->GetKeyFlags(i) & 0xF0Eu, 0x208u) << i;
    }
    // Linear to linear copies; a step of 0 converts with one key per source key instead of hanging.
    SetFlags(1, ZFCurveKeyFlag::kLinear);
    ZFCurveUtil::ConvertInterpolation(mCurve, mOther, ZFCurveKeyFlag::kConstant, 0, QelTime(0));
    ASSERT_EQ(mOther->GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ZFCurveKeyFlag::IsConstant(mOther->GetKeyFlags(i))) << i;
    // Into itself.
    // Key 0 sampled at 0 and 0.5, key 1 (linear) copied, the last key once.
    ZFCurveUtil::ConvertInterpolation(mCurve, mCurve, ZFCurveKeyFlag::kLinear, 0, Sec(0.5));
    EXPECT_EQ(mCurve->GetKeyCount(), 4);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveUtilitiesTest, MergeKeysInsertsOtherSpan)
{
    MakeRamp(mCurve); // 0..100
    ZFCurve* b = ZFCurve::Create();
    ASSERT_GE(b->AppendKey(QelTime(40), -1), 0);
    ASSERT_GE(b->AppendKey(QelTime(60), -2), 0);
    // A with keys at 0, 30, 50, 100: B replaces 50, keeps 0, 30, 100.
    mCurve->AddKey(QelTime(30));
    mCurve->AddKey(QelTime(50));
    mCurve->MergeKeys(b, mOther);
    auto same = [](const std::vector<std::pair<int64_t, float>>& got) {
        const std::vector<std::pair<int64_t, float>> expected = {{0, 0}, {30, 30}, {40, -1}, {60, -2}, {100, 100}};
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, expected[i].first) << i;
            EXPECT_NEAR(got[i].second, expected[i].second, 1e-4) << i;
        }
    };
    same(KeysOf(mOther));
    EXPECT_TRUE(CurveInvariantsHold(*mOther));

    // Into A itself gives the same keys.
    mCurve->MergeKeys(b, mCurve);
    same(KeysOf(mCurve));

    // B covering all of A: a copy of B.
    ASSERT_GE(b->AddKey(QelTime(-10)), 0);
    ASSERT_GE(b->AddKey(QelTime(200)), 0);
    mCurve->MergeKeys(b, mOther);
    EXPECT_TRUE(mOther->HasSameKeys(b));
    // Either side empty.
    ZFCurve* empty = ZFCurve::Create();
    empty->MergeKeys(b, mOther);
    EXPECT_TRUE(mOther->HasSameKeys(b));
    mCurve->MergeKeys(empty, mOther);
    EXPECT_TRUE(mOther->HasSameKeys(mCurve));
    ZFCurve::Destroy(empty);
    ZFCurve::Destroy(b);
}

TEST_F(ZFCurveUtilitiesTest, MergeKeysKeepsUserSeams)
{
    Append({{0, 0}, {2, 2}, {4, 0}});
    SetFlags(0, 0x408, 1.0f, 1.0f);
    SetFlags(1, 0x408, -1.0f, -3.0f);
    ZFCurve* b = ZFCurve::Create();
    AppendTo(b, {{1, 5}, {3, 5}});
    const float seamRight = mCurve->EvaluateSlopeRight(Sec(1));
    const float seamLeft = mCurve->EvaluateSlopeLeft(Sec(3));
    mCurve->MergeKeys(b, mOther);
    ASSERT_EQ(mOther->GetKeyCount(), 4); // 0, 1, 3, 4
    EXPECT_FLOAT_EQ(mOther->GetKeyAttr(0)->GetFloat(1), seamRight);
    const uint32_t h = mOther->GetKeyFlags(2);
    EXPECT_EQ(h & 0xF0Eu, 0xC08u);
    EXPECT_FLOAT_EQ(mOther->GetKeyAttr(2)->GetFloat(0), seamLeft);
    EXPECT_FLOAT_EQ(mOther->GetKeyAttr(2)->GetFloat(1), -3.0f);
    ZFCurve::Destroy(b);
}

TEST_F(ZFCurveUtilitiesTest, SetInterpolationRecursiveReachesEveryCurve)
{
    ZFCurveNode* root = ZFCurveNode::Create("root", nullptr, 0, 0);
    ASSERT_NE(root, nullptr);
    ZFCurveNode* child = ZFCurveNode::Create("x", nullptr, 0, 0);
    ASSERT_NE(child, nullptr);
    ASSERT_GE(root->Add(child), 0);
    ZFCurve* rootCurve = ZFCurve::Create();
    ZFCurve* childCurve = ZFCurve::Create();
    AppendTo(rootCurve, {{0, 0}, {1, 1}});
    AppendTo(childCurve, {{0, 0}, {1, 1}, {2, 0}});
    root->SetCurve(rootCurve, true);
    child->SetCurve(childCurve, true);
    EXPECT_EQ(ZFCurveUtil::SetInterpolationRecursive(ZFCurveKeyFlag::kCubic, 0x1100, root), root);
    for (ZFCurve* c : {rootCurve, childCurve})
        for (int i = 0; i < c->GetKeyCount(); ++i) EXPECT_EQ(c->GetKeyFlags(i) & 0x7F0Eu, 0x3108u) << i;
    ZFCurveUtil::SetInterpolationRecursive(ZFCurveKeyFlag::kLinear, 0x100, root);
    for (ZFCurve* c : {rootCurve, childCurve})
        for (int i = 0; i < c->GetKeyCount(); ++i) EXPECT_EQ(c->GetKeyFlags(i) & 0x7F0Eu, 0x104u) << i;
    EXPECT_EQ(ZFCurveUtil::SetInterpolationRecursive(ZFCurveKeyFlag::kLinear, 0, nullptr), nullptr);
    ZFCurveNode::Destroy(root);
}

} // namespace
