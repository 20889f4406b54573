// Reading the curve record from hand-made binary native files: the array form with its attribute
// runs, the single-field form with its letters and weights, the oldest notation's conversion, and
// hostile records whose counts, runs, types and times disagree.
#include "../formats/native/QelNativeTestSupport.h"

#include "sdk/animation/ZFCurve.h"

#include <bit>
#include <cmath>
#include <limits>

using namespace QelNativeTest;

namespace {

using Flag = ZFCurveKeyFlag;

constexpr int64_t kSecond = QelTime::kTicksPerSecond;

float WordAsFloat(uint32_t word) { return std::bit_cast<float>(word); }

class ZFCurveRecordReadTest : public QelNativeFileFixture {
protected:
    void SetUp() override { ZFCurve::InitializePools(); }
    void TearDown() override
    {
        ZFCurve::Destroy(mCurve);
        mCurve = nullptr;
        EXPECT_EQ(ZFCurve::GetKeyAttrCount(), 0) << "attribute records leaked";
        ZFCurve::ReleasePools();
        QelNativeFileFixture::TearDown();
    }
    // Opens a file whose block "Curve" holds the fields, with the cursor inside that block.
    void OpenCurve(const std::vector<Record>& fields, int sectionVersion = 7400)
    {
        Record curve("Curve");
        curve.block = true;
        curve.children = fields;
        FileSpec spec;
        spec.sections = {{curve}};
        spec.sectionVersions = {sectionVersion};
        ASSERT_TRUE(Open(Build(spec))) << mStatus.GetErrorString();
        ASSERT_TRUE(mFile.BeginReadField("Curve"));
        ASSERT_TRUE(mFile.BeginReadBlock());
    }
    // Reads the record into a new curve; the record's status in status.
    void Read(bool withColor = false)
    {
        mRecordStatus.Clear();
        mCurve = ZFCurve::CreateFromRecord(&mFile, false, withColor, &mRecordStatus);
        ASSERT_NE(mCurve, nullptr);
        ASSERT_TRUE(mCurve->CheckStorage());
    }
    static Record Field(const char* name, std::vector<Value> values)
    {
        Record r(name);
        r.values = std::move(values);
        return r;
    }
    static Record Extrapolation(const char* name, const Encoder& e, char type, int count)
    {
        Record r(name);
        r.block = true;
        r.children = {Field("Type", {e.Char(type)}), Field("Repetition", {e.Int(count)})};
        return r;
    }

