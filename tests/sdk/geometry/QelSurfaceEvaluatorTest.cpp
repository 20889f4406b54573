// Surface evaluation: sample counts by basis and knots, grid points and normals against the basis
// formulas, the mapping's weights (times the control-point weights for NURBS), closed grids,
// collapsed borders and the surfaces that cannot be sampled.
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelNurbsBasis.h"
#include "sdk/geometry/QelNurbsEvaluator.h"
#include "sdk/geometry/QelSurfaceEvaluator.h"
#include "sdk/rigging/QelWeightedMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct EvaluatorDeleter {
    void operator()(QelSurfaceEvaluator* evaluator) const { QelSurfaceEvaluator::Destroy(evaluator); }
};
using Evaluator = std::unique_ptr<QelSurfaceEvaluator, EvaluatorDeleter>;

// P(i, j) = (i, j, f(i, j), 1).
template <typename F> std::vector<QelVector4> Grid(int nU, int nV, F f)
{
    std::vector<QelVector4> points;
    for (int j = 0; j < nV; ++j)
        for (int i = 0; i < nU; ++i) points.emplace_back(i, j, f(i, j), 1.0);
    return points;
}

struct Output {
    std::vector<QelVector4> points, normals;
};

Output Sample(QelSurfaceEvaluator* evaluator, QelWeightedMapping* mapping = nullptr)
{
    Output out;
    const int count = evaluator->GetUSampleCount() * evaluator->GetVSampleCount();
    out.points.assign(count, QelVector4(0, 0, 0, 1));
    out.normals.assign(count, QelVector4(0, 0, 0, 1));
    evaluator->SetPositionBuffer(out.points.data());
    evaluator->SetNormalBuffer(out.normals.data());
    evaluator->Evaluate(mapping);
    return out;
}

void ExpectParallel(const QelVector4& a, const QelVector4& b)
{
    const QelVector4 cross = a.CrossProduct(b);
    EXPECT_NEAR(cross.Length(), 0.0, 1e-9 * a.Length() * b.Length()) << a.x << "," << a.y << "," << a.z;
    EXPECT_GT(a.DotProduct(b), 0);
}

} // namespace

TEST(QelSurfaceEvaluator, PatchSampleCountsFollowTheBasis)
{
    const struct {
        int type, count, step, closed, expected;
    } cases[] = {
        {3, 4, 4, 0, 5},   // B-spline, one span and the end
        {3, 6, 4, 1, 24},  // closed: n spans
        {0, 7, 2, 0, 13},  // Bezier: q = 1, two spans of 6
        {0, 4, 3, 0, 10},  // one Bezier span of 9 samples and the end
        {1, 5, 2, 0, 9},   // quadratic Bezier: q = 1, two spans of 4
        {4, 3, 5, 0, 11},  // linear: two spans
        {2, 5, 1, 0, 3},   // Cardinal: two spans
        {3, 3, 4, 0, 0},   // fewer points than the basis
        {3, 4, 0, 0, 0},   // no step
    };
    for (const auto& c : cases) {
        Evaluator e(QelSurfaceEvaluator::CreateForPatch(c.type, 3));
        e->SetUClosed(c.closed);
        e->SetUStep(c.step);
        e->SetVStep(1);
        const std::vector<QelVector4> points(size_t(c.count) * 4);
        e->SetControlPoints(points.data(), c.count, 4);
        EXPECT_EQ(e->GetUSampleCount(), c.expected) << c.type << " " << c.count << " " << c.step;
        EXPECT_EQ(e->GetVSampleCount(), c.expected ? 2 : 0);
    }
    // An unknown type leaves a fresh evaluator without basis.
    Evaluator none(QelSurfaceEvaluator::CreateForPatch(9, 3));
    const std::vector<QelVector4> points(16);
    none->SetControlPoints(points.data(), 4, 4);
    EXPECT_EQ(none->GetUSampleCount(), 0);
    // A grid past the limit is refused in both directions.
    Evaluator huge(QelSurfaceEvaluator::CreateForPatch(3, 3));
    huge->SetUStep(1 << 12);
    huge->SetVStep(1 << 12);
    huge->SetControlPoints(points.data(), 4, 4);
    EXPECT_EQ(huge->GetUSampleCount(), 0);
    EXPECT_EQ(huge->GetVSampleCount(), 0);
}

