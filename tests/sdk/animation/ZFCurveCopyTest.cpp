#include "ZFCurveTestSupport.h"

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kLinear = 0x4;
constexpr uint32_t kUserBreak = 0xC08;

class ZFCurveCopy : public ZFCurveFixture {
protected:
    void SetUp() override
    {
        ZFCurveFixture::SetUp();
        mSource = ZFCurve::Create();
        ASSERT_NE(mSource, nullptr);
    }
    void TearDown() override
    {
        ZFCurve::Destroy(mSource);
        ZFCurveFixture::TearDown();
    }
    static void Fill(ZFCurve* c, std::initializer_list<std::pair<double, float>> keys, uint32_t interp = kLinear)
    {
        for (const auto& [t, v] : keys) {
            const int i = c->AppendKey(Sec(t), v);
            ASSERT_GE(i, 0);
            c->SetKeyInterpolation(i, interp);
        }
    }
    struct Key {
        double t;
        float v;
    };
    static void ExpectKeys(const ZFCurve* c, std::initializer_list<Key> keys)
    {
        ASSERT_EQ(c->GetKeyCount(), int(keys.size()));
        int i = 0;
        for (const Key& k : keys) {
            EXPECT_EQ(c->GetKeyTime(i).Get(), Sec(k.t).Get()) << "key " << i;
            EXPECT_NEAR(c->GetKeyValue(i), k.v, 1e-4) << "key " << i;
            ++i;
        }
        EXPECT_TRUE(CurveInvariantsHold(*c));
    }
    ZFCurve* mSource = nullptr;
};

const QelTime kPast(QelTime::kMinusInfinite);
const QelTime kFuture(QelTime::kInfinite);

} // namespace

TEST_F(ZFCurveCopy, CopyFromSharesRecordsCopyOnWrite)
{
    Fill(mSource, {{0, 1}, {1, 2}, {2, 3}});
    mSource->SetKeyBreak(1, true);
    const float color[3] = {0.1f, 0.2f, 0.3f};
    mSource->SetColor(color);
    mSource->SetPostExtrapolation(ZFCurve::kExtrapolationMirror, 4);
    mSource->SetOwnerTag(9);
    const int32_t refs = mSource->GetKeyAttr(1)->mRefCount;
    Fill(mCurve, {{5, 5}});
    mCurve->CopyFrom(mSource, true);
    ASSERT_EQ(mCurve->GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mCurve->GetKeyAttr(i), mSource->GetKeyAttr(i));
    EXPECT_EQ(mSource->GetKeyAttr(1)->mRefCount, refs + 1);
    EXPECT_EQ(mCurve->GetPostExtrapolationMode(), ZFCurve::kExtrapolationMirror);
    EXPECT_EQ(mCurve->GetPostExtrapolationCount(), 4u);
    EXPECT_EQ(mCurve->GetColor()[2], 0.3f);
    EXPECT_EQ(mCurve->GetOwnerTag(), 9);
    // Editing either side afterwards leaves the other alone.
    mCurve->SetKeyBreak(1, false);
    EXPECT_TRUE(mSource->GetKeyFlags(1) & 0x800u);
    mSource->SetKeyInterpolation(2, 0x2);
    EXPECT_EQ(mCurve->GetKeyFlags(2) & 0xEu, kLinear);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));

    // Onto itself: keys and references stay.
    mCurve->CopyFrom(mCurve, true);
    EXPECT_EQ(mCurve->GetKeyCount(), 3);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveCopy, DuplicateOverTheWholeOrAFiniteRange)
{
    Fill(mSource, {{0, 1}, {1, 2}});
    mSource->SetDefaultValue(6.0f);
    mSource->SetPreExtrapolation(ZFCurve::kExtrapolationRepetition, 2);
    ZFCurve* all = mSource->Duplicate(kPast, kFuture);
    ASSERT_NE(all, nullptr);
    ExpectKeys(all, {{0, 1}, {1, 2}});
    EXPECT_EQ(all->GetPreExtrapolationMode(), ZFCurve::kExtrapolationRepetition);
    EXPECT_EQ(all->GetDefaultValue(), 6.0f);
    ZFCurve* part = mSource->Duplicate(Sec(0), Sec(0.5));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetKeyCount(), 0);
    EXPECT_EQ(part->GetDefaultValue(), 6.0f);
    ZFCurve::Destroy(all);
    ZFCurve::Destroy(part);
}