    Encoder e;
    ZFCurve* mCurve = nullptr;
    QelStatus mRecordStatus;
};

TEST_F(ZFCurveRecordReadTest, ArrayFormSharesOneRecordPerRun)
{
    const uint32_t auto0 = 0x2108, linear = 0x4;
    OpenCurve({Field("Default", {e.Double(2.5)}),
               Field("KeyVer", {e.Int(4008)}),
               Field("KeyTime", {e.Array<int64_t>('l', {0, kSecond, 2 * kSecond})}),
               Field("KeyValueFloat", {e.Array<float>('f', {1, 2, 3})}),
               Field("KeyAttrFlags", {e.Array<uint32_t>('i', {auto0, linear})}),
               Field("KeyAttrDataFloat", {e.Array<float>('f', {0, 0, WordAsFloat(kZFCurveDefaultWeights), 0, 0.5f,
                                                                 -0.5f, WordAsFloat(kZFCurveDefaultWeights), 0})}),
               Field("KeyAttrRefCount", {e.Array<uint32_t>('i', {2, 1})}),
               Extrapolation("Pre-Extrapolation", e, 'R', 2), Extrapolation("Post-Extrapolation", e, 'K', -1),
               Field("Color", {e.Double(0.25), e.Double(0.5), e.Double(0.75)})});
    Read(true);
    EXPECT_TRUE(mRecordStatus.IsSuccess()) << mRecordStatus.GetErrorString();
    EXPECT_EQ(mCurve->GetDefaultValue(), 2.5f);
    ASSERT_EQ(mCurve->GetKeyCount(), 3);
    EXPECT_EQ(mCurve->GetKeyTime(2).Get(), 2 * kSecond);
    EXPECT_EQ(mCurve->GetKeyValue(1), 2.0f);
    EXPECT_EQ(mCurve->GetKeyFlags(1), auto0);
    EXPECT_EQ(mCurve->GetKeyFlags(2), linear);
    EXPECT_EQ(mCurve->GetKeyAttr(0), mCurve->GetKeyAttr(1));
    EXPECT_EQ(mCurve->GetKeyAttr(0), ZFCurve::GetDefaultKeyAttr()); // equal to the default: shares it
    EXPECT_EQ(mCurve->GetKeyAttr(2)->GetFloat(0), 0.5f);
    EXPECT_EQ(mCurve->GetPreExtrapolationMode(), ZFCurve::kExtrapolationRepetition);
    EXPECT_EQ(mCurve->GetPreExtrapolationCount(), 2u);
    EXPECT_EQ(mCurve->GetPostExtrapolationMode(), ZFCurve::kExtrapolationKeepSlope);
    EXPECT_EQ(mCurve->GetPostExtrapolationCount(), ZFCurve::kUnlimited);
    EXPECT_EQ(mCurve->GetColor()[2], 0.75f);
    EXPECT_EQ(mCurve->GetCurveFlags() & ZFCurve::kSendChanges, ZFCurve::kSendChanges);
}

// Arrays that disagree: every key still gets a record, nothing is read past an array, and the
// record reports itself damaged.
TEST_F(ZFCurveRecordReadTest, DisagreeingArraysAreCutToWhatTheyBack)
{
    struct Case {
        const char* name;
        std::vector<int64_t> times;
        std::vector<float> values;
        std::vector<uint32_t> flags;
        std::vector<float> words;
        std::vector<uint32_t> runs;
        int keys;
    };
    const float w = WordAsFloat(kZFCurveDefaultWeights);
    const std::vector<Case> cases = {
        {"runs past the keys", {0, 10, 20}, {1, 2, 3}, {0x4}, {0, 0, w, 0}, {1000000}, 3},
        {"runs short of the keys", {0, 10, 20}, {1, 2, 3}, {0x4}, {0, 0, w, 0}, {1}, 3},
        {"runs without flags", {0, 10, 20}, {1, 2, 3}, {}, {}, {3}, 3},
        {"short words and values", {0, 10, 20}, {1}, {0x4, 0x2}, {0, 0}, {1, 2}, 3},
        {"times out of order", {0, 20, 10, 20, 30}, {1, 2, 3, 4, 5}, {0x4}, {0, 0, w, 0}, {5}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenCurve({Field("Default", {e.Double(0)}), Field("KeyVer", {e.Int(4008)}),
                   Field("KeyTime", {e.Array<int64_t>('l', c.times)}),
                   Field("KeyValueFloat", {e.Array<float>('f', c.values)}),
                   Field("KeyAttrFlags", {e.Array<uint32_t>('i', c.flags)}),
                   Field("KeyAttrDataFloat", {e.Array<float>('f', c.words)}),
                   Field("KeyAttrRefCount", {e.Array<uint32_t>('i', c.runs)})});
        Read();
        EXPECT_EQ(mRecordStatus.GetCode(), kQelStatusInvalidFile);
        ASSERT_EQ(mCurve->GetKeyCount(), c.keys);
        for (int i = 0; i < c.keys; ++i) {
            ASSERT_NE(mCurve->GetKeyAttr(i), nullptr);
            if (i > 0) {
                EXPECT_GT(mCurve->GetKeyTime(i), mCurve->GetKeyTime(i - 1));
            }
        }
        mCurve->Evaluate(QelTime(15));
        ZFCurve::Destroy(mCurve);
        mCurve = nullptr;
    }
}

TEST_F(ZFCurveRecordReadTest, SingleFieldFormReadsLettersWeightsAndClamps)
{
    OpenCurve({Field("Default", {e.Double(0)}), Field("KeyVer", {e.Int(4005)}), Field("KeyCount", {e.Int(4)}),
               Field("Key", {
                                e.Long(0), e.Double(1), e.Char('C'), e.Char('n'),                      // constant next
                                e.Long(kSecond), e.Double(2), e.Char('U'), e.Char('a'), e.Char('c'),  // auto, clamp
                                e.Long(2 * kSecond), e.Double(3), e.Char('U'), e.Char('b'), e.Double(0.5),
                                e.Double(-0.5), e.Char('a'), e.Double(1.5), e.Double(0.0),            // weights
                                e.Long(3 * kSecond), e.Float(4), e.Char('L'),
                            }),
               Extrapolation("Post-Extrapolation", e, 'M', 3)});
    Read();
    EXPECT_TRUE(mRecordStatus.IsSuccess()) << mRecordStatus.GetErrorString();
    ASSERT_EQ(mCurve->GetKeyCount(), 4);
    EXPECT_EQ(mCurve->GetKeyFlags(0), Flag::kConstant | Flag::kConstantNext);
    EXPECT_EQ(mCurve->GetKeyFlags(1), Flag::kCubic | Flag::kTangentAuto | Flag::kClamp);
    const ZFCurveKeyAttr* b = mCurve->GetKeyAttr(2);
    EXPECT_EQ(b->mFlags, Flag::kCubic | Flag::kTangentUserBreak | Flag::kWeightedMask);
    EXPECT_EQ(b->GetFloat(0), 0.5f);
    EXPECT_EQ(b->GetFloat(1), -0.5f);
    EXPECT_EQ(b->GetLow(2), 9899); // 1.5 clamped to 0.99
    EXPECT_EQ(b->GetHigh(2), 1);   // 0 raised to the smallest weight
    EXPECT_EQ(mCurve->GetKeyFlags(3), Flag::kLinear);
    EXPECT_EQ(mCurve->GetKeyValue(3), 4.0f);
    EXPECT_EQ(mCurve->GetPostExtrapolationMode(), ZFCurve::kExtrapolationMirror);
    EXPECT_EQ(mCurve->GetPreExtrapolationMode(), ZFCurve::kExtrapolationConstant); // untouched
}

TEST_F(ZFCurveRecordReadTest, ClampLettersDependOnTheKeyFormat)
{
    for (int format : {4005, 4006}) {
        OpenCurve({Field("Default", {e.Double(0)}), Field("KeyVer", {e.Int(format)}), Field("KeyCount", {e.Int(2)}),
                   Field("Key", {e.Long(0), e.Double(1), e.Char('U'), e.Char('a'), e.Char('i'), e.Long(kSecond),
                                 e.Double(2), e.Char('L')})});
        Read();
        if (format == 4005) {
            ASSERT_EQ(mCurve->GetKeyCount(), 1); // 'i' is no clamp letter there: the key goes
            EXPECT_EQ(mRecordStatus.GetCode(), kQelStatusInvalidFile);
        } else {
            ASSERT_EQ(mCurve->GetKeyCount(), 2);
            EXPECT_EQ(mCurve->GetKeyFlags(0) & Flag::kTangentModeMask, Flag::kTangentAuto | Flag::kTimeIndependent);
        }
        ZFCurve::Destroy(mCurve);
        mCurve = nullptr;
    }
}

// Malformed keys of the single-field form are dropped one by one; the keys around them stay.
TEST_F(ZFCurveRecordReadTest, MalformedSingleFieldKeysAreDropped)
{
    struct Case {
        const char* name;
        std::vector<Value> key;
        int announced;
        std::vector<int64_t> times;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"a value of type I",
         {e.Long(0), e.Double(1), e.Char('L'), e.Long(10), e.Int(2), e.Char('L'), e.Long(20), e.Double(3), e.Char('L')},
         3,
         {0, 20}},
        {"times not increasing",
         {e.Long(0), e.Double(1), e.Char('L'), e.Long(10), e.Double(1), e.Char('L'), e.Long(5), e.Double(1),
          e.Char('L'), e.Long(20), e.Double(1), e.Char('L')},
         4,
         {0, 10, 20}},
        {"a NaN time in seconds",
         {e.Double(0), e.Double(1), e.Char('L'), e.Double(nan), e.Double(1), e.Char('L'), e.Double(2), e.Double(1),
          e.Char('L')},
         3,
         {0, 2 * kSecond}},
        {"times in seconds beyond the ticks' range",
         {e.Double(0), e.Double(1), e.Char('L'), e.Double(1e300), e.Double(9), e.Char('L'), e.Double(3), e.Double(3),
          e.Char('L'), e.Double(-1e300), e.Double(9), e.Char('L'), e.Double(4), e.Double(4), e.Char('L')},
         5,
         {0, 3 * kSecond, 4 * kSecond}},
        {"unknown letters",
         {e.Long(0), e.Double(1), e.Char('Q'), e.Long(10), e.Double(1), e.Char('U'), e.Char('x'), e.Long(20),
          e.Double(1), e.Char('L')},
         3,
         {20}},
        {"far more keys announced than given",
         {e.Long(0), e.Double(1), e.Char('L'), e.Long(10), e.Double(1), e.Char('L')},
         2000000000,
         {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenCurve({Field("Default", {e.Double(0)}), Field("KeyVer", {e.Int(4005)}), Field("KeyCount", {e.Int(c.announced)}),
                   Field("Key", c.key)});
        Read();
        EXPECT_EQ(mRecordStatus.GetCode(), kQelStatusInvalidFile);
        ASSERT_EQ(mCurve->GetKeyCount(), int(c.times.size()));
        for (size_t i = 0; i < c.times.size(); ++i) EXPECT_EQ(mCurve->GetKeyTime(int(i)).Get(), c.times[i]);
        EXPECT_LT(mCurve->GetKeyCapacity(), 100000);
        ZFCurve::Destroy(mCurve);
        mCurve = nullptr;
    }
}

TEST_F(ZFCurveRecordReadTest, AsciiKeyAtAnUnrepresentableTimeIsDroppedAndItsNeighboursKept)
{
    const std::string text = "; QEL 2.0.0 project file\n\nCurve:  {\n\tDefault: 0\n\tKeyVer: 4005\n"
                             "\tKeyCount: 3\n\tKey: 0,1,L,1e300,9,L,3,3,L\n}\n";
    ASSERT_TRUE(Open(Bytes(text.begin(), text.end()))) << mStatus.GetErrorString();
    ASSERT_TRUE(mFile.BeginReadField("Curve"));
    ASSERT_TRUE(mFile.BeginReadBlock());
    Read();
    ASSERT_EQ(mCurve->GetKeyCount(), 2);
    EXPECT_EQ(mCurve->GetKeyTime(0).Get(), 0);
    EXPECT_EQ(mCurve->GetKeyValue(0), 1.0f);
    EXPECT_EQ(mCurve->GetKeyTime(1).Get(), 3 * kSecond);
    EXPECT_EQ(mCurve->GetKeyValue(1), 3.0f);
}

TEST_F(ZFCurveRecordReadTest, OldestNotationIsConverted)
{
    // No "KeyVer": the oldest notation, converted after reading.
    auto read = [&](std::vector<Value> keys) {
        ZFCurve::Destroy(mCurve);
        mCurve = nullptr;
        OpenCurve({Field("Default", {e.Double(0)}), Field("KeyCount", {e.Int(3)}), Field("Key", keys)});
        Read();
        EXPECT_TRUE(mRecordStatus.IsSuccess()) << mRecordStatus.GetErrorString();
        ASSERT_EQ(mCurve->GetKeyCount(), 3);
    };
    const uint32_t shape = Flag::kInterpolationMask | Flag::kTangentModeMask;
    // The last key becomes cubic automatic; the linear segments stay.
    read({e.Double(0), e.Double(0), e.Char('L'), e.Double(1), e.Double(10), e.Char('L'), e.Double(2), e.Double(0),
          e.Char('L')});
    EXPECT_EQ(mCurve->GetKeyFlags(2) & shape, Flag::kCubic | Flag::kTangentAuto);
    EXPECT_EQ(mCurve->GetKeyFlags(1) & shape, Flag::kLinear);
    EXPECT_NEAR(mCurve->Evaluate(QelTime(kSecond / 2)), 5.0, 1e-4);

    // An automatic key after a TCB key takes the TCB parameters.
    read({e.Double(0), e.Double(0), e.Char('L'), e.Double(1), e.Double(10), e.Char('T'), e.Double(0.5),
          e.Double(0.25), e.Double(-0.25), e.Double(2), e.Double(0), e.Char('L')});
    EXPECT_EQ(mCurve->GetKeyFlags(2) & shape, Flag::kCubic | Flag::kTangentTCB);
    EXPECT_EQ(mCurve->GetKeyAttr(2)->GetFloat(0), 0.5f);
    EXPECT_EQ(mCurve->GetKeyAttr(2)->GetFloat(2), -0.25f);
    EXPECT_NEAR(mCurve->Evaluate(QelTime(kSecond)), 10.0, 1e-4);

    // 'B' keys of the oldest notation: handle values become slopes over the interval.
    read({e.Double(0), e.Double(0), e.Char('B'), e.Char('s'), e.Double(3), e.Double(1), e.Double(3), e.Char('B'),
          e.Char('s'), e.Double(3), e.Double(2), e.Double(3), e.Char('L')});
    // Key 0's right handle at 3 (value 0, one second on): slope (3 - 0) * 3 = 9.
    EXPECT_NEAR(mCurve->GetRightSlope(0), 9.0, 1e-4);
}

TEST_F(ZFCurveRecordReadTest, EntryPointsWithoutADefaultLeaveTheCurve)
{
    OpenCurve({Field("KeyVer", {e.Int(4008)})});
    ZFCurve* curve = ZFCurve::Create();
    curve->AppendKey(QelTime(0), 1.0f);
    EXPECT_FALSE(curve->ReadRecordIfPresent(&mFile, false, false));
    EXPECT_EQ(curve->GetKeyCount(), 1);
    EXPECT_EQ(ZFCurve::CreateFromRecord(&mFile, false, false), nullptr);
    EXPECT_EQ(ZFCurve::ReadOrCreateFromRecord(&mFile, curve, false, false), nullptr);
    EXPECT_EQ(curve->GetKeyCount(), 1);
    ZFCurve::Destroy(curve);

    // Default only: the keys are not read.
    OpenCurve({Field("Default", {e.Double(4)}), Field("KeyVer", {e.Int(4008)}),
               Field("KeyTime", {e.Array<int64_t>('l', {0})})});
    mCurve = ZFCurve::CreateFromRecord(&mFile, true, false);
    ASSERT_NE(mCurve, nullptr);
    EXPECT_EQ(mCurve->GetDefaultValue(), 4.0f);
    EXPECT_EQ(mCurve->GetKeyCount(), 0);
}

} // namespace
