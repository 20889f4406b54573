// Skin, cluster, blend-shape channel and constraint records of version-7 files, the legacy links
// and shapes inside geometry records, and deformers whose indices pass their geometry.
#include "QelReader7TestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeReader7.h"
#include "sdk/object/QelDataType.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraintParent.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"

#include <vector>

using namespace Reader7;

namespace {

using Reader7Deformers = Reader7Test;

// A translation matrix, row by row with the translation in elements 12 to 14.
std::vector<double> Translation(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

void Mesh(QelNativeFile& f, int64_t id, const char* name, int points, const std::function<void()>& more = [] {})
{
    Object(f, "Geometry", id, name, "Mesh", [&] {
        DoubleArray(f, "Vertices", std::vector<double>(size_t(3 * points), 1.0));
        more();
    });
}

} // namespace

TEST_P(Reader7Deformers, ClustersAndSkins)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Deformer", "Geometry"});
        Field(f, "Objects", [&] {
            Mesh(f, 1, "Body", 8);
            Object(f, "Deformer", 2, "Skin", "Skin", [&] {
                Entry(f, "Version", 101);
                Entry(f, "Link_DeformAcuracy", 25.0);
                Entry(f, "SkinningType", "blend");
                IntArray(f, "Indexes", {0, 1, 2});
                DoubleArray(f, "BlendWeights", {0.5, 0.25});
            });
            Object(f, "Deformer", 3, "Old", "Skin", [&] {
                Entry(f, "Version", 100);
                Entry(f, "SkinningType", "Linear");
            });
            Object(f, "Deformer", 4, "Arm", "Cluster", [&] {
                Entry(f, "Mode", "total1");
                Entry(f, "UserData", "id", "text");
                IntArray(f, "Indexes", {1, 2, 9});
                DoubleArray(f, "Weights", {0.5, 0.75});
                DoubleArray(f, "Transform", Translation(1, 0, 0));
                DoubleArray(f, "TransformLink", Translation(0, 2, 0));
                Field(f, "AssociateModel", [&] { DoubleArray(f, "Transform", Translation(0, 0, 3)); });
                DoubleArray(f, "TransformParent", {1, 2});
            });
        });
        Field(f, "Connections", [&] {
            Connection(f, "OO", 2, 1);
            Connection(f, "OO", 4, 2);
        });
    });
    ASSERT_TRUE(Import());
    // Index 9 names no point of the eight-point mesh: it is dropped with its weight.
    EXPECT_EQ(status.GetCode(), 1);
    QelSkin* skin = Member<QelSkin>("Skin");
    ASSERT_NE(skin, nullptr);
    EXPECT_DOUBLE_EQ(skin->GetDeformAccuracy(), 25.0);
    EXPECT_EQ(skin->GetSkinningType(), 3);
    ASSERT_EQ(skin->GetControlPointIndicesCount(), 3);
    EXPECT_DOUBLE_EQ(skin->GetControlPointBlendWeights()[1], 0.25);
    EXPECT_DOUBLE_EQ(skin->GetControlPointBlendWeights()[2], 0.0);
    EXPECT_EQ(Member<QelSkin>("Old")->GetSkinningType(), QelSkin::Create(manager, "")->GetSkinningType());

    QelCluster* cluster = Member<QelCluster>("Arm");
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->GetMode(), 2);
    EXPECT_STREQ(cluster->GetUserData(), "text");
    ASSERT_EQ(cluster->GetIndexCount(), 2);
    EXPECT_EQ(cluster->GetIndexes()[1], 2);
    EXPECT_DOUBLE_EQ(cluster->GetWeights()[1], 0.75);
    EXPECT_EQ(cluster->GetTransformLinkMatrix().GetTranslation(), QelVector4(0, 2, 0, 0));
    EXPECT_EQ(cluster->GetTransformMatrix().GetTranslation(), QelVector4(1, 2, 0, 0));
    EXPECT_EQ(cluster->GetTransformAssociateModelMatrix().GetTranslation(), QelVector4(0, 2, 3, 0));
    // Two values: the rest of the matrix is zero.
    const QelAffineMatrix parent = cluster->GetTransformParentMatrix();
    EXPECT_DOUBLE_EQ(parent.data[1], 2.0);
    EXPECT_DOUBLE_EQ(parent.data[5], 0.0);
}

