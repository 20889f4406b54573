#include "QelGeometryTestSupport.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelNurbsCurve.h"

#include <climits>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

class NurbsCurveTest : public GeometryTest {
protected:
    QelNurbsCurve* NewCurve(const char* name = "Curve")
    {
        QelNurbsCurve* curve = QelNurbsCurve::Create(manager, name);
        EXPECT_NE(curve, nullptr);
        return curve;
    }

    // A curve of the order and form whose knot vector is exactly these knots.
    QelNurbsCurve* CurveWithKnots(int order, int form, std::initializer_list<double> knots)
    {
        QelNurbsCurve* curve = NewCurve();
        const int k = int(knots.size());
        const int count = form == kQelNurbsCurveClosed     ? k - order - 1
                          : form == kQelNurbsCurvePeriodic ? k - 2 * order + 1
                                                           : k - order;
        EXPECT_TRUE(curve->SetOrder(order));
        EXPECT_TRUE(curve->InitControlPoints(count, form));
        EXPECT_EQ(curve->GetKnotCount(), int(knots.size()));
        int i = 0;
        for (double knot : knots) curve->GetKnotVector()[i++] = knot;
        return curve;
    }
    QelNurbsCurve* OpenCurveWithKnots(int order, std::initializer_list<double> knots)
    {
        return CurveWithKnots(order, kQelNurbsCurveOpen, knots);
    }

    // Points (x, y) with weight 1, in order.
    void SetPoints(QelNurbsCurve* curve, std::initializer_list<std::pair<double, double>> points, double weight = 1.0)
    {
        int i = 0;
        for (const auto& p : points) curve->SetControlPointAt(QelVector4(p.first, p.second, 0.0, weight), i++);
    }
};

// ---- construction ----

TEST_F(NurbsCurveTest, NewCurveHasDefaultsAndNoKnots)
{
    QelNurbsCurve* curve = NewCurve();
    EXPECT_EQ(curve->GetOrder(), -1);
    EXPECT_EQ(curve->GetDimension(), 3);
    EXPECT_EQ(curve->GetStep(), 16);
    EXPECT_EQ(curve->GetForm(), kQelNurbsCurveOpen);
    EXPECT_EQ(curve->GetKnotVector(), nullptr);
    EXPECT_EQ(curve->GetSpanCount(), -1);
    EXPECT_FALSE(curve->IsRational());
    EXPECT_FALSE(curve->IsBezier());
    EXPECT_FALSE(curve->HasFullEndKnots());
    EXPECT_EQ(curve->GetAttributeType(), QelAttributeType::NurbsCurve);
    EXPECT_STREQ(curve->GetTypeName().Buffer(), "NurbsCurve");
    EXPECT_STREQ(QelNurbsCurve::ClassId.GetFileTypeName(false), "Geometry");
    EXPECT_TRUE(QelNurbsCurve::ClassId.Is(QelGeometry::ClassId));
    EXPECT_STREQ(curve->GetTypePrefix().Buffer(), "Geometry::");
}

TEST_F(NurbsCurveTest, ResetRestoresDefaultsAndDropsKnots)
{
    QelNurbsCurve* curve = NewCurve();
    curve->SetOrder(3);
    curve->SetDimension(2);
    curve->SetStep(4);
    ASSERT_TRUE(curve->InitControlPoints(5, kQelNurbsCurvePeriodic));
    curve->Reset();
    EXPECT_EQ(curve->GetOrder(), -1);
    EXPECT_EQ(curve->GetDimension(), 3);
    EXPECT_EQ(curve->GetStep(), 16);
    EXPECT_EQ(curve->GetForm(), kQelNurbsCurveOpen);
    EXPECT_EQ(curve->GetKnotVector(), nullptr);
}

// ---- knot and span counts ----

TEST_F(NurbsCurveTest, KnotAndSpanCountsFollowTheForm)
{
    struct Case {
        int form;
        int knots;
        int spans;
    };
    const Case cases[] = {
        {kQelNurbsCurveOpen, 11, 4},
        {kQelNurbsCurveClosed, 12, 5},
        {kQelNurbsCurvePeriodic, 14, 7},
        {7, 11, 4}, // unknown forms count as open
    };
    for (const Case& c : cases) {
        QelNurbsCurve* curve = NewCurve();
        ASSERT_TRUE(curve->SetOrder(4));
        ASSERT_TRUE(curve->InitControlPoints(7, c.form)) << c.form;
        EXPECT_EQ(curve->GetForm(), c.form);
        EXPECT_EQ(curve->GetControlPointsCount(), 7);
        EXPECT_EQ(curve->GetKnotCount(), c.knots) << c.form;
        EXPECT_EQ(curve->GetSpanCount(), c.spans) << c.form;
        ASSERT_NE(curve->GetKnotVector(), nullptr);
        // Every knot the count announces is there to be written.
        for (int i = 0; i < curve->GetKnotCount(); ++i) curve->GetKnotVector()[i] = i;
        EXPECT_EQ(curve->GetKnotVector()[c.knots - 1], c.knots - 1);
    }
}

