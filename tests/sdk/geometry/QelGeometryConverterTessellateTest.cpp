// NURBS and patch tessellation: grid sizes, triangles, UVs and seams, normals, blend shapes
// sampled on the grid, skins re-weighted through the evaluation, the finer mesh added beside a
// source with its weighted map, and the scene's triangulation of surfaces.
#include "QelConverterTestSupport.h"

#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelWeightedMapping.h"

#include <algorithm>
#include <cmath>

namespace {

class TessellateTest : public ConverterTest {
protected:
    // z = x y on a uCount x vCount patch of the types.
    QelPatch* NewPatch(int uCount, int vCount, QelPatchType u = kQelPatchBSpline, QelPatchType v = kQelPatchBSpline)
    {
        QelPatch* patch = QelPatch::Create(manager, "patch");
        patch->InitControlPoints(uCount, u, vCount, v);
        patch->SetStep(4, 4);
        for (int j = 0; j < vCount; ++j)
            for (int i = 0; i < uCount; ++i) patch->SetControlPointAt(QelVector4(i, j, i * j, 1), j * uCount + i);
        return patch;
    }

    // A clamped cubic NURBS of uCount x 4 points, one span per interior knot.
    QelNurbs* NewNurbs(int uCount, int step)
    {
        QelNurbs* nurbs = QelNurbs::Create(manager, "nurbs");
        nurbs->SetOrder(4, 4);
        nurbs->InitControlPoints(uCount, kQelNurbsOpen, 4, kQelNurbsOpen);
        nurbs->SetStep(step, step);
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < uCount; ++i) nurbs->SetControlPointAt(QelVector4(i, j, 0.5 * i, 1), j * uCount + i);
        ClampCubicKnots(nurbs->GetUKnotVector(), nurbs->GetUKnotCount());
        ClampCubicKnots(nurbs->GetVKnotVector(), nurbs->GetVKnotCount());
        return nurbs;
    }
};

} // namespace

TEST_F(TessellateTest, AnOpenBicubicPatchGivesAFiveByFiveGrid)
{
    QelPatch* patch = NewPatch(4, 4);
    QelMesh* mesh = converter->TessellatePatch(patch);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "");
    EXPECT_EQ(mesh->GetNodeCount(), 0);
    ASSERT_EQ(mesh->GetControlPointsCount(), 25);
    EXPECT_EQ(mesh->GetPolygonCount(), 32);
    EXPECT_TRUE(mesh->IsTriangleMesh());
    ExpectVector(mesh->GetControlPointAt(0), Point(1, 1, 1));
    ExpectVector(mesh->GetControlPointAt(24), Point(2, 2, 4));
    const QelLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
    EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByControlPoint);
    EXPECT_EQ(const_cast<QelLayerElementNormal*>(normals)->GetDirectCount(), 25);
    EXPECT_DOUBLE_EQ(const_cast<QelLayerElementNormal*>(normals)->GetDirectItem(12).w, 1.0);
    QelLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(14);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    EXPECT_EQ(uvs->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    EXPECT_EQ(uvs->GetDirectCount(), 64);
    EXPECT_EQ(uvs->GetIndexCount(), 96);
    // The first cell: (r, c), (r + 1, c), (r, c + 1), then (r, c + 1), (r + 1, c), (r + 1, c + 1).
    EXPECT_EQ(Triangles(mesh)[0], 0);
    EXPECT_EQ(Triangles(mesh)[1], 5);
    EXPECT_EQ(Triangles(mesh)[2], 1);
    EXPECT_EQ(Triangles(mesh)[5], 6);
    const QelVector2 last = uvs->GetDirectItem(uvs->GetIndexArray()->GetAt<int>(95));
    EXPECT_DOUBLE_EQ(last.x, 1.0);
    EXPECT_DOUBLE_EQ(last.y, 1.0);
    // Every triangle faces the way the normals point.
    for (int t = 0; t < mesh->GetPolygonCount(); ++t) {
        const QelVector4 a = mesh->GetControlPointAt(mesh->GetPolygonVertex(t, 0));
        const QelVector4 b = mesh->GetControlPointAt(mesh->GetPolygonVertex(t, 1));
        const QelVector4 c = mesh->GetControlPointAt(mesh->GetPolygonVertex(t, 2));
        const QelVector4 n = const_cast<QelLayerElementNormal*>(normals)->GetDirectItem(mesh->GetPolygonVertex(t, 0));
        EXPECT_GT((b - a).CrossProduct(c - a).DotProduct(n), 0) << t;
    }
}