TEST_F(ZFCurveCopy, PasteKeysAppendsOrKeepsTheFollowingTangent)
{
    Fill(mSource, {{0, 10}, {1, 11}});
    Fill(mCurve, {{0, 0}, {2, 2}});
    ZFCurveTangent left;
    left.mSlope = 4.0f;
    mCurve->PasteKeys(mSource, Sec(5), left);
    ExpectKeys(mCurve, {{0, 0}, {2, 2}, {5, 10}, {6, 11}});
    EXPECT_FALSE(mCurve->HasCachedValue());

    // Into the middle of user keys: the key after the insertion point keeps its left side.
    mCurve->ClearKeys();
    for (int i = 0; i < 3; ++i) {
        mCurve->AppendKey(Sec(i * 10), float(i));
        mCurve->SetKeyTangentMode(i, 0xC00, true);
    }
    mCurve->SetLeftSlope(1, -7.0f);
    mCurve->SetLeftSlope(2, 3.5f);
    mSource->ClearKeys();
    mSource->AppendKey(Sec(0), 1.0f);
    mSource->SetKeyTangentMode(0, 0xC00, true);
    mCurve->PasteKeys(mSource, Sec(15), left);
    ASSERT_EQ(mCurve->GetKeyCount(), 4);
    EXPECT_EQ(mCurve->GetKeyTime(2).Get(), Sec(15).Get());
    EXPECT_FLOAT_EQ(mCurve->GetLeftSlope(3), 3.5f);
    EXPECT_FLOAT_EQ(mCurve->GetLeftSlope(1), -7.0f);
    EXPECT_FLOAT_EQ(mCurve->GetLeftSlope(2), 4.0f);

    ZFCurve::PasteKeysWithTangent(mCurve, mSource, Sec(25), -2.0f, false, 0.3f);
    EXPECT_EQ(mCurve->GetKeyCount(), 5);
    EXPECT_FLOAT_EQ(mCurve->GetLeftSlope(4), -2.0f);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}

TEST_F(ZFCurveCopy, ReplaceRangeWithOffsetAndSnapping)
{
    Fill(mSource, {{0, 1}, {1, 2}, {2, 3}});
    Fill(mCurve, {{5, 0}, {10, 9}, {11, 9}, {12, 9}, {20, 0}});
    mCurve->ReplaceRange(mSource, kPast, kFuture, false, false, Sec(10));
    ExpectKeys(mCurve, {{5, 0}, {10, 1}, {11, 2}, {12, 3}, {20, 0}});

    // A finite range snaps to the source keys inside it and removes the target's keys there.
    mCurve->ClearKeys();
    Fill(mCurve, {{0, 5}, {0.9, 5}, {1.5, 5}, {3, 5}});
    mCurve->ReplaceRange(mSource, Sec(0.5), Sec(2.5), false, false, QelTime(0));
    ExpectKeys(mCurve, {{0, 5}, {1, 2}, {2, 3}, {3, 5}});
    // With the range kept, the removal covers the whole range.
    mCurve->ClearKeys();
    Fill(mCurve, {{0, 5}, {0.6, 5}, {2.4, 5}, {3, 5}});
    mCurve->ReplaceRange(mSource, Sec(0.5), Sec(2.5), true, false, QelTime(0));
    ExpectKeys(mCurve, {{0, 5}, {1, 2}, {2, 3}, {3, 5}});
}

TEST_F(ZFCurveCopy, ReplaceRangeRestoresTheOuterSlopes)
{
    for (int i = 0; i < 4; ++i) {
        mCurve->AppendKey(Sec(i), float(i * i));
        mCurve->SetKeyTangentMode(i, 0xC00, true);
    }
    mCurve->SetLeftSlope(1, 2.0f);
    mCurve->SetRightSlope(2, -1.0f);
    const float sL = mCurve->EvaluateSlopeLeft(Sec(1));
    const float sR = mCurve->EvaluateSlopeRight(Sec(2));
    for (int i = 0; i < 2; ++i) {
        mSource->AppendKey(Sec(1 + i), 10.0f);
        mSource->SetKeyTangentMode(i, 0xC00, true);
    }
    mSource->SetLeftSlope(0, 50.0f);
    mSource->SetRightSlope(1, 50.0f);
    mCurve->ReplaceRange(mSource, Sec(1), Sec(2), false, false, QelTime(0));
    ASSERT_EQ(mCurve->GetKeyCount(), 4);
    EXPECT_FLOAT_EQ(mCurve->GetLeftSlope(1), sL);
    EXPECT_FLOAT_EQ(mCurve->GetRightSlope(2), sR);
    EXPECT_EQ(mCurve->GetKeyValue(1), 10.0f);
}