// Readers set order, form and counts in whatever order their file has them; the knot vector must
// end up as long as the count says, first knots kept.
TEST_F(NurbsCurveTest, KnotVectorFollowsLaterOrderAndFormChanges)
{
    QelNurbsCurve* curve = NewCurve();
    ASSERT_TRUE(curve->InitControlPoints(7, kQelNurbsCurveOpen)); // order still unset: 6 knots
    ASSERT_EQ(curve->GetKnotCount(), 6);
    for (int i = 0; i < 6; ++i) curve->GetKnotVector()[i] = i + 1;

    ASSERT_TRUE(curve->SetOrder(4));
    ASSERT_EQ(curve->GetKnotCount(), 11);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(curve->GetKnotVector()[i], i + 1) << i;
    for (int i = 6; i < 11; ++i) EXPECT_EQ(curve->GetKnotVector()[i], 0.0) << i;

    ASSERT_TRUE(curve->SetForm(kQelNurbsCurvePeriodic));
    EXPECT_EQ(curve->GetKnotCount(), 14);
    EXPECT_EQ(curve->GetKnotVector()[13], 0.0);

    ASSERT_TRUE(curve->SetOrder(2));
    EXPECT_EQ(curve->GetKnotCount(), 10);
    EXPECT_EQ(curve->GetKnotVector()[5], 6.0);
    EXPECT_EQ(curve->GetSpanCount(), 7);

    // Without a knot vector the count is the rule's, and nothing is allocated.
    QelNurbsCurve* bare = NewCurve("Bare");
    ASSERT_TRUE(bare->SetOrder(3));
    ASSERT_TRUE(bare->SetForm(kQelNurbsCurveClosed));
    EXPECT_EQ(bare->GetKnotVector(), nullptr);
    EXPECT_EQ(bare->GetKnotCount(), 4);
}

TEST_F(NurbsCurveTest, HostileCountsAndOrdersAreRefused)
{
    QelNurbsCurve* curve = NewCurve();
    ASSERT_TRUE(curve->SetOrder(4));
    ASSERT_TRUE(curve->InitControlPoints(7, kQelNurbsCurveOpen));
    curve->GetKnotVector()[0] = 42.0;

    const int badOrders[] = {-2, INT_MIN, INT_MAX, QelNurbsCurve::kMaxKnots};
    for (int order : badOrders) EXPECT_FALSE(curve->SetOrder(order)) << order;
    EXPECT_FALSE(curve->InitControlPoints(-1, kQelNurbsCurveOpen));
    EXPECT_FALSE(curve->InitControlPoints(INT_MAX, kQelNurbsCurvePeriodic));
    EXPECT_FALSE(curve->InitControlPoints(QelGeometryBase::kMaxControlPoints + 1, kQelNurbsCurveOpen));

    // Refusals leave everything as it was.
    EXPECT_EQ(curve->GetOrder(), 4);
    EXPECT_EQ(curve->GetForm(), kQelNurbsCurveOpen);
    EXPECT_EQ(curve->GetControlPointsCount(), 7);
    EXPECT_EQ(curve->GetKnotCount(), 11);
    EXPECT_EQ(curve->GetKnotVector()[0], 42.0);

    // A large order is fine on its own, but not with a knot count past the limit.
    QelNurbsCurve* big = NewCurve("Big");
    ASSERT_TRUE(big->SetOrder(QelNurbsCurve::kMaxKnots / 2));
    EXPECT_FALSE(big->InitControlPoints(1000, kQelNurbsCurvePeriodic));
    EXPECT_EQ(big->GetControlPointsCount(), 0);
    EXPECT_EQ(big->GetKnotVector(), nullptr);
    EXPECT_TRUE(big->SetOrder(-1));
}

// ---- knot vector shapes ----

TEST_F(NurbsCurveTest, BezierAndFullEndKnotTests)
{
    struct Case {
        int order;
        std::initializer_list<double> knots;
        bool bezier;
        bool fullEnds;
    };
    const Case cases[] = {
        {4, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, true, true},
        {4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, false, true},
        {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, false},
        {4, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, false, false}, // groups misaligned, start not full
        {4, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3}, true, false},  // last knot differs; groups still pass
        {2, {0, 0, 1, 2, 2}, true, true},                     // degree 1: every interior knot is a group
        {1, {0, 1, 2}, false, true},                           // degree 0 is never Bezier
    };
    for (const Case& c : cases) {
        QelNurbsCurve* curve = OpenCurveWithKnots(c.order, c.knots);
        EXPECT_EQ(curve->IsBezier(), c.bezier) << "order " << c.order << ", " << c.knots.size() << " knots";
        EXPECT_EQ(curve->HasFullEndKnots(), c.fullEnds) << "order " << c.order << ", " << c.knots.size() << " knots";
    }
}

