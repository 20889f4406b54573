// Blend shapes, channels and shapes: registration and kinds, the connection chain, full weights
// kept in step with the targets, reset, and copy and clone of each class.
#include "../object/QelObjectTestSupport.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelObjectServices.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelShape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BlendShapeTest : public ObjectModelTest {
protected:
    QelShape* MakeShape(const char* name, int pointCount, double offset)
    {
        QelShape* shape = QelShape::Create(manager, name);
        if (!shape || !shape->InitControlPoints(pointCount)) return nullptr;
        for (int i = 0; i < pointCount; ++i) shape->SetControlPointAt(QelVector4(i + offset, 0, 0, 1), i);
        return shape;
    }

    static std::vector<double> Weights(const QelBlendShapeChannel* channel)
    {
        const double* weights = channel->GetTargetShapeFullWeights();
        return weights ? std::vector<double>(weights, weights + channel->GetFullWeightCount()) : std::vector<double>();
    }
};

TEST_F(BlendShapeTest, ClassesAreFoundByFileTypeAndAnswerTheirKinds)
{
    EXPECT_EQ(manager->FindClassByFileType("Deformer", "BlendShape"), QelBlendShape::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Deformer", "BlendShapeChannel"), QelBlendShapeChannel::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "Shape"), QelShape::ClassId);

    QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "ch");
    QelShape* shape = QelShape::Create(manager, "shape");
    ASSERT_TRUE(blendShape && channel && shape);
    EXPECT_EQ(blendShape->GetDeformerType(), kQelDeformerBlendShape);
    EXPECT_EQ(channel->GetSubDeformerType(), kQelSubDeformerBlendShapeChannel);
    EXPECT_EQ(shape->GetAttributeType(), QelAttributeType::Shape);
    EXPECT_STREQ(blendShape->GetTypeFlags().GetStringAt(0), "Deformer");
    EXPECT_STREQ(channel->GetTypeFlags().GetStringAt(0), "SubDeformer");
    EXPECT_STREQ(shape->GetTypeFlags().GetStringAt(0), "Shape");
    EXPECT_STREQ(blendShape->GetNameWithTypePrefix(), "Deformer::bs");
    EXPECT_STREQ(channel->GetNameWithTypePrefix(), "SubDeformer::ch");
    EXPECT_STREQ(shape->GetNameWithTypePrefix(), "Geometry::shape");
    EXPECT_FALSE(blendShape->GetMultiLayer());

    // A new channel: deform percent 0, animatable, no targets and no weights.
    EXPECT_EQ(channel->DeformPercent.Get<double>(), 0.0);
    EXPECT_TRUE(channel->DeformPercent.GetFlag(kQelPropertyFlagAnimatable));
    EXPECT_TRUE(channel->DeformPercent.GetFlag(kQelPropertyFlagDeclared));
    EXPECT_EQ(channel->GetTargetShapeCount(), 0);
    EXPECT_EQ(channel->GetTargetShapeFullWeights(), nullptr);
    EXPECT_EQ(shape->GetControlPointIndicesCount(), 0);
    EXPECT_EQ(shape->GetBlendShapeChannel(), nullptr);

    EXPECT_EQ(QelBlendShape::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelBlendShapeChannel::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelShape::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_NE(QelShape::CreateInContainer(blendShape, "inner"), nullptr);
}

TEST_F(BlendShapeTest, ConnectionsFormTheChainFromShapeToGeometry)
{
    QelMesh* mesh = QelMesh::Create(manager, "mesh");
    QelMesh* other = QelMesh::Create(manager, "other");
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "ch");
    QelShape* shape = QelShape::Create(manager, "shape");
    ASSERT_TRUE(mesh && other && blendShape && channel && shape);

    ASSERT_TRUE(shape->SetBlendShapeChannel(channel));
    EXPECT_EQ(shape->GetBaseGeometry(), nullptr); // the channel has no blend shape yet
    ASSERT_TRUE(channel->SetBlendShapeDeformer(blendShape));
    EXPECT_EQ(shape->GetBaseGeometry(), nullptr); // the blend shape has no geometry yet
    ASSERT_TRUE(blendShape->SetGeometry(mesh));
    EXPECT_EQ(shape->GetBaseGeometry(), mesh);
    EXPECT_EQ(blendShape->GetBlendShapeChannel(0), channel);
    EXPECT_EQ(channel->GetTargetShape(0), shape);

    // Each setter leaves one destination: the same one again is a no-op, another replaces it.
    EXPECT_TRUE(blendShape->SetGeometry(mesh));
    EXPECT_TRUE(blendShape->SetGeometry(other));
    EXPECT_EQ(blendShape->GetGeometry(), other);
    EXPECT_EQ(blendShape->GetRootProperty().GetDestinationObjectCount(QelGeometry::ClassId), 1);
    EXPECT_TRUE(blendShape->SetGeometry(nullptr));
    EXPECT_EQ(blendShape->GetGeometry(), nullptr);
    EXPECT_EQ(shape->GetBaseGeometry(), nullptr);

    QelBlendShapeChannel* second = QelBlendShapeChannel::Create(manager, "second");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(shape->SetBlendShapeChannel(second));
    EXPECT_EQ(shape->GetBlendShapeChannel(), second);
    EXPECT_EQ(channel->GetTargetShapeCount(), 0);

    // Channels of a blend shape, in connection order; removal returns the channel once.
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(second));
    EXPECT_EQ(blendShape->GetBlendShapeChannelCount(), 2);
    EXPECT_EQ(blendShape->GetBlendShapeChannel(1), second);
    EXPECT_EQ(blendShape->GetBlendShapeChannel(2), nullptr);
    EXPECT_EQ(blendShape->GetBlendShapeChannel(-1), nullptr);
    EXPECT_EQ(blendShape->RemoveBlendShapeChannel(channel), channel);
    EXPECT_EQ(blendShape->RemoveBlendShapeChannel(channel), nullptr);
    EXPECT_EQ(blendShape->RemoveBlendShapeChannel(nullptr), nullptr);
    EXPECT_EQ(blendShape->GetBlendShapeChannel(0), second);
}

