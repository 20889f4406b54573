// What deforms a geometry: deformer queries by kind with their statuses, target shapes flattened
// across blend shapes, channel weights, the pivot applied to points, targets and normals, copy and
// clone with their deformers, documents, and the shape renaming of the native writers.
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "sdk/scene/QelDocument.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GeometryDeformerTest : public ObjectModelTest {
protected:
    // A blend shape on the geometry with channels holding the given numbers of targets.
    QelBlendShape* AddBlendShape(QelGeometry* geometry, std::initializer_list<int> targetsPerChannel,
                                 std::vector<QelShape*>* shapes = nullptr)
    {
        QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
        if (!blendShape || geometry->AddDeformer(blendShape) < 0) return nullptr;
        for (int targets : targetsPerChannel) {
            QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "ch");
            if (!channel || !blendShape->AddBlendShapeChannel(channel)) return nullptr;
            for (int t = 0; t < targets; ++t) {
                QelShape* shape = QelShape::Create(manager, "target");
                if (!shape || !channel->AddTargetShape(shape, 100.0)) return nullptr;
                if (shapes) shapes->push_back(shape);
            }
        }
        return blendShape;
    }
};

TEST_F(GeometryDeformerTest, DeformersAreCountedAndFoundByKind)
{
    QelMesh* mesh = QelMesh::Create(manager, "mesh");
    QelSkin* skin = QelSkin::Create(manager, "skin");
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
    QelVertexCacheDeformer* cache = QelVertexCacheDeformer::Create(manager, "cache");
    QelSkin* secondSkin = QelSkin::Create(manager, "skin2");
    ASSERT_TRUE(mesh && skin && blendShape && cache && secondSkin);

    EXPECT_EQ(mesh->AddDeformer(nullptr), -1);
    EXPECT_EQ(mesh->AddDeformer(skin), 0);
    EXPECT_EQ(mesh->AddDeformer(blendShape), 1);
    EXPECT_EQ(mesh->AddDeformer(cache), 2);

    const struct {
        int type;
        int count;
    } counts[] = {{kQelDeformerUnknown, 3}, {kQelDeformerSkin, 1}, {kQelDeformerBlendShape, 1}, {kQelDeformerVertexCache, 1}};
    for (const auto& c : counts) EXPECT_EQ(mesh->GetDeformerCount(c.type), c.count) << c.type;
    EXPECT_EQ(mesh->GetDeformerCount(), 3);

    QelStatus status(kQelStatusFailure);
    EXPECT_EQ(mesh->GetDeformer(1, kQelDeformerUnknown, &status), blendShape);
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(mesh->GetDeformer(0, kQelDeformerVertexCache, &status), cache);
    EXPECT_TRUE(status.IsSuccess());

    // Typed lookups that find nothing, and untyped ones outside the list.
    const struct {
        int index;
        int type;
        int code;
    } misses[] = {{1, kQelDeformerSkin, kQelStatusFailure},
                  {-1, kQelDeformerBlendShape, kQelStatusFailure},
                  {3, kQelDeformerUnknown, kQelStatusIndexOutOfRange},
                  {-1, kQelDeformerUnknown, kQelStatusIndexOutOfRange}};
    for (const auto& m : misses) {
        status.Clear();
        EXPECT_EQ(mesh->GetDeformer(m.index, m.type, &status), nullptr) << m.index << "," << m.type;
        EXPECT_EQ(status.GetCode(), m.code) << m.index << "," << m.type;
        if (m.code == kQelStatusFailure) {
            EXPECT_STREQ(status.GetErrorString(), "Cannot retrieve deformer");
        }
    }
    EXPECT_EQ(mesh->GetDeformer(5, kQelDeformerSkin), nullptr); // no status needed

    // A second skin is the second of its kind, the fourth overall.
    EXPECT_EQ(mesh->AddDeformer(secondSkin), 3);
    EXPECT_EQ(mesh->GetDeformer(1, kQelDeformerSkin), secondSkin);

    // Removal disconnects without destroying.
    status.Clear();
    EXPECT_EQ(mesh->RemoveDeformer(7, &status), nullptr);
    EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
    EXPECT_EQ(mesh->RemoveDeformer(0, &status), skin);
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(skin->GetGeometry(), nullptr);
    EXPECT_STREQ(skin->GetName(), "skin");
    EXPECT_EQ(mesh->GetDeformer(0), blendShape);

    // ClearShape lets go of the blend shapes only.
    mesh->ClearShape();
    EXPECT_EQ(mesh->GetDeformerCount(kQelDeformerBlendShape), 0);
    EXPECT_EQ(mesh->GetDeformerCount(), 2);
    EXPECT_EQ(blendShape->GetGeometry(), nullptr);
}

