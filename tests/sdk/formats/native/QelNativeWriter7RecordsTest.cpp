// Object records of the version-7 writer beyond geometry: models and node attributes, materials,
// textures and videos, deformers and bindings, characters and weighted maps, poses and selections,
// and animation curves. Each record is read back through the file object.
#include "QelWriter7TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelSelectionSet.h"
#include "sdk/object/QelVideo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterLink.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelGeometryWeightedMap.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelPose.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

using namespace QelWriter7Test;

namespace {

using Values = std::vector<std::string>;

class Writer7Records : public Writer7Fixture {
protected:
    FileRecord Objects(const char* version = "", int mode = 1)
    {
        EXPECT_TRUE(Write(scene, "records.qel", mode, version)) << status.GetErrorString();
        return Read("records.qel")["Objects"];
    }
};

} // namespace

TEST_F(Writer7Records, ModelsAndNodeAttributes)
{
    QelNode* plain = AddNode("Plain");
    plain->SetShadingMode(0);
    plain->SetCullingMode(7);
    QelNode* lit = AddNode("Lit", QelLight::Create(manager, "Sun"));
    lit->SetShadingMode(2);
    lit->SetCullingMode(2);
    QelCamera* camera = QelCamera::Create(manager, "Eye");
    AddNode("EyeNode", camera);
    camera->Position.Set(QelDouble3(1, 2, 3));
    QelCamera* loose = QelCamera::Create(manager, "Loose");
    scene->AddMember(loose);
    QelCameraSwitcher* switcher = QelCameraSwitcher::Create(manager, "Switch");
    switcher->AddCameraName("Eye");
    switcher->AddCameraName("Other");
    AddNode("SwitchNode", switcher);

    const FileRecord objects = Objects();
    const FileRecord& plainModel = objects.Find("Model", "Model::Plain");
    EXPECT_EQ(plainModel.values[2], "Null");
    EXPECT_EQ(plainModel["Version"].values, Values{"232"});
    EXPECT_EQ(plainModel.Count("Shading"), 0);
    EXPECT_EQ(plainModel["Culling"].values, Values{"CullingOff"});
    const FileRecord& litModel = objects.Find("Model", "Model::Lit");
    EXPECT_EQ(litModel["Shading"].values, Values{std::to_string(int('F'))});
    EXPECT_EQ(litModel["Culling"].values, Values{"CullingOnCW"});
    const FileRecord& sun = objects.Find("NodeAttribute", "NodeAttribute::Sun");
    EXPECT_EQ(sun["TypeFlags"].values, Values{"Light"});
    EXPECT_EQ(sun["GeometryVersion"].values, Values{"124"});
    const FileRecord& eye = objects.Find("NodeAttribute", "NodeAttribute::Eye");
    EXPECT_EQ(eye["Position"].values, (Values{"1", "2", "3"}));
    EXPECT_EQ(eye.Count("CameraOrthoZoom"), 1);
    // A camera that no node holds has its property block only.
    const FileRecord& lonely = objects.Find("NodeAttribute", "NodeAttribute::Loose");
    ASSERT_FALSE(lonely.Empty());
    EXPECT_EQ(lonely.Count("Position"), 0);
    EXPECT_EQ(lonely.Count("TypeFlags"), 0);
    const FileRecord& switchRecord = objects.Find("NodeAttribute", "NodeAttribute::Switch");
    EXPECT_EQ(switchRecord["CameraIndexName"].values, (Values{"Eye", "Other"}));
    EXPECT_EQ(switchRecord["Name"].values, Values{"Model::Camera Switcher"});
}

TEST_F(Writer7Records, MaterialsCarryTheOlderColoursForTheBlockOnly)
{
    QelSurfacePhong* phong = QelSurfacePhong::Create(manager, "Shiny");
    scene->AddMember(phong);
    phong->ReflectionColor.Set(QelDouble3(1, 1, 1));
    phong->ReflectionFactor.Set(0.5);
    phong->TransparentColor.Set(QelDouble3(1, 1, 1));
    phong->TransparencyFactor.Set(0.0);
    // A property named like an older colour keeps its value after the write.
    QelProperty emissive =
        QelProperty::Create(phong, QelGetStandardDataType(kQelDataTypeVector), "Emissive", "", false);
    emissive.Set(QelDouble3(9, 9, 9));
    const std::string before = SceneSnapshot(scene);

    const FileRecord material = Objects().Find("Material", "Material::Shiny");
    EXPECT_EQ(material["Version"].values, Values{"102"});
    EXPECT_EQ(material["ShadingModel"].values, Values{"phong"});
    EXPECT_EQ(material.Property("Reflectivity").values.back(), "0.25");
    EXPECT_EQ(material.Property("Opacity").values.back(), "1");
    for (const char* name : {"Emissive", "Ambient", "Diffuse", "Specular", "Shininess"})
        EXPECT_FALSE(material.Property(name).Empty()) << name;
    EXPECT_EQ(SceneSnapshot(scene), before);
    EXPECT_FALSE(phong->FindProperty("Reflectivity").IsValid());
}

