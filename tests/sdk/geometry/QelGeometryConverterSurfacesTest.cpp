// Conversions between patches, NURBS and NURBS surfaces: exchanged directions, weights, knots made
// from patch types, swapped copies with transposed skins and targets, node-level replacement and
// the scene pass over NURBS surfaces.
#include "QelConverterTestSupport.h"

#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsCurve.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/geometry/QelPatch.h"

namespace {

class SurfacesTest : public ConverterTest {
protected:
    // uCount x vCount points (i, j, 10 i + j, weight 1), clamped cubic knots.
    template <typename T> T* NewGrid(int uCount, int vCount, const char* name = "grid")
    {
        T* grid = T::Create(manager, name);
        grid->SetOrder(4, 4);
        grid->InitControlPoints(uCount, kQelNurbsOpen, vCount, kQelNurbsOpen);
        grid->SetStep(3, 5);
        for (int j = 0; j < vCount; ++j)
            for (int i = 0; i < uCount; ++i) grid->SetControlPointAt(QelVector4(i, j, 10 * i + j, 1), j * uCount + i);
        ClampCubicKnots(grid->GetUKnotVector(), grid->GetUKnotCount());
        ClampCubicKnots(grid->GetVKnotVector(), grid->GetVKnotCount());
        return grid;
    }

    QelPatch* NewPatch(int uCount, QelPatchType uType, int vCount, QelPatchType vType)
    {
        QelPatch* patch = QelPatch::Create(manager, "patch");
        patch->InitControlPoints(uCount, uType, vCount, vType);
        patch->SetStep(2, 3);
        for (int k = 0; k < uCount * vCount; ++k) patch->SetControlPointAt(QelVector4(k, 0, 0, 0.5), k);
        return patch;
    }

    static std::vector<double> Knots(const double* knots, int count) { return std::vector<double>(knots, knots + count); }
};

} // namespace

TEST_F(SurfacesTest, ASurfaceBecomesANurbsWithDirectionsExchangedUnlessItFlips)
{
    for (bool flip : {false, true}) {
        auto* surface = NewGrid<QelNurbsSurface>(5, 4, "surface");
        surface->SetFlipNormals(flip);
        QelVector4 heavy = surface->GetControlPointAt(7);
        heavy.w = 2;
        surface->SetControlPointAt(heavy, 7);
        QelNurbs* nurbs = converter->NurbsSurfaceToNurbs(surface);
        ASSERT_NE(nurbs, nullptr);
        EXPECT_STREQ(nurbs->GetName(), "surface");
        if (flip) {
            EXPECT_EQ(nurbs->GetUCount(), 5);
            EXPECT_EQ(nurbs->GetVCount(), 4);
            EXPECT_EQ(nurbs->GetUStep(), 3);
            ExpectVector(nurbs->GetControlPointAt(7), QelVector4(2, 1, 21, 1));
        } else {
            EXPECT_EQ(nurbs->GetUCount(), 4);
            EXPECT_EQ(nurbs->GetVCount(), 5);
            EXPECT_EQ(nurbs->GetUStep(), 5);
            EXPECT_EQ(nurbs->GetVKnotCount(), 9);
            // NURBS point (i, j) is the surface's (j, i).
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 4; ++i) ExpectVector(nurbs->GetControlPointAt(j * 4 + i), QelVector4(j, i, 10 * j + i, 1));
        }
        // Weights all 1 either way.
        for (int k = 0; k < nurbs->GetControlPointsCount(); ++k) EXPECT_EQ(nurbs->GetControlPointAt(k).w, 1.0);
        EXPECT_EQ(nurbs->GetUMultiplicityVector()[0], 1);
    }
}