TEST_F(BlendShapeTest, FullWeightsFollowTheTargets)
{
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "ch");
    QelShape* a = QelShape::Create(manager, "a");
    QelShape* b = QelShape::Create(manager, "b");
    QelShape* c = QelShape::Create(manager, "c");
    QelShape* stranger = QelShape::Create(manager, "stranger");
    ASSERT_TRUE(channel && a && b && c && stranger);

    // In-between targets: each is reached at its own full weight, stored unchecked.
    ASSERT_TRUE(channel->AddTargetShape(a, 50.0));
    ASSERT_TRUE(channel->AddTargetShape(b, 100.0));
    ASSERT_TRUE(channel->AddTargetShape(c, 250.0));
    EXPECT_EQ(Weights(channel), (std::vector<double>{50.0, 100.0, 250.0}));
    EXPECT_EQ(channel->GetTargetShapeIndex(b), 1);
    EXPECT_EQ(channel->GetTargetShapeIndex(stranger), -1);
    EXPECT_EQ(channel->GetTargetShapeIndex(nullptr), -1);

    // Removing a middle target moves the later weights down with their targets.
    EXPECT_EQ(channel->RemoveTargetShape(b), b);
    EXPECT_EQ(Weights(channel), (std::vector<double>{50.0, 250.0}));
    EXPECT_EQ(channel->GetTargetShape(1), c);
    EXPECT_EQ(channel->RemoveTargetShape(a), a);
    EXPECT_EQ(Weights(channel), (std::vector<double>{250.0}));
    EXPECT_EQ(channel->GetTargetShape(0), c);
    // Not a target: nothing changes.
    EXPECT_EQ(channel->RemoveTargetShape(stranger), nullptr);
    EXPECT_EQ(channel->RemoveTargetShape(b), nullptr);
    EXPECT_EQ(Weights(channel), (std::vector<double>{250.0}));

    // A refused connection keeps no weight behind.
    EXPECT_FALSE(channel->AddTargetShape(nullptr, 30.0));
    EXPECT_EQ(channel->GetFullWeightCount(), 1);

    EXPECT_FALSE(channel->SetFullWeightCount(-1));
    EXPECT_TRUE(channel->SetFullWeightCount(3));
    EXPECT_EQ(Weights(channel), (std::vector<double>{250.0, 0.0, 0.0}));
    EXPECT_TRUE(channel->SetFullWeightCount(0));
    EXPECT_EQ(channel->GetTargetShapeFullWeights(), nullptr);
}