TEST_F(Writer7Records, TexturesAndVideos)
{
    QelFileTexture* texture = QelFileTexture::Create(manager, "Wood");
    scene->AddMember(texture);
    texture->SetAlphaSource(7);
    texture->SetCropping(1, 2, 3, 4);
    QelLayeredTexture* layered = QelLayeredTexture::Create(manager, "Stack");
    scene->AddMember(layered);
    const std::string media = scratch / "media.png";
    QelPutFile(media, std::string(300, 'x'));
    QelVideo* first = QelVideo::Create(manager, "First");
    QelVideo* second = QelVideo::Create(manager, "Second");
    QelVideo* missing = QelVideo::Create(manager, "Missing");
    for (QelVideo* video : {first, second, missing}) scene->AddMember(video);
    first->SetFileName(media.c_str());
    second->SetFileName(media.c_str());
    missing->SetFileName((scratch / "nowhere.png").c_str());
    settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
    QelUserNotification::GetOrCreate(manager, QelString((scratch / "notes.log").c_str()), QelString());
    const std::string before = SceneSnapshot(scene);

    FileRecord objects = Objects();
    const FileRecord& wood = objects.Find("Texture", "Texture::Wood");
    EXPECT_EQ(wood["Texture_Alpha_Source"].values, Values{"None"});
    EXPECT_EQ(wood["Type"].values, Values{"TextureVideoClip"});
    EXPECT_EQ(wood["Version"].values, Values{"202"});
    EXPECT_EQ(wood["Cropping"].values.size(), 4u);
    const FileRecord& stack = objects.Find("LayeredTexture", "LayeredTexture::Stack");
    EXPECT_EQ(stack["LayeredTexture"].values, Values{"101"});
    EXPECT_EQ(stack.Count("BlendModes"), 1);
    EXPECT_EQ(stack.Count("Alphas"), 1);
    // The media goes in once per file; a missing one is named in the notification.
    EXPECT_EQ(objects.Find("Video", "Video::First")["Content"].values, Values{"raw:300"});
    EXPECT_TRUE(objects.Find("Video", "Video::Second")["Content"].values.empty());
    EXPECT_EQ(objects.Find("Video", "Video::Missing").Count("Content"), 0);
    EXPECT_EQ(objects.Find("Video", "Video::First")["RelativeFilename"].values, Values{"media.png"});
    const QelNotificationEntry* entry = manager->GetUserNotification()->GetEntry(kQelNotificationMediaNotEmbedded);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetDetailCount(), 1);
    EXPECT_STREQ(entry->GetDetail(0)->Buffer(), (scratch / "nowhere.png").c_str());
    EXPECT_EQ(SceneSnapshot(scene), before);

    objects = Objects("QEL201100");
    EXPECT_EQ(objects.Find("LayeredTexture", "LayeredTexture::Stack")["LayeredTexture"].values, Values{"100"});
    EXPECT_EQ(objects.Find("LayeredTexture", "LayeredTexture::Stack").Count("Alphas"), 0);
}

