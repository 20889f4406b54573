// The matrix converter: its matrix sets, the composition against the node transform built by hand,
// decomposition round trips, the nine-curve sampling (span, tangents, refusals) and the curve-node
// conversion with its unroll, resample, reduction and clean-up steps.
#include "../QelTransformTestSupport.h"
#include "QelAnimLayerTestSupport.h"
#include "ZFCurveTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterMatrixConverter.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelRotationOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A source set shaped like a node's pivots: rotation pivot, scaling pivot and offset, pre- and
// post-rotation.
struct PivotSetup {
    QelVector4 rotationPivot, scalingPivot, scalingOffset, preRotation, postRotation;
};

void FillSource(QelAnimCurveFilterMatrixConverter& filter, const PivotSetup& p)
{
    filter.SetMatrix(11, TranslationMatrix(p.rotationPivot));
    filter.SetMatrix(12, TranslationMatrix(p.scalingPivot));
    filter.SetMatrix(8, TranslationMatrix(p.scalingOffset));
    filter.SetMatrix(3, RotationMatrix(p.preRotation));
    filter.SetMatrix(4, RotationMatrix(p.postRotation).Inverse());
}

// The node transform of the same terms, without rotation offset.
QelAffineMatrix NodeLocal(const PivotSetup& p, const QelVector4& t, const QelVector4& r, const QelVector4& s, int order)
{
    return TranslationMatrix(t) * TranslationMatrix(p.rotationPivot) * RotationMatrix(p.preRotation) *
           RotationMatrix(r, order) * RotationMatrix(p.postRotation).Inverse() *
           TranslationMatrix(p.rotationPivot).Inverse() * TranslationMatrix(p.scalingOffset) *
           TranslationMatrix(p.scalingPivot) * ScalingMatrix(s) * TranslationMatrix(p.scalingPivot).Inverse();
}

TEST(QelMatrixConverterSetTest, FlagsFollowWhatWasStored)
{
    QelMatrixConverterSet set;
    EXPECT_TRUE(set.IsAllIdentity());
    for (int slot = 0; slot < QelMatrixConverterSet::kSlotCount; ++slot) EXPECT_TRUE(set.IsIdentity(slot));

    // Within 1e-6 of the identity still counts as the identity.
    QelAffineMatrix nearly;
    nearly.data[12] = 5e-7;
    set.SetMatrix(4, nearly);
    EXPECT_TRUE(set.IsIdentity(4));
    EXPECT_TRUE(set.IsAllIdentity());

    set.SetMatrix(4, TranslationMatrix(V(1, 0, 0)));
    EXPECT_TRUE(set.IsUsed(4));
    EXPECT_FALSE(set.IsAllIdentity());
    ExpectMatrixNear(set.UsedOrIdentity(4), TranslationMatrix(V(1, 0, 0)));
    // Storing the identity again clears the slot but the set stays marked until Reset.
    set.SetMatrix(4, QelAffineMatrix());
    EXPECT_TRUE(set.IsIdentity(4));
    EXPECT_FALSE(set.IsAllIdentity());

    // Slots outside the range are ignored and read as the identity.
    set.SetMatrix(13, TranslationMatrix(V(9, 9, 9)));
    set.SetMatrix(-1, TranslationMatrix(V(9, 9, 9)));
    EXPECT_TRUE(set.IsIdentity(13));
    ExpectMatrixNear(set.GetMatrix(13), QelAffineMatrix());

    QelMatrixConverterSet other;
    EXPECT_TRUE(set.Equals(other));
    set.SetMatrix(7, RotationMatrix(V(0, 0, 1e-3)));
    EXPECT_FALSE(set.Equals(other));
    set.Reset();
    EXPECT_TRUE(set.IsAllIdentity());
    EXPECT_TRUE(set.Equals(other));
}

