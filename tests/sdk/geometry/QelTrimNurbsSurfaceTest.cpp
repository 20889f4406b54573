#include "QelGeometryTestSupport.h"

#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/object/QelStatus.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Points = std::initializer_list<std::pair<double, double>>;

class TrimTest : public GeometryTest {
protected:
    // A planar curve through the points; full end knots unless told otherwise.
    QelNurbsCurve* Curve(Points points, int form = kQelNurbsCurveOpen, bool fullEnds = true, int dimension = 2)
    {
        QelNurbsCurve* curve = QelNurbsCurve::Create(manager, "Curve");
        EXPECT_NE(curve, nullptr);
        curve->SetDimension(dimension);
        EXPECT_TRUE(curve->SetOrder(2));
        EXPECT_TRUE(curve->InitControlPoints(int(points.size()), form));
        int i = 0;
        for (const auto& p : points) curve->SetControlPointAt(QelVector4(p.first, p.second, 0.0, 1.0), i++);
        double* knots = curve->GetKnotVector();
        for (int k = 0; k < curve->GetKnotCount(); ++k) knots[k] = k;
        if (fullEnds) {
            knots[1] = knots[0];
            knots[curve->GetKnotCount() - 2] = knots[curve->GetKnotCount() - 1];
        }
        return curve;
    }

    QelBoundary* Boundary(std::initializer_list<QelNurbsCurve*> curves, const char* name = "Boundary")
    {
        QelBoundary* boundary = QelBoundary::Create(manager, name);
        EXPECT_NE(boundary, nullptr);
        for (QelNurbsCurve* curve : curves) EXPECT_TRUE(boundary->AddCurve(curve));
        return boundary;
    }

