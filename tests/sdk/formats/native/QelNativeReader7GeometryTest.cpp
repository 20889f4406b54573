// NURBS, NURBS surface, patch, NURBS curve, trimmed-surface and line records of version-7 files:
// forms, counts and the validation messages of records that do not hold together.
#include "QelReader7TestSupport.h"

#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"

#include <string>
#include <vector>

using namespace Reader7;

namespace {

using Reader7Geometry = Reader7Test;

// n control points of weight w, four doubles each.
std::vector<double> Points(int n, double w = 1.0)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i) values.insert(values.end(), {double(i), 2.0 * i, 0.0, w});
    return values;
}

} // namespace

TEST_P(Reader7Geometry, SurfaceRecordsValidateTheirArrays)
{
    struct Case {
        const char* name;
        const char* subType;
        int version;
        const char* uForm;
        const char* vForm;
        int pointCount;
        double weight;
        int uKnots; // values written; -1: the right count
        int uMultiplicities;
        const char* message; // nullptr: no message
        int expectedUForm;
        int expectedVForm;
    };
    const std::vector<Case> cases = {
        {"closed100", "Nurb", 100, "Closed", "Open", 16, 1.0, -1, -1, nullptr, kQelNurbsPeriodic, kQelNurbsOpen},
        {"closed101", "Nurb", 101, "Closed", "Open", 16, 1.0, -1, -1, nullptr, kQelNurbsClosed, kQelNurbsOpen},
        {"lower", "NurbsSurface", 0, "periodic", "OPEN", 16, 1.0, -1, -1, nullptr, kQelNurbsPeriodic, kQelNurbsOpen},
        {"word", "Nurb", 101, "Bent", "Open", 16, 1.0, -1, -1, "Type of nurb unknown (invalid data)",
         kQelNurbsPeriodic, kQelNurbsOpen},
        {"points", "NurbsSurface", 0, "Open", "Open", 15, 1.0, -1, -1,
         "Control point definition error (wrong number of data)", kQelNurbsOpen, kQelNurbsOpen},
        {"weight", "Nurb", 101, "Open", "Open", 16, 0.00001, -1, -1, "Weight must be greater than 0 (invalid data)",
         kQelNurbsOpen, kQelNurbsOpen},
        {"weightOk", "Nurb", 101, "Open", "Open", 16, 0.0000101, -1, -1, nullptr, kQelNurbsOpen, kQelNurbsOpen},
        {"knots", "NurbsSurface", 0, "Open", "Open", 16, 1.0, 7, -1, "U knot vector definition error (wrong number of data)",
         kQelNurbsOpen, kQelNurbsOpen},
        {"multiplicity", "Nurb", 101, "Open", "Open", 16, 1.0, -1, 3,
         "Multiplicity U definition error (wrong number of data)", kQelNurbsOpen, kQelNurbsOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool nurb = std::string(c.subType) == "Nurb";
        Write([&](QelNativeFile& f) {
            Documents(f);
            Definitions(f, {"Geometry"});
            Field(f, "Objects", [&] {
                Object(f, "Geometry", 10, "Surface", c.subType, [&] {
                    Entry(f, nurb ? "NurbVersion" : "NurbsSurfaceVersion", c.version);
                    Entry(f, nurb ? "NurbOrder" : "NurbsSurfaceOrder", 4, 4);
                    Entry(f, "Form", c.uForm, c.vForm);
                    Entry(f, "SurfaceDisplay", 4, 5, 6);
                    Entry(f, "Dimensions", 4, 4);
                    DoubleArray(f, "Points", Points(c.pointCount, c.weight));
                    if (nurb) IntArray(f, "MultiplicityU", std::vector<int>(size_t(c.uMultiplicities < 0 ? 4 : c.uMultiplicities), 1));
                    // Order 4 with 4 points: 8 knots open, 9 closed, 11 periodic.
                    const int knots = c.expectedUForm == kQelNurbsOpen ? 8 : c.expectedUForm == kQelNurbsClosed ? 9 : 11;
                    DoubleArray(f, "KnotVectorU", std::vector<double>(size_t(c.uKnots < 0 ? knots : c.uKnots), 0.5));
                    if (!nurb) Entry(f, "FlipNormals", 1);
                });
            });
        });
        status = QelStatus();
        ASSERT_TRUE(Import());
        if (c.message) {
            EXPECT_EQ(status.GetCode(), 1);
            EXPECT_STREQ(status.GetErrorString(), c.message);
        } else {
            EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();
        }
        QelObject* object = Member("Surface");
        ASSERT_NE(object, nullptr);
        if (QelNurbs* nurbs = QelCast<QelNurbs>(object)) {
            EXPECT_EQ(nurbs->GetUForm(), c.expectedUForm);
            EXPECT_EQ(nurbs->GetVForm(), c.expectedVForm);
            EXPECT_EQ(nurbs->GetSurfaceMode(), 4);
            EXPECT_EQ(nurbs->GetUStep(), 5);
            ASSERT_EQ(nurbs->GetControlPointsCount(), 16);
            EXPECT_DOUBLE_EQ(nurbs->GetControlPointAt(3).y, 6.0);
            const bool knotsTaken = c.uKnots < 0;
            EXPECT_DOUBLE_EQ(nurbs->GetUKnotVector()[0], knotsTaken ? 0.5 : 0.0);
        } else {
            QelNurbsSurface* surface = QelCast<QelNurbsSurface>(object);
            ASSERT_NE(surface, nullptr);
            EXPECT_EQ(surface->GetUForm(), c.expectedUForm);
            EXPECT_TRUE(surface->GetFlipNormals());
            // A wrong point count stores no point.
            EXPECT_DOUBLE_EQ(surface->GetControlPointAt(3).y, c.pointCount == 16 ? 6.0 : 0.0);
        }
    }
}

TEST_P(Reader7Geometry, CurvesPatchesAndLines)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Geometry"});
        Field(f, "Objects", [&] {
            Object(f, "Geometry", 1, "Curve", "NurbsCurve", [&] {
                Entry(f, "Order", 3);
                Entry(f, "Form", "Open");
                Entry(f, "Dimension", 3);
                DoubleArray(f, "Points", Points(4));
                DoubleArray(f, "KnotVector", {0, 0, 0, 1, 2, 2, 2});
            });
            Object(f, "Geometry", 2, "NoForm", "NurbsCurve", [&] {
                Entry(f, "Order", 2);
                DoubleArray(f, "Points", Points(2));
            });
            Object(f, "Geometry", 3, "BadForm", "NurbsCurve", [&] {
                Entry(f, "Order", 2);
                Entry(f, "Form", "Twisted");
                DoubleArray(f, "Points", Points(2));
            });
            Object(f, "Geometry", 4, "Patch", "Patch", [&] {
                Entry(f, "PatchType", "BSpline", "bezier");
                Entry(f, "Dimensions", 4, 4);
                Entry(f, "Closed", true, false);
                DoubleArray(f, "Points", std::vector<double>(30, 2.0));
            });
            Object(f, "Geometry", 5, "Line", "Line", [&] {
                DoubleArray(f, "Points", std::vector<double>(15, 1.0));
                IntArray(f, "PointsIndex", {0, 1, -3, 3, -5});
            });
            Object(f, "Geometry", 6, "Trim", "TrimNurbsSurface", [&] { Entry(f, "FlipNormals", true); });
        });
    });
    ASSERT_TRUE(Import());
    // The last record with an error reported it.
    EXPECT_STREQ(status.GetErrorString(), "Type of nurbs curve unknown (invalid data)");

    QelNurbsCurve* curve = Member<QelNurbsCurve>("Curve");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetOrder(), 3);
    EXPECT_EQ(curve->GetControlPointsCount(), 4);
    ASSERT_EQ(curve->GetKnotCount(), 7);
    EXPECT_DOUBLE_EQ(curve->GetKnotVector()[4], 2.0);
    QelNurbsCurve* noForm = Member<QelNurbsCurve>("NoForm");
    ASSERT_NE(noForm, nullptr);
    EXPECT_EQ(noForm->GetControlPointsCount(), 2);
    QelNurbsCurve* badForm = Member<QelNurbsCurve>("BadForm");
    ASSERT_NE(badForm, nullptr);
    EXPECT_EQ(badForm->GetControlPointsCount(), 0);

    QelPatch* patch = Member<QelPatch>("Patch");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->GetPatchUType(), kQelPatchBSpline);
    EXPECT_EQ(patch->GetPatchVType(), kQelPatchBezier);
    EXPECT_TRUE(patch->GetUClosed());
    ASSERT_EQ(patch->GetControlPointsCount(), 16);
    EXPECT_EQ(patch->GetControlPointAt(9), QelVector4(2.0, 2.0, 2.0, 1.0));
    EXPECT_EQ(patch->GetControlPointAt(10), QelVector4(0.0, 0.0, 0.0, 1.0));
    EXPECT_DOUBLE_EQ(patch->GetControlPointAt(10).w, 1.0);

    QelLine* line = Member<QelLine>("Line");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetIndexArraySize(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(line->GetPointIndexAt(i), i);
    ASSERT_EQ(line->GetEndPointCount(), 2);
    EXPECT_EQ(line->GetEndPointAt(0), 2);
    EXPECT_EQ(line->GetEndPointAt(1), 4);

    QelTrimNurbsSurface* trim = Member<QelTrimNurbsSurface>("Trim");
    ASSERT_NE(trim, nullptr);
    EXPECT_TRUE(trim->GetFlipNormals());
}