TEST(QelMatrixConverterTest, RefusedFormsAndReset)
{
    QelAnimCurveFilterMatrixConverter filter;
    EXPECT_STREQ(filter.GetName(), "FCurve Matrix Converter");
    EXPECT_FALSE(filter.NeedApplyToCurve(nullptr));
    EXPECT_FALSE(filter.ApplyToCurve(nullptr));
    EXPECT_FALSE(filter.ApplyToObject(nullptr, nullptr));
    EXPECT_FALSE(filter.ApplyToStack(nullptr));

    QelStatus status(kQelStatusFailure);
    QelAnimCurve* four[4] = {};
    EXPECT_FALSE(filter.ApplyToCurves(four, 4, &status));
    EXPECT_STREQ(status.GetErrorString(), "9 curves required");
    QelAnimCurve* nine[9] = {};
    EXPECT_FALSE(filter.ApplyToCurves(nine, 9, &status));
    EXPECT_STREQ(status.GetErrorString(), "9 curves required");
    QelAnimCurveNode* nodes[3] = {};
    EXPECT_FALSE(filter.NeedApplyToCurveNodes(nodes, &status));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_FALSE(filter.ApplyToCurveNodes(nodes, &status));

    filter.SetMatrix(11, TranslationMatrix(V(1, 2, 3)));
    filter.SetDestinationMatrix(3, RotationMatrix(V(10, 0, 0)));
    filter.SetConversionSwitches(false, false);
    filter.SetUnrollRotation(false);
    filter.SetFilterFlag(false);
    filter.SetLimitReport(false);
    filter.SetOrderChange(true);
    filter.SetStart(QelTime(5));
    filter.Reset();
    EXPECT_TRUE(filter.GetSourceSet().IsAllIdentity());
    EXPECT_TRUE(filter.GetDestinationSet().IsAllIdentity());
    EXPECT_TRUE(filter.GetStartOnPeriod() && filter.GetEndAtStop() && filter.GetUnrollRotation());
    EXPECT_TRUE(filter.GetFilterFlag() && filter.GetLimitReport());
    EXPECT_FALSE(filter.GetOrderChange());
    EXPECT_EQ(filter.GetStart(), QelTime(QelTime::kMinusInfinite));
}

TEST(QelMatrixConverterTest, CompositionMatchesTheNodeTransform)
{
    const PivotSetup setups[] = {
        {V(1, 2, 3), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)},
        {V(0, 0, 0), V(-1, 0.5, 2), V(0, 3, 0), V(0, 0, 0), V(0, 0, 0)},
        {V(1, -2, 0.5), V(2, 1, -1), V(0.5, 0, 1), V(30, 0, 45), V(0, -20, 10)},
    };
    for (int order = 0; order < 6; ++order) {
        for (const PivotSetup& p : setups) {
            SCOPED_TRACE(order);
            QelAnimCurveFilterMatrixConverter filter;
            FillSource(filter, p);
            filter.SetSourceRotationOrder(order);
            filter.SetLimitReport(false);
            const QelVector4 t = V(4, -5, 6), r = V(10, 70, -35), s = V(2, 0.5, 1.5);
            ExpectMatrixNear(filter.Compose(t, r, s), NodeLocal(p, t, r, s, order));
            // Any pivot or offset moves the translation, so translation conversion is switched on.
            EXPECT_TRUE(filter.GetLimitReport());
        }
    }
    // Without slots 8, 11 and 12 the translation switch is left alone.
    QelAnimCurveFilterMatrixConverter filter;
    filter.SetMatrix(3, RotationMatrix(V(0, 90, 0)));
    filter.SetLimitReport(false);
    filter.Compose(V(0, 0, 0), V(0, 0, 0), V(1, 1, 1));
    EXPECT_FALSE(filter.GetLimitReport());
}

