// Deformer records of version-6 and version-5 files: cluster objects and their matrices, the
// "Link" records of a mesh with the skin made for them, and the "Shape" records with the blend
// shape they fill; binary and ASCII.
#include "QelReader6TestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"

#include <functional>
#include <string>
#include <vector>

using namespace Reader6;

namespace {

using Reader6Deformers = Reader6Test;

void Numbers(QelNativeFile& f, const char* name, const std::vector<double>& values)
{
    f.BeginWriteField(name);
    for (double value : values) f.WriteDouble(value);
    f.EndWriteField();
}

void Ints(QelNativeFile& f, const char* name, const std::vector<int>& values)
{
    f.BeginWriteField(name);
    for (int value : values) f.WriteInt(value);
    f.EndWriteField();
}

// A scaling by s with a translation t (row-vector layout: translation in elements 12-14).
std::vector<double> ScaleAndMove(double s, double tx)
{
    return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, tx, 0, 0, 1};
}

// A mesh model "Body" of eight points and one polygon whose record body completes.
void BodyScene(QelNativeFile& f, const std::function<void()>& body)
{
    Definitions(f, {"Model"});
    Field(f, "Objects", [&] {
        Object(f, "Model", "Body", "Mesh", [&] {
            Numbers(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
            Ints(f, "PolygonVertexIndex", {0, 1, 2, -4});
            body();
        });
    });
    Field(f, "Connections", [&] { Connect(f, "OO", "Model::Body", "Model::Scene"); });
}

} // namespace

