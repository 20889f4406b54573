#include "QelGeometryTestSupport.h"

#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// The two classes share their sizing rules; every rule is checked on both.
template <typename T> class NurbsSizingTest : public GeometryTest {
protected:
    T* Make(const char* name = "N")
    {
        T* object = T::Create(manager, name);
        EXPECT_NE(object, nullptr);
        return object;
    }
};

using NurbsClasses = ::testing::Types<QelNurbs, QelNurbsSurface>;
TYPED_TEST_SUITE(NurbsSizingTest, NurbsClasses);

// Every knot is written and read back, so a vector shorter than its reported count shows.
template <typename T> void FillKnots(T* object, double base)
{
    for (int i = 0; i < object->GetUKnotCount(); ++i) object->GetUKnotVector()[i] = base + i;
    for (int i = 0; i < object->GetVKnotCount(); ++i) object->GetVKnotVector()[i] = 2 * base + i;
}

TYPED_TEST(NurbsSizingTest, NewObjectHasTheResetState)
{
    TypeParam* object = this->Make();
    EXPECT_EQ(object->GetUForm(), kQelNurbsOpen);
    EXPECT_EQ(object->GetVForm(), kQelNurbsOpen);
    EXPECT_EQ(object->GetSurfaceMode(), 4);
    EXPECT_EQ(object->GetUOrder(), 0);
    EXPECT_EQ(object->GetVOrder(), 0);
    EXPECT_EQ(object->GetUCount(), 0);
    EXPECT_EQ(object->GetUStep(), 0);
    EXPECT_EQ(object->GetUKnotVector(), nullptr);
    EXPECT_EQ(object->GetVKnotVector(), nullptr);
    EXPECT_EQ(object->GetUSpanCount(), -1) << "no control points";
    EXPECT_FALSE(object->GetApplySwapUV());
    EXPECT_FALSE(object->GetApplySwapClusters());
    EXPECT_EQ(object->CountProperties(), 6) << "no properties beyond the geometry base's";
    EXPECT_EQ(TypeParam::CreateInContainer(nullptr, "X"), nullptr);
}

TYPED_TEST(NurbsSizingTest, KnotAndSpanCountsFollowTheFormOfEachDirection)
{
    struct Case {
        QelNurbsForm form;
        int knots;
        int spans;
    };
    // Order 4, count 6; the other direction (order 2, count 3, open: 5 knots, 2 spans) must not move.
    const Case cases[] = {
        {kQelNurbsOpen, 10, 3},
        {kQelNurbsClosed, 11, 4},
        {kQelNurbsPeriodic, 13, 6},
        {QelNurbsForm(9), 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.form));
        TypeParam* object = this->Make();
        ASSERT_TRUE(object->SetOrder(4, 2));
        ASSERT_TRUE(object->InitControlPoints(6, c.form, 3, kQelNurbsOpen));
        EXPECT_EQ(object->GetUKnotCount(), c.knots);
        EXPECT_EQ(object->GetUSpanCount(), c.spans);
        EXPECT_EQ(object->GetVKnotCount(), 5);
        EXPECT_EQ(object->GetVSpanCount(), 2);
        EXPECT_EQ(object->GetControlPointsCount(), 18);
        EXPECT_EQ(object->GetUForm(), c.form);
        ASSERT_NE(object->GetUKnotVector(), nullptr);
        FillKnots(object, 1.0);
        EXPECT_EQ(object->GetUKnotVector()[c.knots - 1], c.knots);

        // The same with the directions exchanged.
        TypeParam* swapped = this->Make();
        ASSERT_TRUE(swapped->SetOrder(2, 4));
        ASSERT_TRUE(swapped->InitControlPoints(3, kQelNurbsOpen, 6, c.form));
        EXPECT_EQ(swapped->GetVKnotCount(), c.knots);
        EXPECT_EQ(swapped->GetVSpanCount(), c.spans);
        EXPECT_EQ(swapped->GetUKnotCount(), 5);
        FillKnots(swapped, 1.0);
    }
}