TEST_F(TessellateTest, AClosedDirectionAddsASeamWithItsOwnUVs)
{
    QelPatch* patch = NewPatch(6, 4);
    patch->SetClosed(true, false);
    QelMesh* mesh = converter->TessellatePatch(patch);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 24 * 5);
    // 24 cells per row, the last joining column 23 to column 0.
    EXPECT_EQ(mesh->GetPolygonCount(), 2 * 24 * 4);
    QelLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(14);
    const int seam = 23; // the seam cell of the first row
    const int first = 6 * seam;
    EXPECT_EQ(mesh->GetPolygonVertex(2 * seam, 2), 0); // (r, c + 1) is column 0 again
    EXPECT_DOUBLE_EQ(uvs->GetDirectItem(uvs->GetIndexArray()->GetAt<int>(first + 2)).x, 1.0);
    EXPECT_DOUBLE_EQ(uvs->GetDirectItem(uvs->GetIndexArray()->GetAt<int>(first)).x, 23.0 / 24);
    EXPECT_DOUBLE_EQ(uvs->GetDirectItem(uvs->GetIndexArray()->GetAt<int>(0)).x, 0.0);
}

TEST_F(TessellateTest, NurbsTargetsAreSampledAndSkinsReweighted)
{
    QelNurbs* nurbs = NewNurbs(6, 4);
    ASSERT_EQ(nurbs->GetUKnotVector()[9], 3.0);
    // Two blend shapes; the first target lifts every point by 1.
    std::vector<QelVector4> lifted, flat;
    for (int k = 0; k < 24; ++k) {
        QelVector4 p = nurbs->GetControlPointAt(k);
        flat.push_back(p);
        p.z += 1;
        lifted.push_back(p);
    }
    AddBlendShape(nurbs, {{lifted, flat}});
    AddBlendShape(nurbs, {{flat}, {lifted}});
    QelNode* bone = AddNode("bone", nullptr);
    QelNode* other = AddNode("other", nullptr);
    QelSkin* skin = AddSkin(nurbs, {{bone, {{0, 1.0}, {1, -0.5}}}, {other, {{5, 1.0}}}});
    skin->GetCluster(0)->SetMode(kQelClusterNormalize);
    skin->GetCluster(1)->SetMode(kQelClusterNormalize);

    QelMesh* mesh = converter->TessellateNurbs(nurbs);
    ASSERT_NE(mesh, nullptr);
    // U: three spans of 4 and the end; V: one span.
    ASSERT_EQ(mesh->GetControlPointsCount(), 13 * 5);
    ASSERT_EQ(mesh->GetDeformerCount(kQelDeformerBlendShape), 2);
    EXPECT_EQ(mesh->GetTargetShapeCount(0, 0), 2);
    EXPECT_EQ(mesh->GetTargetShapeCount(1, 1), 1);
    QelShape* up = mesh->GetShape(0, 0, 0);
    ASSERT_EQ(up->GetControlPointsCount(), 13 * 5);
    for (int k = 0; k < up->GetControlPointsCount(); k += 17) {
        EXPECT_NEAR(up->GetControlPointAt(k).z, mesh->GetControlPointAt(k).z + 1, 1e-9) << k;
        EXPECT_NEAR(up->GetControlPointAt(k).x, mesh->GetControlPointAt(k).x, 1e-9) << k;
    }
    EXPECT_NE(up->GetLayer(0)->GetNormals(), nullptr);

    auto* made = static_cast<QelSkin*>(mesh->GetDeformer(0, kQelDeformerSkin));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetClusterCount(), 2);
    QelCluster* first = made->GetCluster(0);
    EXPECT_EQ(first->GetLink(), bone);
    EXPECT_EQ(first->GetMode(), kQelClusterTotalOne);
    // Corner sample 0 is control point 0 alone: the cluster weight there is |1 x 1| after the
    // clusters were normalised per point.
    ASSERT_GT(first->GetIndexCount(), 0);
    EXPECT_EQ(first->GetIndexes()[0], 0);
    EXPECT_NEAR(first->GetWeights()[0], 1.0, 1e-12);
    for (int k = 0; k < first->GetIndexCount(); ++k) EXPECT_GT(first->GetWeights()[k], 0) << k;
    EXPECT_EQ(made->GetCluster(1)->GetLink(), other);
    // Control point 5 is the U-end corner: sample 12 of row 0 is its alone.
    QelCluster* second = made->GetCluster(1);
    const int* end = second->GetIndexes() + second->GetIndexCount();
    const int* corner = std::find(static_cast<const int*>(second->GetIndexes()), end, 12);
    ASSERT_NE(corner, end);
    EXPECT_NEAR(second->GetWeights()[corner - second->GetIndexes()], 1.0, 1e-6);
    // The source keeps its own deformers.
    EXPECT_EQ(nurbs->GetDeformerCount(), 3);
}

