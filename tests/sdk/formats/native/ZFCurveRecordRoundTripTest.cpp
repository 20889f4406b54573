// Write-then-read round trips of the animation records through native files, binary and ASCII:
// curves in every key form (single field 4004 and 4005, arrays 4007 and 4008) with every
// interpolation, tangent mode, weight, velocity, extrapolation and colour; the public curve's
// record; and curve-node trees with layers and time-warp references.
#include "QelNativeTestSupport.h"

#include "tests/sdk/core/QelFileTestSupport.h"
#include "../../object/QelObjectTestSupport.h"

#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/formats/native/QelCurveNodeHandle.h"
#include "sdk/formats/native/QelNativeFile.h"

#include "../../animation/ZFCurveTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Flag = ZFCurveKeyFlag;

// A curve with a key of every kind: constant standard and next, linear, automatic (flat, with auto
// values, with break, clamped), TCB, user and user with break with weights and velocities, and
// three last keys sharing one record; mirror and keep-slope extrapolation and a colour.
ZFCurve* EveryKind(bool velocities)
{
    ZFCurve* c = ZFCurve::Create();
    int k = 0;
    auto key = [&](float value, uint32_t interpolation, uint32_t mode, float d0 = 0, float d1 = 0, uint32_t weighted = 0,
                   float rw = kZFCurveOneThird, float lw = kZFCurveOneThird, float rv = 0, float lv = 0) {
        c->SetKey(k, Sec(k), value, interpolation, mode, d0, d1, weighted, rw, lw, rv, lv);
        ++k;
    };
    key(1, Flag::kConstant, 0);
    key(2, Flag::kConstant, Flag::kConstantNext);
    key(3, Flag::kLinear, 0);
    key(4, Flag::kCubic, Flag::kTangentAuto | Flag::kTimeIndependent);
    key(5, Flag::kCubic, Flag::kTangentAuto, 0, 7);
    key(6, Flag::kCubic, Flag::kTangentAutoBreak, -7, 4);
    key(7, Flag::kCubic, Flag::kTangentAuto | Flag::kClamp);
    c->SetKeyTCB(k, Sec(k), 8, 0.25f, -0.5f, 0.125f);
    ++k;
    key(9, Flag::kCubic, Flag::kTangentUser, 1.5f, -2.5f, Flag::kWeightedRight, 0.25f);
    key(10, Flag::kCubic, Flag::kTangentUserBreak, 3, 4, Flag::kWeightedMask, 0.4f, 0.6f, velocities ? 0.3f : 0,
        velocities ? 0.2f : 0);
    key(11, Flag::kCubic, Flag::kTangentUser, 0.5f, 0.5f, Flag::kWeightedNextLeft, kZFCurveOneThird, 0.7f);
    for (int i = 0; i < 3; ++i) c->AppendKey(Sec(k + i), float(12 + i)); // one shared default record
    c->SetPreExtrapolation(ZFCurve::kExtrapolationMirror, 2);
    c->SetPostExtrapolation(ZFCurve::kExtrapolationKeepSlope, 0);
    const float color[3] = {0.2f, 0.4f, 0.6f};
    c->SetColor(color);
    return c;
}

std::vector<int> ChainIdsOf(const ZFCurveNode* n)
{
    std::vector<int> ids;
    for (; n; n = n->GetNextLayer()) ids.push_back(n->GetLayerId());
    return ids;
}

enum class RecordEncoding { Binary, Ascii };