TYPED_TEST(NurbsSizingTest, OrderChangedAfterInitResizesTheKnotVectors)
{
    TypeParam* object = this->Make();
    ASSERT_TRUE(object->SetOrder(4, 3));
    ASSERT_TRUE(object->InitControlPoints(6, kQelNurbsOpen, 5, kQelNurbsClosed));
    ASSERT_EQ(object->GetUKnotCount(), 10);
    ASSERT_EQ(object->GetVKnotCount(), 9);
    FillKnots(object, 1.0);

    ASSERT_TRUE(object->SetOrder(2, 5));
    EXPECT_EQ(object->GetUOrder(), 2);
    ASSERT_EQ(object->GetUKnotCount(), 8);
    ASSERT_EQ(object->GetVKnotCount(), 11);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(object->GetUKnotVector()[i], 1.0 + i) << "kept prefix " << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(object->GetVKnotVector()[i], 2.0 + i) << "kept prefix " << i;
    EXPECT_EQ(object->GetVKnotVector()[9], 0.0);
    EXPECT_EQ(object->GetVKnotVector()[10], 0.0);
    FillKnots(object, 3.0);

    // A reader that sets the order only after sizing ends with vectors of the right length.
    TypeParam* late = this->Make();
    ASSERT_TRUE(late->InitControlPoints(4, kQelNurbsPeriodic, 4, kQelNurbsOpen));
    EXPECT_EQ(late->GetUKnotCount(), 3) << "order 0: count - 1";
    ASSERT_TRUE(late->SetOrder(3, 3));
    EXPECT_EQ(late->GetUKnotCount(), 9);
    EXPECT_EQ(late->GetVKnotCount(), 7);
    FillKnots(late, 1.0);
}