TEST_F(BlendShapeTest, ResetsEmptyTheChain)
{
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
    ASSERT_NE(blendShape, nullptr);
    std::vector<QelBlendShapeChannel*> channels;
    for (int i = 0; i < 4; ++i) {
        channels.push_back(QelBlendShapeChannel::Create(manager, "ch"));
        ASSERT_TRUE(blendShape->AddBlendShapeChannel(channels.back()));
    }
    blendShape->Reset();
    EXPECT_EQ(blendShape->GetBlendShapeChannelCount(), 0);
    for (QelBlendShapeChannel* channel : channels) EXPECT_EQ(channel->GetBlendShapeDeformer(), nullptr);

    QelBlendShapeChannel* channel = channels[0];
    QelShape* a = QelShape::Create(manager, "a");
    QelShape* b = QelShape::Create(manager, "b");
    ASSERT_TRUE(channel->AddTargetShape(a, 40.0) && channel->AddTargetShape(b, 100.0));
    const double percent = 35.0;
    channel->DeformPercent.Set(percent);
    channel->Reset();
    EXPECT_EQ(channel->DeformPercent.Get<double>(), 0.0);
    EXPECT_EQ(channel->GetTargetShapeCount(), 0);
    EXPECT_EQ(channel->GetTargetShapeFullWeights(), nullptr);
    EXPECT_EQ(a->GetBlendShapeChannel(), nullptr);

    a->AddControlPointIndex(3);
    a->AddControlPointIndex(-2); // ignored
    a->AddControlPointIndex(5);
    a->AddControlPointIndex(6);
    ASSERT_EQ(a->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(a->GetControlPointIndices()[0], 3);
    EXPECT_EQ(a->GetControlPointIndices()[1], 5);
    // Growing within the storage the appends left gives zeros too.
    EXPECT_TRUE(a->SetControlPointIndicesCount(4));
    EXPECT_EQ(a->GetControlPointIndices()[2], 6);
    EXPECT_EQ(a->GetControlPointIndices()[3], 0);
    EXPECT_TRUE(a->SetControlPointIndicesCount(1));
    EXPECT_TRUE(a->SetControlPointIndicesCount(3));
    EXPECT_EQ(a->GetControlPointIndices()[1], 0);
    EXPECT_FALSE(a->SetControlPointIndicesCount(-1));
    ASSERT_TRUE(a->SetBlendShapeChannel(channel));
    a->Reset();
    EXPECT_EQ(a->GetControlPointIndicesCount(), 0);
    EXPECT_EQ(a->GetBlendShapeChannel(), nullptr);
}

TEST_F(BlendShapeTest, ChannelCopyMakesNewTargetsAndLeavesTheSourceAlone)
{
    QelBlendShapeChannel* source = QelBlendShapeChannel::Create(manager, "source");
    QelShape* a = MakeShape("a", 3, 10.0);
    QelShape* b = MakeShape("b", 3, 20.0);
    ASSERT_TRUE(source && a && b);
    a->AddControlPointIndex(2);
    ASSERT_TRUE(source->AddTargetShape(a, 60.0) && source->AddTargetShape(b, 100.0));
    source->DeformPercent.Set(25.0);

    QelBlendShapeChannel* target = QelBlendShapeChannel::Create(manager, "target");
    QelShape* old = QelShape::Create(manager, "old");
    ASSERT_TRUE(target && old && target->AddTargetShape(old, 1.0));
    target->Copy(*source);

    EXPECT_STREQ(target->GetName(), "source");
    EXPECT_EQ(target->DeformPercent.Get<double>(), 25.0);
    ASSERT_EQ(target->GetTargetShapeCount(), 2);
    EXPECT_EQ(Weights(target), (std::vector<double>{60.0, 100.0}));
    EXPECT_EQ(old->GetBlendShapeChannel(), nullptr);
    QelShape* first = target->GetTargetShape(0);
    EXPECT_NE(first, a);
    EXPECT_NE(target->GetTargetShape(1), b);
    EXPECT_EQ(first->GetControlPointsCount(), 3);
    EXPECT_EQ(first->GetControlPointAt(1).x, 11.0);
    ASSERT_EQ(first->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(first->GetControlPointIndices()[0], 2);
    EXPECT_EQ(first->GetBlendShapeChannel(), target);

    // The source keeps exactly its two targets and weights.
    EXPECT_EQ(source->GetTargetShapeCount(), 2);
    EXPECT_EQ(Weights(source), (std::vector<double>{60.0, 100.0}));

    // Nothing from another class or from itself.
    target->Copy(*a);
    target->Copy(*target);
    EXPECT_EQ(target->GetTargetShapeCount(), 2);
}

TEST_F(BlendShapeTest, ChannelCloneKeepsTheFullWeightsAndRecordsTheShapes)
{
    QelBlendShapeChannel* source = QelBlendShapeChannel::Create(manager, "source");
    QelShape* a = MakeShape("a", 2, 1.0);
    QelShape* b = MakeShape("b", 2, 2.0);
    ASSERT_TRUE(source && a && b && source->AddTargetShape(a, 30.0) && source->AddTargetShape(b, 75.0));
    source->DeformPercent.Set(12.5);

    QelCloneMap clones;
    auto* clone = QelCast<QelBlendShapeChannel>(source->Clone(0, nullptr, &clones));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    EXPECT_STREQ(clone->GetName(), "source");
    EXPECT_EQ(clone->DeformPercent.Get<double>(), 12.5);
    EXPECT_EQ(Weights(clone), (std::vector<double>{30.0, 75.0}));
    ASSERT_EQ(clone->GetTargetShapeCount(), 2);
    EXPECT_EQ(clones.GetCount(), 2);
    ASSERT_NE(clones.Find(a), nullptr);
    EXPECT_EQ(clones.Find(a)->value.clone, clone->GetTargetShape(0));
    EXPECT_EQ(clones.Find(b)->value.clone, clone->GetTargetShape(1));
    EXPECT_EQ(clone->GetTargetShape(0)->GetBlendShapeChannel(), clone);
    EXPECT_EQ(source->GetTargetShapeCount(), 2);
}

TEST_F(BlendShapeTest, BlendShapeCopyAndCloneReproduceTheChannels)
{
    QelBlendShape* source = QelBlendShape::Create(manager, "bs");
    QelBlendShapeChannel* c0 = QelBlendShapeChannel::Create(manager, "c0");
    QelBlendShapeChannel* c1 = QelBlendShapeChannel::Create(manager, "c1");
    QelShape* a = MakeShape("a", 2, 0.0);
    ASSERT_TRUE(source && c0 && c1 && a);
    ASSERT_TRUE(source->AddBlendShapeChannel(c0) && source->AddBlendShapeChannel(c1));
    ASSERT_TRUE(c1->AddTargetShape(a, 80.0));

    QelBlendShape* copy = QelBlendShape::Create(manager, "copy");
    QelBlendShapeChannel* stale = QelBlendShapeChannel::Create(manager, "stale");
    ASSERT_TRUE(copy && stale && copy->AddBlendShapeChannel(stale));
    copy->Copy(*source);
    ASSERT_EQ(copy->GetBlendShapeChannelCount(), 2);
    EXPECT_EQ(stale->GetBlendShapeDeformer(), nullptr);
    EXPECT_STREQ(copy->GetBlendShapeChannel(0)->GetName(), "c0");
    EXPECT_NE(copy->GetBlendShapeChannel(1), c1);
    EXPECT_EQ(Weights(copy->GetBlendShapeChannel(1)), (std::vector<double>{80.0}));
    EXPECT_EQ(source->GetBlendShapeChannelCount(), 2);
    EXPECT_EQ(c1->GetTargetShapeCount(), 1);

    QelCloneMap clones;
    auto* clone = QelCast<QelBlendShape>(source->Clone(0, nullptr, &clones));
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetBlendShapeChannelCount(), 2);
    // Two channels and the one target shape.
    EXPECT_EQ(clones.GetCount(), 3);
    EXPECT_EQ(clones.Find(c0)->value.clone, clone->GetBlendShapeChannel(0));
    EXPECT_EQ(clones.Find(c1)->value.clone, clone->GetBlendShapeChannel(1));
    EXPECT_EQ(clones.Find(a)->value.clone, clone->GetBlendShapeChannel(1)->GetTargetShape(0));

    // Other clone types are the object's: a plain copy, nothing recorded.
    auto* plain = QelCast<QelBlendShape>(source->Clone(1, nullptr, &clones));
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->GetBlendShapeChannelCount(), 2);
    EXPECT_NE(plain->GetBlendShapeChannel(0), c0);
    EXPECT_EQ(clones.GetCount(), 3);
}