TEST_P(Reader7Geometry, LinePointsThatAreNoTriplesAreRefused)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Geometry"});
        Field(f, "Objects", [&] {
            Object(f, "Geometry", 5, "Line", "Line", [&] {
                DoubleArray(f, "Points", std::vector<double>(7, 1.0));
                IntArray(f, "PointsIndex", {0, -2});
                Properties(f, [&] { P(f, "Note", "Number", "", "", 3.0); });
            });
        });
    });
    ASSERT_TRUE(Import());
    EXPECT_STREQ(status.GetErrorString(), "Control point definition error (wrong number of data)");
    QelLine* line = Member<QelLine>("Line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetControlPointsCount(), 0);
    EXPECT_DOUBLE_EQ(line->FindProperty("Note").Get<double>(), 3.0);
}

TEST_P(Reader7Geometry, GridDimensionsTheirPointsDoNotBackMakeNoGrid)
{
    // Eight bytes of dimensions would otherwise make the largest grid the geometry takes.
    struct Case {
        const char* subType;
        int u;
        int v;
        int pointValues; // values of the "Points" array; -1: no array
        int expectedPoints;
    };
    const std::vector<Case> cases = {
        {"Nurb", 8000, 8000, -1, 0},
        {"NurbsSurface", 8000, 8000, 16, 0},
        {"Patch", 8000, 8000, 30, 0},
        {"Patch", 46341, 46341, -1, 0},
        {"Nurb", -5, 8000, -1, 0},
        // Small grids keep their size whatever the array holds.
        {"Patch", 4, 4, 30, 16},
        {"Nurb", 4, 4, -1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subType) + " " + std::to_string(c.u) + "x" + std::to_string(c.v));
        const std::string type(c.subType);
        Write([&](QelNativeFile& f) {
            Documents(f);
            Definitions(f, {"Geometry"});
            Field(f, "Objects", [&] {
                Object(f, "Geometry", 10, "Grid", c.subType, [&] {
                    if (type == "Nurb") Entry(f, "NurbOrder", 4, 4);
                    if (type == "NurbsSurface") Entry(f, "NurbsSurfaceOrder", 4, 4);
                    if (type != "Patch") Entry(f, "Form", "Open", "Open");
                    Entry(f, "Dimensions", c.u, c.v);
                    if (c.pointValues >= 0) DoubleArray(f, "Points", std::vector<double>(size_t(c.pointValues), 1.0));
                });
            });
        });
        status = QelStatus();
        ASSERT_TRUE(Import());
        QelGeometryBase* grid = Member<QelGeometryBase>("Grid");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetControlPointsCount(), c.expectedPoints);
        if (c.expectedPoints == 0 && c.u > 0)
            EXPECT_STREQ(status.GetErrorString(), "Control point definition error (wrong number of data)");
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Geometry, ::testing::Values(true, false), Reader7EncodingName);
