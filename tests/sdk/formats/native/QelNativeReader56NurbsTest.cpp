// NURBS, NURBS surface, patch, curve, trim and subdivision records of version-6 files ("Geometry"
// objects) and NURBS and patch attributes of version-5 model records, binary and ASCII: forms,
// knot counts per version, weights, hostile sizes, and the legacy layout's layers.
#include "QelReader6TestSupport.h"

#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/geometry/QelSubDiv.h"
#include "sdk/geometry/QelTrimNurbsSurface.h"
#include "sdk/scene/QelNode.h"

#include <functional>
#include <string>
#include <vector>

using namespace Reader6;

namespace {

void Numbers(QelNativeFile& f, const char* name, const std::vector<double>& values)
{
    f.BeginWriteField(name);
    for (double value : values) f.WriteDouble(value);
    f.EndWriteField();
}

// n points of weight w (x grows with the index).
std::vector<double> Points(int n, double w = 1.0, int perPoint = 4)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        values.insert(values.end(), {double(i), 0.0, 1.0});
        if (perPoint == 4) values.push_back(w);
    }
    return values;
}

std::vector<double> Knots(int n)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i) values.push_back(double(i));
    return values;
}

// A 4 x 4 grid of order 4 x 4, periodic in U (11 knots) and open in V (8 knots).
void Grid(QelNativeFile& f, const char* orderField, double weight = 1.0)
{
    Entry(f, orderField, 4, 4);
    Entry(f, "Form", "Periodic", "Open");
    Entry(f, "Dimensions", 4, 4);
    Numbers(f, "Points", Points(16, weight));
}

class Reader6Surfaces : public Reader6Test {
protected:
    // One "Geometry" object "Sheet" of the sub-type; status is the importer's afterwards.
    template <typename T> T* ImportGeometry(const char* subType, const std::function<void(QelNativeFile&)>& body)
    {
        Write6([&](QelNativeFile& f) {
            Definitions(f, {"Geometry"});
            Field(f, "Objects", [&] { Object(f, "Geometry", "Sheet", subType, [&] { body(f); }); });
        });
        if (!Import()) return nullptr;
        return Member<T>("Sheet");
    }
};

using Reader5Surfaces = Reader5Test;

} // namespace