TEST(QelSurfaceEvaluator, BSplinePointsNormalsAndWeights)
{
    // z = x y over a 4 x 4 B-spline patch: the basis at t = 0, 1/2, 1 is (1/6, 2/3, 1/6, 0),
    // (1/48, 23/48, 23/48, 1/48), (0, 1/6, 2/3, 1/6).
    const std::vector<QelVector4> points = Grid(4, 4, [](int i, int j) { return double(i * j); });
    Evaluator e(QelSurfaceEvaluator::CreateForPatch(3, 3));
    e->SetControlPoints(points.data(), 4, 4);
    ASSERT_EQ(e->GetUSampleCount(), 5);
    ASSERT_EQ(e->GetVSampleCount(), 5);
    QelWeightedMapping mapping(16, 25);
    const Output out = Sample(e.get(), &mapping);
    const struct {
        int c, r;
        QelVector4 point;
    } samples[] = {{0, 0, {1, 1, 1, 1}}, {2, 2, {1.5, 1.5, 2.25, 1}}, {4, 4, {2, 2, 4, 1}}, {4, 0, {2, 1, 2, 1}}};
    for (const auto& s : samples) {
        const QelVector4& p = out.points[s.r * 5 + s.c];
        EXPECT_NEAR(p.x, s.point.x, 1e-12);
        EXPECT_NEAR(p.y, s.point.y, 1e-12);
        EXPECT_NEAR(p.z, s.point.z, 1e-12);
        EXPECT_EQ(p.w, 1.0); // only x, y and z are written
        // dV x dU is along (y, x, -1) for z = x y.
        ExpectParallel(out.normals[s.r * 5 + s.c], QelVector4(p.y, p.x, -1, 0));
    }
    // Every sample's weights add up to one and name the points of its window.
    for (int k = 0; k < 25; ++k) {
        EXPECT_NEAR(mapping.GetRelationSum(QelWeightedMapping::kDestination, k, false), 1.0, 1e-12) << k;
        EXPECT_LE(mapping.GetRelationCount(QelWeightedMapping::kDestination, k), 16);
    }
}

TEST(QelSurfaceEvaluator, BezierInterpolatesItsCornersAndClosedGridsWrap)
{
    const std::vector<QelVector4> points = Grid(4, 4, [](int i, int j) { return double(i + 2 * j); });
    Evaluator bezier(QelSurfaceEvaluator::CreateForPatch(0, 0));
    bezier->SetControlPoints(points.data(), 4, 4);
    ASSERT_EQ(bezier->GetUSampleCount(), 13);
    const Output out = Sample(bezier.get());
    EXPECT_NEAR(out.points[0].z, 0.0, 1e-12);
    EXPECT_NEAR(out.points[13 * 13 - 1].z, 9.0, 1e-12);
    EXPECT_NEAR(out.points[12].x, 3.0, 1e-12);

    // A closed B-spline direction of 6 points: 24 samples, the window running round to the start;
    // a circle of control points gives points at one radius.
    std::vector<QelVector4> ring;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i) ring.emplace_back(std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), j, 1);
    Evaluator closed(QelSurfaceEvaluator::CreateForPatch(3, 3));
    closed->SetUClosed(1);
    closed->SetControlPoints(ring.data(), 6, 4);
    ASSERT_EQ(closed->GetUSampleCount(), 24);
    QelWeightedMapping mapping(24, 24 * 5);
    const Output round = Sample(closed.get(), &mapping);
    for (int c = 0; c < 24; ++c) {
        const double radius = std::hypot(round.points[c].x, round.points[c].y);
        EXPECT_NEAR(radius, std::hypot(round.points[0].x, round.points[0].y), 0.05) << c;
    }
    // The last column's window holds the first points again.
    bool wraps = false;
    for (int k = 0; k < mapping.GetRelationCount(QelWeightedMapping::kDestination, 23); ++k)
        wraps = wraps || mapping.GetRelation(QelWeightedMapping::kDestination, 23, k)->mIndex % 6 == 0;
    EXPECT_TRUE(wraps);
}