TEST_F(ZFCurveCopy, ReplaceRangeFillLeavesAFlatPlateau)
{
    Fill(mCurve, {{0, 0}, {10, 10}});
    mSource->SetDefaultValue(50.0f);
    const float before = mCurve->Evaluate(Sec(4) - QelTime(1));
    const float after = mCurve->Evaluate(Sec(6) + QelTime(1));
    mCurve->ReplaceRange(mSource, Sec(4), Sec(6), false, true, QelTime(0));
    ASSERT_EQ(mCurve->GetKeyCount(), 6);
    EXPECT_EQ(mCurve->GetKeyTime(1).Get(), Sec(4).Get() - 1);
    EXPECT_NEAR(mCurve->GetKeyValue(1), before, 1e-4);
    EXPECT_EQ(mCurve->GetKeyTime(4).Get(), Sec(6).Get() + 1);
    EXPECT_NEAR(mCurve->GetKeyValue(4), after, 1e-4);
    EXPECT_EQ(mCurve->GetKeyValue(2), 50.0f);
    EXPECT_EQ(mCurve->GetKeyValue(3), 50.0f);
    for (double t : {4.5, 5.0, 5.5}) EXPECT_NEAR(mCurve->Evaluate(Sec(t)), 50.0f, 1e-3) << t;
    EXPECT_FLOAT_EQ(mCurve->GetRightSlope(2), 0.0f);
    EXPECT_FLOAT_EQ(mCurve->GetLeftSlope(2), 0.0f);
    EXPECT_FLOAT_EQ(mCurve->GetRightSlope(3), 0.0f);
    EXPECT_FLOAT_EQ(mCurve->GetLeftSlope(3), 0.0f);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
    // Neither curve with keys: nothing at all.
    ZFCurve* empty = ZFCurve::Create();
    mSource->ReplaceRange(empty, Sec(0), Sec(1), false, true, QelTime(0));
    EXPECT_EQ(mSource->GetKeyCount(), 0);
    ZFCurve::Destroy(empty);
}

TEST_F(ZFCurveCopy, ShiftedAndBlendedValues)
{
    struct Case {
        const char* name;
        float g, h;
        bool reflectInside, reflectAfter;
        std::vector<float> expected; // keys at 0 .. 4 s; the source covers 1 .. 2 s
    };
    const Case cases[] = {
        {"raise", 360, 0, false, false, {0, 361, 362, 3, 4}},
        {"raise both", 360, 360, false, false, {0, 361, 362, 363, 364}},
        {"reflect", 10, 0, true, false, {0, 9, 8, 3, 4}},
        {"reflect after", 0, 10, false, true, {0, 1, 2, 7, 6}},
    };
    for (const Case& c : cases) {
        mCurve->ClearKeys();
        mSource->ClearKeys();
        Fill(mCurve, {{0, 0}, {1, 0}, {2, 0}, {3, 3}, {4, 4}});
        Fill(mSource, {{1, 1}, {2, 2}});
        mCurve->ReplaceRangeShifted(mSource, kPast, kFuture, c.g, c.h, c.reflectInside, c.reflectAfter, false,
                                    false, QelTime(0));
        ASSERT_EQ(mCurve->GetKeyCount(), 5) << c.name;
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(mCurve->GetKeyValue(i), c.expected[i], 1e-4) << c.name << i;
    }

    // Reflection negates user slopes inside.
    mCurve->ClearKeys();
    mSource->ClearKeys();
    for (int i = 0; i < 2; ++i) {
        mSource->AppendKey(Sec(i), float(i));
        mSource->SetKeyTangentMode(i, 0xC00, true);
    }
    mSource->SetRightSlope(0, 2.0f);
    mCurve->ReplaceRangeShifted(mSource, kPast, kFuture, 5.0f, 0.0f, true, false, true, false, QelTime(0));
    EXPECT_FLOAT_EQ(mCurve->GetRightSlope(0), -2.0f);
    EXPECT_FLOAT_EQ(mSource->GetRightSlope(0), 2.0f);

    // Fade from unchanged at start to 0 at stop.
    mCurve->ClearKeys();
    mSource->ClearKeys();
    Fill(mSource, {{0, 8}, {1, 8}, {2, 8}});
    mCurve->ReplaceRangeBlended(mSource, kPast, kFuture, 1.0f, 0.0f, false, false, QelTime(0));
    ExpectKeys(mCurve, {{0, 8}, {1, 4}, {2, 0}});
}