TEST_F(NurbsCurveTest, RationalWhenSomeWeightIsNotOne)
{
    QelNurbsCurve* curve = NewCurve();
    ASSERT_TRUE(curve->SetOrder(2));
    ASSERT_TRUE(curve->InitControlPoints(3, kQelNurbsCurveOpen));
    SetPoints(curve, {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_FALSE(curve->IsRational());
    curve->SetControlPointAt(QelVector4(1, 0, 0, 1.0 + 5e-7), 1);
    EXPECT_FALSE(curve->IsRational()) << "within 1e-6 of 1";
    curve->SetControlPointAt(QelVector4(1, 0, 0, 0.5), 1);
    EXPECT_TRUE(curve->IsRational());
}

// ---- evaluation ----

struct EvalCase {
    const char* what;
    int form;
    int order;
    std::initializer_list<double> knots;
    std::initializer_list<std::pair<double, double>> points;
    int perInterval;
    std::vector<std::pair<double, double>> expected;
};

TEST_F(NurbsCurveTest, EvaluatePointsWalksEachKnotInterval)
{
    const EvalCase cases[] = {
        {"line", kQelNurbsCurveOpen, 2, {0, 0, 1, 1}, {{0, 0}, {2, 4}}, 4,
         {{0, 0}, {0.5, 1}, {1, 2}, {1.5, 3}, {2, 4}}},
        {"two legs", kQelNurbsCurveOpen, 2, {0, 0, 1, 2, 2}, {{0, 0}, {2, 0}, {2, 2}}, 2,
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        {"quadratic Bezier", kQelNurbsCurveOpen, 3, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}}, 2,
         {{0, 0}, {1, 1}, {2, 0}}},
        {"cubic Bezier", kQelNurbsCurveOpen, 4, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {0, 3}, {3, 3}, {3, 0}}, 2,
         {{0, 0}, {1.5, 2.25}, {3, 0}}},
        {"negative parameters skipped", kQelNurbsCurveOpen, 2, {-1, -1, 1, 1}, {{0, 0}, {2, 0}}, 4,
         {{1, 0}, {1.5, 0}, {2, 0}}},
        {"no interval points", kQelNurbsCurveOpen, 2, {0, 0, 1, 1}, {{0, 0}, {2, 4}}, 0, {{2, 4}}},
        // A closed curve runs on from its last control point back to its first.
        {"closed triangle", kQelNurbsCurveClosed, 2, {0, 0, 1, 2, 3, 3}, {{0, 0}, {1, 0}, {0, 1}}, 2,
         {{0, 0}, {0.5, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {0, 0.5}, {0, 0}}},
    };
    for (const EvalCase& c : cases) {
        QelNurbsCurve* curve = CurveWithKnots(c.order, c.form, c.knots);
        SetPoints(curve, c.points);
        QelArray<QelVector4> points;
        points.Add(QelVector4(9, 9, 9, 1)); // appended after what is there
        const int count = curve->EvaluatePoints(points, c.perInterval);
        ASSERT_EQ(count, int(c.expected.size())) << c.what;
        ASSERT_EQ(points.GetCount(), count + 1) << c.what;
        EXPECT_EQ(points[0], QelVector4(9, 9, 9, 1));
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(points[i + 1].x, c.expected[i].first, 1e-9) << c.what << " point " << i;
            EXPECT_NEAR(points[i + 1].y, c.expected[i].second, 1e-9) << c.what << " point " << i;
            EXPECT_GE(points[i + 1].w, 0.0);
        }
    }
}

TEST_F(NurbsCurveTest, CurvesWithoutEvaluablePointsGiveNoLine)
{
    // Zero weights: every evaluated point has no position.
    QelNurbsCurve* weightless = OpenCurveWithKnots(2, {0, 0, 1, 1});
    SetPoints(weightless, {{0, 0}, {1, 1}}, 0.0);
    // Parameters all below 0.
    QelNurbsCurve* negative = OpenCurveWithKnots(2, {-3, -3, -1, -1});
    SetPoints(negative, {{0, 0}, {1, 1}});
    // No knots, no order.
    QelNurbsCurve* empty = NewCurve("Empty");
    QelNurbsCurve* unset = NewCurve("Unset");
    ASSERT_TRUE(unset->InitControlPoints(4, kQelNurbsCurveOpen));

    for (QelNurbsCurve* curve : {weightless, negative, empty, unset}) {
        QelArray<QelVector4> points;
        EXPECT_EQ(curve->EvaluatePoints(points, 8), 0) << curve->GetName();
        EXPECT_EQ(points.GetCount(), 0);
        EXPECT_EQ(curve->TessellateCurve(8), nullptr) << curve->GetName();
    }
}

