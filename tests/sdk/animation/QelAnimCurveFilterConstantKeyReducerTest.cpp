// The constant key reducer at both levels: runs of flat keys, the keep flags, tangent rules, spans,
// curves without keys, the band's precision at each level, the precision chosen by curve-node name
// and the node refusals.
#include "QelAnimLayerTestSupport.h"
#include "ZFCurveTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterConstantKeyReducer.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Key kinds, one letter per key: a cubic auto flat, l linear, c constant, u cubic user with flat
// slopes, A cubic auto with a non-zero right auto value.
void BuildKeys(ZFCurve* curve, const std::string& kinds, const std::vector<float>& values)
{
    ASSERT_EQ(kinds.size(), values.size());
    curve->ClearKeys();
    for (size_t i = 0; i < kinds.size(); ++i) ASSERT_GE(curve->AppendKey(Sec(double(i)), values[i]), 0);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int k = int(i);
        switch (kinds[i]) {
        case 'l': curve->SetKeyInterpolation(k, ZFCurveKeyFlag::kLinear); break;
        case 'c': curve->SetKeyInterpolation(k, ZFCurveKeyFlag::kConstant); break;
        case 'u':
            curve->SetKeyTangentMode(k, ZFCurveKeyFlag::kTangentUser, true);
            curve->SetLeftSlope(k, 0.0f);
            curve->SetRightSlope(k, 0.0f);
            break;
        case 'A': curve->SetRightAutoValue(k, 0.5f); break;
        case 'L': curve->SetLeftAutoValue(k, 0.5f); break;
        case 't': curve->SetKeyTangentMode(k, ZFCurveKeyFlag::kTangentTCB, true); break;
        case 'b': curve->SetKeyTangentMode(k, ZFCurveKeyFlag::kTangentAutoBreak, true); break;
        default: break;
        }
    }
}

// Times (whole seconds) of the keys left.
std::vector<int> KeySeconds(const ZFCurve* curve)
{
    std::vector<int> out;
    for (int i = 0; i < curve->GetKeyCount(); ++i)
        out.push_back(int(curve->GetKeyTime(i).Get() / QelTime::kTicksPerSecond));
    return out;
}

std::vector<float> Samples(const ZFCurve* curve, int keys)
{
    std::vector<float> out;
    for (int i = -4; i <= 4 * keys + 4; ++i) out.push_back(curve->Evaluate(Sec(i * 0.25)));
    return out;
}

class ConstantKeyReducerTest : public AnimLayerSceneTest {
protected:
    QelAnimCurve* PublicCurve()
    {
        QelAnimCurve* curve = QelAnimCurveZFCurve::Create(manager, "curve");
        EXPECT_NE(curve, nullptr);
        return curve;
    }
    static ZFCurve* CoreOf(QelAnimCurve* curve) { return static_cast<QelAnimCurveZFCurve*>(curve)->GetZFCurve(); }

    // A curve node with one channel "X" holding a curve with the keys; its core tree is named by
    // the node's name.
    QelAnimCurveNode* NamedCurveNode(const char* name, const std::string& kinds, const std::vector<float>& values)
    {
        QelAnimCurveNode* curveNode = QelAnimCurveNode::Create(manager, name);
        EXPECT_TRUE(curveNode && curveNode->AddChannel("X", 0.0));
        QelAnimCurve* curve = PublicCurve();
        BuildKeys(CoreOf(curve), kinds, values);
        EXPECT_TRUE(curveNode->ConnectToChannel(curve, 0));
        return curveNode;
    }
};

struct ReductionCase {
    const char* what;
    std::string kinds;
    std::vector<float> values;
    bool keepOne;
    bool keepFirstAndLast;
    bool autoTangentsOnly;
    double start, stop; // seconds; NaN for an open end
    std::vector<int> left;
    bool shapeKept;
};

const double kOpen = std::numeric_limits<double>::quiet_NaN();