TEST_P(Reader6Surfaces, NurbsGrids)
{
    struct Row {
        const char* what;
        const char* subType;
        std::function<void(QelNativeFile&)> body;
        const char* error; // null: nothing reported
        std::function<void(QelNurbs*, QelNurbsSurface*)> check;
    };
    const auto knots = [](int u, int v) {
        return [=](QelNativeFile& f) {
            Numbers(f, "KnotVectorU", Knots(u));
            Numbers(f, "KnotVectorV", Knots(v));
        };
    };
    const Row rows[] = {
        {"exact knots", "Nurb",
         [&](QelNativeFile& f) {
             Grid(f, "NurbOrder");
             knots(11, 8)(f);
             Numbers(f, "MultiplicityU", {1, 1, 1, 1});
         },
         nullptr,
         [](QelNurbs* n, QelNurbsSurface*) {
             ASSERT_NE(n, nullptr);
             EXPECT_EQ(n->GetUForm(), kQelNurbsPeriodic);
             EXPECT_EQ(n->GetVForm(), kQelNurbsOpen);
             ASSERT_EQ(n->GetUKnotCount(), 11);
             EXPECT_DOUBLE_EQ(n->GetUKnotVector()[10], 10.0);
             EXPECT_DOUBLE_EQ(n->GetControlPoints()[15].x, 15.0);
         }},
        {"a longer U vector: its first knots", "Nurb",
         [&](QelNativeFile& f) {
             Grid(f, "NurbOrder");
             knots(12, 8)(f);
         },
         nullptr, [](QelNurbs* n, QelNurbsSurface*) { EXPECT_DOUBLE_EQ(n->GetUKnotVector()[10], 10.0); }},
        {"a longer U vector of a surface", "NurbsSurface",
         [&](QelNativeFile& f) {
             Grid(f, "NurbsSurfaceOrder");
             knots(12, 8)(f);
         },
         "U knot vector definition error (wrong number of data)",
         [](QelNurbs*, QelNurbsSurface* s) { EXPECT_DOUBLE_EQ(s->GetUKnotVector()[10], 0.0); }},
        {"a short V vector", "Nurb",
         [&](QelNativeFile& f) {
             Grid(f, "NurbOrder");
             knots(11, 7)(f);
         },
         "V knot vector definition error (wrong number of data)", nullptr},
        {"an unknown form word", "Nurb",
         [&](QelNativeFile& f) {
             Entry(f, "NurbOrder", 4, 4);
             Entry(f, "Form", "Periodic", "Spiral");
             Entry(f, "Dimensions", 4, 4);
             Numbers(f, "Points", Points(16));
         },
         "Type of nurb unknown (invalid data)",
         [](QelNurbs* n, QelNurbsSurface*) {
             EXPECT_EQ(n->GetVForm(), kQelNurbsPeriodic);
             EXPECT_DOUBLE_EQ(n->GetControlPoints()[3].x, 3.0) << "the points are still read";
         }},
        {"a weight at the limit", "Nurb",
         [&](QelNativeFile& f) {
             Grid(f, "NurbOrder", 0.00001);
         },
         "Weight must be greater than 0 (invalid data).", nullptr},
        {"a weight just above it", "NurbsSurface",
         [&](QelNativeFile& f) {
             Grid(f, "NurbsSurfaceOrder", 0.000011);
             Entry(f, "FlipNormals", 1);
         },
         nullptr, [](QelNurbs*, QelNurbsSurface* s) { EXPECT_TRUE(s->GetFlipNormals()); }},
        {"points short of the grid", "Nurb",
         [&](QelNativeFile& f) {
             Entry(f, "NurbOrder", 4, 4);
             Entry(f, "Dimensions", 4, 4);
             Numbers(f, "Points", Points(15));
         },
         "Control point definition error (wrong number of data)",
         [](QelNurbs* n, QelNurbsSurface*) { EXPECT_DOUBLE_EQ(n->GetControlPoints()[1].x, 0.0); }},
        {"a huge grid without its points", "NurbsSurface",
         [&](QelNativeFile& f) {
             Entry(f, "NurbsSurfaceOrder", 4, 4);
             Entry(f, "Dimensions", 100000, 100000);
         },
         "Control point definition error (wrong number of data)",
         [](QelNurbs*, QelNurbsSurface* s) { EXPECT_EQ(s->GetControlPointsCount(), 0); }},
        {"an order its knots do not back", "NurbsSurface",
         [&](QelNativeFile& f) {
             Entry(f, "NurbsSurfaceOrder", 100000000, 4);
             Entry(f, "Dimensions", 4, 4);
             Numbers(f, "Points", Points(16));
         },
         "U knot vector definition error (wrong number of data)",
         [](QelNurbs*, QelNurbsSurface* s) { EXPECT_EQ(s->GetControlPointsCount(), 0); }},
        {"multiplicities of the wrong count", "Nurb",
         [&](QelNativeFile& f) {
             Grid(f, "NurbOrder");
             Numbers(f, "MultiplicityV", {1, 1});
         },
         "Multiplicity V definition error (wrong number of data)", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QelNurbs* nurbs = nullptr;
        QelNurbsSurface* surface = nullptr;
        if (std::string(row.subType) == "Nurb") {
            nurbs = ImportGeometry<QelNurbs>(row.subType, row.body);
            ASSERT_NE(nurbs, nullptr) << status.GetErrorString();
        } else {
            surface = ImportGeometry<QelNurbsSurface>(row.subType, row.body);
            ASSERT_NE(surface, nullptr) << status.GetErrorString();
        }
        if (row.error) {
            EXPECT_EQ(status.GetCode(), 1);
            EXPECT_STREQ(status.GetErrorString(), row.error);
        } else {
            EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();
        }
        if (row.check) row.check(nurbs, surface);
    }
}

TEST_P(Reader6Surfaces, PatchesCurvesTrimsAndSubdivisions)
{
    QelPatch* patch = ImportGeometry<QelPatch>("Patch", [](QelNativeFile& f) {
        Entry(f, "PatchType", "bspline", "CARDINAL");
        Entry(f, "Dimensions", 2, 2);
        Entry(f, "Closed", 1, 0);
        Entry(f, "UCapped", 0, 1);
        Numbers(f, "Points", Points(3, 1.0, 3)); // one point short
    });
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->GetPatchUType(), 3);
    EXPECT_EQ(patch->GetPatchVType(), 2);
    EXPECT_TRUE(patch->GetUClosed());
    EXPECT_TRUE(patch->GetUCappedSecond());
    ASSERT_EQ(patch->GetControlPointsCount(), 4);
    EXPECT_DOUBLE_EQ(patch->GetControlPoints()[2].x, 2.0);
    EXPECT_DOUBLE_EQ(patch->GetControlPoints()[3].z, 0.0) << "a missing point stays at the origin";
    EXPECT_DOUBLE_EQ(patch->GetControlPoints()[3].w, 1.0);

    struct CurveRow {
        const char* what;
        int order;
        const char* form;
        int values;
        int knots;
        const char* error;
        int points; // after the read
    };
    // Order 3, closed: n + k + 1 knots.
    const CurveRow curves[] = {
        {"a closed curve", 3, "closed", 16, 8, nullptr, 4},
        {"points not in fours", 3, "Closed", 10, 8, "Control point definition error (wrong number of data)", 0},
        {"a wrong knot count", 3, "Closed", 16, 9, "Knot vector definition error (wrong number of data)", 4},
        {"an unknown form", 3, "Spiral", 16, 8, "Type of nurbs curve unknown (invalid data)", 0},
        {"an order its knots do not back", 100000000, "Open", 16, 8,
         "Knot vector definition error (wrong number of data)", 0},
    };
    for (const CurveRow& row : curves) {
        SCOPED_TRACE(row.what);
        QelNurbsCurve* curve = ImportGeometry<QelNurbsCurve>("NurbsCurve", [&](QelNativeFile& f) {
            Entry(f, "Order", row.order);
            Entry(f, "Form", row.form);
            Entry(f, "Dimension", 3);
            std::vector<double> values = Points(4);
            values.resize(size_t(row.values));
            Numbers(f, "Points", values);
            Numbers(f, "KnotVector", Knots(row.knots));
        });
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetControlPointsCount(), row.points);
        if (row.error) {
            EXPECT_STREQ(status.GetErrorString(), row.error);
        } else {
            EXPECT_EQ(status.GetCode(), 0) << status.GetErrorString();
            EXPECT_EQ(curve->GetForm(), 1);
            ASSERT_EQ(curve->GetKnotCount(), 8);
            EXPECT_DOUBLE_EQ(curve->GetKnotVector()[7], 7.0);
        }
    }

    QelTrimNurbsSurface* trim =
        ImportGeometry<QelTrimNurbsSurface>("TrimNurbsSurface", [](QelNativeFile& f) { Entry(f, "FlipNormals", 1); });
    ASSERT_NE(trim, nullptr);
    EXPECT_TRUE(trim->GetFlipNormals());

    struct SubdivRow {
        int levels;
        int expected; // a count the surface refuses leaves it without levels
    };
    for (const SubdivRow& row : {SubdivRow{3, 3}, SubdivRow{100000, 0}}) {
        QelSubDiv* subdiv = ImportGeometry<QelSubDiv>("Subdiv", [&](QelNativeFile& f) {
            Entry(f, "LevelCount", row.levels);
            Entry(f, "CurrentLevel", 1);
            Entry(f, "Smoothness", 2);
        });
        ASSERT_NE(subdiv, nullptr);
        EXPECT_EQ(subdiv->GetLevelCount(), row.expected);
        EXPECT_EQ(subdiv->GetCurrentLevel(), 1);
        EXPECT_EQ(subdiv->GetSmoothness(), 2);
    }
}