// Counts and orders from files are checked before anything is sized; a refused call changes
// nothing.
TYPED_TEST(NurbsSizingTest, HostileCountsAndOrdersAreRefused)
{
    TypeParam* object = this->Make();
    ASSERT_TRUE(object->SetOrder(3, 2));
    ASSERT_TRUE(object->InitControlPoints(4, kQelNurbsOpen, 2, kQelNurbsOpen));
    FillKnots(object, 1.0);
    const double* uKnots = object->GetUKnotVector();

    struct Case {
        const char* what;
        int u, v;
    };
    const Case cases[] = {
        {"negative U count", -1, 2},
        {"negative V count", 2, INT_MIN},
        {"grid overflowing int", 65536, 65536},
        {"grid past the control-point limit", QelGeometryBase::kMaxControlPoints, 2},
        {"knots past the limit", QelNurbsDirection::kMaxKnots, 1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(object->InitControlPoints(c.u, kQelNurbsOpen, c.v, kQelNurbsOpen)) << c.what;
        EXPECT_EQ(object->GetUCount(), 4) << c.what;
        EXPECT_EQ(object->GetVCount(), 2) << c.what;
        EXPECT_EQ(object->GetControlPointsCount(), 8) << c.what;
        EXPECT_EQ(object->GetUKnotVector(), uKnots) << c.what;
        EXPECT_EQ(object->GetUKnotCount(), 7) << c.what;
    }

    EXPECT_FALSE(object->SetOrder(-1, 2));
    EXPECT_FALSE(object->SetOrder(2, -5));
    EXPECT_FALSE(object->SetOrder(INT_MAX, 2)) << "knot count past int";
    EXPECT_FALSE(object->SetOrder(QelNurbsDirection::kMaxKnots, 2)) << "knot count past the limit";
    EXPECT_EQ(object->GetUOrder(), 3);
    EXPECT_EQ(object->GetVOrder(), 2);
    EXPECT_EQ(object->GetUKnotVector(), uKnots);
    EXPECT_EQ(object->GetUKnotVector()[6], 7.0);

    // An order that fits on its own but not with the counts that come later.
    TypeParam* fresh = this->Make();
    ASSERT_TRUE(fresh->SetOrder(QelNurbsDirection::kMaxKnots / 2, 1));
    EXPECT_FALSE(fresh->InitControlPoints(3, kQelNurbsPeriodic, 1, kQelNurbsOpen)) << "periodic doubles the order";
    EXPECT_EQ(fresh->GetUKnotVector(), nullptr);
    EXPECT_EQ(fresh->GetControlPointsCount(), 0);
}

TYPED_TEST(NurbsSizingTest, CopyTakesSizesKnotsAndPointsIntoItsOwnVectors)
{
    TypeParam* source = this->Make("Source");
    ASSERT_TRUE(source->SetOrder(3, 2));
    source->SetStep(5, 7);
    source->SetSurfaceMode(2);
    source->SetApplySwapUV(true);
    ASSERT_TRUE(source->InitControlPoints(4, kQelNurbsClosed, 3, kQelNurbsPeriodic));
    FillKnots(source, 10.0);
    for (int i = 0; i < 12; ++i) source->SetControlPointAt(QelVector4(i, 2 * i, 0, 1), i);

    TypeParam* copy = this->Make("Copy");
    ASSERT_TRUE(copy->SetOrder(5, 5));
    ASSERT_TRUE(copy->InitControlPoints(9, kQelNurbsOpen, 9, kQelNurbsOpen));
    copy->SetApplySwapClusters(true);
    copy->Copy(*source);

    EXPECT_EQ(copy->GetUOrder(), 3);
    EXPECT_EQ(copy->GetVOrder(), 2);
    EXPECT_EQ(copy->GetUStep(), 5);
    EXPECT_EQ(copy->GetVStep(), 7);
    EXPECT_EQ(copy->GetSurfaceMode(), 2);
    EXPECT_TRUE(copy->GetApplySwapUV());
    EXPECT_FALSE(copy->GetApplySwapClusters());
    EXPECT_EQ(copy->GetUForm(), kQelNurbsClosed);
    EXPECT_EQ(copy->GetVForm(), kQelNurbsPeriodic);
    ASSERT_EQ(copy->GetUKnotCount(), source->GetUKnotCount());
    ASSERT_EQ(copy->GetVKnotCount(), source->GetVKnotCount());
    EXPECT_NE(copy->GetUKnotVector(), source->GetUKnotVector());
    EXPECT_EQ(std::memcmp(copy->GetUKnotVector(), source->GetUKnotVector(), sizeof(double) * copy->GetUKnotCount()), 0);
    EXPECT_EQ(std::memcmp(copy->GetVKnotVector(), source->GetVKnotVector(), sizeof(double) * copy->GetVKnotCount()), 0);
    ASSERT_EQ(copy->GetControlPointsCount(), 12);
    EXPECT_EQ(copy->GetControlPointAt(11).y, 22.0);

    // An object of another class is not copied from.
    QelMesh* mesh = QelMesh::Create(this->manager, "M");
    copy->Copy(*mesh);
    EXPECT_EQ(copy->GetUOrder(), 3);
}

TYPED_TEST(NurbsSizingTest, ResetFreesTheVectorsButKeepsThePoints)
{
    TypeParam* object = this->Make();
    ASSERT_TRUE(object->SetOrder(2, 2));
    ASSERT_TRUE(object->InitControlPoints(2, kQelNurbsPeriodic, 2, kQelNurbsOpen));
    object->SetApplySwapUV(true);
    object->SetSurfaceMode(1);
    object->Reset();
    EXPECT_EQ(object->GetUKnotVector(), nullptr);
    EXPECT_EQ(object->GetUKnotCount(), 0);
    EXPECT_EQ(object->GetUForm(), kQelNurbsOpen);
    EXPECT_EQ(object->GetSurfaceMode(), 4);
    EXPECT_FALSE(object->GetApplySwapUV());
    EXPECT_EQ(object->GetControlPointsCount(), 4);
}

using NurbsTest = GeometryTest;

TEST_F(NurbsTest, ClassesAreRegisteredAsGeometries)
{
    EXPECT_TRUE(QelNurbs::ClassId.Is(QelGeometry::ClassId));
    EXPECT_TRUE(QelNurbsSurface::ClassId.Is(QelGeometry::ClassId));
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "Nurb"), QelNurbs::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "NurbsSurface"), QelNurbsSurface::ClassId);
    QelNurbs* nurbs = QelNurbs::Create(manager, "N");
    QelNurbsSurface* surface = QelNurbsSurface::CreateInContainer(nurbs, "S");
    ASSERT_NE(nurbs, nullptr);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(nurbs->GetAttributeType(), QelAttributeType::Nurbs);
    EXPECT_EQ(surface->GetAttributeType(), QelAttributeType::NurbsSurface);
    EXPECT_STREQ(nurbs->GetTypeName().Buffer(), "Nurb");
    EXPECT_STREQ(surface->GetTypeName().Buffer(), "NurbsSurface");
    EXPECT_EQ(surface->GetManager(), manager);
}

