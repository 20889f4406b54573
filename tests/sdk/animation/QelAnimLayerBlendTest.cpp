#include "sdk/animation/QelAnimLayerBlend.h"

#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Triple {
    double v[3];
};

// The rotation of Euler angles in an order (the blend's own reading: stored positions as the order's
// first, second and third angle).
QelAffineMatrix Rotation(const double* angles, int order)
{
    QelAffineMatrix m;
    m.SetEulerWithOrder(QelVector4(angles[0], angles[1], angles[2], 0.0), order);
    return m;
}

void ExpectSameRotation(const double* actual, const double* expected, int order)
{
    EXPECT_EQ(Rotation(actual, order), Rotation(expected, order))
        << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") vs (" << expected[0] << ", "
        << expected[1] << ", " << expected[2] << ")";
}

} // namespace

TEST(QelAnimLayerBlend, TranslationModesAtHalfWeight)
{
    const double layer[3] = {2, 4, 6};
    const struct {
        int mode;
        Triple expected;
    } cases[] = {
        {kQelBlendAdditive, {{2, 3, 4}}},
        {kQelBlendOverride, {{1, 2, 3}}},
        {kQelBlendOverridePassthrough, {{1.5, 2.5, 3.5}}},
        {7, {{1, 1, 1}}},
    };
    for (const auto& c : cases) {
        double v[3] = {1, 1, 1};
        QelAnimEvalClassic::BlendTranslation(v, 3, layer, 3, 0.5, c.mode);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(v[i], c.expected.v[i]) << "mode " << c.mode << " channel " << i;
    }
}

TEST(QelAnimLayerBlend, OnlyTheSharedChannelsChange)
{
    // A one-channel layer node folded into three running values changes only the first.
    const double layer[1] = {5};
    double v[3] = {1, 1, 1};
    QelAnimEvalClassic::BlendTranslation(v, 3, layer, 1, 1.0, kQelBlendOverride);
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(v[2], 1);
    // More layer values than running ones: nothing is written past the running values.
    const double wide[4] = {9, 9, 9, 9};
    double two[3] = {0, 0, -1};
    QelAnimEvalClassic::BlendScaling(two, 2, wide, 4, 1.0, kQelBlendOverride, kQelScaleAdditive);
    EXPECT_EQ(two[2], -1);
}

TEST(QelAnimLayerBlend, ScalingMultipliesMagnitudesOrAdds)
{
    const double three[3] = {3, 3, 3};
    const struct {
        int mode, accumulation;
        double w;
        Triple running, expected;
    } cases[] = {
        {kQelBlendAdditive, kQelScaleMultiply, 1.0, {{2, 2, 2}}, {{6, 6, 6}}},
        {kQelBlendAdditive, kQelScaleMultiply, 0.5, {{2, 2, 2}}, {{2 * std::sqrt(3.0), 2 * std::sqrt(3.0), 2 * std::sqrt(3.0)}}},
        {kQelBlendOverride, kQelScaleMultiply, 0.5, {{2, 2, 2}}, {{std::sqrt(3.0), std::sqrt(3.0), std::sqrt(3.0)}}},
        {kQelBlendOverridePassthrough, kQelScaleMultiply, 0.5, {{12, 12, 12}}, {{6, 6, 6}}},
        {kQelBlendAdditive, kQelScaleAdditive, 0.5, {{2, 2, 2}}, {{3.5, 3.5, 3.5}}},
        {kQelBlendOverride, kQelScaleAdditive, 0.5, {{2, 2, 2}}, {{1.5, 1.5, 1.5}}},
        {kQelBlendOverridePassthrough, kQelScaleAdditive, 0.5, {{2, 2, 2}}, {{2.5, 2.5, 2.5}}},
        {kQelBlendAdditive, 2, 1.0, {{2, 2, 2}}, {{2, 2, 2}}},
        {5, kQelScaleMultiply, 1.0, {{2, 2, 2}}, {{2, 2, 2}}},
    };
    for (const auto& c : cases) {
        Triple v = c.running;
        QelAnimEvalClassic::BlendScaling(v.v, 3, three, 3, c.w, c.mode, c.accumulation);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v.v[i], c.expected.v[i], 1e-12) << "mode " << c.mode << " accumulation " << c.accumulation;
        }
    }
}

TEST(QelAnimLayerBlend, MultiplicativeScalingDropsSigns)
{
    const double one[3] = {1, 1, 1};
    double v[3] = {-2, 2, 2};
    QelAnimEvalClassic::BlendScaling(v, 3, one, 3, 1.0, kQelBlendAdditive, kQelScaleMultiply);
    EXPECT_EQ(v[0], 2);
    const double negative[3] = {-4, 4, 4};
    double w[3] = {1, 1, 1};
    QelAnimEvalClassic::BlendScaling(w, 3, negative, 3, 0.5, kQelBlendOverride, kQelScaleMultiply);
    EXPECT_DOUBLE_EQ(w[0], 2);
}

TEST(QelAnimLayerBlend, PowScalesTheAngle)
{
    for (double t : {0.0, 0.3, 1.0, 2.5}) {
        QelQuaternion identity;
        identity.Pow(t);
        EXPECT_EQ(identity, QelQuaternion()) << t;
    }
    QelQuaternion q(QelVector4(0, 0, 1, 0), 90.0);
    q.Pow(0.5);
    EXPECT_EQ(q, QelQuaternion(QelVector4(0, 0, 1, 0), 45.0));
    // w a hair above 1 (rounding) must not turn into NaN.
    QelQuaternion rounded(0, 0, 0, 1.0000000000000002);
    rounded.Pow(0.5);
    EXPECT_FALSE(std::isnan(rounded.w));
}