class RecordRoundTrip : public ::testing::TestWithParam<RecordEncoding> {
protected:
    void SetUp() override { ZFCurve::InitializePools(); }
    void TearDown() override
    {
        in.Reset();
        for (ZFCurve* c : curves) ZFCurve::Destroy(c);
        for (ZFCurveNode* n : nodes) ZFCurveNode::Destroy(n);
        EXPECT_EQ(ZFCurve::GetKeyAttrCount(), 0) << "attribute records leaked";
        ZFCurve::ReleasePools();
    }
    bool Binary() const { return GetParam() == RecordEncoding::Binary; }
    ZFCurve* Keep(ZFCurve* c)
    {
        curves.push_back(c);
        return c;
    }
    ZFCurveNode* Keep(ZFCurveNode* n)
    {
        nodes.push_back(n);
        return n;
    }
    // Writes the main section with write, then opens the file again for reading.
    void RoundTrip(const std::function<void(QelNativeFile&)>& write)
    {
        in.Reset();
        path = scratch / "anim.qel";
        QelStatus writeStatus;
        {
            QelNativeFile out(&writeStatus);
            out.SetVersion7Mode(true);
            ASSERT_TRUE(out.ProjectCreateWithHeader(path.c_str(), nullptr, Binary(), false, nullptr))
                << writeStatus.GetErrorString();
            write(out);
            ASSERT_EQ(writeStatus.GetCode(), 0) << writeStatus.GetErrorString();
            ASSERT_TRUE(out.CloseProject());
        }
        in.SetVersion7Mode(true);
        ASSERT_TRUE(in.ProjectOpen(path.c_str(), nullptr, false, true, nullptr)) << readStatus.GetErrorString();
    }
    // A curve record written in a "Curve" block, read back into a new curve.
    ZFCurve* CurveRoundTrip(const ZFCurve* curve, int keyFormat, bool color = true, bool defaultOnly = false)
    {
        RoundTrip([&](QelNativeFile& out) {
            out.BeginWriteField("Curve");
            out.BeginWriteBlock();
            curve->WriteRecord(&out, defaultOnly, color, keyFormat);
            out.EndWriteBlock();
            out.EndWriteField();
        });
        EXPECT_TRUE(in.BeginReadField("Curve"));
        EXPECT_TRUE(in.BeginReadBlock());
        QelStatus status;
        ZFCurve* read = Keep(ZFCurve::CreateFromRecord(&in, defaultOnly, color, &status));
        EXPECT_TRUE(status.IsSuccess()) << status.GetErrorString();
        return read;
    }
    std::string Text() const
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Every key: time, value, the flags under the mask and the first words(key) data words.
    template <class Words>
    static void ExpectSameKeys(const ZFCurve* original, const ZFCurve* read, uint32_t flagMask, Words words)
    {
        ASSERT_EQ(read->GetKeyCount(), original->GetKeyCount());
        for (int i = 0; i < original->GetKeyCount(); ++i) {
            const ZFCurveKeyData a = original->GetKeyData(i);
            const ZFCurveKeyData b = read->GetKeyData(i);
            EXPECT_EQ(a.mTime, b.mTime) << i;
            EXPECT_EQ(a.mValue, b.mValue) << i;
            EXPECT_EQ(a.mFlags & flagMask, b.mFlags & flagMask) << i;
            for (int w = 0; w < words(a); ++w) EXPECT_EQ(a.mData[w], b.mData[w]) << i << " word " << w;
        }
    }
    static void ExpectSameCurveLevel(const ZFCurve* a, const ZFCurve* b)
    {
        EXPECT_EQ(a->GetDefaultValue(), b->GetDefaultValue());
        EXPECT_EQ(a->GetPreExtrapolationMode(), b->GetPreExtrapolationMode());
        EXPECT_EQ(a->GetPreExtrapolationCount(), b->GetPreExtrapolationCount());
        EXPECT_EQ(a->GetPostExtrapolationMode(), b->GetPostExtrapolationMode());
        EXPECT_EQ(a->GetPostExtrapolationCount(), b->GetPostExtrapolationCount());
    }

    QelScratchFolder scratch;
    std::string path;
    QelStatus readStatus;
    QelNativeFile in{&readStatus};
    std::vector<ZFCurve*> curves;
    std::vector<ZFCurveNode*> nodes;
};

TEST_P(RecordRoundTrip, ArrayFormsKeepEveryKeyExactly)
{
    const ZFCurve* original = Keep(EveryKind(true));
    for (int format : {ZFCurve::kKeyFormatArrays, ZFCurve::kKeyFormatCurrent}) {
        SCOPED_TRACE(format);
        const ZFCurve* read = CurveRoundTrip(original, format);
        ASSERT_NE(read, nullptr);
        ExpectSameKeys(original, read, ~0u, [](const ZFCurveKeyData&) { return 4; });
        EXPECT_EQ(read->GetKeyAttr(11), read->GetKeyAttr(13)); // the run shares one record again
        ExpectSameCurveLevel(original, read);
        EXPECT_EQ(read->GetColor()[2], 0.6f);
        for (double t = -3; t < 18; t += 0.37) EXPECT_EQ(read->Evaluate(Sec(t)), original->Evaluate(Sec(t))) << t;
    }
}