TEST_P(Reader6Deformers, ClusterObjectsModesWeightsAndMatrices)
{
    struct Row {
        const char* mode;
        int expectedMode;
        std::vector<double> weights;
        bool transform;
        std::vector<double> expectedWeights;
        double expectedTranslation; // of the cluster's transform
    };
    const Row rows[] = {
        {"additive", 1, {0.5, 0.25, 0.125, 9, 9}, true, {0.5, 0.25, 0.125}, 2 * 3 + 5},
        {"Total1", 2, {0.5}, false, {0.5, 0, 0}, 5},
        {"Normalize", 0, {}, true, {0, 0, 0}, 2 * 3 + 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        Write6([&](QelNativeFile& f) {
            Definitions(f, {"Deformer"});
            Field(f, "Objects", [&] {
                Object(f, "Deformer", "Hand", "Cluster", [&] {
                    Entry(f, "Version", 100);
                    Entry(f, "Mode", row.mode);
                    Entry(f, "UserData", "Id", "Data");
                    Ints(f, "Indexes", {1, 2, 3});
                    if (!row.weights.empty()) Numbers(f, "Weights", row.weights);
                    if (row.transform) Numbers(f, "Transform", ScaleAndMove(1, 3));
                    Numbers(f, "TransformLink", ScaleAndMove(2, 5));
                });
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelCluster* cluster = QelCast<QelCluster>(Member("Hand"));
        ASSERT_NE(cluster, nullptr);
        EXPECT_EQ(cluster->GetMode(), row.expectedMode);
        ASSERT_EQ(cluster->GetIndexCount(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cluster->GetWeights()[i], row.expectedWeights[size_t(i)]);
        // The transform is the link matrix times the record's own; without one, the link matrix.
        EXPECT_DOUBLE_EQ(cluster->GetTransformMatrix().Get(3, 0), row.expectedTranslation);
        EXPECT_DOUBLE_EQ(cluster->GetTransformLinkMatrix().Get(3, 0), 5.0);
        EXPECT_DOUBLE_EQ(cluster->GetTransformLinkMatrix().Get(0, 0), 2.0);
    }
}

TEST_P(Reader6Deformers, LinkRecordsMakeASkin)
{
    Write6([&](QelNativeFile& f) {
        BodyScene(f, [&] {
            Field(f, "Link", [&] {
                Ints(f, "Indexes", {0, 7, 8, -1});
                Numbers(f, "Weights", {1, 0.5, 0.5, 0.5});
                Numbers(f, "Transform", ScaleAndMove(1, 3));
                Numbers(f, "TransformLink", ScaleAndMove(2, 5));
                Field(f, "AssociateModel", [&] { Numbers(f, "Transform", ScaleAndMove(1, 1)); }, "Model::Root");
            }, "Model::Hand");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelMesh* mesh = scene->FindNodeByName("Body")->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetDeformerCount(kQelDeformerSkin), 1);
    QelSkin* skin = static_cast<QelSkin*>(mesh->GetDeformer(0, kQelDeformerSkin));
    ASSERT_EQ(skin->GetClusterCount(), 1);
    QelCluster* cluster = skin->GetCluster(0);
    EXPECT_STREQ(cluster->GetLinkName(), "Model::Hand") << "version 6 keeps the name as written";
    EXPECT_STREQ(cluster->GetAssociateModelName(), "Model::Root");
    EXPECT_DOUBLE_EQ(cluster->GetTransformMatrix().Get(3, 0), 11.0);
    // Indices past the mesh's eight points, and negative ones, leave the cluster.
    ASSERT_EQ(cluster->GetIndexCount(), 2);
    EXPECT_EQ(cluster->GetIndexes()[1], 7);
    EXPECT_DOUBLE_EQ(cluster->GetWeights()[1], 0.5);
    EXPECT_NE(status.GetCode(), 0) << "the dropped indices are reported";
}

TEST_P(Reader6Deformers, ShapeRecordsFillABlendShape)
{
    Write6([&](QelNativeFile& f) {
        BodyScene(f, [&] {
            Field(f, "Shape", [&] {
                Ints(f, "Indexes", {2, 5, 40});
                Numbers(f, "Vertices", {0, 0, 1, 0, 1, 0, 9, 9, 9});
            }, "Shape::Smile.Left");
            Field(f, "Shape", [&] { Ints(f, "Indexes", {}); }, "Shape::Frown");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelMesh* mesh = scene->FindNodeByName("Body")->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetDeformerCount(kQelDeformerBlendShape), 1);
    QelBlendShape* blend = static_cast<QelBlendShape*>(mesh->GetDeformer(0, kQelDeformerBlendShape));
    EXPECT_STREQ(blend->GetName(), "Smile");
    ASSERT_EQ(blend->GetBlendShapeChannelCount(), 2);
    EXPECT_STREQ(blend->GetBlendShapeChannel(0)->GetName(), "Left");
    EXPECT_STREQ(blend->GetBlendShapeChannel(1)->GetName(), "Frown");
    const QelShape* smile = blend->GetBlendShapeChannel(0)->GetTargetShape(0);
    ASSERT_NE(smile, nullptr);
    EXPECT_STREQ(smile->GetName(), "Smile.Left");
    ASSERT_EQ(smile->GetControlPointsCount(), 8);
    const QelVector4* points = smile->GetControlPoints();
    const QelVector4* base = mesh->GetControlPoints();
    EXPECT_DOUBLE_EQ(points[2].z, base[2].z + 1.0);
    EXPECT_DOUBLE_EQ(points[5].y, base[5].y + 1.0);
    for (int i : {0, 1, 3, 4, 6, 7}) EXPECT_DOUBLE_EQ(points[i].z, base[i].z) << i;

    // Without "Shape" records no blend shape stays.
    Write6([&](QelNativeFile& f) { BodyScene(f, [] {}); });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(scene->FindNodeByName("Body")->GetMesh()->GetDeformerCount(kQelDeformerBlendShape), 0);
}

TEST_P(Reader6Deformers, BindAndRestPoseEntries)
{
    struct Row {
        const char* subType;
        int count;    // "NbPoseNodes"
        int expected; // entries made
        bool local;
    };
    const Row rows[] = {{"BindPose", 3, 2, false}, {"BindPose", 1, 1, false}, {"RestPose", 3, 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.subType << " " << row.count);
        Write6([&](QelNativeFile& f) {
            Definitions(f, {"Model", "Pose"});
            Field(f, "Objects", [&] {
                Object(f, "Model", "Hip", "Null");
                Object(f, "Model", "Knee", "Null");
                Object(f, "Pose", "Stance", row.subType, [&] {
                    Entry(f, "NbPoseNodes", row.count);
                    Field(f, "PoseNode", [&] {
                        Entry(f, "Node", "Model::Hip");
                        Numbers(f, "Matrix", ScaleAndMove(1, 4));
                        Entry(f, "Local", 1);
                    });
                    Field(f, "PoseNode", [&] { Entry(f, "Node", "Model::Knee"); });
                    Field(f, "PoseNode", [&] { Entry(f, "Node", "Model::Nobody"); });
                });
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        ASSERT_EQ(scene->GetPoseCount(), 1);
        QelPose* pose = scene->GetPose(0);
        ASSERT_EQ(pose->GetCount(), row.expected);
        EXPECT_EQ(pose->IsLocalMatrix(0), row.local) << "bind-pose entries are never local";
        EXPECT_DOUBLE_EQ(pose->GetMatrix(0).data[12], 4.0);
        if (row.expected > 1) EXPECT_DOUBLE_EQ(pose->GetMatrix(1).data[0], 1.0) << "identity without a matrix";
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6Deformers, ::testing::Bool(), Reader7EncodingName);
