#include "sdk/core/QelAffineMatrix.h"
#include "sdk/geometry/QelBox.h"
#include "sdk/geometry/QelPlane3d.h"
#include "sdk/geometry/QelSegment.h"
#include "sdk/geometry/QelTransform3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

QelTransform3d Translation(double x, double y, double z)
{
    QelTransform3d t;
    t.Translate(x, y, z);
    return t;
}

// A general invertible transform with a mirror in it.
QelTransform3d Skewed()
{
    QelTransform3d t;
    t.Set({1, -2, 3}, {2, 0.5, 0}, {0.25, -3, 1}, {0, 1, -1.5});
    return t;
}

} // namespace

TEST(QelTransform3d, ConstructionAndAccess)
{
    QelTransform3d t;
    EXPECT_EQ(t.axisX, QelPoint3d(1, 0, 0));
    EXPECT_EQ(t.origin, QelPoint3d(0, 0, 0));
    t.SetScale(3);
    EXPECT_EQ(QelTransformPoint({1, 2, 3}, t), QelPoint3d(3, 6, 9));
    t.SetZero();
    EXPECT_EQ(t.axisY, QelPoint3d(0, 0, 0));

    QelPoint3d o, x, y, z;
    Skewed().Get(o, x, y, z);
    EXPECT_EQ(o, QelPoint3d(1, -2, 3));
    EXPECT_EQ(y, QelPoint3d(0.25, -3, 1));
    EXPECT_EQ(Skewed().GetOrigin(), o);

    const float f[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const QelTransform3d ft(f);
    EXPECT_EQ(ft.axisZ, QelPoint3d(7, 8, 9));
    EXPECT_EQ(ft.origin, QelPoint3d(10, 11, 12));

    // Filled from the SDK's affine matrix: the same point comes out of both.
    QelAffineMatrix m;
    m.SetTRS(QelVector4(1, 2, 3, 1), QelVector4(30, -45, 60, 0), QelVector4(2, 1, 0.5, 1));
    const QelTransform3d fromMatrix = QelTransform3d::FromMatrix(m.Buffer());
    const QelVector4 expected = m.TransformPoint(QelVector4(0.5, -1, 2, 1));
    EXPECT_TRUE(QelTransformPoint({0.5, -1, 2}, fromMatrix).IsEqual({expected.x, expected.y, expected.z}, 1e-12));

    t.SetOuterProduct({1, 2, 3}, {0, 1, 0});
    EXPECT_EQ(QelTransformVector({1, 1, 1}, t), QelPoint3d(0, 6, 0));
    t.SetCrossProduct({0, 0, 1});
    EXPECT_EQ(QelTransformVector({1, 0, 0}, t), QelPoint3d(1, 0, 0).Cross({0, 0, 1}));
}

TEST(QelTransform3d, CompositionOrder)
{
    QelTransform3d rotate;
    rotate.RotateZ(kPi / 2);
    QelTransform3d product;
    Translation(1, 0, 0).Multiply(product, rotate);
    EXPECT_TRUE(QelTransformPoint({1, 0, 0}, product).IsEqual({1, 1, 0}, 1e-15)) << "the rotation applies first";
    EXPECT_TRUE(QelCompose(rotate, Translation(1, 0, 0)).IsEqual(product, 0.0 + 1e-15));

    QelTransform3d pre = rotate;
    pre.PreMultiply(Translation(1, 0, 0));
    EXPECT_TRUE(pre.IsEqual(product, 1e-15));
    QelTransform3d post = Translation(1, 0, 0);
    post.PostMultiply(rotate);
    EXPECT_TRUE(post.IsEqual(product, 1e-15));

    // The output may be an operand.
    QelTransform3d self = Translation(1, 0, 0);
    self.Multiply(self, rotate);
    EXPECT_TRUE(self.IsEqual(product, 1e-15));

    const QelTransform3d sum = Skewed() + Skewed();
    EXPECT_EQ(sum, Skewed() * 2.0);
    EXPECT_EQ(2.0 * Skewed(), sum);
    EXPECT_EQ(sum - Skewed(), Skewed());
    QelTransform3d scaled = Skewed();
    scaled.QelMatrix3d::Scale(2, 1, 1);
    EXPECT_EQ(scaled.axisX, Skewed().axisX * 2.0);
    EXPECT_EQ(scaled.origin, Skewed().origin);
}

TEST(QelTransform3d, Rotations)
{
    QelTransform3d t;
    t.RotateZ(kPi / 2);
    EXPECT_TRUE(t.axisX.IsEqual({0, 1, 0}, 1e-15));
    EXPECT_TRUE(t.axisY.IsEqual({-1, 0, 0}, 1e-15));
    t.SetIdentity();
    t.RotateX(kPi / 2);
    EXPECT_TRUE(QelTransformPoint({0, 1, 0}, t).IsEqual({0, 0, 1}, 1e-15));
    t.SetIdentity();
    t.RotateY(kPi / 2);
    EXPECT_TRUE(QelTransformPoint({0, 0, 1}, t).IsEqual({1, 0, 0}, 1e-15));

    QelTransform3d a;
    a.RotateAxis(kPi / 2, QelGeomAxes[2]);
    QelTransform3d z;
    z.RotateZ(kPi / 2);
    EXPECT_TRUE(a.IsEqual(z, 1e-15));

    QelTransform3d about;
    about.RotateAboutLine(kPi, QelLine3d({1, 0, 0}, QelPoint3d(1, 0, 1)));
    EXPECT_TRUE(QelTransformPoint({0, 0, 5}, about).IsEqual({2, 0, 5}, 1e-14));

    QelTransform3d between;
    between.RotateBetween(QelUnitVector3d(1, 0, 0), QelUnitVector3d(0, 1, 1));
    EXPECT_TRUE(QelTransformVector({1, 0, 0}, between).IsEqual(QelUnitVector3d(0, 1, 1).ToPoint(), 1e-15));
    QelTransform3d same;
    same.RotateBetween(QelGeomAxes[0], QelGeomAxes[0]);
    EXPECT_EQ(same, QelTransform3d());
    // Opposite directions: a half turn about (0, -1, 0), the perpendicular of +z.
    QelTransform3d flip;
    flip.RotateBetween(QelGeomAxes[2], QelUnitVector3d(0, 0, -1));
    QelTransform3d expected;
    expected.RotateAxis(kPi, QelUnitVector3d(0, -1, 0));
    EXPECT_TRUE(flip.IsEqual(expected, 1e-15));
    EXPECT_TRUE(QelTransformVector({0, 0, 1}, flip).IsEqual({0, 0, -1}, 1e-15));
    EXPECT_TRUE(QelTransformVector({1, 0, 0}, flip).IsEqual({-1, 0, 0}, 1e-15));

    QelTransform3d mirror;
    mirror.Reflect(QelPlane3d({0, 0, 0}, QelPoint3d(0, 0, 1)));
    EXPECT_EQ(QelTransformPoint({1, 2, 3}, mirror), QelPoint3d(1, 2, -3));
    mirror.SetIdentity();
    mirror.Reflect(QelPlane3d({0, 0, 1}, QelPoint3d(0, 0, 1)));
    EXPECT_EQ(QelTransformPoint({1, 2, 3}, mirror), QelPoint3d(1, 2, -1));
    EXPECT_EQ(mirror.Determinant(), -1.0);
}

TEST(QelTransform3d, Inversion)
{
    for (const bool cofactors : {false, true}) {
        SCOPED_TRACE(cofactors ? "cofactors" : "Gauss-Jordan");
        QelTransform3d t = Skewed();
        ASSERT_TRUE(cofactors ? t.InvertByCofactors() : t.Invert());
        QelTransform3d product;
        Skewed().Multiply(product, t);
        EXPECT_TRUE(product.IsEqual(QelTransform3d(), 1e-14));

        // A zero axis makes the transform singular: both methods refuse and change nothing.
        QelTransform3d singular = Skewed();
        singular.axisY = {0, 0, 0};
        const QelTransform3d before = singular;
        EXPECT_FALSE(cofactors ? singular.InvertByCofactors() : singular.Invert());
        EXPECT_EQ(singular, before);
    }
    // Pivoting: a leading zero entry must not stop Gauss-Jordan.
    QelTransform3d swap;
    swap.Set({1, 2, 3}, {0, 1, 0}, {1, 0, 0}, {0, 0, 2});
    QelTransform3d inverse = swap.Inverse();
    EXPECT_TRUE(QelTransformPoint(QelTransformPoint({4, 5, 6}, swap), inverse).IsEqual({4, 5, 6}, 1e-14));
    QelMatrix3d rankTwo;
    rankTwo.axisY = {2, 0, 0};
    EXPECT_FALSE(rankTwo.IsInvertible());
    EXPECT_TRUE(swap.IsInvertible());

    QelTransform3d t = Skewed();
    t.Transpose();
    EXPECT_EQ(t.axisX, QelPoint3d(2, 0.25, 0));
    EXPECT_EQ(t.origin, QelPoint3d(0, 0, 0));
}

TEST(QelTransform3d, NormalsAndPlanes)
{
    QelTransform3d stretch;
    stretch.QelMatrix3d::Scale(1, 4, 1);
    // A plane tilted in x-y: its normal must stay perpendicular to the stretched plane.
    const QelPlane3d tilted({0, 0, 0}, QelPoint3d(1, 1, 0));
    const QelPlane3d out = QelTransformPlane(tilted, stretch);
    const QelPoint3d inPlane = QelTransformVector({1, -1, 0}, stretch);
    EXPECT_NEAR(out.normal.Dot(inPlane), 0.0, 1e-15);

    QelTransform3d uniform;
    uniform.SetScale(3);
    EXPECT_TRUE(QelTransformPlane(tilted, uniform).normal.ToPoint().IsEqual(tilted.normal.ToPoint(), 1e-15));

    // A singular transform: the normal goes through L itself and may come out invalid.
    QelTransform3d flatten;
    flatten.axisZ = {0, 0, 0};
    bool ok = true;
    QelTransform3d normalMatrix;
    flatten.NormalMatrix(normalMatrix, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(normalMatrix, flatten);
    EXPECT_FALSE(QelTransformPlane(QelPlane3d({0, 0, 0}, QelPoint3d(0, 0, 1)), flatten).normal.valid);
    EXPECT_TRUE(QelTransformPlane(QelPlane3d({0, 0, 0}, QelPoint3d(1, 0, 0)), flatten).normal.valid);

    QelTransform3d mirror;
    mirror.QelMatrix3d::Scale(1, 1, -1);
    QelTransform3d oriented;
    mirror.OrientedNormalMatrix(oriented, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(QelTransformVector({0, 0, 1}, oriented), QelPoint3d(0, 0, 1)) << "a mirror keeps the normal's side";
    mirror.NormalMatrix(oriented, ok);
    EXPECT_EQ(QelTransformVector({0, 0, 1}, oriented), QelPoint3d(0, 0, -1));
}

TEST(QelTransform3d, ApplyingToPrimitives)
{
    const QelTransform3d t = Skewed();
    QelPoint3d p(1, 2, 3);
    t.TransformPoint(p, p);
    EXPECT_EQ(p, QelPoint3d(1, 2, 3)) << "in place does nothing";
    QelPoint4d h(1, 2, 3, 2);
    const QelPoint4d th = QelTransformHomogeneous(h, t);
    EXPECT_EQ(th.w, 2.0);
    EXPECT_TRUE(QelPoint3d(th).IsEqual(QelTransformPoint({0.5, 1, 1.5}, t), 1e-14));

    const QelSegment3d s({1, 0, 0}, {2, 0, 0});
    const QelSegment3d ts = QelTransformSegment(s, t);
    EXPECT_TRUE(ts.End().IsEqual(QelTransformPoint({2, 0, 0}, t), 1e-14));

    const QelLine3d line = QelTransformLine(QelLine3d({0, 0, 0}, QelPoint3d(1, 0, 0)), t);
    EXPECT_TRUE(line.IsValid());
    EXPECT_NEAR(line.direction.ToPoint().Length(), 1.0, 1e-15);
    EXPECT_NEAR(line.Distance(QelTransformPoint({5, 0, 0}, t)), 0.0, 1e-13);

    const QelPlaneFrame3d frame({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false);
    const QelPlaneFrame3d tf = QelTransformPlaneFrame(frame, t);
    EXPECT_NEAR(tf.uAxis.Dot(tf.vAxis), 0.0, 1e-13);
    EXPECT_NEAR(tf.normal.Dot(tf.uAxis), 0.0, 1e-13);

    EXPECT_TRUE(QelTransformBox(QelBox3d(), t).IsEmpty());
    EXPECT_EQ(QelTransformBox(QelBox3d(), t), QelBox3d());
    QelTransform3d r;
    r.RotateZ(kPi / 4);
    const QelBox3d box = QelTransformBox(QelBox3d::FromCorners({-1, -1, 0}, {1, 1, 2}), r);
    EXPECT_NEAR(box.max.x, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(box.min.y, -std::sqrt(2.0), 1e-15);
    EXPECT_EQ(box.max.z, 2.0);
}