TEST_F(SurfacesTest, ANurbsGoesToASurfaceAndBackUnchanged)
{
    auto* nurbs = NewGrid<QelNurbs>(6, 4, "shape");
    QelVector4 heavy = nurbs->GetControlPointAt(3);
    heavy.w = 3;
    nurbs->SetControlPointAt(heavy, 3);
    QelNurbsSurface* surface = converter->NurbsToNurbsSurface(nurbs);
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(surface->GetName(), "shape");
    EXPECT_FALSE(surface->GetFlipNormals());
    EXPECT_EQ(surface->GetUCount(), 4);
    EXPECT_EQ(surface->GetVCount(), 6);
    EXPECT_EQ(surface->GetControlPointAt(3 * 4).w, 3.0); // weights kept, transposed
    QelNurbs* back = converter->NurbsSurfaceToNurbs(surface);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetUCount(), 6);
    EXPECT_EQ(back->GetVCount(), 4);
    EXPECT_EQ(Knots(back->GetUKnotVector(), back->GetUKnotCount()), Knots(nurbs->GetUKnotVector(), nurbs->GetUKnotCount()));
    for (int k = 0; k < 24; ++k) {
        const QelVector4 a = back->GetControlPointAt(k), b = nurbs->GetControlPointAt(k);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.z, b.z);
    }
}