// Orders, forms and counts a hostile file can combine: evaluation stays inside the knots and the
// points (the sanitizers watch) and reports what it appended.
TEST_F(NurbsCurveTest, EvaluationOfInconsistentCurvesStaysInBounds)
{
    struct Case {
        int count;
        int order;
        int form;
    };
    const Case cases[] = {
        {2, 10, kQelNurbsCurveOpen},   {2, 10, kQelNurbsCurvePeriodic}, {1, 1, kQelNurbsCurveClosed},
        {3, 0, kQelNurbsCurveOpen},    {5, 4, kQelNurbsCurvePeriodic},  {5, 4, kQelNurbsCurveClosed},
        {4, 4, 9},                     {1, 5, kQelNurbsCurveClosed},
    };
    for (const Case& c : cases) {
        QelNurbsCurve* curve = NewCurve();
        ASSERT_TRUE(curve->SetOrder(c.order));
        ASSERT_TRUE(curve->InitControlPoints(c.count, c.form));
        for (int i = 0; i < curve->GetKnotCount(); ++i) curve->GetKnotVector()[i] = i;
        for (int i = 0; i < c.count; ++i) curve->SetControlPointAt(QelVector4(i, i, 0, 1), i);
        // Shrinking the points after the knots were sized must not widen the evaluation.
        if (c.count > 1) curve->SetControlPointCount(1);
        QelArray<QelVector4> points;
        const int appended = curve->EvaluatePoints(points, 3);
        EXPECT_EQ(appended, points.GetCount());
        // Knots 0, 1, 2 ... : only degree 1 groups pass, only order 1 has full ends.
        EXPECT_EQ(curve->IsBezier(), c.order == 2);
        EXPECT_EQ(curve->HasFullEndKnots(), c.order == 1);
        for (int i = 0; i < points.GetCount(); ++i)
            EXPECT_TRUE(std::isfinite(points[i].x) && std::isfinite(points[i].y)) << c.count << "/" << c.order;
    }
}

TEST_F(NurbsCurveTest, TessellationMakesOnePolylineThroughTheEvaluatedPoints)
{
    QelNurbsCurve* curve = OpenCurveWithKnots(2, {0, 0, 1, 2, 2});
    SetPoints(curve, {{0, 0}, {2, 0}, {2, 2}});
    QelLine* line = curve->TessellateCurve(2);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->GetName(), "Curve");
    EXPECT_EQ(line->GetManager(), manager);
    EXPECT_EQ(line->GetDestinationObjectCount<QelObject>(), 0) << "no container";

    const QelVector4 expected[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, 1}};
    ASSERT_EQ(line->GetControlPointsCount(), 5);
    ASSERT_EQ(line->GetIndexArraySize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(line->GetControlPointAt(i), expected[i]) << i;
        EXPECT_EQ(line->GetPointIndexAt(i), i);
    }
    ASSERT_EQ(line->GetEndPointCount(), 1);
    EXPECT_EQ(line->GetEndPointAt(0), 4);
}

// ---- copy ----

TEST_F(NurbsCurveTest, CopyTakesShapeKnotsAndPoints)
{
    QelNurbsCurve* source = OpenCurveWithKnots(3, {0, 0, 0, 1, 2, 2, 2});
    SetPoints(source, {{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    source->SetDimension(2);
    source->SetStep(5);

    QelNurbsCurve* target = NewCurve("Target");
    ASSERT_TRUE(target->SetOrder(2));
    ASSERT_TRUE(target->InitControlPoints(9, kQelNurbsCurvePeriodic));
    target->Copy(*source);

    EXPECT_EQ(target->GetOrder(), 3);
    EXPECT_EQ(target->GetDimension(), 2);
    EXPECT_EQ(target->GetStep(), 5);
    EXPECT_EQ(target->GetForm(), kQelNurbsCurveOpen);
    ASSERT_EQ(target->GetKnotCount(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(target->GetKnotVector()[i], source->GetKnotVector()[i]) << i;
    EXPECT_NE(target->GetKnotVector(), source->GetKnotVector());
    ASSERT_EQ(target->GetControlPointsCount(), 4);
    EXPECT_EQ(target->GetControlPointAt(3), QelVector4(3, 1, 0, 1));
    EXPECT_TRUE(target->HasFullEndKnots());

    // Another class is no source.
    QelLine* line = QelLine::Create(manager, "Line");
    target->Copy(*line);
    EXPECT_EQ(target->GetOrder(), 3);
    EXPECT_EQ(target->GetKnotCount(), 7);
}

} // namespace