    QelBoundary* Square() { return Boundary({Curve({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, kQelNurbsCurveClosed)}); }
    QelBoundary* ReversedSquare()
    {
        return Boundary({Curve({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, kQelNurbsCurveClosed)});
    }

    QelTrimNurbsSurface* Surface(const char* name = "Trim")
    {
        QelTrimNurbsSurface* surface = QelTrimNurbsSurface::Create(manager, name);
        EXPECT_NE(surface, nullptr);
        return surface;
    }

    static std::vector<int> Regions(const QelTrimNurbsSurface* surface)
    {
        std::vector<int> ends;
        for (int r = 0; r < surface->GetTrimRegionCount(); ++r) {
            const int count = surface->GetBoundaryCount(r);
            ends.push_back(r == 0 ? count - 1 : ends.back() + count);
        }
        return ends;
    }

    static bool Outer(const QelBoundary* boundary) { return boundary->OuterBoundary.Get<bool>(); }
};

// ---- boundary ----

TEST_F(TrimTest, BoundaryDeclaresOuterFlagAndHoldsCurves)
{
    QelBoundary* boundary = QelBoundary::Create(manager, "Boundary");
    EXPECT_EQ(boundary->GetAttributeType(), QelAttributeType::Boundary);
    EXPECT_STREQ(boundary->GetTypeName().Buffer(), "Boundary");
    QelProperty outer = boundary->FindProperty("OuterBoundary");
    ASSERT_TRUE(outer.IsValid());
    EXPECT_EQ(outer, boundary->OuterBoundary);
    EXPECT_EQ(outer.GetFlags(), kQelPropertyFlagDeclared);
    EXPECT_FALSE(outer.Get<bool>());

    QelNurbsCurve* a = Curve({{0, 0}, {1, 0}});
    QelNurbsCurve* b = Curve({{1, 0}, {0, 0}});
    EXPECT_FALSE(boundary->AddCurve(nullptr));
    ASSERT_TRUE(boundary->AddCurve(a));
    ASSERT_TRUE(boundary->AddCurve(b));
    boundary->GetRootProperty().ConnectSourceObject(QelBoundary::Create(manager, "NotACurve"));
    EXPECT_EQ(boundary->GetCurveCount(), 2);
    EXPECT_EQ(boundary->GetCurve(0), a);
    EXPECT_EQ(static_cast<const QelBoundary*>(boundary)->GetCurve(1), b);
    EXPECT_EQ(boundary->GetCurve(2), nullptr);
    EXPECT_EQ(boundary->GetCurve(-1), nullptr);

    boundary->OuterBoundary.Set(true);
    boundary->Reset();
    EXPECT_FALSE(boundary->OuterBoundary.Get<bool>());
}

TEST_F(TrimTest, BoundaryCopyDropsOwnCurvesAndCopyCurvesClonesTheOthers)
{
    QelBoundary* source = Square();
    source->OuterBoundary.Set(true);
    QelBoundary* target = Boundary({Curve({{5, 5}, {6, 6}})}, "Target");
    QelObject* watcher = QelObject::Create(manager, "Watcher");
    QelNurbsCurve* old = target->GetCurve(0);
    watcher->GetRootProperty().ConnectSourceObject(old);

    target->Copy(*source);
    EXPECT_EQ(target->GetCurveCount(), 0) << "curves are not taken over";
    EXPECT_EQ(watcher->GetRootProperty().GetSourceObjectCount(), 0) << "the old curve was destroyed";
    EXPECT_TRUE(target->OuterBoundary.Get<bool>());

    target->CopyCurves(*source);
    ASSERT_EQ(target->GetCurveCount(), 1);
    EXPECT_NE(target->GetCurve(0), source->GetCurve(0));
    EXPECT_EQ(target->GetCurve(0)->GetControlPointAt(2), QelVector4(1, 1, 0, 1));
    EXPECT_EQ(source->GetCurveCount(), 1);

    target->ClearCurves();
    EXPECT_EQ(target->GetCurveCount(), 0);
    EXPECT_EQ(source->GetCurveCount(), 1);
}

TEST_F(TrimTest, BoundaryValidity)
{
    struct Case {
        const char* what;
        QelBoundary* boundary;
        bool valid;
        bool connected;
    };
    const Case cases[] = {
        {"no curve", Boundary({}), false, false},
        {"one closed curve", Square(), true, true},
        {"one periodic curve", Boundary({Curve({{0, 0}, {1, 0}, {1, 1}}, kQelNurbsCurvePeriodic)}), true, true},
        {"one open curve", Boundary({Curve({{0, 0}, {1, 0}, {1, 1}, {0, 0}})}), false, false},
        {"spatial curve", Boundary({Curve({{0, 0}, {1, 0}, {0, 0}}, kQelNurbsCurveClosed, true, 3)}), false, false},
        {"two open curves that meet", Boundary({Curve({{0, 0}, {1, 0}, {1, 1}}), Curve({{1, 1}, {0, 1}, {0, 0}})}),
         true, true},
        {"two open curves apart", Boundary({Curve({{0, 0}, {1, 0}}), Curve({{1, 1}, {0, 1}})}), true, false},
        {"apart, last back to first broken",
         Boundary({Curve({{0, 0}, {1, 0}, {1, 1}}), Curve({{1, 1}, {0, 1}, {0, 0.5}})}), true, false},
        {"apart without full end knots",
         Boundary({Curve({{0, 0}, {1, 0}}), Curve({{1, 1}, {0, 1}}, kQelNurbsCurveOpen, false)}), true, true},
        {"open and closed mixed",
         Boundary({Curve({{0, 0}, {1, 0}}), Curve({{1, 0}, {0, 0}}, kQelNurbsCurveClosed)}), false, false},
        {"one of two curves spatial",
         Boundary({Curve({{0, 0}, {1, 0}}), Curve({{1, 0}, {0, 0}}, kQelNurbsCurveOpen, true, 3)}), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.boundary->IsValid(false), c.valid) << c.what;
        EXPECT_EQ(c.boundary->IsValid(true), c.connected) << c.what;
    }
}

TEST_F(TrimTest, BoundaryOrientation)
{
    EXPECT_TRUE(Square()->IsCounterClockwise());
    EXPECT_FALSE(ReversedSquare()->IsCounterClockwise());
    // The same loop split over two curves, counter-clockwise.
    EXPECT_TRUE(Boundary({Curve({{0, 0}, {2, 0}, {2, 2}}), Curve({{2, 2}, {0, 2}, {0, 0}})})->IsCounterClockwise());
    EXPECT_FALSE(Boundary({})->IsCounterClockwise());
    EXPECT_FALSE(Boundary({Curve({{1, 0}, {1, 1}, {1, 2}})})->IsCounterClockwise()) << "no width";
}

TEST_F(TrimTest, PointInsideCountsCrossingsOfAnUpwardRay)
{
    struct Case {
        const char* what;
        QelVector4 point;
        bool inside;
    };
    const Case cases[] = {
        {"centre", {0.5, 0.5, 0, 1}, true},
        {"right of the square", {2, 0.5, 0, 1}, false},
        {"left of the square", {-1, 0.5, 0, 1}, false},
        {"above", {0.5, 3, 0, 1}, false},
        {"below", {0.5, -1, 0, 1}, false},
        // On a vertical edge the edge counts, and so does the top edge the ray meets at its corner.
        {"on the right edge", {1, 0.5, 0, 1}, false},
    };
    QelBoundary* square = Square();
    QelBoundary* reversed = ReversedSquare();
    QelBoundary* split = Boundary({Curve({{0, 0}, {1, 0}, {1, 1}}), Curve({{1, 1}, {0, 1}, {0, 0}})});
    for (const Case& c : cases) {
        EXPECT_EQ(square->IsPointInside(c.point), c.inside) << c.what;
        EXPECT_EQ(reversed->IsPointInside(c.point), c.inside) << c.what << " (reversed)";
        EXPECT_EQ(split->IsPointInside(c.point), c.inside) << c.what << " (two curves)";
    }
    // A vertical edge alone under the point's column counts once.
    QelBoundary* tick = Boundary({Curve({{3, 0}, {3, 2}})});
    EXPECT_TRUE(tick->IsPointInside(QelVector4(3, 1, 0, 1)));
    EXPECT_FALSE(tick->IsPointInside(QelVector4(3, 2.5, 0, 1)));
}

TEST_F(TrimTest, SegmentIntersection)
{
    struct Case {
        const char* what;
        QelVector4 a, b, e, f;
        bool meet;
    };
    const Case cases[] = {
        {"crossing", {0, 0, 0, 1}, {2, 2, 0, 1}, {0, 2, 0, 1}, {2, 0, 0, 1}, true},
        {"touching at an end", {0, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, true},
        {"lines cross past the ends", {0, 0, 0, 1}, {1, 1, 0, 1}, {3, 0, 0, 1}, {4, -1, 0, 1}, false},
        {"parallel", {0, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {1, 2, 0, 1}, false},
        {"collinear overlap", {0, 0, 0, 1}, {2, 0, 0, 1}, {1, 0, 0, 1}, {3, 0, 0, 1}, false},
        {"opposite directions", {0, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {1, 0, 0, 1}, false},
        {"vertical through horizontal", {1, -1, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, true},
        {"horizontal through vertical", {0, 0, 0, 1}, {2, 0, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, true},
        {"vertical beside", {3, -1, 0, 1}, {3, 1, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, false},
        {"both upright, apart in z", {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}, false},
        {"same slope, apart in z", {0, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, false},
        {"a point on the other", {1, 1, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}, {2, 2, 0, 1}, true},
        {"a point off the other", {5, 5, 0, 1}, {5, 5, 0, 1}, {0, 0, 0, 1}, {2, 2, 0, 1}, false},
        {"two points", {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(QelBoundary::SegmentsIntersect(c.a, c.b, c.e, c.f), c.meet) << c.what;
}

TEST_F(TrimTest, InteriorPointLandsInside)
{
    for (QelBoundary* boundary : {Square(), ReversedSquare()}) {
        QelVector4 point(-7, -7, -7, -7);
        QelVector4& result = boundary->GetInteriorPoint(point);
        EXPECT_EQ(&result, &point);
        EXPECT_TRUE(boundary->IsPointInside(point)) << point.x << ", " << point.y;
        EXPECT_NEAR(point.Distance(QelVector4(0, 0, 0, 1)), 0.01, 1e-9);
    }
    // Starting at a reflex corner the bisector points out of the loop: the other side is taken.
    QelBoundary* notched =
        Boundary({Curve({{0, 0}, {0, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, 0}, {0, 0}}, kQelNurbsCurveClosed)});
    QelVector4 inner;
    notched->GetInteriorPoint(inner);
    EXPECT_GT(inner.x, 0.0);
    EXPECT_GT(inner.y, 0.0);
    EXPECT_NEAR(inner.Distance(QelVector4(0, 0, 0, 1)), 0.01, 1e-9);
    EXPECT_TRUE(notched->IsPointInside(inner));

    // First and last legs in line: the point steps off sideways.
    QelBoundary* straight =
        Boundary({Curve({{0, 0}, {1, 0}, {1, 1}, {-1, 1}, {-1, 0}, {0, 0}}, kQelNurbsCurveClosed)});
    QelVector4 point;
    straight->GetInteriorPoint(point);
    EXPECT_EQ(point, QelVector4(0, 0.01, 0, 1));

    // Nothing to go by: the point is left alone.
    QelVector4 untouched(5, 5, 5, 5);
    Boundary({})->GetInteriorPoint(untouched);
    Boundary({Curve({{1, 1}}, kQelNurbsCurveClosed)})->GetInteriorPoint(untouched);
    EXPECT_EQ(untouched, QelVector4(5, 5, 5, 5));
}

// ---- trimmed surface ----

TEST_F(TrimTest, NewSurfaceHasNoRegions)
{
    QelTrimNurbsSurface* surface = Surface();
    EXPECT_EQ(surface->GetAttributeType(), QelAttributeType::TrimNurbsSurface);
    EXPECT_STREQ(surface->GetTypeName().Buffer(), "TrimNurbsSurface");
    EXPECT_FALSE(surface->GetFlipNormals());
    EXPECT_EQ(surface->GetTrimRegionCount(), 0);
    EXPECT_EQ(surface->GetNurbsSurface(), nullptr);
    EXPECT_TRUE(surface->IsValid(true)) << "no region to fail";
}

TEST_F(TrimTest, BoundariesAreGroupedInRegions)
{
    QelTrimNurbsSurface* surface = Surface();
    QelBoundary* b[3] = {Square(), Square(), Square()};
    b[1]->OuterBoundary.Set(true);
    EXPECT_FALSE(surface->AddBoundary(nullptr));
    surface->BeginTrimRegion();
    ASSERT_TRUE(surface->AddBoundary(b[0]));
    ASSERT_TRUE(surface->AddBoundary(b[1]));
    surface->BeginTrimRegion();
    ASSERT_TRUE(surface->AddBoundary(b[2]));

    EXPECT_EQ(Regions(surface), (std::vector<int>{1, 2}));
    EXPECT_EQ(surface->GetBoundaryCount(0), 2);
    EXPECT_EQ(surface->GetBoundaryCount(1), 1);
    EXPECT_TRUE(Outer(b[0]));
    EXPECT_FALSE(Outer(b[1]));
    EXPECT_TRUE(Outer(b[2]));

    struct Lookup {
        int index;
        int region;
        QelBoundary* expected;
    };
    const Lookup lookups[] = {
        {0, 0, b[0]}, {1, 0, b[1]}, {0, 1, b[2]},
        {2, 0, nullptr}, // past its region, even though a boundary sits there
        {1, 1, nullptr}, {-1, 1, nullptr}, {0, 2, nullptr}, {0, -1, nullptr},
    };
    for (const Lookup& l : lookups) {
        EXPECT_EQ(surface->GetBoundary(l.index, l.region), l.expected) << l.index << "/" << l.region;
        EXPECT_EQ(static_cast<const QelTrimNurbsSurface*>(surface)->GetBoundary(l.index, l.region), l.expected);
    }
    EXPECT_EQ(surface->GetBoundaryCount(2), -1);
    EXPECT_EQ(surface->GetBoundaryCount(-1), -1);
    EXPECT_EQ(surface->GetBoundaryAt(2), b[2]);
    EXPECT_EQ(surface->GetBoundaryAt(3), nullptr);
    EXPECT_EQ(surface->GetBoundaryAt(-1), nullptr);

    // Ending a region opens the next one as well.
    QelBoundary* fourth = Square();
    surface->EndTrimRegion();
    ASSERT_TRUE(surface->AddBoundary(fourth));
    EXPECT_EQ(Regions(surface), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Outer(fourth));
}

TEST_F(TrimTest, RebuildingRegionsFollowsTheOuterFlags)
{
    struct Case {
        std::vector<bool> flags;
        std::vector<int> regions;
    };
    const Case cases[] = {
        {{false, false, true}, {1, 2}},
        {{true, true, true}, {0, 1, 2}},
        {{false}, {0}},
        {{true, false, false, true, false}, {2, 4}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        QelTrimNurbsSurface* surface = Surface();
        std::vector<QelBoundary*> boundaries;
        for (bool flag : c.flags) {
            QelBoundary* boundary = Square();
            surface->GetRootProperty().ConnectSourceObject(boundary);
            boundary->OuterBoundary.Set(flag);
            boundaries.push_back(boundary);
        }
        surface->RebuildTrimRegions();
        EXPECT_EQ(Regions(surface), c.regions) << c.flags.size() << " boundaries";
        if (!boundaries.empty()) {
            EXPECT_TRUE(Outer(boundaries[0])) << "the first boundary opens a region";
        }
        for (size_t i = 1; i < boundaries.size(); ++i) EXPECT_EQ(Outer(boundaries[i]), c.flags[i]);
        // Every region's boundaries are reachable and none lies past the list.
        for (int r = 0; r < surface->GetTrimRegionCount(); ++r)
            for (int i = 0; i < surface->GetBoundaryCount(r); ++i)
                EXPECT_NE(surface->GetBoundary(i, r), nullptr) << r << "/" << i;
    }
}

TEST_F(TrimTest, AddingAfterClearingOpensANewRegion)
{
    QelTrimNurbsSurface* surface = Surface();
    ASSERT_TRUE(surface->AddBoundary(Square()));
    ASSERT_TRUE(surface->AddBoundary(Square()));
    surface->ClearBoundaries();
    EXPECT_EQ(surface->GetTrimRegionCount(), 0);
    // The new-region flag is still down from the last boundary; there is no region to extend.
    QelBoundary* boundary = Square();
    ASSERT_TRUE(surface->AddBoundary(boundary));
    EXPECT_EQ(Regions(surface), (std::vector<int>{0}));
    EXPECT_TRUE(Outer(boundary));
}

TEST_F(TrimTest, ClearBoundariesDestroysThemAll)
{
    QelTrimNurbsSurface* surface = Surface();
    QelObject* watcher = QelObject::Create(manager, "Watcher");
    for (int i = 0; i < 3; ++i) {
        if (i == 2) surface->BeginTrimRegion();
        QelBoundary* boundary = Square();
        watcher->GetRootProperty().ConnectSourceObject(boundary);
        ASSERT_TRUE(surface->AddBoundary(boundary));
    }
    // One more connected behind the region list's back.
    QelBoundary* stray = Square();
    watcher->GetRootProperty().ConnectSourceObject(stray);
    surface->GetRootProperty().ConnectSourceObject(stray);
    ASSERT_EQ(watcher->GetRootProperty().GetSourceObjectCount(), 4);

    surface->ClearBoundaries();
    EXPECT_EQ(surface->GetTrimRegionCount(), 0);
    EXPECT_EQ(surface->GetBoundaryAt(0), nullptr);
    EXPECT_EQ(watcher->GetRootProperty().GetSourceObjectCount(), 0);
}

TEST_F(TrimTest, CopyTakesRegionListButNoBoundaries)
{
    QelTrimNurbsSurface* source = Surface("Source");
    source->SetFlipNormals(true);
    source->BeginTrimRegion();
    ASSERT_TRUE(source->AddBoundary(Square()));
    ASSERT_TRUE(source->AddBoundary(ReversedSquare()));
    source->BeginTrimRegion();
    ASSERT_TRUE(source->AddBoundary(Square()));
    QelNurbsSurface* nurbs = QelNurbsSurface::Create(manager, "Nurbs");
    source->SetNurbsSurface(nurbs);

    QelTrimNurbsSurface* copy = Surface("Copy");
    QelObject* watcher = QelObject::Create(manager, "Watcher");
    QelBoundary* own = Square();
    watcher->GetRootProperty().ConnectSourceObject(own);
    ASSERT_TRUE(copy->AddBoundary(own));

    copy->Copy(*source);
    EXPECT_TRUE(copy->GetFlipNormals());
    EXPECT_EQ(Regions(copy), (std::vector<int>{1, 2}));
    EXPECT_EQ(copy->GetSourceObjectCount<QelBoundary>(), 0);
    EXPECT_EQ(watcher->GetRootProperty().GetSourceObjectCount(), 0) << "its own boundary was destroyed";
    EXPECT_EQ(copy->GetNurbsSurface(), nullptr);
    // The list names boundaries the copy does not have: lookups find nothing, and never read past.
    EXPECT_EQ(copy->GetBoundary(0, 0), nullptr);
    EXPECT_EQ(copy->GetBoundary(0, 1), nullptr);
    EXPECT_FALSE(copy->IsValid(false));
    EXPECT_EQ(source->GetSourceObjectCount<QelBoundary>(), 3);

    // Cloning the boundaries afterwards rebuilds the same grouping.
    QelTrimNurbsSurface* clone = Surface("Clone");
    clone->CopyBoundaries(*source);
    EXPECT_EQ(Regions(clone), (std::vector<int>{1, 2}));
    ASSERT_EQ(clone->GetSourceObjectCount<QelBoundary>(), 3);
    EXPECT_NE(clone->GetBoundaryAt(0), source->GetBoundaryAt(0));
    EXPECT_TRUE(Outer(clone->GetBoundary(0, 0)));
    EXPECT_FALSE(Outer(clone->GetBoundary(1, 0)));
    EXPECT_TRUE(Outer(clone->GetBoundary(0, 1)));
}

TEST_F(TrimTest, SurfaceValidity)
{
    QelTrimNurbsSurface* surface = Surface();
    ASSERT_TRUE(surface->AddBoundary(Square()));
    ASSERT_TRUE(surface->AddBoundary(ReversedSquare())); // holes may turn either way
    EXPECT_FALSE(surface->IsValid(0, true)) << "no NURBS surface yet";
    surface->SetNurbsSurface(QelNurbsSurface::Create(manager, "Nurbs"));
    EXPECT_TRUE(surface->IsValid(0, true));
    EXPECT_TRUE(surface->IsValid(true));
    EXPECT_FALSE(surface->IsValid(1, true)) << "no such region";
    EXPECT_FALSE(surface->IsValid(-1, true));

    surface->BeginTrimRegion();
    ASSERT_TRUE(surface->AddBoundary(ReversedSquare()));
    EXPECT_FALSE(surface->IsValid(1, false)) << "a clockwise outer loop";
    EXPECT_FALSE(surface->IsValid(false));
    EXPECT_TRUE(surface->IsValid(0, false));

    QelTrimNurbsSurface* broken = Surface("Broken");
    broken->SetNurbsSurface(QelNurbsSurface::Create(manager, "Nurbs"));
    ASSERT_TRUE(broken->AddBoundary(Square()));
    ASSERT_TRUE(broken->AddBoundary(Boundary({Curve({{0, 0}, {1, 0}})})));
    EXPECT_FALSE(broken->IsValid(0, false)) << "an invalid hole";
}

TEST_F(TrimTest, ControlPointsAreTheNurbsSurfaces)
{
    QelTrimNurbsSurface* surface = Surface();
    QelStatus status;
    EXPECT_EQ(surface->GetControlPointsCount(), 0);
    EXPECT_EQ(surface->GetControlPoints(), nullptr);
    EXPECT_EQ(surface->GetControlPoints(&status), nullptr);
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    surface->SetControlPointAt(QelVector4(1, 2, 3, 1), QelVector4(0, 0, 1, 0), 0); // nothing to write to

    QelNurbsSurface* first = QelNurbsSurface::Create(manager, "First");
    QelNurbsSurface* nurbs = QelNurbsSurface::Create(manager, "Nurbs");
    ASSERT_TRUE(nurbs->InitControlPoints(2, kQelNurbsOpen, 3, kQelNurbsOpen));
    ASSERT_GE(nurbs->CreateLayer(), 0);
    surface->SetNurbsSurface(first);
    surface->SetNurbsSurface(nurbs);
    EXPECT_EQ(surface->GetNurbsSurface(), nurbs);
    EXPECT_EQ(surface->GetSourceObjectCount<QelNurbsSurface>(), 1) << "the first one was let go";

    EXPECT_EQ(surface->GetControlPointsCount(), 6);
    EXPECT_EQ(surface->GetControlPoints(&status), nurbs->GetControlPoints());
    EXPECT_EQ(status.GetCode(), kQelStatusSuccess);
    EXPECT_EQ(static_cast<QelGeometryBase*>(surface)->GetControlPoints(), nurbs->GetControlPoints());
    surface->SetControlPointAt(QelVector4(1, 2, 3, 1), QelVector4(0, 0, 1, 0), 4, true);
    EXPECT_EQ(nurbs->GetControlPointAt(4), QelVector4(1, 2, 3, 1));

    surface->SetNurbsSurface(nullptr);
    EXPECT_EQ(surface->GetNurbsSurface(), nullptr);
    EXPECT_EQ(surface->GetControlPointsCount(), 0);
}

} // namespace
