// Mapping surfaces onto meshes through the UVs of the mesh points: corners, points met twice,
// rescaled domains, closed and open borders, and the dispatch by source kind.
#include "QelConverterTestSupport.h"

#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsBasis.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/geometry/QelNurbsCurve.h"

namespace {

constexpr QelWeightedMapping::Side kDestination = QelWeightedMapping::kDestination;

class SurfaceMappingTest : public ConverterTest {
protected:
    QelNurbsSurface* NewSurface(int uCount, int vCount, const std::vector<double>& uKnots, const std::vector<double>& vKnots,
                                QelNurbsForm uForm = kQelNurbsOpen)
    {
        QelNurbsSurface* surface = QelNurbsSurface::Create(manager, "surface");
        surface->SetOrder(4, 4);
        surface->InitControlPoints(uCount, uForm, vCount, kQelNurbsOpen);
        for (int k = 0; k < uCount * vCount; ++k) surface->SetControlPointAt(QelVector4(k % uCount, k / uCount, 0, 1), k);
        for (int k = 0; k < surface->GetUKnotCount() && k < int(uKnots.size()); ++k) surface->GetUKnotVector()[k] = uKnots[k];
        for (int k = 0; k < surface->GetVKnotCount() && k < int(vKnots.size()); ++k) surface->GetVKnotVector()[k] = vKnots[k];
        return surface;
    }

    // Polygons of the given points, each corner with its own UV index into the listed UVs.
    QelMesh* UVMesh(const std::vector<QelVector4>& points, const std::vector<Polygon>& polygons,
                    const std::vector<QelVector2>& uvs, const std::vector<int>& uvIndices)
    {
        QelMesh* mesh = NewMesh(points, polygons);
        auto* element = AddElement<QelLayerElementUV, QelVector2>(mesh, 0, QelMappingMode::ByPolygonVertex,
                                                                  QelReferenceMode::IndexToDirect, uvs, uvIndices);
        mesh->GetLayer(0)->SetUVs(element, 14);
        return mesh;
    }

    static std::vector<std::pair<int, double>> Entries(const QelWeightedMapping& mapping, int point)
    {
        std::vector<std::pair<int, double>> entries;
        for (int k = 0; k < mapping.GetRelationCount(kDestination, point); ++k)
            entries.emplace_back(mapping.GetRelation(kDestination, point, k)->mIndex,
                                 mapping.GetRelation(kDestination, point, k)->mWeight);
        return entries;
    }
};

const std::vector<double> kClamped = {0, 0, 0, 0, 1, 1, 1, 1};

} // namespace

TEST_F(SurfaceMappingTest, QuadCornersMapToTheSurfaceCorners)
{
    QelNurbsSurface* surface = NewSurface(4, 4, kClamped, kClamped);
    QelMesh* quad = UVMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)}, {{0, 1, 2, 3}},
                           {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 3});
    QelWeightedMapping mapping(16, 4);
    ASSERT_TRUE(converter->MapNurbsSurfaceToMesh(surface, quad, &mapping, false, false));
    const int corners[4] = {0, 3, 15, 12};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Entries(mapping, p), (std::vector<std::pair<int, double>>{{corners[p], 1.0}})) << p;
    // Exchanged UVs read v as u.
    QelWeightedMapping swapped(16, 4);
    ASSERT_TRUE(converter->MapNurbsSurfaceToMesh(surface, quad, &swapped, false, true));
    EXPECT_EQ(Entries(swapped, 1), (std::vector<std::pair<int, double>>{{12, 1.0}}));
    // Refusals: no UVs, no points, nulls.
    QelMesh* bare = NewMesh({Point(0, 0, 0)}, {{0, 0, 0}});
    QelWeightedMapping one(16, 1);
    EXPECT_FALSE(converter->MapNurbsSurfaceToMesh(surface, bare, &one, false, false));
    EXPECT_FALSE(converter->MapNurbsSurfaceToMesh(nullptr, quad, &one, false, false));
    EXPECT_FALSE(converter->MapNurbsSurfaceToMesh(QelNurbsSurface::Create(manager, "empty"), quad, &one, false, false));
}

TEST_F(SurfaceMappingTest, APointIsMappedOnceFromItsFirstNewUV)
{
    QelNurbsSurface* surface = NewSurface(4, 4, kClamped, kClamped);
    // Point 1 is shared: through UV 1 in both polygons, then through UV 4 in a third.
    QelMesh* mesh = UVMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)}, {{0, 1, 2}, {2, 1, 3}, {1, 3, 0}},
                           {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}, {0, 1, 2, 2, 1, 3, 4, 3, 0});
    QelWeightedMapping mapping(16, 4);
    ASSERT_TRUE(converter->MapNurbsSurfaceToMesh(surface, mesh, &mapping, false, false));
    EXPECT_EQ(Entries(mapping, 1), (std::vector<std::pair<int, double>>{{3, 1.0}}));
    EXPECT_EQ(Entries(mapping, 3), (std::vector<std::pair<int, double>>{{12, 1.0}}));
}