TEST_P(RecordRoundTrip, SingleFieldFormKeepsWhatItCanSay)
{
    const ZFCurve* original = Keep(EveryKind(false));
    const ZFCurve* read = CurveRoundTrip(original, ZFCurve::kKeyFormatAutoValues);
    ASSERT_NE(read, nullptr);
    // Time independence has no letter in this form; the words are those its letters carry.
    ExpectSameKeys(original, read, ~(Flag::kTimeIndependent | Flag::kSelectionMask | Flag::kVisibilityMask),
                   [](const ZFCurveKeyData& a) {
                       const uint32_t kind = a.mFlags & Flag::kBasicModeMask;
                       if (!Flag::IsCubic(a.mFlags)) return 0;
                       if (kind == Flag::kTangentTCB) return 3;
                       return (a.mFlags & Flag::kWeightedMask) ? 3 : 2;
                   });
    ExpectSameCurveLevel(original, read);
    EXPECT_EQ(read->GetColor()[0], 0.2f);
}

TEST_P(RecordRoundTrip, ExplicitSlopeFormWritesAutomaticKeysAsSlopes)
{
    // Automatic keys next to user keys travel as slopes in 4004 and come back as user keys.
    ZFCurve* original = Keep(ZFCurve::Create());
    const float values[] = {0, 3, 1, 4, 1, 5, 9, 2};
    for (int i = 0; i < 8; ++i) original->AppendKey(Sec(i * 0.5), values[i]);
    original->SetKeyAttrFloat(2, 0, 40.0f); // automatic with a right auto value
    original->SetKeyTangentMode(4, Flag::kTangentUser, true);
    original->SetKeyAttrFloat(4, 0, -1.0f);
    original->SetKeyAttrFloat(4, 1, 2.0f);
    original->SetKeyInterpolation(6, Flag::kLinear);
    const ZFCurve* read = CurveRoundTrip(original, ZFCurve::kKeyFormatExplicitSlopes);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetKeyCount(), 8);
    // 'a' for a flat automatic key before another one, 's' with its slopes for one with an auto
    // value, 'd' with the next key's left slope for a flat one before a user key.
    EXPECT_EQ(read->GetKeyFlags(0) & Flag::kBasicModeMask, Flag::kTangentAuto);
    EXPECT_EQ(read->GetKeyFlags(2) & Flag::kBasicModeMask, Flag::kTangentUser);
    EXPECT_EQ(read->GetKeyFlags(3) & Flag::kBasicModeMask, Flag::kTangentAuto);
    EXPECT_EQ(read->GetKeyFlags(5) & Flag::kBasicModeMask, Flag::kTangentUser); // after a bent left side
    EXPECT_FLOAT_EQ(read->GetRightSlope(2), original->GetRightSlope(2));
    EXPECT_FLOAT_EQ(read->GetLeftSlope(3), original->GetLeftSlope(3));
    EXPECT_FLOAT_EQ(read->GetLeftSlope(4), original->GetLeftSlope(4));
    EXPECT_FLOAT_EQ(read->GetRightSlope(4), original->GetRightSlope(4));
    EXPECT_FLOAT_EQ(read->GetRightSlope(5), original->GetRightSlope(5));
    // Every key stays on its value.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read->Evaluate(read->GetKeyTime(i)), values[i]) << i;
}

TEST_P(RecordRoundTrip, EmptyCurvesAndExtrapolationBlocks)
{
    ZFCurve* empty = Keep(ZFCurve::Create());
    empty->SetDefaultValue(2.5f);
    const ZFCurve* read = CurveRoundTrip(empty, ZFCurve::kKeyFormatCurrent);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetKeyCount(), 0);
    EXPECT_EQ(read->GetDefaultValue(), 2.5f);
    in.RewindBlock();
    EXPECT_EQ(in.ReadIntField("KeyVer", -1), -1); // only "Default" and "Color" were written
    EXPECT_TRUE(in.BeginReadField("Color"));
    in.EndReadField();

    // The initial extrapolation writes no block; repetition with count 0 does.
    ZFCurve* keyed = Keep(ZFCurve::Create());
    keyed->AppendKey(Sec(0), 1);
    CurveRoundTrip(keyed, ZFCurve::kKeyFormatCurrent, false);
    EXPECT_FALSE(in.BeginReadField("Pre-Extrapolation"));
    keyed->SetPreExtrapolation(ZFCurve::kExtrapolationRepetition, 0);
    CurveRoundTrip(keyed, ZFCurve::kKeyFormatCurrent, false);
    in.RewindBlock();
    ASSERT_TRUE(in.BeginReadField("Pre-Extrapolation"));
    ASSERT_TRUE(in.BeginReadBlock());
    EXPECT_EQ(in.ReadCharField("Type", '?'), 'R');
    EXPECT_EQ(in.ReadIntField("Repetition", -1), 0);
    in.EndReadBlock();
    in.EndReadField();
    EXPECT_FALSE(in.BeginReadField("Post-Extrapolation"));

    // Default only: neither keys nor colour.
    CurveRoundTrip(keyed, ZFCurve::kKeyFormatCurrent, true, true);
    EXPECT_FALSE(in.BeginReadField("KeyTime"));
    EXPECT_FALSE(in.BeginReadField("Color"));
}