TEST_F(GeometryDeformerTest, ShapesAreReachedThroughBlendShapesOnly)
{
    QelMesh* mesh = QelMesh::Create(manager, "mesh");
    QelSkin* skin = QelSkin::Create(manager, "skin");
    ASSERT_TRUE(mesh && skin && mesh->AddDeformer(skin) == 0);
    std::vector<QelShape*> shapes;
    QelBlendShape* first = AddBlendShape(mesh, {2, 1}, &shapes);
    QelBlendShape* second = AddBlendShape(mesh, {3}, &shapes);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(mesh->GetShapeCount(), 6);

    // Blend-shape index 0 is the first blend shape, not the skin connected before it.
    QelShape* added = QelShape::Create(manager, "added");
    QelStatus status(kQelStatusFailure);
    EXPECT_TRUE(mesh->AddShape(0, 1, added, 40.0, &status));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(first->GetBlendShapeChannel(1)->GetTargetShape(1), added);
    EXPECT_EQ(first->GetBlendShapeChannel(1)->GetTargetShapeFullWeights()[1], 40.0);
    EXPECT_EQ(mesh->GetShapeCount(), 7);

    EXPECT_FALSE(mesh->AddShape(0, 0, nullptr, 100.0, &status));
    EXPECT_EQ(status.GetCode(), kQelStatusInvalidParameter);
    const struct {
        int blendShape, channel;
    } badChannels[] = {{2, 0}, {-1, 0}, {0, 2}, {1, 1}, {0, -1}};
    for (const auto& b : badChannels) {
        status.Clear();
        EXPECT_FALSE(mesh->AddShape(b.blendShape, b.channel, added, 100.0, &status)) << b.blendShape << "," << b.channel;
        EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
        status.Clear();
        EXPECT_EQ(mesh->GetTargetShapeCount(b.blendShape, b.channel, &status), -1);
        EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
        status.Clear();
        EXPECT_EQ(mesh->GetShape(b.blendShape, b.channel, 0, &status), nullptr);
        EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
    }
    status.Clear();
    EXPECT_EQ(mesh->GetShape(1, 0, 3, &status), nullptr);
    EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
    EXPECT_EQ(mesh->GetShape(1, 0, 2, &status), shapes[5]);
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(mesh->GetTargetShapeCount(0, 1, &status), 2);
    EXPECT_EQ(mesh->GetTargetShapeCount(1, 0), 3);
}