TEST_F(SurfacesTest, PatchTypesGiveTheirKnotsAndForms)
{
    // A closed 6 x 4 B-spline patch, U closed.
    QelPatch* bspline = NewPatch(6, kQelPatchBSpline, 4, kQelPatchBSpline);
    bspline->SetClosed(true, false);
    QelNurbs* periodic = converter->PatchToNurbs(bspline);
    ASSERT_NE(periodic, nullptr);
    EXPECT_EQ(periodic->GetUForm(), kQelNurbsPeriodic);
    EXPECT_EQ(periodic->GetVForm(), kQelNurbsOpen);
    std::vector<double> expected;
    for (int k = 0; k < 13; ++k) expected.push_back(k);
    EXPECT_EQ(Knots(periodic->GetUKnotVector(), periodic->GetUKnotCount()), expected);
    EXPECT_EQ(Knots(periodic->GetVKnotVector(), periodic->GetVKnotCount()), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(periodic->GetUStep(), 2);
    EXPECT_EQ(periodic->GetControlPointAt(5).x, 5.0);
    EXPECT_EQ(periodic->GetControlPointAt(5).w, 1.0);

    // Bezier: 0 four times, each inner value three times, the last four times; linear: doubled ends.
    QelPatch* bezier = NewPatch(7, kQelPatchBezier, 3, kQelPatchLinear);
    QelNurbsSurface* surface = converter->PatchToNurbsSurface(bezier);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetUOrder(), 4);
    EXPECT_EQ(surface->GetVOrder(), 2);
    EXPECT_EQ(Knots(surface->GetUKnotVector(), surface->GetUKnotCount()),
              (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(Knots(surface->GetVKnotVector(), surface->GetVKnotCount()), (std::vector<double>{0, 0, 1, 2, 2}));
    QelPatch* square = NewPatch(4, kQelPatchBezier, 4, kQelPatchBezier);
    QelNurbs* clamped = converter->CreateNurbsFromPatch(square);
    EXPECT_EQ(Knots(clamped->GetUKnotVector(), clamped->GetUKnotCount()), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // A closed linear direction is "Closed"; a closed Bezier one stays open.
    QelPatch* ring = NewPatch(4, kQelPatchLinear, 4, kQelPatchBezier);
    ring->SetClosed(true, true);
    QelNurbs* closed = converter->CreateNurbsFromPatch(ring);
    EXPECT_EQ(closed->GetUForm(), kQelNurbsClosed);
    EXPECT_EQ(closed->GetVForm(), kQelNurbsOpen);

    // Cardinal and quadratic Bezier patches have no NURBS form.
    QelPatch* cardinal = NewPatch(4, kQelPatchCardinal, 4, kQelPatchBSpline);
    EXPECT_EQ(converter->PatchToNurbs(cardinal), nullptr);
    EXPECT_EQ(converter->CreateNurbsSurfaceFromPatch(NewPatch(4, kQelPatchBSpline, 3, kQelPatchBezierQuadric)), nullptr);
    QelNode* node = AddNode("cardinal", cardinal);
    EXPECT_FALSE(converter->ConvertNodePatchToNurbs(node));
    EXPECT_EQ(node->GetNodeAttribute(), cardinal);
}

TEST_F(SurfacesTest, SwappedCopiesTransposeSkinsAndTargets)
{
    auto* nurbs = NewGrid<QelNurbs>(4, 5);
    QelNode* bone = AddNode("bone", nullptr);
    AddSkin(nurbs, {{bone, {{1, 1.0}, {6, 0.5}}}});
    std::vector<QelVector4> target;
    for (int k = 0; k < 20; ++k) target.emplace_back(k, 0, 0, 1);
    AddBlendShape(nurbs, {{target}});

    // Only the clusters: points stay, indices c become c / 4 + 5 (c mod 4), targets transposed.
    QelNurbs* clusters = converter->SwapNurbsUV(nurbs, false, true);
    ASSERT_NE(clusters, nullptr);
    EXPECT_EQ(clusters->GetUCount(), 4);
    ExpectVector(clusters->GetControlPointAt(6), nurbs->GetControlPointAt(6));
    QelCluster* cluster = static_cast<QelSkin*>(clusters->GetDeformer(0, kQelDeformerSkin))->GetCluster(0);
    EXPECT_EQ(cluster->GetIndexes()[0], 5);
    EXPECT_EQ(cluster->GetIndexes()[1], 11);
    QelShape* shape = clusters->GetShape(0, 0, 0);
    // Point (j, i) of the 4-wide result is the old (i, j) of a 5-wide grid.
    EXPECT_EQ(shape->GetControlPointAt(1).x, 5.0);
    EXPECT_EQ(shape->GetControlPointAt(4).x, 1.0);
    // The source is untouched.
    EXPECT_EQ(static_cast<QelSkin*>(nurbs->GetDeformer(0, kQelDeformerSkin))->GetCluster(0)->GetIndexes()[0], 1);

    // Both: the grid is exchanged too.
    QelNurbs* both = converter->SwapNurbsUV(nurbs, true, true);
    EXPECT_EQ(both->GetUCount(), 5);
    EXPECT_EQ(both->GetVCount(), 4);
    ExpectVector(both->GetControlPointAt(5 * 1 + 2), nurbs->GetControlPointAt(4 * 2 + 1));
    EXPECT_EQ(both->GetShape(0, 0, 0)->GetControlPointAt(1).x, 4.0);
    // Neither: a plain copy.
    QelNurbs* copy = converter->SwapNurbsUV(nurbs, false, false);
    EXPECT_EQ(static_cast<QelSkin*>(copy->GetDeformer(0, kQelDeformerSkin))->GetCluster(0)->GetIndexes()[0], 1);
    EXPECT_EQ(copy->GetShape(0, 0, 0)->GetControlPointAt(1).x, 1.0);

    // A surface's 2D curves get x and y exchanged; 3D curves are left alone.
    auto* surface = NewGrid<QelNurbsSurface>(4, 4, "surface");
    QelNurbsSurface* swapped = converter->SwapNurbsSurfaceUV(surface, true, false);
    EXPECT_STREQ(swapped->GetName(), "surface");
    QelNurbsCurve* flat = QelNurbsCurve::Create(manager, "flat");
    flat->SetDimension(2);
    flat->InitControlPoints(2);
    flat->SetControlPointAt(QelVector4(1, 2, 0, 1), 0);
    EXPECT_FALSE(converter->SwapCurveXY(flat));
    ExpectVector(flat->GetControlPointAt(0), QelVector4(2, 1, 0, 1));
    flat->SetDimension(3);
    converter->SwapCurveXY(flat);
    ExpectVector(flat->GetControlPointAt(0), QelVector4(2, 1, 0, 1));
}

TEST_F(SurfacesTest, NodesShareTheReplacementAndTheOldGeometryGoesOnce)
{
    auto* surface = NewGrid<QelNurbsSurface>(4, 4, "shared");
    QelNode* nodes[3] = {AddNode("a", surface), AddNode("b", surface), AddNode("c", surface)};
    ASSERT_TRUE(converter->ConvertNodeNurbsSurfaceToNurbs(nodes[1]));
    QelNodeAttribute* made = nodes[0]->GetNodeAttribute();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetAttributeType(), QelAttributeType::Nurbs);
    for (QelNode* node : nodes) {
        EXPECT_EQ(node->GetNodeAttribute(), made);
        EXPECT_EQ(node->GetNodeAttributeCount(), 1);
    }
    EXPECT_EQ(Members(QelNurbsSurface::ClassId), 0);
    EXPECT_FALSE(converter->ConvertNodeNurbsSurfaceToNurbs(nodes[0])); // not a surface any more
    EXPECT_FALSE(converter->ReplaceNodeGeometry(AddNode("empty", nullptr), QelNurbs::Create(manager, "x")));

    // And back, through the NURBS-to-surface conversion of a node.
    ASSERT_TRUE(converter->ConvertNodeNurbsToNurbsSurface(nodes[2]));
    EXPECT_EQ(nodes[0]->GetNodeAttribute()->GetAttributeType(), QelAttributeType::NurbsSurface);
    // A patch node becomes a surface.
    QelPatch* patch = QelPatch::Create(manager, "patch");
    patch->InitControlPoints(4, kQelPatchBSpline, 4, kQelPatchBSpline);
    QelNode* holder = AddNode("patch", patch);
    ASSERT_TRUE(converter->ConvertNodePatchToNurbsSurface(holder));
    EXPECT_EQ(holder->GetNodeAttribute()->GetAttributeType(), QelAttributeType::NurbsSurface);
}

TEST_F(SurfacesTest, TheScenePassTurnsEverySurfaceIntoANurbs)
{
    QelNode* a = AddNode("a", NewGrid<QelNurbsSurface>(4, 5, "first"));
    QelNode* b = AddNode("b", NewGrid<QelNurbsSurface>(4, 4, "second"));
    QelNode* c = AddNode("c", NewGrid<QelNurbs>(4, 4, "plain"));
    scene->ConvertNurbsSurfacesToNurbs();
    for (QelNode* node : {a, b, c}) EXPECT_EQ(node->GetNodeAttribute()->GetAttributeType(), QelAttributeType::Nurbs);
    EXPECT_STREQ(a->GetNodeAttribute()->GetName(), "first");
    EXPECT_EQ(static_cast<QelNurbs*>(a->GetNodeAttribute())->GetUCount(), 5);
    EXPECT_EQ(Members(QelNurbsSurface::ClassId), 0);
}

TEST_F(SurfacesTest, TargetWeightsOfZeroOrLessAreRepaired)
{
    auto* nurbs = NewGrid<QelNurbs>(4, 4);
    AddBlendShape(nurbs, {{{QelVector4(0, 0, 0, 0), QelVector4(1, 0, 0, -2), QelVector4(2, 0, 0, 0.5)}}});
    QelShape* shape = nurbs->GetShape(0, 0, 0);
    shape->CreateLayer();
    auto* normals = QelLayerElementNormal::Create(shape, "");
    normals->GetDirectArray()->Add(QelVector4(0, 0, 1, 0));
    normals->GetDirectArray()->Add(QelVector4(0, 0, 1, 0.25));
    shape->GetLayer(0)->SetNormals(normals);
    converter->RepairShapeAndNormalWeights(nurbs);
    EXPECT_EQ(shape->GetControlPointAt(0).w, 1.0);
    EXPECT_EQ(shape->GetControlPointAt(1).w, 1.0);
    EXPECT_EQ(shape->GetControlPointAt(2).w, 0.5);
    EXPECT_EQ(normals->GetDirectItem(0).w, 1.0);
    EXPECT_EQ(normals->GetDirectItem(1).w, 0.25);
    converter->RepairShapeAndNormalWeights(nullptr);
}