TEST_F(BlendShapeTest, ShapeCopyJoinsTheChannelWhileItsCloneDoesNot)
{
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "ch");
    QelShape* source = MakeShape("source", 3, 5.0);
    ASSERT_TRUE(channel && source && channel->AddTargetShape(source, 100.0));
    source->AddControlPointIndex(1);

    QelShape* copy = QelShape::Create(manager, "copy");
    ASSERT_NE(copy, nullptr);
    copy->AddControlPointIndex(7);
    copy->Copy(*source);
    EXPECT_EQ(copy->GetBlendShapeChannel(), channel);
    EXPECT_EQ(copy->GetControlPointsCount(), 3);
    EXPECT_EQ(copy->GetControlPointAt(2).x, 7.0);
    ASSERT_EQ(copy->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(copy->GetControlPointIndices()[0], 1);

    QelCloneMap clones;
    auto* clone = QelCast<QelShape>(source->Clone(0, nullptr, &clones));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetBlendShapeChannel(), nullptr);
    EXPECT_FALSE(clone->GetObjectFlags(kQelObjectFlagClassPrivate));
    EXPECT_EQ(clone->GetControlPointsCount(), 3);
    EXPECT_EQ(clone->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(clones.Find(source)->value.clone, clone);
    EXPECT_EQ(QelShape::Create(manager, "x")->Clone(0, nullptr, nullptr)->GetClassId(), QelShape::ClassId);
}

} // namespace
