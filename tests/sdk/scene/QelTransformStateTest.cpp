#include "sdk/scene/QelTransformState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QelAffineMatrix Euler(double x, double y, double z)
{
    QelAffineMatrix m;
    m.SetEulerXYZ(QelVector4(x, y, z, 0));
    return m;
}

QelAffineMatrix Scaling(double x, double y, double z)
{
    QelAffineMatrix m;
    m.data[0] = x, m.data[5] = y, m.data[10] = z;
    return m;
}

QelVector4 Xyz(const QelVector4& v) { return QelVector4(v.x, v.y, v.z, 0); }

TEST(QelTransformState, VectorFlagsFollowEveryWrite)
{
    QelTransformState state;
    EXPECT_FALSE(state.HasRotationOffset() || state.HasRotationPivot() || state.HasScalingOffset() ||
                 state.HasScalingPivot() || state.HasPreRotation() || state.HasPostRotation());
    EXPECT_EQ(state.GetRotationOrder(), 0);
    EXPECT_TRUE(state.GetRotationState().GetPreRotationMatrix().IsIdentity(0));

    state.SetScalingPivot(QelVector4(0, 0, 2, 0));
    state.SetRotationOffset(QelVector4(0, 0, 0, 7)); // w alone does not count
    EXPECT_TRUE(state.HasScalingPivot());
    EXPECT_FALSE(state.HasRotationOffset());
    EXPECT_EQ(state.GetRotationOffset().w, 7);
    // Back to zero clears the bit, so evaluation skips the term again.
    state.SetScalingPivot(QelVector4(0, 0, 0, 1));
    EXPECT_FALSE(state.HasScalingPivot());
    state.SetRotationPivot(QelVector4(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0));
    EXPECT_TRUE(state.HasRotationPivot());

    state.SetPreRotation(QelVector4(0, 90, 0, 0));
    EXPECT_TRUE(state.HasPreRotation());
    EXPECT_EQ(state.GetRotationState().GetPreRotationMatrix(), Euler(0, 90, 0));
    state.SetPreRotation(QelVector4(0, 0, 0, 0));
    EXPECT_FALSE(state.HasPreRotation());
    EXPECT_TRUE(state.GetRotationState().GetPreRotationMatrix().IsIdentity(1e-12));
}

TEST(QelTransformState, PivotTermMatchesItsClosedFormForEveryFlagCombination)
{
    const QelVector4 ro(1, 2, 3, 0), rp(-2, 0.5, 4, 0), so(0.25, -1, 2, 0), sp(3, -2, 1, 0);
    const QelAffineMatrix r = Euler(10, -35, 70);
    const QelAffineMatrix s = Scaling(2, 0.5, 3);
    const QelVector4 zero(0, 0, 0, 0);
    for (int mask = 0; mask < 16; ++mask) {
        QelTransformState state;
        const QelVector4 o = (mask & 1) ? ro : zero, p = (mask & 2) ? rp : zero;
        const QelVector4 a = (mask & 4) ? so : zero, b = (mask & 8) ? sp : zero;
        state.SetRotationOffset(o);
        state.SetRotationPivot(p);
        state.SetScalingOffset(a);
        state.SetScalingPivot(b);
        // ro + rp + R (so + sp - S sp - rp)
        const QelVector4 inner = a + b - s.TransformPoint(b) - p;
        const QelVector4 expected = Xyz(o + p + r.TransformPoint(QelVector4(inner.x, inner.y, inner.z, 0)));
        QelVector4 term;
        state.ComputePivotTerm(term, r, s);
        EXPECT_EQ(Xyz(term), expected) << "mask " << mask;

        const QelVector4 t(5, 6, 7, 1);
        QelVector4 added, removed;
        state.AddPivotTerm(added, t, r, s);
        state.RemovePivotTerm(removed, t, r, s);
        EXPECT_EQ(added, t + QelVector4(term.x, term.y, term.z, 0)) << "mask " << mask;
        EXPECT_EQ(removed, t - QelVector4(term.x, term.y, term.z, 0)) << "mask " << mask;
    }
    // A scaling pivot (1, 0, 0) with scaling 2 along X and no rotation.
    QelTransformState state;
    state.SetScalingPivot(QelVector4(1, 0, 0, 0));
    QelVector4 term;
    state.ComputePivotTerm(term, QelAffineMatrix(), Scaling(2, 1, 1));
    EXPECT_EQ(Xyz(term), QelVector4(-1, 0, 0, 0));
}