TEST_P(Reader6Surfaces, ModelRecordsCarryTheirSurfaces)
{
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] {
            Object(f, "Model", "Sheet", "Nurb", [&] {
                Grid(f, "NurbOrder");
                Numbers(f, "KnotVectorV", Knots(8));
            });
            Object(f, "Model", "Quad", "Patch", [&] { Entry(f, "Dimensions", 3, 2); });
        });
        Field(f, "Connections", [&] {
            Connect(f, "OO", "Model::Sheet", "Model::Scene");
            Connect(f, "OO", "Model::Quad", "Model::Scene");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNurbs* nurbs = QelCast<QelNurbs>(scene->FindNodeByName("Sheet")->GetNodeAttribute());
    ASSERT_NE(nurbs, nullptr);
    EXPECT_EQ(nurbs->GetControlPointsCount(), 16);
    EXPECT_DOUBLE_EQ(nurbs->GetVKnotVector()[7], 7.0);
    QelPatch* patch = QelCast<QelPatch>(scene->FindNodeByName("Quad")->GetNodeAttribute());
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->GetUCount(), 3);
}

TEST_P(Reader5Surfaces, FormsKnotsAndLegacyLayers)
{
    struct Row {
        const char* what;
        int nurbVersion;
        const char* uForm;
        int knotsU;
        int code;
        const char* error;
        int uFormRead;
    };
    const Row rows[] = {
        {"closed meant periodic up to version 100", 100, "Closed", 11, 0, nullptr, kQelNurbsPeriodic},
        {"closed from version 101", 101, "Closed", 9, 0, nullptr, kQelNurbsClosed},
        {"a longer U vector is refused", 101, "Periodic", 12, 1, "U knot vector definition error (wrong number of data)",
         kQelNurbsPeriodic},
        {"an unknown form word", 101, "Twisted", 11, 3, "Type of nurb unknown", kQelNurbsPeriodic},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Write5(5000, [&](QelNativeFile& f) {
            Model(f, "Sheet", [&] {
                Entry(f, "Type", "Nurb");
                Entry(f, "NurbVersion", row.nurbVersion);
                Entry(f, "NurbOrder", 4, 4);
                Entry(f, "Form", row.uForm, "Open");
                Entry(f, "Dimensions", 4, 4);
                Numbers(f, "Points", Points(16));
                Numbers(f, "KnotVectorU", Knots(row.knotsU));
                Field(f, "Material", [&] { Entry(f, "ShadingModel", "Phong"); }, "Material::Paint");
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelNurbs* nurbs = QelCast<QelNurbs>(scene->FindNodeByName("Sheet")->GetNodeAttribute());
        ASSERT_NE(nurbs, nullptr);
        EXPECT_EQ(status.GetCode(), row.code);
        if (row.error) EXPECT_STREQ(status.GetErrorString(), row.error);
        EXPECT_EQ(nurbs->GetUForm(), row.uFormRead);
        EXPECT_EQ(nurbs->GetVForm(), kQelNurbsOpen);
        // The material list made layer 0; the legacy read appends an empty one.
        ASSERT_EQ(nurbs->GetLayerCount(), 2);
        const QelLayerElementMaterial* materials = nurbs->GetLayer(0)->GetMaterials();
        ASSERT_NE(materials, nullptr);
        EXPECT_EQ(materials->GetMappingMode(), QelMappingMode::AllSame);
        EXPECT_EQ(materials->GetDirectArray()->GetCount(), 1);
        EXPECT_EQ(nurbs->GetLayer(1)->GetMaterials(), nullptr);
    }
}

TEST_P(Reader5Surfaces, PatchesOfBothLayouts)
{
    const auto body = [&](QelNativeFile& f) {
        Entry(f, "PatchType", "Bezier", "BezierQuadric");
        Entry(f, "Dimensions", 2, 2);
        Numbers(f, "Points", Points(6, 1.0, 3)); // two points more than the patch has
    };
    for (const int version : {5000, 5800}) {
        SCOPED_TRACE(version);
        Write5(version, [&](QelNativeFile& f) {
            if (version == 5000) {
                Model(f, "Quad", [&] {
                    Entry(f, "Type", "Patch");
                    body(f);
                });
                return;
            }
            Definitions(f, {"Model"});
            Field(f, "Objects", [&] {
                Object(f, "Model", "Quad", "", [&] {
                    Entry(f, "Type", "Patch");
                    body(f);
                });
            });
            Field(f, "Connections", [&] { Connect(f, "OO", "Model::Quad", "Model::Scene"); });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelPatch* patch = QelCast<QelPatch>(scene->FindNodeByName("Quad")->GetNodeAttribute());
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->GetPatchUType(), 0);
        EXPECT_EQ(patch->GetPatchVType(), 1);
        ASSERT_EQ(patch->GetControlPointsCount(), 4);
        EXPECT_DOUBLE_EQ(patch->GetControlPoints()[3].x, 3.0);
        // Only the legacy layout appends its empty layer.
        EXPECT_EQ(patch->GetLayerCount(), version == 5000 ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BinaryAndAscii, Reader6Surfaces, ::testing::Bool());
INSTANTIATE_TEST_SUITE_P(BinaryAndAscii, Reader5Surfaces, ::testing::Bool());