TEST(QelAnimLayerBlend, RotationByLayerComposesQuaternions)
{
    const double quarter[3] = {0, 0, 90};
    {
        double v[3] = {0, 0, 90};
        QelAnimEvalClassic::BlendRotation(v, 3, quarter, 3, 1.0, kQelBlendAdditive, kQelRotationByLayer, 0);
        const double half[3] = {0, 0, 180};
        ExpectSameRotation(v, half, 0);
    }
    {
        double v[3] = {30, 20, 10};
        QelAnimEvalClassic::BlendRotation(v, 3, quarter, 3, 0.5, kQelBlendOverride, kQelRotationByLayer, 0);
        EXPECT_NEAR(v[0], 0, 1e-9);
        EXPECT_NEAR(v[1], 0, 1e-9);
        EXPECT_NEAR(v[2], 45, 1e-9);
    }
    const double running[3] = {10, -20, 30};
    const double layer[3] = {-40, 15, 100};
    for (int order = 0; order < 6; ++order) {
        double v[3] = {running[0], running[1], running[2]};
        QelAnimEvalClassic::BlendRotation(v, 3, layer, 3, 0.0, kQelBlendOverridePassthrough, kQelRotationByLayer, order);
        ExpectSameRotation(v, running, order);
        double u[3] = {running[0], running[1], running[2]};
        QelAnimEvalClassic::BlendRotation(u, 3, layer, 3, 1.0, kQelBlendOverridePassthrough, kQelRotationByLayer, order);
        ExpectSameRotation(u, layer, order);
        // Additive at full weight is the product of the two rotations.
        double a[3] = {running[0], running[1], running[2]};
        QelAnimEvalClassic::BlendRotation(a, 3, layer, 3, 1.0, kQelBlendAdditive, kQelRotationByLayer, order);
        EXPECT_EQ(Rotation(a, order), Rotation(running, order) * Rotation(layer, order)) << "order " << order;
    }
}

TEST(QelAnimLayerBlend, PartialRotationTakesTheShortWay)
{
    // -170 degrees about Z at half weight is -85, not the long way round to +95.
    const double layer[3] = {0, 0, -170};
    double v[3] = {0, 0, 0};
    QelAnimEvalClassic::BlendRotation(v, 3, layer, 3, 0.5, kQelBlendOverride, kQelRotationByLayer, 0);
    EXPECT_NEAR(v[2], -85, 1e-9);
    double a[3] = {0, 0, 20};
    QelAnimEvalClassic::BlendRotation(a, 3, layer, 3, 0.5, kQelBlendAdditive, kQelRotationByLayer, 0);
    EXPECT_NEAR(a[2], -65, 1e-9);
    // Passthrough between 170 and -170 turns through 180.
    const double target[3] = {0, 0, -170};
    double p[3] = {0, 0, 170};
    QelAnimEvalClassic::BlendRotation(p, 3, target, 3, 0.5, kQelBlendOverridePassthrough, kQelRotationByLayer, 0);
    EXPECT_NEAR(std::fabs(p[2]), 180, 1e-9);
}

TEST(QelAnimLayerBlend, RotationByChannelIsPerAngle)
{
    const double layer[3] = {0, 0, 90};
    double v[3] = {0, 0, 90};
    QelAnimEvalClassic::BlendRotation(v, 3, layer, 3, 0.5, kQelBlendAdditive, kQelRotationByChannel, 0);
    EXPECT_EQ(v[2], 135);
}

TEST(QelAnimLayerBlend, UnknownModesAndAccumulations)
{
    const double layer[3] = {10, 20, 30};
    double byLayer[3] = {5, 6, 7};
    QelAnimEvalClassic::BlendRotation(byLayer, 3, layer, 3, 1.0, 3, kQelRotationByLayer, 0);
    EXPECT_EQ(byLayer[0], 0);
    EXPECT_EQ(byLayer[1], 0);
    EXPECT_EQ(byLayer[2], 0);
    double byChannel[3] = {5, 6, 7};
    QelAnimEvalClassic::BlendRotation(byChannel, 3, layer, 3, 1.0, 3, kQelRotationByChannel, 0);
    EXPECT_EQ(byChannel[0], 5);
    double other[3] = {5, 6, 7};
    QelAnimEvalClassic::BlendRotation(other, 3, layer, 3, 1.0, kQelBlendOverride, 2, 0);
    EXPECT_EQ(other[2], 7);
}

TEST(QelAnimLayerBlend, ShortRotationNodesReadMissingAnglesAsZero)
{
    // A one-channel layer node: its Y and Z read as 0, so override at full weight gives (40, 0, 0).
    const double layer[1] = {40};
    double v[3] = {1, 2, 3};
    QelAnimEvalClassic::BlendRotation(v, 3, layer, 1, 1.0, kQelBlendOverride, kQelRotationByLayer, 0);
    EXPECT_NEAR(v[0], 40, 1e-9);
    EXPECT_NEAR(v[1], 0, 1e-9);
    EXPECT_NEAR(v[2], 0, 1e-9);
}