TEST_P(Reader7Deformers, LegacyLinksAndShapesInsideGeometryRecords)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Geometry"});
        Field(f, "Objects", [&] {
            Mesh(f, 1, "Face", 4, [&] {
                for (const char* bone : {"Jaw", "Brow"})
                    Field(f, "Link", [&] {
                        Entry(f, "Mode", "Additive");
                        Entry(f, "Indexes", 0, 3);
                        Entry(f, "Weights", 0.5);
                        DoubleArray(f, "Transform", Translation(1, 1, 1));
                    }, bone);
                Field(f, "Shape", [&] {
                    IntArray(f, "Indexes", {2});
                    DoubleArray(f, "Vertices", {0, 0.5, 0});
                }, "Shape::Face.Smile");
                Field(f, "Shape", [&] {
                    IntArray(f, "Indexes", {1});
                    DoubleArray(f, "Vertices", {0.5, 0, 0});
                }, "Face.Frown");
                Field(f, "Shape", nullptr, "Empty");
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelMesh* face = Member<QelMesh>("Face");
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->GetDeformerCount(kQelDeformerSkin), 1);
    QelSkin* skin = static_cast<QelSkin*>(face->GetDeformer(0, kQelDeformerSkin));
    ASSERT_EQ(skin->GetClusterCount(), 2);
    QelCluster* jaw = skin->GetCluster(0);
    EXPECT_STREQ(jaw->GetLinkName(), "Jaw");
    EXPECT_EQ(jaw->GetMode(), 1);
    ASSERT_EQ(jaw->GetIndexCount(), 2);
    EXPECT_DOUBLE_EQ(jaw->GetWeights()[0], 0.5);
    EXPECT_DOUBLE_EQ(jaw->GetWeights()[1], 0.0);
    EXPECT_EQ(jaw->GetTransformMatrix().GetTranslation(), QelVector4(1, 1, 1, 0));

    ASSERT_EQ(face->GetDeformerCount(kQelDeformerBlendShape), 1);
    QelBlendShape* blendShape = static_cast<QelBlendShape*>(face->GetDeformer(0, kQelDeformerBlendShape));
    EXPECT_STREQ(blendShape->GetName(), "Face");
    ASSERT_EQ(blendShape->GetBlendShapeChannelCount(), 3);
    QelBlendShapeChannel* smile = blendShape->GetBlendShapeChannel(0);
    EXPECT_STREQ(smile->GetName(), "Smile");
    ASSERT_EQ(smile->GetTargetShapeCount(), 1);
    EXPECT_STREQ(smile->GetTargetShape(0)->GetName(), "Face.Smile");
    EXPECT_DOUBLE_EQ(smile->GetTargetShapeFullWeights()[0], 100.0);
    EXPECT_STREQ(blendShape->GetBlendShapeChannel(1)->GetName(), "Frown");
    EXPECT_STREQ(blendShape->GetBlendShapeChannel(2)->GetName(), "Empty");
    // The sparse shape became a whole shape of the mesh: its moved point carries the offset.
    QelShape* target = smile->GetTargetShape(0);
    ASSERT_EQ(target->GetControlPointsCount(), 4);
    EXPECT_DOUBLE_EQ(target->GetControlPointAt(2).y, 1.5);
    EXPECT_DOUBLE_EQ(target->GetControlPointAt(1).y, 1.0);
}

TEST_P(Reader7Deformers, ParentConstraintOffsetsByVersion)
{
    for (const int version : {100, 101}) {
        SCOPED_TRACE(version);
        Write([&](QelNativeFile& f) {
            Documents(f);
            Definitions(f, {"Constraint"});
            Field(f, "Objects", [&] {
                Object(f, "Constraint", 1, "Follow", "Parent-Child", [&] {
                    Properties(f, [&] {
                        P(f, "Hand.Offset T", "Translation", "", "A", 0.0, 0.0, 0.0);
                        P(f, "Hand.Offset R", "Translation", "", "A", 0.0, 0.0, 0.0);
                    });
                    Entry(f, "Version", version);
                    Entry(f, "Offset", 10.0, 20.0, 30.0, 1.0, 2.0, 3.0);
                });
            });
        });
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelConstraintParent* constraint = FirstMember<QelConstraintParent>();
        ASSERT_NE(constraint, nullptr);
        const bool read = version == 101;
        EXPECT_EQ(constraint->FindProperty("Hand.Offset R").Get<QelDouble3>(),
                  read ? QelDouble3(10, 20, 30) : QelDouble3());
        EXPECT_EQ(constraint->FindProperty("Hand.Offset T").Get<QelDouble3>(), read ? QelDouble3(1, 2, 3) : QelDouble3());
    }
}

TEST_P(Reader7Deformers, ConstraintOptionOffLeavesConstraintsOut)
{
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Constraint", false);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Constraint"});
        Field(f, "Objects", [&] { Object(f, "Constraint", 1, "Follow", "Parent-Child"); });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(FirstMember<QelConstraintParent>(), nullptr);
}