TEST_F(NurbsTest, MultiplicitiesStartAtOneAndAreCopied)
{
    QelNurbs* nurbs = QelNurbs::Create(manager, "N");
    EXPECT_EQ(nurbs->GetUMultiplicityVector(), nullptr);
    ASSERT_TRUE(nurbs->SetOrder(3, 3));
    ASSERT_TRUE(nurbs->InitControlPoints(5, kQelNurbsOpen, 4, kQelNurbsOpen));
    ASSERT_NE(nurbs->GetUMultiplicityVector(), nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(nurbs->GetUMultiplicityVector()[i], 1) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(nurbs->GetVMultiplicityVector()[i], 1) << i;
    nurbs->GetVMultiplicityVector()[3] = 2;

    QelNurbs* copy = QelNurbs::Create(manager, "C");
    copy->Copy(*nurbs);
    ASSERT_NE(copy->GetVMultiplicityVector(), nullptr);
    EXPECT_NE(copy->GetVMultiplicityVector(), nurbs->GetVMultiplicityVector());
    EXPECT_EQ(copy->GetVMultiplicityVector()[3], 2);

    // A later order change leaves the multiplicities (one per control point) alone.
    ASSERT_TRUE(nurbs->SetOrder(2, 2));
    EXPECT_EQ(nurbs->GetVMultiplicityVector()[3], 2);
}

class NurbsSurfaceTest : public GeometryTest {
protected:
    QelNurbsSurface* Surface(int order, int count, std::vector<double> uKnots, std::vector<double> vKnots)
    {
        QelNurbsSurface* surface = QelNurbsSurface::Create(manager, "S");
        EXPECT_TRUE(surface->SetOrder(order, order));
        EXPECT_TRUE(surface->InitControlPoints(count, kQelNurbsOpen, count, kQelNurbsOpen));
        EXPECT_EQ(size_t(surface->GetUKnotCount()), uKnots.size());
        EXPECT_EQ(size_t(surface->GetVKnotCount()), vKnots.size());
        std::memcpy(surface->GetUKnotVector(), uKnots.data(), uKnots.size() * sizeof(double));
        std::memcpy(surface->GetVKnotVector(), vKnots.data(), vKnots.size() * sizeof(double));
        return surface;
    }
};

TEST_F(NurbsSurfaceTest, KnotVectorCheck)
{
    const std::vector<double> good = {0, 0, 0, 1, 2, 3, 3, 3};
    struct Case {
        const char* what;
        std::vector<double> knots;
        bool valid;
    };
    const Case cases[] = {
        {"clamped", good, true},
        {"four equal knots", {0, 0, 0, 0, 1, 2, 2, 2}, false},
        {"four knots equal within 1e-6", {0, 0, 0, 5e-7, 1, 2, 2, 2}, false},
        {"close but distinct", {0, 0, 0, 2e-6, 1, 2, 2, 2}, true},
        {"decreasing pair", {0, 0, 0, 2, 1, 3, 3, 3}, false},
        {"decrease within the window", {0, 0, 1, 2, 0.5, 3, 3, 3}, false},
        {"four equal knots at the end", {0, 0, 0, 1, 2, 2, 2, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Surface(3, 5, c.knots, good)->IsValidKnotVector(), c.valid) << "U: " << c.what;
        EXPECT_EQ(Surface(3, 5, good, c.knots)->IsValidKnotVector(), c.valid) << "V: " << c.what;
    }
    QelNurbsSurface* unsized = QelNurbsSurface::Create(manager, "U");
    EXPECT_TRUE(unsized->IsValidKnotVector()) << "nothing to check";
    ASSERT_TRUE(unsized->SetOrder(2, 2));
    EXPECT_TRUE(unsized->IsValidKnotVector()) << "order-long vectors have no window";
}

TEST_F(NurbsSurfaceTest, RationalMeansSomeWeightIsNotOne)
{
    struct Case {
        double weight;
        bool rational;
    };
    const Case cases[] = {{1.0, false}, {1.0 + 5e-7, false}, {1.0 - 5e-7, false}, {1.0 + 2e-6, true}, {0.5, true}};
    for (const Case& c : cases) {
        QelNurbsSurface* surface = Surface(2, 2, {0, 0, 1, 1}, {0, 0, 1, 1});
        for (int i = 0; i < 4; ++i) surface->SetControlPointAt(QelVector4(i, 0, 0, 1.0), i);
        surface->SetControlPointAt(QelVector4(3, 0, 0, c.weight), 3);
        EXPECT_EQ(surface->IsRational(), c.rational) << c.weight;
    }
}

TEST_F(NurbsSurfaceTest, NodesAreHeldOnceAndFoundByIndex)
{
    QelNurbsSurface* surface = QelNurbsSurface::Create(manager, "S");
    QelNode* a = QelNode::Create(manager, "A");
    QelNode* b = QelNode::Create(manager, "B");
    EXPECT_FALSE(surface->AddNode(nullptr));
    EXPECT_TRUE(surface->AddNode(a));
    EXPECT_TRUE(surface->AddNode(a));
    EXPECT_TRUE(surface->AddNode(b));
    ASSERT_EQ(surface->GetNodeCount(), 2);
    EXPECT_EQ(surface->GetNode(0), a);
    EXPECT_EQ(surface->GetNode(1), b);
    EXPECT_EQ(surface->GetNode(2), nullptr);
    EXPECT_EQ(surface->GetNode(-1), nullptr);
    EXPECT_TRUE(surface->RemoveNode(a));
    EXPECT_EQ(surface->GetNodeCount(), 1);
    EXPECT_EQ(surface->GetNode(0), b);
}

TEST_F(NurbsSurfaceTest, CopyClonesTheNodesAndDropsItsOwn)
{
    QelNurbsSurface* source = Surface(2, 2, {0, 0, 1, 1}, {0, 0, 1, 1});
    source->SetFlipNormals(true);
    QelNode* node = QelNode::Create(manager, "Held");
    ASSERT_TRUE(source->AddNode(node));

    QelNurbsSurface* copy = QelNurbsSurface::Create(manager, "Copy");
    QelNode* old = QelNode::Create(manager, "Old");
    ASSERT_TRUE(copy->AddNode(old));
    copy->Copy(*source);

    EXPECT_TRUE(copy->GetFlipNormals());
    ASSERT_EQ(copy->GetNodeCount(), 1);
    QelNode* clone = copy->GetNode(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, node);
    EXPECT_STREQ(clone->GetName(), "Held");
    EXPECT_EQ(source->GetNodeCount(), 1);
    EXPECT_EQ(source->GetNode(0), node);
    EXPECT_EQ(copy->GetUKnotVector()[3], 1.0);
}

TEST_F(NurbsSurfaceTest, SceneTotalsTheNodesOfItsMemberSurfaces)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetNurbsSurfaceNodeTotal(), 0);
    QelNurbsSurface* first = QelNurbsSurface::CreateInContainer(scene, "First");
    QelNurbsSurface* second = QelNurbsSurface::CreateInContainer(scene, "Second");
    QelNurbsSurface* outside = QelNurbsSurface::Create(manager, "Outside");
    const char* names[] = {"A", "B", "C", "D"};
    QelNode* nodes[4];
    for (int i = 0; i < 4; ++i) nodes[i] = QelNode::Create(manager, names[i]);
    first->AddNode(nodes[0]);
    first->AddNode(nodes[1]);
    second->AddNode(nodes[2]);
    outside->AddNode(nodes[3]);
    EXPECT_EQ(scene->GetNurbsSurfaceNodeTotal(), 3);
}

} // namespace