const ReductionCase kReductionCases[] = {
    {"flat curve loses every key", "aaaaa", {2, 2, 2, 2, 2}, false, false, true, kOpen, kOpen, {}, true},
    {"flat curve keeps one key", "aaaaa", {2, 2, 2, 2, 2}, true, false, true, kOpen, kOpen, {0}, true},
    {"flat curve keeps first and last", "aaaaa", {2, 2, 2, 2, 2}, false, true, true, kOpen, kOpen, {0, 4}, true},
    {"one key alone", "a", {3}, false, false, true, kOpen, kOpen, {}, true},
    {"one key kept", "a", {3}, true, false, true, kOpen, kOpen, {0}, true},
    {"one key with first and last", "a", {3}, false, true, true, kOpen, kOpen, {0}, true},
    {"two keys before a change survive", "lllllll", {0, 0, 0, 0, 0, 0, 5}, false, false, true, kOpen, kOpen,
     {4, 5, 6}, true},
    {"values within the band are flat", "lllll", {0, 0.004f, -0.004f, 0.001f, 0}, false, false, true, kOpen,
     kOpen, {}, false},
    {"auto key with an auto value keeps two neighbours each side", "aaaaAaaaa", {0, 0, 0, 0, 0, 0, 0, 0, 0},
     false, false, true, kOpen, kOpen, {2, 3, 4, 5, 6}, true},
    {"user tangent stops a run with auto tangents only", "aaaauaaaa", {0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false,
     true, kOpen, kOpen, {2, 3, 4, 5, 6}, true},
    {"user tangent with flat autos passes otherwise", "aaaauaaaa", {0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false,
     false, kOpen, kOpen, {}, true},
    {"change of value without span", "llllllllll", {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, false, false, true, kOpen,
     kOpen, {2, 3, 4, 5}, true},
    {"span hides the neighbours outside it", "llllllllll", {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, false, false, true, 4,
     kOpen, {0, 1, 2, 3}, false},
    {"span in the middle", "llllllllll", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false, true, 3, 6,
     {0, 1, 2, 7, 8, 9}, true},
    {"span before the first key", "lllll", {0, 0, 0, 0, 0}, false, false, true, -5, -1, {0, 1, 2, 3, 4}, true},
    {"span after the last key", "lllll", {0, 0, 0, 0, 0}, false, false, true, 6, 9, {0, 1, 2, 3, 4}, true},
    {"inverted span", "lllll", {0, 0, 0, 0, 0}, false, false, true, 3, 1, {0, 1, 2, 3, 4}, true},
};

// A filter of either level set up as a case asks.
template <typename Filter> void Configure(Filter& filter, const ReductionCase& c)
{
    filter.SetKeepOneKey(c.keepOne);
    filter.SetKeepFirstAndLastKeys(c.keepFirstAndLast);
    filter.SetAutoTangentsOnly(c.autoTangentsOnly);
    filter.SetStart(std::isnan(c.start) ? QelTime(QelTime::kMinusInfinite) : Sec(c.start));
    filter.SetStop(std::isnan(c.stop) ? QelTime(QelTime::kInfinite) : Sec(c.stop));
}

TEST_F(ConstantKeyReducerTest, ReducesFlatRunsAtBothLevels)
{
    for (const ReductionCase& c : kReductionCases) {
        for (const bool core : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (core ? " (core)" : " (public)"));
            QelAnimCurve* publicCurve = PublicCurve();
            ZFCurve* curve = CoreOf(publicCurve);
            BuildKeys(curve, c.kinds, c.values);
            if (c.kinds.find('A') != std::string::npos) {
                ASSERT_NE(curve->GetRightAutoValue(4, false), 0.0f);
            }
            const int keys = int(c.kinds.size());
            const std::vector<float> before = Samples(curve, keys);
            // Both levels take the case's settings the same way.
            const auto configure = [&](auto& filter) { Configure(filter, c); };
            bool result = false;
            if (core) {
                ZFCurveFilterConstantKeyReducer filter;
                configure(filter);
                result = filter.Apply(curve);
                EXPECT_TRUE(filter.GetStatus().IsSuccess());
            } else {
                QelAnimCurveFilterConstantKeyReducer filter;
                configure(filter);
                QelStatus status(kQelStatusFailure);
                result = filter.ApplyToCurve(publicCurve, &status);
                EXPECT_TRUE(status.IsSuccess());
            }
            EXPECT_TRUE(result);
            EXPECT_EQ(KeySeconds(curve), c.left);
            if (c.left.empty()) {
                EXPECT_FLOAT_EQ(curve->GetDefaultValue(), c.values[0]);
            }
            if (c.shapeKept) {
                const std::vector<float> after = Samples(curve, keys);
                for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << i;
            }
        }
    }
}

// The early answer is yes only for a curve whose every key holds one value and is flat, over an
// open span, with neither keep flag; the filter then empties that curve.
TEST_F(ConstantKeyReducerTest, EmptiesCurveForeseesWholeFlatCurvesOnly)
{
    const std::string emptied[] = {"flat curve loses every key", "one key alone",
                                   "user tangent with flat autos passes otherwise"};
    for (const ReductionCase& c : kReductionCases) {
        SCOPED_TRACE(c.what);
        QelAnimCurve* curve = PublicCurve();
        BuildKeys(CoreOf(curve), c.kinds, c.values);
        QelAnimCurveFilterConstantKeyReducer filter;
        Configure(filter, c);
        const bool expected = std::find(std::begin(emptied), std::end(emptied), c.what) != std::end(emptied);
        EXPECT_EQ(filter.EmptiesCurve(curve), expected);
        EXPECT_TRUE(filter.ApplyToCurve(curve));
        if (expected) EXPECT_EQ(curve->KeyGetCount(), 0);
    }
    QelAnimCurveFilterConstantKeyReducer filter;
    EXPECT_FALSE(filter.EmptiesCurve(nullptr));
    EXPECT_FALSE(filter.EmptiesCurve(PublicCurve()));
}

// The one-pass emptying does what the filter does to a curve it empties (no key left, the value
// kept as the default) and leaves every other curve exactly as it was.
TEST_F(ConstantKeyReducerTest, EmptyCurveEmptiesAsTheFilterOrLeavesTheCurve)
{
    for (const ReductionCase& c : kReductionCases) {
        SCOPED_TRACE(c.what);
        QelAnimCurve* curves[2] = {PublicCurve(), PublicCurve()};
        for (QelAnimCurve* curve : curves) {
            BuildKeys(CoreOf(curve), c.kinds, c.values);
            CoreOf(curve)->SetDefaultValue(-7.0f);
        }
        QelAnimCurveFilterConstantKeyReducer filter;
        Configure(filter, c);
        const bool empties = filter.EmptiesCurve(curves[0]);
        EXPECT_EQ(filter.EmptyCurve(curves[0]), empties);
        if (empties) EXPECT_TRUE(filter.ApplyToCurve(curves[1]));
        EXPECT_EQ(KeySeconds(CoreOf(curves[0])), KeySeconds(CoreOf(curves[1])));
        EXPECT_EQ(Samples(CoreOf(curves[0]), int(c.values.size())), Samples(CoreOf(curves[1]), int(c.values.size())));
        EXPECT_EQ(CoreOf(curves[0])->GetDefaultValue(), CoreOf(curves[1])->GetDefaultValue());
        if (empties) EXPECT_EQ(CoreOf(curves[0])->GetDefaultValue(), c.values.back());
    }
    QelAnimCurveFilterConstantKeyReducer filter;
    EXPECT_FALSE(filter.EmptyCurve(nullptr));
    EXPECT_FALSE(filter.EmptyCurve(PublicCurve()));
}

TEST_F(ConstantKeyReducerTest, SpanBetweenKeysReachesTheEnclosingKeysOnlyInPublic)
{
    // The public range encloses the span (keys 3 to 6), the core range stops at the key before it.
    QelAnimCurve* publicCurve = PublicCurve();
    BuildKeys(CoreOf(publicCurve), "llllllllll", std::vector<float>(10, 0.0f));
    QelAnimCurveFilterConstantKeyReducer filter;
    filter.SetStart(Sec(3.5));
    filter.SetStop(Sec(5.5));
    EXPECT_TRUE(filter.ApplyToCurve(publicCurve));
    EXPECT_EQ(KeySeconds(CoreOf(publicCurve)), (std::vector<int>{0, 1, 2, 7, 8, 9}));

    ZFCurve* curve = ZFCurve::Create();
    BuildKeys(curve, "llllllllll", std::vector<float>(10, 0.0f));
    ZFCurveFilterConstantKeyReducer core;
    core.SetStart(Sec(3.5));
    core.SetStop(Sec(5.5));
    EXPECT_TRUE(core.Apply(curve));
    EXPECT_EQ(KeySeconds(curve), (std::vector<int>{0, 1, 2, 6, 7, 8, 9}));
    ZFCurve::Destroy(curve);
}

TEST_F(ConstantKeyReducerTest, CurveWithoutKeysIsReported)
{
    QelAnimCurve* curve = PublicCurve();
    QelAnimCurveFilterConstantKeyReducer filter;
    QelStatus status;
    EXPECT_FALSE(filter.ApplyToCurve(curve, &status));
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    EXPECT_STREQ(status.GetErrorString(), "No key to be filtered");
    EXPECT_FALSE(filter.ApplyToCurve(nullptr, nullptr));

    ZFCurveFilterConstantKeyReducer core;
    EXPECT_FALSE(core.Apply(CoreOf(curve)));
    EXPECT_EQ(core.GetStatus().GetCode(), kQelStatusFailure);
    EXPECT_STREQ(core.GetStatus().GetErrorString(), "No key to be filtered");
    EXPECT_STREQ(core.GetName(), "Constant Key Reducer");
    EXPECT_STREQ(filter.GetName(), "Constant Key Reducer");
}

TEST_F(ConstantKeyReducerTest, BandLimitsAreSinglePrecisionOnlyInTheCore)
{
    // 0.0090000003 rounds up to the float 0.0090000005, the value of the middle key.
    const float edge = 0.0090000005f;
    ASSERT_EQ(float(0.0090000003), edge);
    QelAnimCurve* publicCurve = PublicCurve();
    BuildKeys(CoreOf(publicCurve), "lll", {0, edge, 0});
    QelAnimCurveFilterConstantKeyReducer filter;
    filter.SetTolerance(0.0090000003);
    EXPECT_TRUE(filter.ApplyToCurve(publicCurve));
    EXPECT_EQ(publicCurve->KeyGetCount(), 3);

    ZFCurve* curve = ZFCurve::Create();
    BuildKeys(curve, "lll", {0, edge, 0});
    ZFCurveFilterConstantKeyReducer core;
    core.SetTolerance(0.0090000003);
    EXPECT_TRUE(core.Apply(curve));
    EXPECT_EQ(curve->GetKeyCount(), 0);
    ZFCurve::Destroy(curve);
}

TEST_F(ConstantKeyReducerTest, DefaultsAndReset)
{
    QelAnimCurveFilterConstantKeyReducer filter;
    EXPECT_EQ(filter.GetTolerance(), double(0.009f));
    EXPECT_FALSE(filter.GetKeepOneKey());
    EXPECT_FALSE(filter.GetKeepFirstAndLastKeys());
    filter.SetTolerance(1);
    filter.SetKeepOneKey(true);
    filter.SetKeepFirstAndLastKeys(true);
    filter.SetStart(Sec(1));
    filter.Reset();
    EXPECT_EQ(filter.GetTolerance(), double(0.009f));
    EXPECT_FALSE(filter.GetKeepOneKey() || filter.GetKeepFirstAndLastKeys());
    EXPECT_EQ(filter.GetStart().Get(), QelTime::kMinusInfinite);

    ZFCurveFilterConstantKeyReducer core;
    EXPECT_EQ(core.GetTolerance(), 0.009);
    EXPECT_EQ(core.GetTranslationPrecision(), 0.00009);
    EXPECT_EQ(core.GetRotationPrecision(), 0.009);
    EXPECT_EQ(core.GetScalingPrecision(), 0.004);
    EXPECT_EQ(core.GetOtherPrecision(), 0.009);
    core.SetRotationPrecision(1);
    core.SetKeepOneKey(true);
    core.Apply(static_cast<ZFCurve*>(nullptr));
    core.Reset();
    EXPECT_EQ(core.GetRotationPrecision(), 0.009);
    EXPECT_FALSE(core.GetKeepOneKey());
    EXPECT_TRUE(core.GetStatus().IsSuccess());
    EXPECT_STREQ(core.GetName(), "Constant Key Reducer");
}

// ---- Precision by curve-node name ----------------------------------------------------------------

enum PrecisionKind { kTranslation, kRotation, kScaling, kOther };

// Every precision is tiny except the expected kind's, so the alternating keys 0, 0.005 are all
// removed exactly when the node picked that kind.
template <class Filter>
void SetOnePrecision(Filter& filter, PrecisionKind kind)
{
    filter.SetTranslationPrecision(kind == kTranslation ? 0.01 : 1e-6);
    filter.SetRotationPrecision(kind == kRotation ? 0.01 : 1e-6);
    filter.SetScalingPrecision(kind == kScaling ? 0.01 : 1e-6);
    filter.SetOtherPrecision(kind == kOther ? 0.01 : 1e-6);
}

TEST_F(ConstantKeyReducerTest, CoreNodePrecisionFollowsNodeAndParentNames)
{
    struct Case {
        const char* name;
        const char* parent; // null: no parent
        PrecisionKind kind;
    };
    const Case cases[] = {
        {"R", nullptr, kRotation},
        {"Lcl Rotation", nullptr, kRotation},
        {"S", nullptr, kScaling},
        {"Lcl Scaling", nullptr, kScaling},
        {"T", nullptr, kTranslation},
        {"Lcl Translation", nullptr, kTranslation},
        {"Weight", nullptr, kOther},
        {"X", "R", kRotation},
        {"Y", "Lcl Scaling", kScaling},
        {"Z", "T", kTranslation},
        {"X", "Visibility", kOther},
        {"R", "S", kRotation},        // rotation is tried first
        {"T", "S", kScaling},         // then scaling
        {"r", nullptr, kOther},       // names are compared exactly
    };
    const ZFCurveNodeType* number = ZFCurveNodeType::Find("Number");
    for (const Case& c : cases) {
        for (const PrecisionKind set : {kTranslation, kRotation, kScaling, kOther}) {
            SCOPED_TRACE(std::string(c.name) + " under " + (c.parent ? c.parent : "nothing") + ", kind " +
                         std::to_string(set));
            ZFCurveNode* leaf = ZFCurveNode::Create(c.name, number, 0, 0);
            ZFCurveNode* root = leaf;
            if (c.parent) {
                root = ZFCurveNode::Create(c.parent, number, 0, 0);
                ASSERT_GE(root->Add(leaf), 0);
            }
            leaf->SetCurve(ZFCurve::Create(), true);
            BuildKeys(leaf->GetCurve(), "lllll", {0, 0.005f, 0, 0.005f, 0});
            ZFCurveFilterConstantKeyReducer filter;
            SetOnePrecision(filter, set);
            filter.SetTolerance(0.5);
            EXPECT_TRUE(filter.Apply(leaf, true));
            EXPECT_EQ(leaf->GetCurve()->GetKeyCount(), set == c.kind ? 0 : 5);
            EXPECT_EQ(filter.GetTolerance(), 0.5); // restored after the call
            ZFCurveNode::Destroy(root);
        }
    }
}

TEST_F(ConstantKeyReducerTest, PublicNodePrecisionFollowsTheCurveNodeName)
{
    struct Case {
        const char* name;
        PrecisionKind kind;
    };
    const Case cases[] = {
        {"R", kRotation},    {"Lcl Rotation", kRotation},       {"S", kScaling},    {"Lcl Scaling", kScaling},
        {"T", kTranslation}, {"Lcl Translation", kTranslation}, {"Intensity", kOther},
    };
    for (const Case& c : cases) {
        for (const PrecisionKind set : {kTranslation, kRotation, kScaling, kOther}) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(set));
            QelAnimCurveNode* curveNode = NamedCurveNode(c.name, "lllll", {0, 0.005f, 0, 0.005f, 0});
            QelAnimCurveFilterConstantKeyReducer filter;
            SetOnePrecision(filter, set);
            filter.SetTolerance(0.5);
            QelStatus status;
            EXPECT_TRUE(filter.ApplyToCurveNode(curveNode, &status));
            EXPECT_EQ(curveNode->GetCurve(0)->KeyGetCount(), set == c.kind ? 0 : 5);
            EXPECT_EQ(filter.GetTolerance(), 0.5);
        }
    }
}

TEST_F(ConstantKeyReducerTest, NodesThatAreNotReducedStayUntouched)
{
    struct Case {
        const char* what;
        std::string kinds;
        uint16_t quaternionMode;
    };
    const Case cases[] = {
        {"only constant keys", "ccccc", 0},
        {"quaternion interpolation", "lllll", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelAnimCurveNode* curveNode = NamedCurveNode("R", c.kinds, {1, 1, 1, 1, 1});
        ASSERT_TRUE(curveNode->SetQuaternionInterpolation(c.quaternionMode));
        QelAnimCurveFilterConstantKeyReducer filter;
        QelStatus status(kQelStatusInvalidParameter);
        EXPECT_FALSE(filter.ApplyToCurveNode(curveNode, &status));
        EXPECT_EQ(status.GetCode(), kQelStatusInvalidParameter);
        EXPECT_EQ(curveNode->GetCurve(0)->KeyGetCount(), 5);

        ZFCurveNode* tree = ZFCurveNode::Create("R", ZFCurveNodeType::Find("Number"), 0, 0);
        tree->SetCurve(ZFCurve::Create(), true);
        BuildKeys(tree->GetCurve(), c.kinds, {1, 1, 1, 1, 1});
        tree->SetQuaternionInterpolation(c.quaternionMode);
        ZFCurveFilterConstantKeyReducer core;
        EXPECT_FALSE(core.Apply(tree, true));
        EXPECT_EQ(tree->GetCurve()->GetKeyCount(), 5);
        EXPECT_TRUE(core.GetStatus().IsSuccess());
        ZFCurveNode::Destroy(tree);
    }
    QelAnimCurveFilterConstantKeyReducer filter;
    EXPECT_FALSE(filter.ApplyToCurveNode(QelAnimCurveNode::Create(manager, "R")));
    EXPECT_FALSE(filter.ApplyToCurveNode(nullptr));
    ZFCurveFilterConstantKeyReducer core;
    EXPECT_FALSE(core.Apply(static_cast<ZFCurveNode*>(nullptr), true));
}

TEST_F(ConstantKeyReducerTest, StackFormReducesEveryCurve)
{
    QelAnimCurveNode* t = Animate(base, node->LclTranslation, {0, 0, 0});
    QelAnimCurveNode* s = Animate(layer, node->LclScaling, {1, 1, 1});
    QelAnimCurve* tc = PublicCurve();
    QelAnimCurve* sc = PublicCurve();
    BuildKeys(CoreOf(tc), "aaaa", {1, 1, 1, 1});
    BuildKeys(CoreOf(sc), "aaaa", {2, 2, 2, 2});
    ASSERT_TRUE(t->ConnectToChannel(tc, 0) && s->ConnectToChannel(sc, 1));
    QelAnimCurveFilterConstantKeyReducer filter;
    filter.SetKeepOneKey(true);
    EXPECT_TRUE(filter.ApplyToStack(stack));
    EXPECT_EQ(tc->KeyGetCount(), 1);
    EXPECT_EQ(sc->KeyGetCount(), 1);
}

TEST_F(ConstantKeyReducerTest, PrecisionsComeFromTheSettingsOfEachDirection)
{
    QelAnimCurveFilterConstantKeyReducer reducer;
    reducer.SetPrecisionsFromIOSettings(false, nullptr);
    EXPECT_EQ(reducer.GetTranslationPrecision(), 0.00009);
    EXPECT_EQ(reducer.GetRotationPrecision(), 0.009);
    EXPECT_EQ(reducer.GetScalingPrecision(), 0.004);
    EXPECT_EQ(reducer.GetOtherPrecision(), 0.009);
    EXPECT_TRUE(reducer.GetKeepOneKey());

    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    const char* const group = "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|";
    settings->SetDoubleProp((std::string(group) + "CurveFilterCstKeyRedTPrec").c_str(), 0.25);
    settings->SetDoubleProp((std::string(group) + "CurveFilterCstKeyRedOPrec").c_str(), 0.5);
    QelAnimCurveFilterConstantKeyReducer exporter;
    exporter.SetPrecisionsFromIOSettings(true, settings);
    EXPECT_EQ(exporter.GetTranslationPrecision(), 0.25);
    EXPECT_EQ(exporter.GetOtherPrecision(), 0.5);
    EXPECT_EQ(exporter.GetRotationPrecision(), 0.009);
    EXPECT_FALSE(exporter.GetKeepOneKey());
    // The default tree has no import precisions: the import form takes the defaults.
    QelAnimCurveFilterConstantKeyReducer importer;
    importer.SetPrecisionsFromIOSettings(false, settings);
    EXPECT_EQ(importer.GetTranslationPrecision(), 0.00009);
    settings->Destroy();
}

} // namespace

// A long curve (many times the keys a removal is cheap for) of flat stretches, steps and every key
// kind, reduced at both levels: each removal changes the tangents the later tests read, so the
// keys left and their tangents must be the ones the run-by-run removal order gives. The expected
// digests were taken from the key-by-key reduction.
struct LongReductionCase {
    bool core;
    bool autoTangentsOnly;
    bool keepFirstAndLast;
    int keysLeft;
    uint64_t digest;
};

const LongReductionCase kLongReductionCases[] = {
    {false, true, false, 2054, 0xad321e2837dbf087ull},
    {false, false, false, 1404, 0xa49563afd79819acull},
    {true, true, true, 2055, 0x6705235405b87770ull},
    {true, false, false, 1404, 0xa49563afd79819acull},
};

void BuildLongCurve(ZFCurve* curve, int count)
{
    std::string kinds;
    std::vector<float> values;
    uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    float value = 0.0f;
    for (int i = 0; i < count; ++i) {
        const uint32_t r = next() % 100;
        kinds += r < 70 ? 'a' : r < 80 ? 'u' : r < 88 ? 'l' : r < 97 ? 'c' : 'A';
        // Flat stretches with small wobbles inside the band, and steps out of it.
        const uint32_t change = next() % 40;
        if (change == 0) value += float(int(next() % 7) - 3);
        else if (change == 1) value += 0.002f;
        values.push_back(value);
    }
    BuildKeys(curve, kinds, values);
}

uint64_t KeyDigest(const ZFCurve* curve)
{
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    for (int i = 0; i < curve->GetKeyCount(); ++i) {
        const int64_t time = curve->GetKeyTime(i).Get();
        const uint32_t flags = curve->GetKeyFlags(i);
        const float fields[] = {curve->GetKeyValue(i),           curve->GetLeftSlope(i),
                                curve->GetRightSlope(i),         curve->GetLeftAutoValue(i, false),
                                curve->GetRightAutoValue(i, false), curve->GetLeftWeight(i),
                                curve->GetRightWeight(i)};
        mix(&time, sizeof time);
        mix(&flags, sizeof flags);
        mix(fields, sizeof fields);
    }
    return hash;
}

TEST_F(ConstantKeyReducerTest, LongCurveKeepsTheRunByRunResult)
{
    constexpr int kKeys = 3000;
    for (const LongReductionCase& c : kLongReductionCases) {
        SCOPED_TRACE(std::string(c.core ? "core" : "public") + (c.autoTangentsOnly ? ", auto only" : "") +
                     (c.keepFirstAndLast ? ", first and last" : ""));
        QelAnimCurve* publicCurve = PublicCurve();
        ZFCurve* curve = CoreOf(publicCurve);
        BuildLongCurve(curve, kKeys);
        if (c.core) {
            ZFCurveFilterConstantKeyReducer filter;
            filter.SetAutoTangentsOnly(c.autoTangentsOnly);
            filter.SetKeepFirstAndLastKeys(c.keepFirstAndLast);
            EXPECT_TRUE(filter.Apply(curve));
        } else {
            QelAnimCurveFilterConstantKeyReducer filter;
            filter.SetAutoTangentsOnly(c.autoTangentsOnly);
            filter.SetKeepFirstAndLastKeys(c.keepFirstAndLast);
            EXPECT_TRUE(filter.ApplyToCurve(publicCurve));
        }
        EXPECT_EQ(curve->GetKeyCount(), c.keysLeft);
        EXPECT_EQ(KeyDigest(curve), c.digest);
    }
}

// The flatness the reducer asks of every key reads an auto key's stored auto values directly, one
// key or a range of keys at a time; it must agree with the auto values themselves next to every
// kind of key.
TEST_F(ConstantKeyReducerTest, FlatAutoKeyAgreesWithTheAutoValues)
{
    ZFCurve* curve = CoreOf(PublicCurve());
    constexpr char kKinds[] = "aaaalcuAtbL";
    uint32_t seed = 777;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::string kinds;
    std::vector<float> values;
    for (int i = 0; i < 400; ++i) {
        kinds += kKinds[next() % (sizeof kKinds - 1)];
        values.push_back(next() % 3 == 0 ? float(next() % 3) : 1.0f);
    }
    BuildKeys(curve, kinds, values);
    int flat = 0;
    for (int i = 0; i < curve->GetKeyCount(); ++i) {
        const uint32_t f = curve->GetKeyFlags(i);
        const bool expected = (f & ZFCurveKeyFlag::kCubic) && (f & ZFCurveKeyFlag::kTangentAuto) &&
                              curve->GetLeftAutoValue(i, false) == 0.0f && curve->GetRightAutoValue(i, false) == 0.0f;
        EXPECT_EQ(curve->IsFlatAutoKey(i), expected) << i << " " << kinds[size_t(i)];
        const bool autoValuesZero =
            curve->GetLeftAutoValue(i, false) == 0.0f && curve->GetRightAutoValue(i, false) == 0.0f;
        const bool cubic = ZFCurveKeyFlag::IsCubic(f);
        EXPECT_EQ(curve->AreFlatKeys(i, i, true), !cubic || expected) << i;
        EXPECT_EQ(curve->AreFlatKeys(i, i, false), !cubic || autoValuesZero) << i;
        flat += expected;
    }
    // Over ranges (across the key blocks), as each key on its own; the second curve is mostly flat,
    // so that long ranges pass.
    std::string sparse(300, 'a');
    for (const size_t at : {60u, 61u, 130u, 200u, 201u, 260u}) sparse[at] = "lLtAcu"[at % 6];
    ZFCurve* mostlyFlat = CoreOf(PublicCurve());
    BuildKeys(mostlyFlat, sparse, std::vector<float>(sparse.size(), 1.0f));
    // Every kind of key just before a block's first key, which is a flat auto key: its flatness
    // hangs on that key, one block back.
    std::string blockEnds(300, 'a');
    for (size_t at = ZFCurve::kKeysPerBlock - 1, k = 0; at < blockEnds.size(); at += ZFCurve::kKeysPerBlock, ++k)
        blockEnds[at] = "lcutbLA"[k % 7];
    ZFCurve* acrossBlocks = CoreOf(PublicCurve());
    BuildKeys(acrossBlocks, blockEnds, std::vector<float>(blockEnds.size(), 1.0f));
    for (const ZFCurve* c : {static_cast<const ZFCurve*>(curve), static_cast<const ZFCurve*>(mostlyFlat),
                             static_cast<const ZFCurve*>(acrossBlocks)}) {
        for (const bool autoOnly : {false, true}) {
            for (int i = 0; i < c->GetKeyCount(); ++i)
                EXPECT_EQ(c->IsFlatKey(i, autoOnly), c->AreFlatKeys(i, i, autoOnly)) << i;
            for (int first = 0; first < c->GetKeyCount(); first += 7) {
                bool all = true;
                for (int last = first; last < c->GetKeyCount() && last < first + 120; ++last) {
                    all = all && c->AreFlatKeys(last, last, autoOnly);
                    EXPECT_EQ(c->AreFlatKeys(first, last, autoOnly), all) << first << ".." << last;
                }
            }
        }
    }
    EXPECT_FALSE(curve->AreFlatKeys(-1, 3, false));
    EXPECT_FALSE(curve->AreFlatKeys(0, curve->GetKeyCount(), false));
    EXPECT_FALSE(curve->IsFlatKey(-1, false));
    EXPECT_FALSE(curve->IsFlatKey(curve->GetKeyCount(), false));
    // Both answers occur often enough to matter.
    EXPECT_GT(flat, 50);
    EXPECT_LT(flat, 350);
}

// A curve of one value (a constant channel) is reduced in one step; it must leave the keys the
// scan leaves on the same curve with a wobble inside the band, which the scan has to test key by key.
TEST_F(ConstantKeyReducerTest, OneValueCurveLeavesTheKeysAWobblingOneDoes)
{
    struct Case {
        const char* what;
        char odd; // the kind of key oddAt
        int oddAt;
        bool keepOne;
        bool keepFirstAndLast;
        double start, stop; // seconds, NaN for open
    };
    constexpr double kOpen = std::numeric_limits<double>::quiet_NaN();
    const Case kCases[] = {
        {"whole curve", 'a', 90, false, false, kOpen, kOpen},
        {"keep one", 'a', 90, true, false, kOpen, kOpen},
        {"first and last", 'a', 90, false, true, kOpen, kOpen},
        {"span", 'a', 90, false, false, 20, 150},
        {"span, keep one", 'a', 90, true, false, 20, 150},
        {"span, first and last", 'a', 90, false, true, 20, 150},
        {"user key inside", 'u', 90, true, false, kOpen, kOpen},
        {"linear key inside", 'l', 90, false, false, kOpen, kOpen},
        {"auto value inside", 'A', 90, true, false, kOpen, kOpen},
        {"user key first", 'u', 0, true, false, kOpen, kOpen},
        {"user key last", 'u', 199, true, false, kOpen, kOpen},
        {"user key last in the span", 'u', 150, false, false, 20, 150},
    };
    constexpr int kKeys = 200;
    for (const Case& c : kCases) {
        for (const bool core : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (core ? " (core)" : " (public)"));
            std::vector<int> left[2];
            for (const bool wobble : {false, true}) {
                std::string kinds(kKeys, 'a');
                kinds[size_t(c.oddAt)] = c.odd;
                std::vector<float> values(kKeys, 3.0f);
                if (wobble) values[120] = 3.002f;
                QelAnimCurve* publicCurve = PublicCurve();
                ZFCurve* curve = CoreOf(publicCurve);
                BuildKeys(curve, kinds, values);
                const auto configure = [&](auto& filter) {
                    filter.SetKeepOneKey(c.keepOne);
                    filter.SetKeepFirstAndLastKeys(c.keepFirstAndLast);
                    if (!std::isnan(c.start)) filter.SetStart(Sec(c.start));
                    if (!std::isnan(c.stop)) filter.SetStop(Sec(c.stop));
                };
                if (core) {
                    ZFCurveFilterConstantKeyReducer filter;
                    configure(filter);
                    EXPECT_TRUE(filter.Apply(curve));
                } else {
                    QelAnimCurveFilterConstantKeyReducer filter;
                    configure(filter);
                    EXPECT_TRUE(filter.ApplyToCurve(publicCurve));
                }
                left[wobble] = KeySeconds(curve);
            }
            EXPECT_EQ(left[0], left[1]);
            EXPECT_LT(left[0].size(), size_t(kKeys));
        }
    }
}