TEST_P(Reader7Deformers, CacheFilesMissingWhereTheRecordSaysAreFoundBesideTheScene)
{
    ASSERT_TRUE(QelPathUtils::CreateFolder((scratch / "caches").c_str()));
    QelPutFile(scratch / "caches/walk.mcx", "cache");
    struct Case {
        const char* relative;
        std::string absolute;
        std::string expected;
    };
    const std::string present = scratch / "present.mcx";
    QelPutFile(present, "cache");
    const Case cases[] = {
        {"caches/walk.mcx", "/nowhere/walk.mcx", scratch / "caches/walk.mcx"},
        {"caches/walk.mcx", present, present},                   // the absolute file is there
        {"caches/run.mcx", "/nowhere/run.mcx", "/nowhere/run.mcx"}, // nothing beside the scene either
        {"caches", "/nowhere/walk.mcx", "/nowhere/walk.mcx"},       // a folder is no cache file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        Write([&](QelNativeFile& f) {
            Object(f, "Cache", 1, "Walk", "", [&] {
                Entry(f, "Version", 100);
                Properties(f, [&] {
                    P(f, "CacheFileName", "ZString", "", "", c.relative);
                    P(f, "CacheAbsoluteFileName", "ZString", "", "", c.absolute);
                });
            });
        });
        // Cache objects come from the cache classes; any object with the two names is read alike.
        QelObject* cache = QelObject::Create(manager, "Walk");
        for (const char* name : {"CacheFileName", "CacheAbsoluteFileName"})
            ASSERT_TRUE(QelProperty::Create(cache, QelGetStandardDataType(kQelDataTypeZString), name).IsValid());
        QelStatus readerStatus;
        QelNativeReader7 reader(manager, nullptr, 0, &readerStatus);
        reader.SetIOSettings(settings);
        ASSERT_TRUE(reader.OpenFile(path.c_str())) << readerStatus.GetErrorString();
        QelNativeFile& file = *reader.GetFile();
        ASSERT_TRUE(file.ProjectOpenMainSection());
        ASSERT_TRUE(file.BeginReadField("Cache"));
        ASSERT_TRUE(file.BeginReadBlock());
        EXPECT_TRUE(reader.ReadCache(cache));
        EXPECT_STREQ(cache->FindProperty("CacheFileName").GetString().Buffer(), c.relative);
        EXPECT_STREQ(cache->FindProperty("CacheAbsoluteFileName").GetString().Buffer(), c.expected.c_str());
        cache->Destroy();
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Deformers, ::testing::Values(true, false), Reader7EncodingName);