TEST_P(RecordRoundTrip, AttributeRunsAndTheirWords)
{
    // Three keys sharing a record, then two with their own: runs 3, 1, 1.
    ZFCurve* c = Keep(ZFCurve::Create());
    for (int i = 0; i < 5; ++i) c->AppendKey(Sec(i), float(i));
    c->SetKeyInterpolation(3, Flag::kLinear);
    c->SetKeyInterpolation(4, Flag::kConstant);
    CurveRoundTrip(c, ZFCurve::kKeyFormatCurrent, false);
    in.RewindBlock();
    ASSERT_TRUE(in.BeginReadField("KeyAttrRefCount"));
    int count = 0;
    const unsigned int* runs = in.ReadArrayUInt(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(runs[0], 3u);
    EXPECT_EQ(runs[1], 1u);
    EXPECT_EQ(runs[2], 1u);
    in.EndReadField();
    if (Binary()) return;
    // ASCII 4008: the fresh attribute's words as integers, with comments naming flags and words;
    // 4007 writes them as floats.
    const std::string text = Text();
    EXPECT_NE(text.find("218434821"), std::string::npos);
    EXPECT_NE(text.find(";KeyAttrFlags: Cubic|TangeantAuto|GenericTimeIndependent, Linear, Constant|ConstantNext"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(";KeyAttrDataFloat: RightAuto:0, NextLeftAuto:0; "), std::string::npos) << text;
    CurveRoundTrip(c, ZFCurve::kKeyFormatArrays, false);
    EXPECT_EQ(Text().find("218434821"), std::string::npos);
    EXPECT_EQ(Text().find(";KeyAttrDataFloat"), std::string::npos);
}

TEST_P(RecordRoundTrip, LongCommentsAreSplitIntoLines)
{
    ZFCurve* c = Keep(ZFCurve::Create());
    for (int i = 0; i < 600; ++i) {
        c->AppendKey(Sec(i), float(i % 7));
        c->SetKeyInterpolation(i, i % 2 ? Flag::kLinear : Flag::kCubic);
    }
    const ZFCurve* read = CurveRoundTrip(c, ZFCurve::kKeyFormatCurrent, false);
    ASSERT_EQ(read->GetKeyCount(), 600);
    if (Binary()) return; // comments are ASCII only
    std::istringstream lines(Text());
    int flagLines = 0;
    size_t longest = 0;
    bool inFlags = false;
    for (std::string line; std::getline(lines, line);) {
        const size_t semicolon = line.find(';');
        if (semicolon == std::string::npos || line.find_first_not_of(" \t") != semicolon) {
            inFlags = false;
            continue;
        }
        if (line.find("KeyAttrFlags: ") != std::string::npos) inFlags = true;
        if (inFlags) ++flagLines;
        longest = std::max(longest, line.size() - semicolon);
    }
    EXPECT_GT(flagLines, 1);
    EXPECT_LT(longest, 2200u);
}

TEST_P(RecordRoundTrip, PublicCurvesStoreTheArrayFormWithoutColour)
{
    QelManager* manager = QelManager::Create();
    QelAnimCurveZFCurve* curve = QelAnimCurveZFCurve::Create(manager, "curve");
    curve->KeyAddDefault(Sec(0));
    curve->KeyAddDefault(Sec(1));
    curve->SetPostExtrapolation(ZFCurve::kExtrapolationRepetition);
    curve->SetPostExtrapolationCount(4);
    for (bool older : {true, false}) {
        RoundTrip([&](QelNativeFile& out) {
            out.BeginWriteField("AnimationCurve");
            out.BeginWriteBlock();
            EXPECT_TRUE(curve->StoreRecord(&out, older));
            out.EndWriteBlock();
            out.EndWriteField();
        });
        ASSERT_TRUE(in.BeginReadField("AnimationCurve"));
        ASSERT_TRUE(in.BeginReadBlock());
        EXPECT_EQ(in.ReadIntField("KeyVer", 0), older ? 4007 : 4008);
        EXPECT_FALSE(in.BeginReadField("Color"));
        in.RewindBlock();
        QelAnimCurveZFCurve* back = QelAnimCurveZFCurve::Create(manager, "back");
        ASSERT_TRUE(back->RetrieveRecord(&in));
        EXPECT_EQ(back->KeyGetCount(), 2);
        EXPECT_EQ(back->GetPostExtrapolation(), ZFCurve::kExtrapolationRepetition);
        EXPECT_EQ(back->GetPostExtrapolationCount(), 4);
        EXPECT_FALSE(back->RetrieveRecord(&in)); // no second "Default"
        EXPECT_EQ(back->GetPostExtrapolationCount(), 4);
        back->Destroy();
    }
    manager->Destroy();
    ZFCurve::InitializePools(); // the manager took the pools with it
}

// A translation tree with curves on X, Y, Z, a user name, two layers and a time warp.
TEST_P(RecordRoundTrip, CurveNodeTreesKeepLayersAndTimeWarps)
{
    ZFCurveNode* warp = Keep(ZFCurveNode::Create("warp", kZFTypeTimeWarp, 0, 0));
    warp->AddReference();
    QelIdMap table;
    table.Add(uint64_t(42), warp);
    ZFCurveNode::SetTimeWarpTable(&table);

    ZFCurveNode* t = Keep(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "Lcl Translation"));
    t->CreateCurves();
    t->SetUserName("Position");
    for (int c = 0; c < 3; ++c) {
        ZFCurve* curve = t->Get(c)->GetCurve();
        for (int k = 0; k < 4; ++k) curve->AppendKey(Sec(k), float(c * 10 + k * k));
        const float color[3] = {0.1f * float(c), 0.5f, 0.5f};
        curve->SetColor(color);
    }
    t->SetTimeWarp(warp);
    ZFCurveNode* one = t->GetLayer(1, true);
    one->Get(0)->GetCurve()->AppendKey(Sec(1), 5.0f);
    ZFCurveNode* three = t->GetLayer(3, true);
    three->Get(2)->GetCurve()->AppendKey(Sec(2), -1.0f);

    RoundTrip([&](QelNativeFile& out) {
        t->WriteRecord(&out, false, true, false, "Channel", true, ZFCurve::kKeyFormatAutoValues);
        QelCurveNodeHandle(t).WriteAsChannel(&out);
    });
    ZFCurveNode* read = Keep(ZFCurveNode::ReadNewChannel(&in, false, true));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetName(), "T"); // short name
    EXPECT_STREQ(read->GetUserName(), "Position");
    EXPECT_EQ(read->GetTimeWarp(), warp);
    EXPECT_EQ(read->GetLayerType(), ZFCurveNode::kLayerAdditive);
    EXPECT_EQ(ChainIdsOf(read), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(read->Get(1)->GetCurve()->GetColor()[0], 0.1f);
    EXPECT_EQ(read->GetNextLayer()->Get(0)->GetCurve()->GetColor()[1], 1.0f); // layers are written without colour
    for (double s : {0.0, 0.5, 1.0, 2.5}) {
        double a[3], b[3];
        t->Evaluate(a, Sec(s), nullptr, false);
        read->Evaluate(b, Sec(s), nullptr, false);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 1e-4) << s << " " << c;
    }
    // The handle's record (short names, no user name), read by the handle from the current field.
    ASSERT_TRUE(in.BeginReadField("Channel"));
    QelCurveNodeHandle second = QelCurveNodeHandle::ReadNew(&in);
    in.EndReadField();
    ASSERT_FALSE(second.IsEmpty());
    Keep(second.Get());
    EXPECT_EQ(ChainIdsOf(second.Get()), (std::vector<int>{0, 1, 3}));
    EXPECT_STREQ(second.Get()->GetUserName(), "T");
    EXPECT_EQ(second.Get()->GetTimeWarp(), warp);
    t->SetTimeWarp(nullptr);
    read->SetTimeWarp(nullptr);
    second.Get()->SetTimeWarp(nullptr);
    ZFCurveNode::SetTimeWarpTable(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Encodings, RecordRoundTrip, ::testing::Values(RecordEncoding::Binary, RecordEncoding::Ascii),
                         [](const ::testing::TestParamInfo<RecordEncoding>& info) {
                             return info.param == RecordEncoding::Binary ? "Binary" : "Ascii";
                         });

} // namespace
