// Character, character pose, bind and rest pose, thumbnail, selection and weighted-map records of
// version-7 files.
#include "QelReader7TestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"

#include <cstring>
#include <functional>
#include <vector>

using namespace Reader7;

namespace {

using Reader7Characters = Reader7Test;

constexpr int kSpine = 2;

} // namespace

TEST_P(Reader7Characters, LinksFillTheCharactersNodeIdsByPositionOrName)
{
    const char* second = QelCharacter::GetGroupMemberName(kSpine, 1);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Constraint"});
        Field(f, "Objects", [&] {
            Object(f, "Constraint", 1, "ByPosition", "Character", [&] {
                Entry(f, "Version", 460);
                Field(f, "REFERENCE", [&] {
                    Entry(f, "NAME", "RefNode");
                    Entry(f, "TOFFSETX", 5.0);
                    Field(f, "ROTATIONSPACE", [&] {
                        Entry(f, "PRE", 1.0, 2.0, 3.0);
                        Entry(f, "ORDER", 4);
                        Entry(f, "XMINENABLE", 1);
                    });
                });
                Field(f, "SPINE", [&] {
                    for (int i = 0; i < 3; ++i)
                        Field(f, "LINK", [&] { Entry(f, "TOFFSETY", double(i + 1)); }, "");
                });
            });
            Object(f, "Constraint", 2, "ByName", "Character", [&] {
                Field(f, "SPINE", [&] {
                    Field(f, "LINK", [&] { Entry(f, "ROFFSETZ", 9.0); }, second);
                    Field(f, "LINK", [&] { Entry(f, "ROFFSETZ", 8.0); }, "NotAMember");
                });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    ASSERT_EQ(scene->GetCharacterCount(), 2);
    QelCharacter* byPosition = scene->GetCharacter(0);
    QelCharacter* byName = scene->GetCharacter(1);

    QelCharacterLink* reference = byPosition->GetCharacterLink(67);
    ASSERT_NE(reference, nullptr);
    EXPECT_STREQ(reference->mTemplateName.Buffer(), "RefNode");
    EXPECT_DOUBLE_EQ(reference->mOffsetT.x, 5.0);
    EXPECT_DOUBLE_EQ(reference->mOffsetS.y, 1.0);
    EXPECT_TRUE(reference->mHasRotSpace);
    EXPECT_DOUBLE_EQ(reference->mPreRotation.z, 3.0);
    EXPECT_EQ(reference->mRotOrder, 4);
    bool x = false, y = true, z = true;
    reference->mRLimits.GetMinActive(x, y, z);
    EXPECT_TRUE(x);
    EXPECT_FALSE(y);
    for (int i = 0; i < 3; ++i) {
        const QelCharacterLink* link = byPosition->GetCharacterLink(QelCharacter::GetGroupMemberNodeId(kSpine, i));
        ASSERT_NE(link, nullptr);
        EXPECT_DOUBLE_EQ(link->mOffsetT.y, double(i + 1));
        EXPECT_FALSE(link->mHasRotSpace);
    }
    const QelCharacterLink* named = byName->GetCharacterLink(QelCharacter::GetGroupMemberNodeId(kSpine, 1));
    EXPECT_DOUBLE_EQ(named->mOffsetR.z, 9.0);
    EXPECT_DOUBLE_EQ(byName->GetCharacterLink(QelCharacter::GetGroupMemberNodeId(kSpine, 0))->mOffsetR.z, 0.0);
}

TEST_P(Reader7Characters, PosesAndPoseScenes)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model", "NodeAttribute", "Pose"});
        Field(f, "Objects", [&] {
            Object(f, "Model", 1, "Hip", "Null");
            Object(f, "Model", 2, "Knee", "Null");
            Object(f, "NodeAttribute", 3, "Cam", "Camera");
            Object(f, "Pose", 10, "Bind", "BindPose", [&] {
                Entry(f, "NbPoseNodes", 3);
                Field(f, "PoseNode", [&] {
                    Entry(f, "Node", int64_t(1));
                    f.BeginWriteField("Matrix");
                    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
                    f.WriteArrayDouble(16, m);
                    f.EndWriteField();
                    Entry(f, "Local", 1);
                });
                Field(f, "PoseNode", [&] { Entry(f, "Node", int64_t(3)); });
                Field(f, "PoseNode", [&] { Entry(f, "Node", int64_t(2)); });
            });
            Object(f, "Pose", 11, "Rest", "RestPose", [&] {
                Entry(f, "NbPoseNodes", 1);
                Field(f, "PoseNode", [&] {
                    Entry(f, "Node", int64_t(2));
                    Entry(f, "Local", 1);
                });
            });
            Object(f, "Pose", 12, "Stance", "CharacterPose", [&] {
                Field(f, "PoseScene", [&] {
                    Entry(f, "NbPoseNodes", 3);
                    auto node = [&](const char* name, const char* parent, double x) {
                        Field(f, "PoseNode", [&] {
                            Entry(f, "Node", name);
                            Entry(f, "Parent", parent);
                            P(f, "Lcl Translation", "Lcl Translation", "", "A", x, 0.0, 0.0);
                            P(f, "Lcl Rotation", "Lcl Rotation", "", "", 0.0, 90.0, 0.0);
                            P(f, "Lcl Scaling", "Lcl Scaling", "", "", 1.0, 1.0, 1.0);
                        });
                    };
                    node("Root", "RootNode", 1.0);
                    node("Leg", "Root", 2.0);
                    node("Foot", "Leg", 3.0);
                    Field(f, "BASE", [] {});
                });
            });
            Object(f, "Pose", 13, "Empty", "CharacterPose");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelPose* bind = nullptr;
    QelPose* rest = nullptr;
    for (int i = 0; i < scene->GetPoseCount(); ++i) {
        QelPose* pose = scene->GetPose(i);
        if (std::strcmp(pose->GetName(), "Bind") == 0) bind = pose;
        if (std::strcmp(pose->GetName(), "Rest") == 0) rest = pose;
    }
    ASSERT_NE(bind, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_TRUE(bind->IsBindPose());
    // The camera attribute is no node; no "Matrix" gives the identity; bind poses have no "Local".
    ASSERT_EQ(bind->GetCount(), 2);
    EXPECT_STREQ(bind->GetNode(0)->GetName(), "Hip");
    EXPECT_DOUBLE_EQ(bind->GetMatrix(0).data[13], 5.0);
    EXPECT_FALSE(bind->IsLocalMatrix(0));
    EXPECT_EQ(bind->GetMatrix(1), QelMatrix());
    ASSERT_EQ(rest->GetCount(), 1);
    EXPECT_TRUE(rest->IsLocalMatrix(0));

    // A character pose without a pose scene is not kept.
    ASSERT_EQ(scene->GetCharacterPoseCount(), 1);
    QelCharacterPose* stance = scene->GetCharacterPose(0);
    EXPECT_STREQ(stance->GetName(), "Stance");
    QelScene* poseScene = stance->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    QelNode* root = poseScene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    QelNode* hip = root->GetChild(0);
    EXPECT_STREQ(hip->GetName(), "Root");
    EXPECT_EQ(hip->LclTranslation.Get<QelDouble3>(), QelDouble3(1, 0, 0));
    EXPECT_TRUE(hip->LclTranslation.GetFlag(kQelPropertyFlagAnimatable));
    ASSERT_EQ(hip->GetChildCount(), 1);
    ASSERT_EQ(hip->GetChild(0)->GetChildCount(), 1);
    EXPECT_EQ(hip->GetChild(0)->GetChild(0)->LclTranslation.Get<QelDouble3>(), QelDouble3(3, 0, 0));
    EXPECT_EQ(hip->GetChild(0)->LclRotation.Get<QelDouble3>(), QelDouble3(0, 90, 0));
}

// Files before 7.3 hold a character pose's scene as a whole nested scene in the legacy layout of
// version 5 (top-level "Model" records naming their children), read through the importer from the
// same file object.
TEST_P(Reader7Characters, OlderPoseScenesAreNestedScenesReadThroughTheImporter)
{
    constexpr const char* kShapeOption = "Import|AdvOptGrp|FileFormat|Qel|Shape";
    settings->SetBoolProp(kShapeOption, true);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model", "Pose"});
        Field(f, "Objects", [&] {
            Object(f, "Model", 1, "Outer", "Null");
            Object(f, "Pose", 12, "Stance", "CharacterPose", [&] {
                Field(f, "PoseScene", [&] {
                    Field(f, "Model", [&] {
                        Entry(f, "Version", 232);
                        Entry(f, "Children", "Model::Knee");
                        Field(f, "Properties", [&] {
                            Entry(f, "Version", 100);
                            Entry(f, "RotationOrder", 2);
                        });
                    }, "Model::Hip");
                    Field(f, "Model", [&] { Entry(f, "Version", 232); }, "Model::Knee");
                });
            });
        });
        Field(f, "Connections", [&] { Connection(f, "OO", 1, 0); });
    }, 7200);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    ASSERT_EQ(scene->GetCharacterPoseCount(), 1);
    QelScene* poseScene = scene->GetCharacterPose(0)->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    QelNode* root = poseScene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    QelNode* hip = root->GetChild(0);
    EXPECT_STREQ(hip->GetName(), "Hip");
    EXPECT_EQ(hip->RotationOrder.Get<int>(), 2);
    ASSERT_EQ(hip->GetChildCount(), 1);
    EXPECT_STREQ(hip->GetChild(0)->GetName(), "Knee");
    // The nested read has a reader of its own: the outer scene keeps its node and gains none.
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_STREQ(scene->GetRootNode()->GetChild(0)->GetName(), "Outer");
    EXPECT_EQ(scene->FindNodeByName("Hip"), nullptr);
    // The options the nested read switched off are back, and the file left the legacy layout.
    EXPECT_TRUE(settings->GetBoolProp(kShapeOption, false));
}

TEST_P(Reader7Characters, PoseScenesOfTheVersion7LayoutAreNotReadAsSuch)
{
    // A pose scene written in the version-7 layout holds no top-level models: the nested read in the
    // legacy layout makes none, and the pose and the options survive.
    constexpr const char* kShapeOption = "Import|AdvOptGrp|FileFormat|Qel|Shape";
    settings->SetBoolProp(kShapeOption, true);
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Pose"});
        Field(f, "Objects", [&] {
            Object(f, "Pose", 12, "Stance", "CharacterPose", [&] {
                Field(f, "PoseScene", [&] {
                    Definitions(f, {"Model"});
                    Field(f, "Objects", [&] { Object(f, "Model", 1, "Hip", "Null"); });
                });
            });
        });
    }, 7200);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    ASSERT_EQ(scene->GetCharacterPoseCount(), 1);
    EXPECT_EQ(scene->GetCharacterPose(0)->GetPoseScene()->GetRootNode()->GetChildCount(), 0);
    EXPECT_TRUE(settings->GetBoolProp(kShapeOption, false));
}

TEST_P(Reader7Characters, ThumbnailsAndTheirImageData)
{
    std::vector<unsigned char> pixels(64 * 64 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i % 251);
    Write([&](QelNativeFile& f) {
        Field(f, "Documents", [&] {
            Entry(f, "Count", 1);
            Field(f, "Document", [&] {
                Entry(f, "RootNode", int64_t(0));
                Field(f, "SceneInfo", [&] {
                    Entry(f, "Type", "UserData");
                    Field(f, "Thumbnail", [&] {
                        Entry(f, "Format", 0);
                        Entry(f, "Size", 64);
                        Entry(f, "ImageEncoding", 1);
                        UCharArray(f, "ImageData", pixels);
                    });
                });
            }, int64_t(1000), "Scene", "Scene");
        });
        // A template gives thumbnails a custom size of 3.6 GB.
        Definitions(f, {"Thumbnail"}, [&](const char*) {
            Field(f, "PropertyTemplate", [&] {
                Properties(f, [&] {
                    P(f, "CustomWidth", "int", "Integer", "", 30000);
                    P(f, "CustomHeight", "int", "Integer", "", 30000);
                });
            }, "QelThumbnail");
        });
        Field(f, "Objects", [&] {
            Object(f, "Thumbnail", 1, "Encoded", "", [&] {
                Entry(f, "Format", 0);
                Entry(f, "Size", 64);
                Entry(f, "ImageEncoding", 1);
                UCharArray(f, "ImageData", pixels);
            });
            Object(f, "Thumbnail", 2, "Short", "", [&] {
                Entry(f, "Format", 1);
                Entry(f, "Size", 64);
                UCharArray(f, "ImageData", {1, 2, 3});
            });
            Object(f, "Thumbnail", 3, "Huge", "", [&] {
                Entry(f, "Size", -1);
                UCharArray(f, "ImageData", {1, 2, 3});
            });
        });
    });
    ASSERT_TRUE(Import());
    // A scene-information thumbnail whose pixels are encoded is not kept.
    ASSERT_NE(scene->GetDocumentInfo(), nullptr);
    EXPECT_EQ(scene->GetDocumentInfo()->GetSceneThumbnail(), nullptr);
    QelThumbnail* encoded = Member<QelThumbnail>("Encoded");
    ASSERT_NE(encoded, nullptr);
    ASSERT_EQ(encoded->GetSizeInBytes(), int(pixels.size()));
    EXPECT_EQ(std::memcmp(encoded->GetThumbnailImage(), pixels.data(), pixels.size()), 0);
    QelThumbnail* shortOne = Member<QelThumbnail>("Short");
    ASSERT_NE(shortOne, nullptr);
    ASSERT_EQ(shortOne->GetSizeInBytes(), 64 * 64 * 4);
    EXPECT_EQ(shortOne->GetThumbnailImage()[2], 3);
    EXPECT_EQ(shortOne->GetThumbnailImage()[3], 0);
    EXPECT_EQ(shortOne->GetThumbnailImage()[64 * 64 * 4 - 1], 0);
    EXPECT_EQ(status.GetCode(), 1);
    // A custom size its data does not back allocates nothing.
    QelThumbnail* huge = Member<QelThumbnail>("Huge");
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->GetSize(), 0);
    EXPECT_EQ(huge->GetSizeInBytes(), 0);
}

TEST_P(Reader7Characters, SelectionNodesAndSets)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"SelectionNode", "Collection"});
        Field(f, "Objects", [&] {
            Object(f, "SelectionNode", 1, "Picked", "", [&] {
                Entry(f, "Node", "Model::Cube");
                Entry(f, "IsTheNodeInSet", true);
                const int vertices[3] = {4, 5, 6};
                f.BeginWriteField("VertexIndexArray");
                f.WriteArrayInt(3, vertices);
                f.EndWriteField();
                Entry(f, "PolygonIndexArray", 7, 8);
            });
            Object(f, "Collection", 2, "Set", "SelectionSet", [&] { Entry(f, "NbSelectionNodes", 1); });
            Object(f, "Collection", 3, "Plain", "Group", [&] {
                Properties(f, [&] { P(f, "Note", "Number", "", "", 1.0); });
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelSelectionNode* picked = Member<QelSelectionNode>("Picked");
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->IsTheNodeInSet);
    ASSERT_EQ(picked->VertexIndexArray.GetCount(), 3);
    EXPECT_EQ(picked->VertexIndexArray[2], 6);
    ASSERT_EQ(picked->PolygonIndexArray.GetCount(), 2);
    EXPECT_EQ(picked->PolygonIndexArray[1], 8);
    EXPECT_EQ(picked->EdgeIndexArray.GetCount(), 0);
    EXPECT_NE(Member<QelSelectionSet>("Set"), nullptr);
    EXPECT_DOUBLE_EQ(Member("Plain")->FindProperty("Note").Get<double>(), 1.0);
}

TEST_P(Reader7Characters, WeightedMapsKeepTheEntriesWithinTheirElements)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"GeometryWeightedMap"});
        Field(f, "Objects", [&] {
            Object(f, "GeometryWeightedMap", 1, "Map", "", [&] {
                Entry(f, "Version", 100);
                Entry(f, "SourceCount", 3);
                Entry(f, "DestinationCount", 2);
                Entry(f, "IndexMapping", 0, 2, 1, 0.25, 0, 0.75);
                // Outside the elements, and an entry count past the values there are.
                Entry(f, "IndexMapping", 5, 1, 0, 1.0);
                Entry(f, "IndexMapping", 2, 1, 9, 1.0);
                Entry(f, "IndexMapping", 1, 40, 1, 0.5);
            });
            Object(f, "GeometryWeightedMap", 2, "Huge", "", [&] {
                Entry(f, "SourceCount", 2000000000);
                Entry(f, "DestinationCount", -4);
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    auto* map = Member<QelGeometryWeightedMap>("Map");
    ASSERT_NE(map, nullptr);
    const QelWeightedMapping* mapping = map->GetValues();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->GetElementCount(0), 3);
    EXPECT_EQ(mapping->GetElementCount(1), 2);
    ASSERT_EQ(mapping->GetRelationCount(0, 0), 2);
    EXPECT_EQ(mapping->GetRelation(0, 0, 0)->mIndex, 1);
    EXPECT_DOUBLE_EQ(mapping->GetRelation(0, 0, 1)->mWeight, 0.75);
    EXPECT_EQ(mapping->GetRelationCount(0, 1), 1);
    EXPECT_EQ(mapping->GetRelationCount(0, 2), 0);
    EXPECT_EQ(mapping->GetRelationCount(1, 1), 2);
    auto* huge = Member<QelGeometryWeightedMap>("Huge");
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->GetValues(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Characters, ::testing::Values(true, false), Reader7EncodingName);