TEST_F(GeometryDeformerTest, ChannelWeightsAndShapeProperties)
{
    QelGeometry* geometry = QelGeometry::Create(manager, "geo");
    ASSERT_NE(geometry, nullptr);
    QelBlendShape* blendShape = AddBlendShape(geometry, {1, 1});
    ASSERT_NE(blendShape, nullptr);
    QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(1);

    geometry->SetShapeDeformPercent(0, 1, 42.5);
    EXPECT_EQ(channel->DeformPercent.Get<double>(), 42.5);
    EXPECT_EQ(geometry->GetShapeDeformPercent(0, 1), 42.5);
    EXPECT_EQ(geometry->GetShapeDeformPercent(0, 0), 0.0);
    // Missing channels read 0 and take nothing.
    geometry->SetShapeDeformPercent(0, 2, 10.0);
    geometry->SetShapeDeformPercent(1, 0, 10.0);
    EXPECT_EQ(geometry->GetShapeDeformPercent(0, 2), 0.0);
    EXPECT_EQ(geometry->GetShapeDeformPercent(3, 0), 0.0);
    geometry->SetChannelDeformPercent(channel, 7.0);
    EXPECT_EQ(geometry->GetChannelDeformPercent(channel), 7.0);
    geometry->SetChannelDeformPercent(nullptr, 7.0);
    EXPECT_EQ(geometry->GetChannelDeformPercent(nullptr), 0.0);

    geometry->CreateShapeProperty("Smile");
    QelProperty smile = geometry->FindProperty("Smile", true);
    ASSERT_TRUE(smile.IsValid());
    EXPECT_TRUE(smile.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_EQ(smile.Get<double>(), 0.0);
    smile.Set(3.0);
    geometry->CreateShapeProperty("Smile"); // exists: untouched
    EXPECT_EQ(geometry->FindProperty("Smile", true).Get<double>(), 3.0);
    geometry->CreateShapeProperty("smile"); // the lookup is case-sensitive
    EXPECT_TRUE(geometry->FindProperty("smile", true).IsValid());
    const int properties = geometry->CountProperties();
    geometry->CreateShapeProperty(nullptr);
    geometry->CreateShapeProperty("");
    EXPECT_EQ(geometry->CountProperties(), properties);
}

TEST(QelGeometryShapeNames, SuffixAndCurveNames)
{
    const struct {
        const char* in;
        const char* out;
    } suffixes[] = {{"Smile", "Smile (Shape)"},
                    {"Smile  \t", "Smile (Shape)"},
                    {"Smile (Shape)", "Smile (Shape)"},
                    {"Smile(Shape)", "Smile(Shape) (Shape)"},
                    {"", " (Shape)"},
                    {nullptr, " (Shape)"}};
    for (const auto& s : suffixes) EXPECT_STREQ(QelGeometry::AddShapeSuffix(s.in), s.out) << (s.in ? s.in : "null");

    EXPECT_STREQ(QelGeometry::MakeShapeCurveName(0), "Shape 01 (Shape)");
    EXPECT_STREQ(QelGeometry::MakeShapeCurveName(11), "Shape 12 (Shape)");
    EXPECT_STREQ(QelGeometry::MakeShapeCurveName(122), "Shape 123 (Shape)");
    EXPECT_STREQ(QelGeometry::MakeShapeCurveName(-1), "");
}

TEST_F(GeometryDeformerTest, PivotMovesPointsMatchingTargetsAndNormals)
{
    QelGeometry* geometry = QelGeometry::Create(manager, "geo");
    ASSERT_NE(geometry, nullptr);
    const QelVector4 points[] = {{1, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 3, 0.5}};
    ASSERT_TRUE(geometry->InitControlPoints(3));
    for (int i = 0; i < 3; ++i) geometry->SetControlPointAt(points[i], i);
    std::vector<QelShape*> shapes;
    ASSERT_NE(AddBlendShape(geometry, {2}, &shapes), nullptr);
    ASSERT_TRUE(shapes[0]->InitControlPoints(3));
    for (int i = 0; i < 3; ++i) shapes[0]->SetControlPointAt(points[i], i);
    ASSERT_TRUE(shapes[1]->InitControlPoints(2)); // another count: left alone
    shapes[1]->SetControlPointAt(points[0], 0);
    geometry->InitNormals(3);
    QelLayerElementArray* normals = geometry->GetElementNormal()->GetDirectArray();
    ASSERT_EQ(normals->GetCount(), 3);
    for (int i = 0; i < 3; ++i) normals->SetAt(i, points[i]);

    // Without a pivot nothing moves.
    geometry->ApplyPivot();
    EXPECT_EQ(geometry->GetControlPointAt(0).x, 1.0);

    const QelAffineMatrix pivot(QelVector4(10, 0, 0, 0), QelVector4(0, 0, 90, 0), QelVector4(1, 1, 1, 0));
    ASSERT_TRUE(geometry->SetPivot(pivot));
    geometry->ApplyPivot();
    for (int i = 0; i < 3; ++i) {
        const QelVector4 moved = pivot.TransformPoint(points[i]);
        EXPECT_XYZ_NEAR(geometry->GetControlPointAt(i), moved.x, moved.y, moved.z);
        EXPECT_EQ(geometry->GetControlPointAt(i).w, points[i].w);
        EXPECT_XYZ_NEAR(shapes[0]->GetControlPointAt(i), moved.x, moved.y, moved.z);
        // Normals turn with the pivot and do not move.
        EXPECT_XYZ_NEAR(normals->GetAt<QelVector4>(i), moved.x - 10.0, moved.y, moved.z);
    }
    EXPECT_XYZ_NEAR(shapes[1]->GetControlPointAt(0), 1.0, 0.0, 0.0);
    // The rotation is a real one: (1, 0, 0) went off the x axis.
    EXPECT_NEAR(normals->GetAt<QelVector4>(0).x, 0.0, 1e-9);
}

TEST_F(GeometryDeformerTest, PivotCopyAllocatesOnlyForARealPivot)
{
    QelGeometry* a = QelGeometry::Create(manager, "a");
    QelGeometry* b = QelGeometry::Create(manager, "b");
    ASSERT_TRUE(a && b);
    QelAffineMatrix out;
    out.SetTRS(QelVector4(1, 2, 3, 0), QelVector4(), QelVector4(1, 1, 1, 0));
    a->GetPivot(out);
    EXPECT_TRUE(out.IsIdentity(1e-12));

    b->CopyPivot(*a);
    EXPECT_FALSE(b->HasPivot());
    ASSERT_TRUE(a->SetPivot(QelAffineMatrix())); // an identity pivot is still not copied
    b->CopyPivot(*a);
    EXPECT_FALSE(b->HasPivot());

    const QelAffineMatrix moved(QelVector4(5, 0, 0, 0), QelVector4(), QelVector4(1, 1, 1, 0));
    ASSERT_TRUE(a->SetPivot(moved));
    b->CopyPivot(*a);
    ASSERT_TRUE(b->HasPivot());
    EXPECT_EQ(b->GetPivot(out), moved);

    // A geometry with a pivot takes identity from one without.
    QelGeometry* none = QelGeometry::Create(manager, "none");
    b->CopyPivot(*none);
    EXPECT_TRUE(b->HasPivot());
    EXPECT_TRUE(b->GetPivot(out).IsIdentity(1e-12));
}

TEST_F(GeometryDeformerTest, CopyAndCloneTakeTheDeformersAlong)
{
    QelMesh* source = QelMesh::Create(manager, "source");
    QelSkin* skin = QelSkin::Create(manager, "skin");
    ASSERT_TRUE(source && skin && source->AddDeformer(skin) == 0);
    std::vector<QelShape*> shapes;
    QelBlendShape* blendShape = AddBlendShape(source, {2}, &shapes);
    ASSERT_NE(blendShape, nullptr);
    ASSERT_TRUE(source->InitControlPoints(2));
    ASSERT_TRUE(source->SetPivot(QelAffineMatrix(QelVector4(0, 1, 0, 0), QelVector4(), QelVector4(1, 1, 1, 0))));

    QelMesh* target = QelMesh::Create(manager, "target");
    QelVertexCacheDeformer* own = QelVertexCacheDeformer::Create(manager, "own");
    ASSERT_TRUE(target && own && target->AddDeformer(own) == 0);
    target->Copy(*source);
    // The target's own deformer went; clones of the source's came.
    EXPECT_EQ(target->GetDeformerCount(kQelDeformerVertexCache), 0);
    ASSERT_EQ(target->GetDeformerCount(), 2);
    EXPECT_NE(target->GetDeformer(0), skin);
    EXPECT_EQ(target->GetDeformer(0)->GetDeformerType(), kQelDeformerSkin);
    EXPECT_EQ(target->GetShapeCount(), 2);
    EXPECT_NE(target->GetShape(0, 0, 0), shapes[0]);
    EXPECT_TRUE(target->HasPivot());
    EXPECT_EQ(target->GetControlPointsCount(), 2);
    EXPECT_EQ(source->GetDeformerCount(), 2);
    EXPECT_EQ(source->GetShapeCount(), 2);

    QelCloneMap clones;
    auto* clone = QelCast<QelMesh>(source->Clone(0, nullptr, &clones));
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->GetObjectFlags(kQelObjectFlagClassPrivate));
    ASSERT_EQ(clone->GetDeformerCount(), 2); // once each, not again from the copy step
    ASSERT_NE(clones.Find(skin), nullptr);
    EXPECT_EQ(clones.Find(skin)->value.clone, clone->GetDeformer(0));
    EXPECT_EQ(clones.Find(blendShape)->value.clone, clone->GetDeformer(1));
    ASSERT_NE(clones.Find(shapes[1]), nullptr);
    EXPECT_EQ(clones.Find(shapes[1])->value.clone, clone->GetShape(0, 0, 1));
    EXPECT_EQ(clone->GetShape(0, 0, 1)->GetBaseGeometry(), clone);
}