TEST_F(Writer7Records, DeformersAndBindings)
{
    QelMesh* mesh = QelMesh::Create(manager, "Body");
    mesh->InitControlPoints(4);
    AddNode("BodyNode", mesh);
    QelSkin* skin = QelSkin::Create(manager, "Skin");
    ASSERT_GE(mesh->AddDeformer(skin), 0);
    skin->SetSkinningType(3);
    skin->AddControlPointIndex(2, 0.5);
    QelCluster* cluster = QelCluster::Create(manager, "Bone");
    ASSERT_TRUE(skin->AddCluster(cluster));
    cluster->AddIndexAndWeight(1, 0.75);
    cluster->SetMode(0);
    QelAffineMatrix transform;
    transform.data[12] = 5.0;
    cluster->SetTransformMatrix(transform);
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "Faces");
    ASSERT_GE(mesh->AddDeformer(blendShape), 0);
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "Empty");
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    QelBindingTable* table = QelBindingTable::Create(manager, "Table");
    scene->AddMember(table);
    QelBindingTableEntry& entry = table->AddNewEntry();
    entry.SetSource("color");
    entry.SetDestination("diffuse");

    FileRecord objects = Objects();
    const FileRecord& skinRecord = objects.Find("Deformer", "Deformer::Skin");
    EXPECT_EQ(skinRecord.values[2], "Skin");
    EXPECT_EQ(skinRecord["Version"].values, Values{"101"});
    EXPECT_EQ(skinRecord["SkinningType"].values, Values{"Blend"});
    EXPECT_EQ(skinRecord["Indexes"].values, Values{"[2]"});
    EXPECT_EQ(skinRecord["BlendWeights"].values, Values{"[0.5]"});
    const FileRecord& bone = objects.Find("Deformer", "SubDeformer::Bone");
    EXPECT_EQ(bone.Count("Mode"), 0);
    EXPECT_EQ(bone["UserData"].values, (Values{"", ""}));
    EXPECT_EQ(bone["Indexes"].values, Values{"[1]"});
    EXPECT_EQ(bone["Weights"].values, Values{"[0.75]"});
    // With the identity as link, "Transform" is the cluster's own matrix.
    EXPECT_EQ(bone["Transform"].values, Values{"[1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1]"});
    EXPECT_EQ(bone.Count("AssociateModel"), 0);
    const FileRecord& empty = objects.Find("Deformer", "SubDeformer::Empty");
    EXPECT_EQ(empty.Count("DeformPercent"), 1);
    EXPECT_EQ(empty.Count("FullWeights"), 0);
    EXPECT_EQ(objects.Find("BindingTable", "BindingTable::Table")["Entry"].values,
              (Values{"color", "QelUnknownEntry", "diffuse", "QelUnknownEntry"}));

    const FileRecord oldSkin = Objects("QEL201100").Find("Deformer", "Deformer::Skin");
    EXPECT_EQ(oldSkin.Count("SkinningType"), 0);
    EXPECT_EQ(oldSkin.Count("Indexes"), 0);
    EXPECT_EQ(oldSkin.Count("Link_DeformAcuracy"), 1);
}

TEST_F(Writer7Records, CharactersAndWeightedMaps)
{
    ASSERT_EQ(scene->CreateCharacter("Hero"), 0);
    QelCharacter* hero = scene->GetCharacter(0);
    QelNode* hips = AddNode("HipsNode");
    QelCharacterLink link;
    link.mNode = hips;
    link.mOffsetT = QelVector4(1, 2, 3, 1);
    ASSERT_TRUE(hero->SetCharacterLink(0, link));
    QelScene* other = QelScene::Create(manager, "Other");
    QelNode* elsewhere = QelNode::Create(manager, "Elsewhere");
    other->GetRootNode()->AddChild(elsewhere);
    QelCharacterLink away;
    away.mNode = elsewhere;
    ASSERT_TRUE(hero->SetCharacterLink(67, away));
    QelGeometryWeightedMap* map = QelGeometryWeightedMap::Create(manager, "Map");
    scene->AddMember(map);
    QelWeightedMapping mapping(5, 10);
    mapping.Add(3, 7, 0.25);
    mapping.Add(3, 9, 0.75);
    ASSERT_TRUE(map->SetValues(&mapping));

    const FileRecord objects = Objects();
    const FileRecord& character = objects.Find("Constraint", "Constraint::Hero");
    EXPECT_EQ(character["Type"].values, Values{"Character"});
    EXPECT_EQ(character["Version"].values, Values{std::to_string(hero->GetVersion())});
    const FileRecord& base = character["BASE"];
    ASSERT_EQ(base.Count("LINK"), 1);
    EXPECT_EQ(base["LINK"].values, Values{"Hips"});
    EXPECT_EQ(base["LINK"]["TOFFSETY"].values, Values{"2"});
    EXPECT_EQ(base["LINK"].Count("NAME"), 0);
    // A link to a node of another scene, without template name, is not written.
    EXPECT_TRUE(character["REFERENCE"].fields.empty());
    const FileRecord& weighted = objects.Find("GeometryWeightedMap", "GeometryWeightedMap::Map");
    EXPECT_EQ(weighted["SourceCount"].values, Values{"5"});
    EXPECT_EQ(weighted["IndexMapping"].values, (Values{"3", "2", "7", "0.25", "9", "0.75"}));
}