TEST_F(TessellateTest, SurfacesThatCannotBeSampledGiveNoMesh)
{
    EXPECT_EQ(converter->TessellatePatch(nullptr), nullptr);
    EXPECT_EQ(converter->TessellateNurbs(nullptr), nullptr);
    QelPatch* small = NewPatch(3, 4); // fewer points than the B-spline basis
    EXPECT_EQ(converter->TessellatePatch(small), nullptr);
    QelPatch* lying = NewPatch(4, 4);
    lying->SetControlPointCount(10); // claims a 4 x 4 grid over 10 points
    EXPECT_EQ(converter->TessellatePatch(lying), nullptr);
    QelNurbs* fine = NewNurbs(6, 4);
    fine->SetStep(1 << 20, 1 << 20);
    EXPECT_EQ(converter->TessellateNurbs(fine), nullptr);
}

TEST_F(TessellateTest, AFinerMeshIsAddedBesideTheSourceAndLinkedByAMap)
{
    QelNurbs* nurbs = NewNurbs(6, 3);
    QelNode* node = AddNode("node", nurbs);
    QelNode* bone = AddNode("bone", nullptr);
    AddSkin(nurbs, {{bone, {{0, 1.0}}}});
    AddBlendShape(nurbs, {{std::vector<QelVector4>(24, Point(0, 0, 1))}});
    ASSERT_TRUE(converter->AddTessellatedMesh(node, 2));
    ASSERT_EQ(node->GetNodeAttributeCount(), 2);
    EXPECT_EQ(node->GetNodeAttribute(), nurbs);
    auto* mesh = static_cast<QelMesh*>(node->GetNodeAttributeByIndex(1));
    // Steps 3 x 2: three spans in U (19 samples), one in V (7).
    EXPECT_EQ(mesh->GetControlPointsCount(), 19 * 7);
    QelGeometryWeightedMap* map = mesh->GetSourceGeometryWeightedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetSourceGeometry(), nurbs);
    ASSERT_NE(map->GetValues(), nullptr);
    EXPECT_EQ(map->GetValues()->GetElementCount(QelWeightedMapping::kDestination), 19 * 7);
    EXPECT_EQ(mesh->GetDeformerCount(kQelDeformerSkin), 1);
    EXPECT_EQ(mesh->GetShapeCount(), 1);

    // Refusals.
    EXPECT_FALSE(converter->AddTessellatedMesh(node, 0));
    EXPECT_FALSE(converter->AddTessellatedMesh(nullptr, 1));
    QelNode* plain = AddNode("plain", NewMesh({Point(0, 0, 0)}, {}));
    EXPECT_FALSE(converter->AddTessellatedMesh(plain, 1));
    EXPECT_FALSE(converter->AttachTessellation(node, nurbs, mesh, nullptr, false)); // already there
    QelMesh* loose = QelMesh::Create(manager, "loose");
    EXPECT_FALSE(converter->AttachTessellation(plain, nurbs, loose, nullptr, false)); // not the node's
    EXPECT_TRUE(converter->AttachTessellation(node, nurbs, loose, nullptr, true));
    EXPECT_FALSE(converter->TransferDeformersThroughMap(node, nurbs, loose)); // no map
}

TEST_F(TessellateTest, TheSceneTriangulatesNurbsSurfacesAndPatches)
{
    QelNode* a = AddNode("a", NewNurbs(5, 2));
    QelNode* b = AddNode("b", NewPatch(4, 5));
    QelNurbsSurface* surface = QelNurbsSurface::Create(manager, "surface");
    QelNurbs* shape = NewNurbs(5, 2);
    converter->CopyNurbsToNurbsSurface(surface, shape);
    QelNode* c = AddNode("c", surface);
    ASSERT_TRUE(converter->TriangulateScene(scene, true, false));
    for (QelNode* node : {a, b, c}) {
        ASSERT_EQ(node->GetNodeAttributeCount(), 1);
        EXPECT_EQ(node->GetNodeAttribute()->GetAttributeType(), QelAttributeType::Mesh) << node->GetName();
    }
    // The surface's directions are exchanged on the way: its 5 x 4 points sample as 3 x 5.
    EXPECT_EQ(static_cast<QelMesh*>(a->GetNodeAttribute())->GetControlPointsCount(), 5 * 3);
    EXPECT_EQ(static_cast<QelMesh*>(b->GetNodeAttribute())->GetControlPointsCount(), 5 * 9);
    EXPECT_EQ(static_cast<QelMesh*>(c->GetNodeAttribute())->GetControlPointsCount(), 3 * 5);
    EXPECT_EQ(Members(QelNurbs::ClassId), 0);
    EXPECT_EQ(Members(QelNurbsSurface::ClassId), 0);
    EXPECT_EQ(Members(QelPatch::ClassId), 0);
}