TEST_F(GeometryDeformerTest, GeometryDoesNotMoveBetweenDocuments)
{
    QelDocument* first = QelDocument::Create(manager, "first");
    QelDocument* second = QelDocument::Create(manager, "second");
    QelGeometry* geometry = QelGeometry::CreateInContainer(first, "geo");
    ASSERT_TRUE(first && second && geometry);
    EXPECT_EQ(geometry->GetDocument(), first);
    EXPECT_FALSE(geometry->SetDocument(second));
    EXPECT_EQ(geometry->GetDocument(), first);
    EXPECT_TRUE(geometry->SetDocument(nullptr));
    EXPECT_EQ(geometry->GetDocument(), nullptr);
    EXPECT_TRUE(geometry->SetDocument(second));
    EXPECT_EQ(geometry->GetDocument(), second);
}

class GeometryShapeNameTest : public AnimLayerSceneTest {
protected:
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        ASSERT_TRUE(scene->AddNode(node));
    }

    // Shapes named after expressions on a geometry held by the node.
    template <typename G> G* MakeGeometry(std::vector<QelShape*>& shapes)
    {
        G* geometry = G::Create(manager, "geo");
        QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
        QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "ch");
        if (!geometry || !blendShape || !channel) return nullptr;
        geometry->AddDeformer(blendShape);
        blendShape->AddBlendShapeChannel(channel);
        for (const char* name : {"Smile", "Frown"}) {
            QelShape* shape = QelShape::Create(manager, name);
            channel->AddTargetShape(shape, 100.0);
            shapes.push_back(shape);
        }
        node->SetNodeAttribute(geometry);
        return geometry;
    }
};