TEST(QelTransformState, RotationSpaceTakesPartOnlyWhileActive)
{
    QelTransformState state;
    state.SetRotationOrder(4);
    state.SetPreRotation(QelVector4(0, 0, 30, 0));
    state.SetPostRotation(QelVector4(15, 0, 0, 0));
    const QelVector4 angles(10, 20, 30, 0);
    QelAffineMatrix ordered;
    QelRotationOrder(4).EulerToMatrix(ordered, angles);
    const QelAffineMatrix full = Euler(0, 0, 30) * ordered * Euler(15, 0, 0).Inverse();

    QelAffineMatrix m;
    // "RotationActive" off: order and pre/post rotation are ignored, forced or not.
    for (bool force : {false, true}) {
        state.RotationToMatrix(m, angles, force);
        EXPECT_EQ(m, Euler(10, 20, 30));
    }
    state.GetRotationLimits().SetActive(true);
    state.RotationToMatrix(m, angles, false);
    EXPECT_EQ(m, full);
    // Limit-only rotation space: only forced conversions use it.
    state.SetRotationSpaceForLimitOnly(true);
    state.RotationToMatrix(m, angles, false);
    EXPECT_EQ(m, Euler(10, 20, 30));
    state.RotationToMatrix(m, angles, true);
    EXPECT_EQ(m, full);

    // The way back is the exact inverse under the same test.
    QelVector4 back;
    state.MatrixToRotation(back, full, true);
    EXPECT_EQ(Xyz(back), angles);
    state.MatrixToRotation(back, Euler(10, 20, 30), false);
    EXPECT_EQ(Xyz(back), angles);
    state.GetRotationState().MatrixToRotation(back, full);
    EXPECT_EQ(Xyz(back), angles);
}

TEST(QelTransformState, GlobalScalingByInheritType)
{
    const QelAffineMatrix parent = Scaling(2, 3, 4) * Euler(0, 0, 0);
    QelAffineMatrix parentWithTranslation = parent;
    parentWithTranslation.data[12] = 9; // translations never enter the scale-shear
    const QelAffineMatrix local = Scaling(1, 2, 0.5);
    const QelAffineMatrix rotation = Euler(0, 0, 40);
    const QelVector4 parentLocal(2, 3, 4, 0);

    QelTransformState state;
    QelAffineMatrix rrSs, rSrs, rrs;
    state.ComposeGlobalScaling(rrSs, parentWithTranslation, local, rotation, parentLocal);
    EXPECT_EQ(rrSs, parent * local);
    state.SetInheritType(1);
    state.ComposeGlobalScaling(rSrs, parentWithTranslation, local, QelAffineMatrix(), parentLocal);
    EXPECT_EQ(rSrs, rrSs); // an identity rotation makes "RSrs" equal "RrSs"
    state.ComposeGlobalScaling(rSrs, parent, local, rotation, parentLocal);
    EXPECT_EQ(rSrs, rotation.Inverse() * parent * rotation * local);
    // "Rrs": the parent's own scaling is taken out again.
    state.SetInheritType(2);
    state.ComposeGlobalScaling(rrs, parent, local, rotation, parentLocal);
    EXPECT_EQ(rrs, local);
    // Unknown types leave the output alone.
    state.SetInheritType(7);
    QelAffineMatrix untouched = Scaling(5, 5, 5);
    state.ComposeGlobalScaling(untouched, parent, local, rotation, parentLocal);
    EXPECT_EQ(untouched, Scaling(5, 5, 5));
}

TEST(QelTransformState, GlobalMatrixIsTranslationRotationScaling)
{
    const QelVector4 t(1, 2, 3, 1);
    const QelAffineMatrix r = Euler(20, 30, 40);
    const QelAffineMatrix s = Scaling(2, 3, 4);
    QelAffineMatrix translation;
    translation.data[12] = 1, translation.data[13] = 2, translation.data[14] = 3;
    const QelAffineMatrix expected = translation * r * s;
    QelTransformState state;
    for (int type : {0, 1, 2}) {
        state.SetInheritType(type);
        QelAffineMatrix out;
        state.ComposeGlobalMatrix(out, t, r, s);
        EXPECT_EQ(out, expected) << "type " << type;
    }
    state.SetInheritType(-1);
    QelAffineMatrix out = s;
    state.ComposeGlobalMatrix(out, t, r, s);
    EXPECT_EQ(out, s);
}

} // namespace