TEST(QelMatrixConverterTest, DecompositionComposesBackInTheDestinationSetup)
{
    struct Case {
        const char* name;
        PivotSetup destination;
        int destinationOrder;
    };
    const Case cases[] = {
        {"plain XYZ", {V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)}, 0},
        {"plain ZYX", {V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)}, 5},
        {"pivots", {V(1, 2, 3), V(-1, 0, 2), V(0, 1, 0), V(0, 0, 0), V(0, 0, 0)}, 0},
        {"everything YZX", {V(1, -2, 0.5), V(2, 1, -1), V(0.5, 0, 1), V(30, 0, 45), V(0, -20, 10)}, 2},
    };
    const PivotSetup source{V(0.5, 0.5, 0), V(0, 1, 0), V(0, 0, 2), V(0, 0, 20), V(5, 0, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelAnimCurveFilterMatrixConverter filter;
        FillSource(filter, source);
        filter.SetSourceRotationOrder(3);
        filter.SetDestinationRotationOrder(c.destinationOrder);
        filter.SetDestinationMatrix(11, TranslationMatrix(c.destination.rotationPivot));
        filter.SetDestinationMatrix(12, TranslationMatrix(c.destination.scalingPivot));
        filter.SetDestinationMatrix(8, TranslationMatrix(c.destination.scalingOffset));
        filter.SetDestinationMatrix(3, RotationMatrix(c.destination.preRotation));
        filter.SetDestinationMatrix(4, RotationMatrix(c.destination.postRotation).Inverse());

        const QelAffineMatrix local = filter.Compose(V(4, -5, 6), V(10, 70, -35), V(2, 0.5, 1.5));
        QelVector4 t, r, s;
        filter.Decompose(local, t, r, s);
        EXPECT_NEAR(s.x, 2.0, 1e-9);
        EXPECT_NEAR(s.y, 0.5, 1e-9);
        EXPECT_NEAR(s.z, 1.5, 1e-9);
        ExpectMatrixNear(NodeLocal(c.destination, t, r, s, c.destinationOrder), local);
    }
}

// Nine curves in the scene: translation, rotation and scaling X, Y, Z.
class MatrixConverterCurvesTest : public AnimLayerSceneTest {
protected:
    void MakeCurves()
    {
        for (int k = 0; k < 9; ++k) {
            curves[k] = QelAnimCurve::Create(scene, ("c" + std::to_string(k)).c_str());
            ASSERT_NE(curves[k], nullptr);
            // Unkeyed scaling curves read 1, as the channels they stand for would.
            if (k >= 6) QelAnimCurveNode::SetCurveDefaultValue(curves[k], 1.0);
        }
    }
    static void AddKey(QelAnimCurve* curve, QelTime time, float value,
                       uint32_t interpolation = ZFCurveKeyFlag::kLinear, uint32_t tangent = 0)
    {
        const int key = curve->KeyAddDefault(time);
        curve->KeySetValue(key, value);
        curve->KeySetInterpolation(key, interpolation);
        if (tangent) curve->KeySetTangentMode(key, tangent);
    }

    QelAnimCurve* curves[9] = {};
};