TEST_F(GeometryShapeNameTest, NonMeshShapesAreNumberedAndRestoredWhereAnimated)
{
    std::vector<QelShape*> shapes;
    QelGeometry* geometry = MakeGeometry<QelGeometry>(shapes);
    ASSERT_NE(geometry, nullptr);
    // "Smile" drives its curve through a geometry property of its name; "Frown" has none.
    geometry->CreateShapeProperty("Smile");
    QelTestCurveNode* smileCurve = QelTestCurveNode::Make(manager, base, geometry->FindProperty("Smile"), {0.0});
    ASSERT_NE(smileCurve, nullptr);
    smileCurve->SetName("curve");

    geometry->PrepareShapeNames("");
    EXPECT_STREQ(shapes[0]->GetName(), "Smile"); // no stack name: nothing
    geometry->PrepareShapeNames("Take");
    EXPECT_STREQ(shapes[0]->GetName(), "Shape 01");
    EXPECT_STREQ(shapes[1]->GetName(), "Shape 02");
    EXPECT_STREQ(smileCurve->GetName(), "Smile");

    // After the rename the property lookups use the new names: give "Shape 02" a curve only.
    geometry->CreateShapeProperty("Shape 02");
    QelTestCurveNode* frownCurve = QelTestCurveNode::Make(manager, base, geometry->FindProperty("Shape 02"), {0.0});
    ASSERT_NE(frownCurve, nullptr);
    geometry->RestoreShapeNames("Take");
    EXPECT_STREQ(shapes[0]->GetName(), "Shape 01"); // its property "Shape 01" has no curve node
    EXPECT_STREQ(shapes[1]->GetName(), "Frown");
    EXPECT_STREQ(frownCurve->GetName(), "Shape 02 (Shape)");

    // A second prepare replaces the records; clearing drops them, so a restore does nothing.
    geometry->PrepareShapeNames("Take");
    geometry->ClearShapeNameRecords();
    geometry->RestoreShapeNames("Take");
    EXPECT_STREQ(shapes[1]->GetName(), "Shape 02");
}

TEST_F(GeometryShapeNameTest, MeshShapesKeepTheirNamesAndFallBackToTheChannel)
{
    std::vector<QelShape*> shapes;
    QelMesh* mesh = MakeGeometry<QelMesh>(shapes);
    ASSERT_NE(mesh, nullptr);
    // No geometry property: the channel's "DeformPercent" is the shape property.
    QelBlendShapeChannel* channel = shapes[0]->GetBlendShapeChannel();
    QelTestCurveNode* curve = QelTestCurveNode::Make(manager, base, channel->DeformPercent, {0.0});
    ASSERT_NE(curve, nullptr);

    mesh->PrepareShapeNames("Take");
    EXPECT_STREQ(shapes[0]->GetName(), "Smile");
    EXPECT_STREQ(shapes[1]->GetName(), "Frown");
    EXPECT_STREQ(curve->GetName(), "Frown"); // both shapes share the channel's curve; the last wins
    mesh->RestoreShapeNames("Take");
    EXPECT_STREQ(curve->GetName(), "Frown (Shape)");

    // Another stack name finds no layer: nothing is renamed.
    curve->SetName("curve");
    mesh->PrepareShapeNames("Missing");
    EXPECT_STREQ(curve->GetName(), "curve");

    // Without a node nothing happens at all.
    QelGeometry* loose = QelGeometry::Create(manager, "loose");
    ASSERT_NE(loose, nullptr);
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
    ASSERT_TRUE(blendShape && loose->AddDeformer(blendShape) == 0 && blendShape->AddBlendShapeChannel(channel));
    // The channel now also belongs to the loose geometry's blend shape; its shapes stay named.
    loose->PrepareShapeNames("Take");
    EXPECT_STREQ(shapes[0]->GetName(), "Smile");
}

} // namespace