TEST_F(Writer7Records, PosesAndSelections)
{
    QelNode* arm = AddNode("Arm");
    QelPose* bind = QelPose::Create(scene, "Bind");
    bind->SetIsBindPose(true);
    bind->Add(arm, QelMatrix());
    QelPose* rest = QelPose::Create(scene, "Rest");
    rest->SetIsBindPose(false);
    rest->Add(scene->GetRootNode(), QelMatrix(), true);
    QelSelectionNode* picked = QelSelectionNode::Create(manager, "Picked");
    scene->AddMember(picked);
    picked->PolygonIndexArray.Add(4);
    picked->PolygonIndexArray.Add(5);
    QelSelectionSet* set = QelSelectionSet::Create(manager, "Set");
    scene->AddMember(set);
    set->AddMember(picked);
    set->AddMember(arm);

    const FileRecord objects = Objects();
    const FileRecord& bindRecord = objects.Find("Pose", "Pose::Bind");
    EXPECT_EQ(bindRecord["Type"].values, Values{"BindPose"});
    EXPECT_EQ(bindRecord["NbPoseNodes"].values, Values{"1"});
    EXPECT_EQ(bindRecord["PoseNode"].Count("Local"), 0);
    EXPECT_EQ(bindRecord["PoseNode"]["Node"].values, Values{FileId(Read("records.qel"), "Model", "Model::Arm")});
    const FileRecord& restRecord = objects.Find("Pose", "Pose::Rest");
    EXPECT_EQ(restRecord["PoseNode"]["Node"].values, Values{"0"});
    EXPECT_EQ(restRecord["PoseNode"]["Local"].values, Values{"1"});
    const FileRecord& node = objects.Find("SelectionNode", "SelectionNode::Picked");
    EXPECT_EQ(node["Node"].values, Values{"Model::Picked"});
    EXPECT_EQ(node["PolygonIndexArray"].values, (Values{"4", "5"}));
    EXPECT_EQ(node.Count("VertexIndexArray"), 0);
    const FileRecord& setRecord = objects.Find("Collection", "SelectionSet::Set");
    EXPECT_EQ(setRecord["NbMembers"].values, Values{"2"});
    ASSERT_EQ(setRecord.Count("Member"), 2);
    EXPECT_EQ(setRecord.fields.at("Member")[0].values, Values{"SelectionNode::Picked"});
    EXPECT_EQ(setRecord.fields.at("Member")[1].values, Values{"Model::Arm"});
}

TEST_F(Writer7Records, CurvesWithKeysCarryThemAndOthersAreLeftOut)
{
    ASSERT_TRUE(scene->CreateAnimStack("Take"));
    QelAnimLayer* layer = scene->FindAnimStack("Take")->GetLayer(0);
    QelNode* node = AddNode("Mover");
    QelProperty translation = node->FindProperty("Lcl Translation");
    QelAnimCurve* curve = translation.GetCurve(layer, "Lcl Translation", "X", true);
    ASSERT_NE(curve, nullptr);
    QelTime one;
    one.SetTime(0, 0, 1, 0);
    curve->KeyAdd(QelTime(0), QelAnimCurveKey(QelTime(0), 1.0f));
    curve->KeyAdd(one, QelAnimCurveKey(one, 2.0f));
    QelAnimCurve* empty = translation.GetCurve(layer, "Lcl Translation", "Y", true);
    ASSERT_NE(empty, nullptr);

    FileRecord objects = Objects();
    ASSERT_EQ(objects.Count("AnimationCurve"), 1);
    const FileRecord& record = objects["AnimationCurve"];
    EXPECT_EQ(record["KeyVer"].values, Values{"4008"});
    EXPECT_EQ(record["KeyTime"].values, (Values{"[0," + std::to_string(one.Get()) + "]"}));
    objects = Objects("QEL201100");
    EXPECT_EQ(objects["AnimationCurve"]["KeyVer"].values, Values{"4007"});
}