TEST_F(MatrixConverterCurvesTest, StaticValuesAreConvertedWithLimits)
{
    MakeCurves();
    struct Case {
        const char* name;
        bool limitTranslation;
        QelVector4 expectedTranslation;
    };
    // A pivot at (1, 0, 0) turned 90 degrees about Z moves the origin to (1, -1, 0).
    const Case cases[] = {{"free", false, V(1, -1, 0)}, {"limited", true, V(0.25, -1, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelAnimCurveFilterMatrixConverter filter;
        filter.SetMatrix(11, TranslationMatrix(V(1, 0, 0)));
        QelLimits limits;
        limits.SetActive(true);
        limits.SetMaxActive(true, false, false);
        limits.SetMax(QelDouble3(-0.75, 0, 0));
        if (c.limitTranslation) filter.SetTranslationLimits(limits);
        QelLimits scaling;
        scaling.SetActive(true);
        scaling.SetMaxActive(false, false, true);
        scaling.SetMax(QelDouble3(0, 0, 2));
        filter.SetScalingLimits(scaling);

        QelMatrixConverterValues values;
        values.rotation = V(0, 0, 90);
        values.scaling = V(1, 1, 3);
        QelStatus status;
        // Without keys no sampling is needed, so even a zero period converts.
        ASSERT_TRUE(filter.ApplyToCurves(curves, values, &status));
        EXPECT_TRUE(status.IsSuccess());
        EXPECT_XYZ_NEAR(values.translation, c.expectedTranslation.x, c.expectedTranslation.y,
                        c.expectedTranslation.z);
        EXPECT_XYZ_NEAR(values.rotation, 0, 0, 90);
        EXPECT_XYZ_NEAR(values.scaling, 1, 1, 2);
        for (QelAnimCurve* curve : curves) EXPECT_EQ(curve->KeyGetCount(), 0);
    }
}

TEST_F(MatrixConverterCurvesTest, SamplingSpanEndsAtStopOrOnePeriodLater)
{
    struct Case {
        const char* name;
        int64_t keyTicks; // of the second key, after one at 0
        bool endAtStop;
        int expectedKeys;
        int64_t expectedLast;
    };
    const int64_t period = Frame30(1).Get();
    const Case cases[] = {
        {"short span, end at stop", period / 100, true, 1, period / 100},
        {"short span, one period on", period / 100, false, 1, period},
        {"ten frames", 10 * period, true, 11, 10 * period},
        {"ten and a half frames, end at stop", 10 * period + period / 2, true, 12, 10 * period + period / 2},
        {"ten and a half frames, grid", 10 * period + period / 2, false, 12, 11 * period},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCurves();
        AddKey(curves[0], QelTime(0), 0.0f);
        AddKey(curves[0], QelTime(c.keyTicks), 3.0f);
        QelAnimCurveFilterMatrixConverter filter;
        filter.SetPeriod(QelTime(period));
        filter.SetConversionSwitches(true, c.endAtStop);
        QelMatrixConverterValues values;
        ASSERT_TRUE(filter.ApplyToCurves(curves, values));
        for (int k = 0; k < 9; ++k) {
            ASSERT_EQ(curves[k]->KeyGetCount(), c.expectedKeys) << "curve " << k;
            EXPECT_EQ(curves[k]->KeyGetTime(c.expectedKeys - 1).Get(), c.expectedLast);
        }
        // Identity sets: the sampled values are the source curve's values.
        if (c.expectedKeys > 2) {
            EXPECT_NEAR(curves[0]->KeyGetValue(1), 3.0 * double(period) / double(c.keyTicks), 1e-5);
        }
        EXPECT_NEAR(curves[6]->KeyGetValue(0), 1.0, 1e-6); // an unkeyed curve is sampled at its default
    }
}

TEST_F(MatrixConverterCurvesTest, UserTangentsGetFiniteDifferenceSlopes)
{
    MakeCurves();
    const int64_t period = Frame30(1).Get();
    AddKey(curves[0], QelTime(0), 0.0f, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentUser);
    AddKey(curves[0], QelTime(3 * period), 0.9f, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentUser);
    curves[0]->KeySetRightSlope(0, 9.0f);
    curves[0]->KeySetLeftSlope(1, 0.0f);
    AddKey(curves[1], QelTime(0), 1.0f, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentAuto);
    AddKey(curves[1], QelTime(3 * period), 2.0f, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentAuto);

    QelAnimCurveFilterMatrixConverter filter;
    filter.SetPeriod(QelTime(period));
    QelMatrixConverterValues values;
    ASSERT_TRUE(filter.ApplyToCurves(curves, values));
    ASSERT_EQ(curves[0]->KeyGetCount(), 4);
    const double periodSeconds = QelTime(period).GetSeconds();
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(curves[0]->KeyGetTangentMode(i), ZFCurveKeyFlag::kTangentUser);
        const double step = double(curves[0]->KeyGetValue(i)) - double(curves[0]->KeyGetValue(i - 1));
        const double slope = step / periodSeconds;
        EXPECT_NEAR(curves[0]->KeyGetRightSlope(i - 1), slope, 1e-3);
        EXPECT_NEAR(curves[0]->KeyGetLeftSlope(i), slope, 1e-3);
    }
    // Auto keys keep their computed tangents.
    EXPECT_EQ(curves[1]->KeyGetTangentMode(1), ZFCurveKeyFlag::kTangentAuto);
    // The statics come from the first sample.
    EXPECT_XYZ_NEAR(values.translation, 0, 1, 0);
}

TEST_F(MatrixConverterCurvesTest, RefusalsLeaveTheCurvesAlone)
{
    struct Case {
        const char* name;
        int64_t period;
        int64_t lastKeySeconds;
        const char* message;
    };
    const Case cases[] = {
        {"zero period", 0, 1, "Bad period"},
        {"negative period", -100, 1, "Bad period"},
        // A one-tick period over 1e8 s would need more keys than a curve can hold.
        {"too many samples", 1, 50000000, "Too many samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCurves();
        AddKey(curves[0], QelTime(-c.lastKeySeconds * QelTime::kTicksPerSecond), 1.0f);
        AddKey(curves[0], QelTime(c.lastKeySeconds * QelTime::kTicksPerSecond), 2.0f);
        QelAnimCurveFilterMatrixConverter filter;
        filter.SetMatrix(11, TranslationMatrix(V(1, 0, 0)));
        filter.SetPeriod(QelTime(c.period));
        QelMatrixConverterValues values;
        values.translation = V(7, 7, 7);
        QelStatus status;
        EXPECT_FALSE(filter.ApplyToCurves(curves, values, &status));
        EXPECT_EQ(status.GetCode(), kQelStatusFailure);
        EXPECT_STREQ(status.GetErrorString(), c.message);
        EXPECT_EQ(curves[0]->KeyGetCount(), 2);
        EXPECT_EQ(curves[1]->KeyGetCount(), 0);
        EXPECT_XYZ_NEAR(values.translation, 7, 7, 7);
    }
}

// The three transform curve nodes of the fixture's node in the base layer.
class MatrixConverterNodesTest : public MatrixConverterCurvesTest {
protected:
    void MakeNodes()
    {
        nodes[0] = node->LclTranslation.CreateCurveNode(base);
        nodes[1] = node->LclRotation.CreateCurveNode(base);
        nodes[2] = node->LclScaling.CreateCurveNode(base);
        for (QelAnimCurveNode* n : nodes) ASSERT_NE(n, nullptr);
        ASSERT_EQ(nodes[0]->GetChannelsCount(), 3);
    }
    // A linear curve on the channel from 0 at time 0 to the value at 1 s.
    void Ramp(int n, int channel, float to)
    {
        QelAnimCurve* curve = nodes[n]->CreateCurve(nodes[n]->GetName(), channel);
        ASSERT_NE(curve, nullptr);
        AddKey(curve, QelTime(0), 0.0f);
        AddKey(curve, Sec(1.0), to);
    }
    int CurveCount() const
    {
        int count = 0;
        for (QelAnimCurveNode* n : nodes)
            for (int c = 0; c < 3; ++c) count += n->GetCurveCount(c);
        return count;
    }
    static float At(QelAnimCurveNode* n, int channel, QelTime time)
    {
        QelAnimCurve* curve = n->GetCurve(channel);
        return curve ? curve->Evaluate(time) : float(n->GetChannel(channel).Get<double>());
    }

    QelAnimCurveNode* nodes[3] = {};
};

TEST_F(MatrixConverterNodesTest, SameSetupsConvertNothingButStillFilterAndClean)
{
    MakeNodes();
    Ramp(1, 2, 90.0f);
    QelAnimCurveFilterMatrixConverter filter;
    filter.SetPeriod(Frame30(1));
    QelStatus status;
    EXPECT_FALSE(filter.ApplyToCurveNodes(nodes, &status));
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    EXPECT_STREQ(status.GetErrorString(), "No key were changed by filter");
    // The curves made for the eight bare channels held no key and are gone again; the rotation
    // ramp was resampled at the period.
    EXPECT_EQ(CurveCount(), 1);
    QelAnimCurve* ramp = nodes[1]->GetCurve(2);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->KeyGetCount(), 31);
    EXPECT_NEAR(ramp->Evaluate(Frame30(15)), 45.0, 1e-3);
}

TEST_F(MatrixConverterNodesTest, RotationPivotMovesTheTranslation)
{
    MakeNodes();
    Ramp(1, 2, 90.0f);
    QelAnimCurveFilterMatrixConverter filter;
    filter.SetPeriod(Frame30(1));
    filter.SetMatrix(11, TranslationMatrix(V(1, 0, 0)));
    filter.SetLimitReport(false);
    QelStatus status;
    ASSERT_TRUE(filter.ApplyToCurveNodes(nodes, &status));
    EXPECT_TRUE(filter.GetLimitReport());

    // Translation = pivot - R(angle) pivot at every frame, up to the constant key reducer's band
    // of 0.009 (it drops the nearly flat keys at both ends); Z stayed 0, so its curve went.
    ASSERT_NE(nodes[0]->GetCurve(0), nullptr);
    ASSERT_NE(nodes[0]->GetCurve(1), nullptr);
    EXPECT_EQ(nodes[0]->GetCurve(2), nullptr);
    for (int frame : {0, 7, 15, 30}) {
        SCOPED_TRACE(frame);
        const QelTime t = Frame30(frame);
        const double angle = At(nodes[1], 2, t) * M_PI / 180.0;
        EXPECT_NEAR(At(nodes[0], 0, t), 1.0 - std::cos(angle), 0.009);
        EXPECT_NEAR(At(nodes[0], 1, t), -std::sin(angle), 0.009);
        EXPECT_NEAR(At(nodes[0], 2, t), 0.0, 1e-6);
    }
    EXPECT_NEAR(At(nodes[1], 2, Frame30(30)), 90.0, 1e-3);
    EXPECT_NEAR(At(nodes[0], 1, Frame30(30)), -1.0, 0.009);
    EXPECT_NEAR(At(nodes[0], 0, Frame30(15)), 1.0 - std::cos(M_PI / 4), 1e-5);
    // Scaling stays 1 and needs no curve.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(nodes[2]->GetCurve(c), nullptr);
    EXPECT_NEAR(nodes[2]->GetChannel(0).Get<double>(), 1.0, 1e-9);
}

TEST_F(MatrixConverterNodesTest, DestinationOrderRewritesTheAngles)
{
    MakeNodes();
    Ramp(1, 0, 30.0f);
    Ramp(1, 1, 40.0f);
    Ramp(1, 2, 50.0f);
    QelAnimCurveFilterMatrixConverter filter;
    filter.SetPeriod(Frame30(1));
    filter.SetDestinationRotationOrder(5);
    ASSERT_TRUE(filter.ApplyToCurveNodes(nodes));
    for (int frame : {0, 10, 21, 30}) {
        SCOPED_TRACE(frame);
        const QelTime t = Frame30(frame);
        const double f = double(frame) / 30.0;
        const QelVector4 converted(At(nodes[1], 0, t), At(nodes[1], 1, t), At(nodes[1], 2, t), 0);
        ExpectMatrixNear(RotationMatrix(converted, 5), RotationMatrix(V(30 * f, 40 * f, 50 * f), 0), 1e-5);
    }
    // The angles really are different numbers in ZYX.
    EXPECT_GT(std::fabs(At(nodes[1], 0, Frame30(30)) - 30.0), 1.0);
}

TEST_F(MatrixConverterNodesTest, NodesWithoutThreeChannelsAreRefusedWithoutNewCurves)
{
    MakeNodes();
    QelAnimCurveNode* plain = MakeTestCurveNode(manager, scene, base, node->Visibility, {1.0});
    ASSERT_NE(plain, nullptr);
    QelAnimCurveNode* wrong[3] = {nodes[0], plain, nodes[2]};
    QelAnimCurveFilterMatrixConverter filter;
    filter.SetPeriod(Frame30(1));
    filter.SetOrderChange(true);
    QelStatus status;
    EXPECT_FALSE(filter.ApplyToCurveNodes(wrong, &status));
    EXPECT_STREQ(status.GetErrorString(), "Not enough curves provided");
    EXPECT_EQ(CurveCount(), 0);

    // A conversion that fails (no period) keeps its failure and still removes the curves it made.
    Ramp(1, 2, 90.0f);
    filter.SetPeriod(QelTime(0));
    EXPECT_FALSE(filter.ApplyToCurveNodes(nodes, &status));
    EXPECT_STREQ(status.GetErrorString(), "Bad period");
    EXPECT_EQ(CurveCount(), 1);
    EXPECT_EQ(nodes[1]->GetCurve(2)->KeyGetCount(), 2);
}

} // namespace