TEST_F(SurfaceMappingTest, RescaleStretchesUVsOverTheKnotDomain)
{
    const std::vector<double> knots = {2, 2, 2, 2, 5, 5, 5, 5};
    QelNurbsSurface* surface = NewSurface(4, 4, knots, knots);
    QelMesh* mesh = UVMesh({Point(0, 0, 0)}, {{0, 0, 0}}, {{0.5, 0.25}}, {0, 0, 0});
    QelWeightedMapping mapping(16, 1);
    ASSERT_TRUE(converter->MapNurbsSurfaceToMesh(surface, mesh, &mapping, true, false));
    // u = 3.5, v = 2.75.
    double uValues[4], vValues[4], products[16];
    int firstU, firstV;
    ASSERT_TRUE(QelNurbsSurfaceBasis(3.5, 2.75, 4, 4, 4, 4, knots.data(), 8, knots.data(), 8, uValues, vValues, products,
                                     &firstU, &firstV));
    const auto entries = Entries(mapping, 0);
    ASSERT_EQ(entries.size(), 16u);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(entries[k].first, k);
        EXPECT_DOUBLE_EQ(entries[k].second, products[k]);
    }
}

TEST_F(SurfaceMappingTest, ClosedDirectionsWrapAndOpenOnesDrop)
{
    // Six points in U with periodic knots 0 .. 12: at u = 8.5 the window runs 5, 6, 7, 8.
    std::vector<double> periodic;
    for (int k = 0; k < 13; ++k) periodic.push_back(k);
    for (QelNurbsForm form : {kQelNurbsPeriodic, kQelNurbsOpen}) {
        QelNurbsSurface* surface = NewSurface(6, 4, periodic, kClamped, form);
        QelMesh* mesh = UVMesh({Point(0, 0, 0)}, {{0, 0, 0}}, {{8.5, 0.0}}, {0, 0, 0});
        QelWeightedMapping mapping(24, 1);
        ASSERT_TRUE(converter->MapNurbsSurfaceToMesh(surface, mesh, &mapping, false, false));
        std::vector<int> columns;
        for (const auto& e : Entries(mapping, 0)) columns.push_back(e.first % 6);
        // An open direction keeps only its own n + order knots: 8.5 lies past its domain and
        // gives no window at all rather than one leaving the grid.
        if (form == kQelNurbsPeriodic) {
            EXPECT_EQ(columns, (std::vector<int>{5, 0, 1, 2}));
        } else {
            EXPECT_TRUE(columns.empty());
        }
    }
}

TEST_F(SurfaceMappingTest, EveryKindOfSourceIsMappedAndItsDeformersFollow)
{
    QelMesh* quad = UVMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)}, {{0, 1, 2, 3}},
                           {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 3});
    QelNode* bone = AddNode("bone", nullptr);

    // A patch, through the surface made from it.
    QelPatch* patch = QelPatch::Create(manager, "patch");
    patch->InitControlPoints(4, kQelPatchBezier, 4, kQelPatchBezier);
    for (int k = 0; k < 16; ++k) patch->SetControlPointAt(QelVector4(k % 4, k / 4, 0, 1), k);
    AddSkin(patch, {{bone, {{15, 1.0}}}});
    QelWeightedMapping fromPatch(16, 4);
    ASSERT_TRUE(converter->MapGeometryToMesh(patch, quad, &fromPatch, false));
    EXPECT_EQ(Entries(fromPatch, 2), (std::vector<std::pair<int, double>>{{15, 1.0}}));
    auto* skin = static_cast<QelSkin*>(quad->GetDeformer(0, kQelDeformerSkin));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetCluster(0)->GetIndexes()[0], 2);

    // A NURBS, through the surface made from it (directions exchanged, its skin with it).
    QelNurbs* nurbs = QelNurbs::Create(manager, "nurbs");
    nurbs->SetOrder(4, 4);
    nurbs->InitControlPoints(4, kQelNurbsOpen, 4, kQelNurbsOpen);
    for (int k = 0; k < 8; ++k) {
        nurbs->GetUKnotVector()[k] = kClamped[k];
        nurbs->GetVKnotVector()[k] = kClamped[k];
    }
    AddSkin(nurbs, {{bone, {{3, 1.0}}}});
    QelWeightedMapping fromNurbs(16, 4);
    ASSERT_TRUE(converter->MapGeometryToMesh(nurbs, quad, &fromNurbs, false));
    // NURBS point 3 (U end, V start) is the surface's point 12: the quad corner with UV (0, 1).
    skin = static_cast<QelSkin*>(quad->GetDeformer(0, kQelDeformerSkin));
    ASSERT_EQ(skin->GetClusterCount(), 1);
    EXPECT_EQ(skin->GetCluster(0)->GetIndexes()[0], 3);

    // A mesh, through the normal lines; other kinds are refused.
    QelMesh* source = NewMesh({Point(-1, -1, -1), Point(3, -1, -1), Point(-1, 3, -1)}, {{0, 1, 2}});
    auto* normals = AddElement<QelLayerElementNormal, QelVector4>(quad, 0, QelMappingMode::ByControlPoint,
                                                                  QelReferenceMode::Direct, std::vector<QelVector4>(4, {0, 0, 1, 0}));
    quad->GetLayer(0)->SetNormals(normals);
    QelWeightedMapping fromMesh(3, 4);
    EXPECT_TRUE(converter->MapGeometryToMesh(source, quad, &fromMesh, false));
    EXPECT_EQ(fromMesh.GetRelationCount(kDestination, 0), 3);
    QelWeightedMapping none(1, 4);
    EXPECT_FALSE(converter->MapGeometryToMesh(QelNurbsCurve::Create(manager, "curve"), quad, &none, false));
    EXPECT_FALSE(converter->MapGeometryToMesh(nullptr, quad, &none, false));
    EXPECT_FALSE(converter->MapPatchToMesh(QelPatch::Create(manager, "empty"), quad, &none, false));
}