TEST(QelNurbsEvaluator, SampleCountsFollowTheKnots)
{
    const std::vector<QelVector4> points(36);
    const struct {
        std::vector<double> knots;
        int count, order, step, closed, expected;
    } cases[] = {
        {{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 4, 4, 0, 13},
        {{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 6, 4, 4, 0, 9}, // the repeated knot leaves an empty interval
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6, 4, 2, 1, 12}, // periodic: 6 spans
        {{0, 0, 1, 2, 3, 4, 5, 5}, 6, 2, 1, 0, 6},
        {{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, 5, 4, 0, 0}, // orders above 4 are not sampled
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 6, 4, 4, 0, 0}, // no span
    };
    for (const auto& c : cases) {
        Evaluator e(QelNurbsEvaluator::Create(c.order, 2));
        e->SetUClosed(c.closed);
        e->SetUStep(c.step);
        e->SetVStep(1);
        const double vKnots[] = {0, 0, 1, 1};
        e->SetControlPoints(points.data(), c.count, 2);
        e->SetArray(1, c.knots.data(), int(c.knots.size()));
        e->SetArray(2, vKnots, 4);
        EXPECT_EQ(e->GetUSampleCount(), c.expected) << c.knots.size() << " " << c.order;
    }
    // A closed form reads its knots as n + 2 x order - 1 but never past the vector.
    Evaluator closed(QelNurbsEvaluator::Create(4, 2));
    closed->SetUClosed(1);
    closed->SetControlPoints(points.data(), 6, 2);
    const double shortKnots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // n + order + 1
    const double vKnots[] = {0, 0, 1, 1};
    closed->SetArray(1, shortKnots, 11);
    closed->SetArray(2, vKnots, 4);
    EXPECT_EQ(closed->GetUSampleCount(), 4 * 4);
}

TEST(QelNurbsEvaluator, PointsAreTheRationalBasisSumsAndTheMappingCarriesTheWeights)
{
    const std::vector<double> knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    const std::vector<QelVector4> points = Grid(6, 6, [](int i, int j) { return std::sin(i + 0.5 * j); });
    for (double heavy : {1.0, 2.0}) {
        std::vector<double> weights(36, 1.0);
        weights[14] = heavy;
        Evaluator e(QelNurbsEvaluator::Create(4, 4));
        e->SetUStep(2);
        e->SetVStep(2);
        e->SetControlPoints(points.data(), 6, 6);
        e->SetArray(1, knots.data(), 10);
        e->SetArray(2, knots.data(), 10);
        e->SetArray(0, weights.data(), 36);
        ASSERT_EQ(e->GetUSampleCount(), 7);
        QelWeightedMapping mapping(36, 49);
        const Output out = Sample(e.get(), &mapping);
        // Sample (c, r) sits at t = span start + l x length / (step + 1e-8).
        auto parameter = [](int s) {
            const int span = s < 6 ? s / 2 : 2, l = s < 6 ? s % 2 : 2;
            return span + l / (2 + 1e-8);
        };
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) {
                const double u = parameter(c), v = parameter(r);
                QelVector4 sum;
                double w = 0;
                for (int j = 0; j < 6; ++j)
                    for (int i = 0; i < 6; ++i) {
                        const double b = QelNurbsBasis(u, i, 4, knots.data(), 10) * QelNurbsBasis(v, j, 4, knots.data(), 10) *
                                         weights[j * 6 + i];
                        sum += QelVector4(b * points[j * 6 + i].x, b * points[j * 6 + i].y, b * points[j * 6 + i].z, 0);
                        w += b;
                    }
                const QelVector4& p = out.points[r * 7 + c];
                EXPECT_NEAR(p.x, sum.x / w, 1e-9) << c << "," << r;
                EXPECT_NEAR(p.z, sum.z / w, 1e-9) << c << "," << r;
                // The mapping holds the basis product times the weight, not divided by W.
                const int at = mapping.GetRelationIndex(QelWeightedMapping::kDestination, r * 7 + c, 14);
                const double b14 = QelNurbsBasis(u, 2, 4, knots.data(), 10) * QelNurbsBasis(v, 2, 4, knots.data(), 10);
                if (b14 != 0) {
                    ASSERT_GE(at, 0);
                    EXPECT_NEAR(mapping.GetRelation(QelWeightedMapping::kDestination, r * 7 + c, at)->mWeight, b14 * heavy,
                                1e-12);
                }
            }
    }
}

TEST(QelNurbsEvaluator, ZeroWeightsAndCollapsedBordersGiveFiniteValues)
{
    // A cone-like surface whose first row is one point, weights all zero on one corner patch.
    std::vector<QelVector4> points;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) points.emplace_back(j == 0 ? 0 : i, j == 0 ? 0 : j, j, 1);
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<double> weights(16, 1.0);
    for (int i : {0, 1, 4, 5}) weights[i] = 0.0;
    Evaluator e(QelNurbsEvaluator::Create(4, 4));
    e->SetControlPoints(points.data(), 4, 4);
    e->SetArray(1, knots.data(), 8);
    e->SetArray(2, knots.data(), 8);
    e->SetArray(0, weights.data(), 16);
    EXPECT_TRUE(e->IsVStartCollapsed());
    EXPECT_FALSE(e->IsUStartCollapsed());
    const Output out = Sample(e.get());
    for (size_t k = 0; k < out.points.size(); ++k) {
        EXPECT_TRUE(std::isfinite(out.points[k].x) && std::isfinite(out.points[k].y) && std::isfinite(out.points[k].z)) << k;
        EXPECT_TRUE(std::isfinite(out.normals[k].x) && std::isfinite(out.normals[k].z)) << k;
    }
    // The collapsed row shares one repaired normal.
    for (int c = 1; c < 5; ++c) {
        EXPECT_DOUBLE_EQ(out.normals[c].x, out.normals[0].x);
        EXPECT_DOUBLE_EQ(out.normals[c].z, out.normals[0].z);
    }

    // Points that are not numbers come out as zeros rather than spreading.
    std::vector<QelVector4> broken = points;
    broken[5].x = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> ones(16, 1.0);
    e->SetArray(0, ones.data(), 16);
    e->SetControlPoints(broken.data(), 4, 4);
    const Output cleaned = Sample(e.get());
    for (const QelVector4& p : cleaned.points) EXPECT_TRUE(std::isfinite(p.x));
}
