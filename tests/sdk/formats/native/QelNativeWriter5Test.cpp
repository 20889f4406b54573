// The version-5 writer: standalone 5800 files and nested pose scenes read back by the version-5
// reader and compared object by object with what version 5 keeps; the records' fields as the
// format lays them out; the exporter's nested form; and the caller's scene left as it was.
#include "QelRoundTripCompare.h"
#include "QelWriter6TestSupport.h"
#include "QelWriter7FullScene.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/geometry/QelNurbsSurface.h"
#include "sdk/io/QelExporter.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"

#include <cmath>
#include <cstdlib>

using namespace QelWriter7Test;
using namespace QelRoundTrip;

namespace {

// What a version-5 file does not give back, and why.
constexpr Unheld kUnheld5Rows[] = {
    // A node without attribute is written with a null record and comes back with an unnamed null.
    {"QelNode", "<o QelNull:", "a node without attribute comes back with an unnamed null"},
    {"QelScene", "<o QelNull:", "the unnamed nulls of nodes without attribute are members"},
    {"QelNode", "DefaultAttributeIndex", "the unnamed null is the default attribute", "<o QelNull: "},
    // The settings record holds the time mode by name and the protocol resolved.
    {"QelGlobalSettings", "TimeMode", "the default time mode has no name of its own"},
    {"QelGlobalSettings", "TimeProtocol", "the default protocol is written resolved"},
    // A mesh keeps its points and polygons; of its layers only layer 0's normals, polygon groups,
    // vertex colours, materials and the first textured layer's UVs are written, and the reader
    // rebuilds them as elements of its own making.
    {"QelMesh", "layer", "layer elements are rebuilt by the reader"},
    {"QelMesh", " direct", "layer elements are rebuilt by the reader"},
    {"QelMesh", " index", "layer elements are rebuilt by the reader"},
    {"QelMesh", "edges", "edges and smoothing are not written"},
};
constexpr UnheldTable kUnheld5{kUnheld5Rows, sizeof(kUnheld5Rows) / sizeof(kUnheld5Rows[0])};

class Writer5Test : public Writer6Fixture, public ::testing::WithParamInterface<int> {
protected:
    // Writes and reads the scene, and compares by names the objects the file holds. Attributes are
    // not named in version-5 files: each read one takes the name of the attribute of the node of
    // the same name.
    QelScene* RoundTrip5(Depth depth = Depth::Values)
    {
        const std::string name = "five" + std::to_string(GetParam()) + ".qel";
        EXPECT_TRUE(Write5(scene, name, GetParam())) << status.GetErrorString();
        QelScene* read = Import(name);
        if (!read) return nullptr;
        read->SetName(scene->GetName());
        for (int i = 0; i < read->GetNodeCount(); ++i) {
            QelNode* node = read->GetNode(i);
            QelNode* original = scene->FindNodeByName(node->GetName());
            if (node->GetNodeAttribute() && original && original->GetNodeAttribute())
                node->GetNodeAttribute()->SetName(original->GetNodeAttribute()->GetName());
        }
        const std::map<std::string, std::string> got = ByObject(SceneSnapshot(read, true));
        const std::map<std::string, std::string> expected = ByObject(SceneSnapshot(scene, true));
        for (const auto& [object, text] : expected) {
            if (WholeObjectUnheld(kUnheld5, object)) continue;
            const auto it = got.find(object);
            if (it == got.end()) ADD_FAILURE() << "not read back: " << object;
            else
                EXPECT_EQ(Held(kUnheld5, object, it->second, depth, it->second),
                          Held(kUnheld5, object, text, depth, it->second))
                    << object;
        }
        return read;
    }
};

// A scene of nodes holding every attribute a version-5 model record carries.
void AddModels(QelScene* scene, QelManager* manager)
{
    using QelFullScene::AddNode;
    QelNode* arm = AddNode(scene, nullptr, "Arm", nullptr);
    arm->FindProperty("Lcl Translation").Set(QelDouble3(1, 2, 3));
    arm->FindProperty("Lcl Rotation").Set(QelDouble3(0, 45, 0));
    arm->FindProperty("Lcl Scaling").Set(QelDouble3(2, 2, 2));
    QelNull* null = QelNull::Create(manager, "NullAttr");
    null->Size.Set(3.5);
    QelNode* hand = AddNode(scene, arm, "Hand", null);
    hand->SetVisibility(false);
    hand->Show.Set(false);
    QelMarker* marker = QelMarker::Create(manager, "MarkerAttr");
    marker->SetType(2);
    AddNode(scene, hand, "Finger", marker);
    QelSkeleton* bone = QelSkeleton::Create(manager, "BoneAttr");
    bone->SetSkeletonType(2);
    bone->Size.Set(7.0);
    AddNode(scene, nullptr, "Bone", bone);
    QelLight* light = QelLight::Create(manager, "LightAttr");
    light->LightType.Set(2);
    light->Intensity.Set(50.0);
    AddNode(scene, nullptr, "Lamp", light);
    QelCamera* camera = QelCamera::Create(manager, "CameraAttr");
    camera->FindProperty("Roll").Set(12.0);
    camera->SetNearPlane(2.0);
    camera->UseRealTimeDOFAndAA.Set(true);
    AddNode(scene, nullptr, "Eye", camera);
    AddNode(scene, nullptr, "Box", QelFullScene::AddCube(manager, "CubeAttr"));
}

} // namespace

TEST_P(Writer5Test, StandaloneRoundTrip)
{
    AddModels(scene, manager);
    ASSERT_NE(RoundTrip5(Depth::Content), nullptr);
}

TEST_P(Writer5Test, ModelOrderLimitsAndAttributeRecords)
{
    using QelFullScene::AddNode;
    QelNode* a = AddNode(scene, nullptr, "A", nullptr);
    QelNode* b = AddNode(scene, a, "B", nullptr);
    AddNode(scene, b, "D", nullptr);
    AddNode(scene, a, "C", nullptr);
    struct CameraRow {
        const char* node;
        int format;
        int aperture;
        bool fit, crop, keep, realTime;
        const char* formatName;
        const char* apertureName;
        const char* displayMode;
    };
    static constexpr CameraRow kCameras[] = {
        {"Cam9", 9, 0, true, true, false, false, "Custom", "Custom", "9"},
        {"Cam10", 10, 11, false, false, true, true, "Full Screen", "Imax", "4"},
        {"Cam5", 5, 3, true, false, false, false, "HD", "35mm Academy", "1"},
    };
    for (const CameraRow& row : kCameras) {
        QelCamera* camera = QelCamera::Create(manager, "");
        camera->SetFormat(row.format);
        camera->SetApertureFormat(row.aperture);
        camera->BackPlateFitImage.Set(row.fit);
        camera->BackPlateCrop.Set(row.crop);
        camera->BackPlateKeepRatio.Set(row.keep);
        camera->BackPlateCenter.Set(false);
        camera->UseRealTimeDOFAndAA.Set(row.realTime);
        AddNode(scene, nullptr, row.node, camera);
    }
    ASSERT_TRUE(Write5(scene, "models.qel", GetParam())) << status.GetErrorString();
    const FileRecord tree = Read("models.qel");
    const auto& models = tree.fields.at("Model");
    std::vector<std::string> order;
    for (const FileRecord& model : models) order.push_back(model.values[0]);
    EXPECT_EQ(order, (std::vector<std::string>{"Model::A", "Model::B", "Model::D", "Model::C", "Model::Cam9",
                                               "Model::Cam10", "Model::Cam5"}));
    // Inactive limits of all three kinds: the block holds only the three automatic flags.
    const FileRecord& limits = tree.Find("Model", "Model::A", 0)["Limits"];
    EXPECT_EQ(limits.fields.size(), 3u);
    for (const char* field : {"TAuto", "RAuto", "SAuto"}) EXPECT_EQ(limits[field].values[0], "1") << field;
    // A node without attribute writes the null record with size 100, and names its children.
    EXPECT_EQ(tree.Find("Model", "Model::A", 0)["Properties"]["Size"].values[0], "100");
    EXPECT_EQ(tree.Find("Model", "Model::A", 0)["Children"].values,
              (std::vector<std::string>{"Model::B", "Model::C"}));
    for (const CameraRow& row : kCameras) {
        SCOPED_TRACE(row.node);
        const FileRecord& model = tree.Find("Model", std::string("Model::") + row.node, 0);
        EXPECT_EQ(model["FormatName"].values[0], row.formatName);
        EXPECT_EQ(model["ApertureFormat"].values[0], row.apertureName);
        EXPECT_EQ(model["DisplayMode"].values[0], row.displayMode);
        EXPECT_EQ(model.Count("Media"), 0);
        // Oversampling time is the real-time switch turned over.
        EXPECT_EQ(model["CameraAndLens"]["UseOverSamplingTime"].values[0], row.realTime ? "0" : "1");
        // "Type" twice: the attribute's word and the projection.
        ASSERT_EQ(model.Count("Type"), 2);
        EXPECT_EQ(model.fields.at("Type")[0].values[0], "Camera");
    }
    // Cameras are listed by the switcher record.
    EXPECT_EQ(tree["Switcher"]["CameraIndexName"].values.size(), 3u);
}

TEST_P(Writer5Test, MeshFields)
{
    QelMesh* mesh = QelMesh::Create(manager, "Tri");
    mesh->InitControlPoints(4);
    for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(QelVector4(i, i * 2, 0, 1), i);
    for (int start : {0, 1}) {
        mesh->BeginPolygon(-1, -1, start);
        for (int v = 0; v < 3; ++v) mesh->AddPolygon(start + v);
        mesh->EndPolygon();
    }
    // Materials by polygon, with an index array one short of the polygons.
    mesh->CreateLayer();
    QelLayerElementMaterial* materials = QelLayerElementMaterial::Create(mesh, "");
    materials->SetMappingMode(QelMappingMode::ByPolygon);
    materials->SetReferenceMode(QelReferenceMode::IndexToDirect);
    materials->GetIndexArray()->Add<int>(1);
    mesh->GetLayer(0)->SetMaterials(materials);
    QelNode* node = QelFullScene::AddNode(scene, nullptr, "TriNode", mesh);
    for (const char* name : {"Red", "Blue"}) {
        QelSurfaceLambert* material = QelSurfaceLambert::Create(manager, name);
        scene->AddMaterial(material);
        node->AddMaterial(material);
    }
    ASSERT_TRUE(Write5(scene, "mesh.qel", GetParam())) << status.GetErrorString();
    const FileRecord model = Read("mesh.qel").Find("Model", "Model::TriNode", 0);
    EXPECT_EQ(model.Count("Type"), 0);
    EXPECT_EQ(model["PolygonVertexIndex"].values, (std::vector<std::string>{"0", "1", "-3", "1", "2", "-4"}));
    EXPECT_EQ(model["PolygonGroup"].values, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(model["MaterialAssignation"].values[0], "ByPolygon");
    // The polygon past the index array's end names the last material.
    EXPECT_EQ(model["Materials"].values, (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(model.Count("Material"), 2);
    // A Lambert material has no specular part.
    EXPECT_EQ(model.Find("Material", "Material::Red", 0)["Specular"].values,
              (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(model["GeometryUVInfo"]["MappingInformationType"].values[0], "NoMappingInformation");
    EXPECT_EQ(model["Vertices"].values.size(), 12u);
}

TEST_P(Writer5Test, MediaNamesAndClips)
{
    struct Row {
        const char* path;
        const char* name;
    };
    static constexpr Row kTextures[] = {
        {"/data/a/wood.png", "wood"}, {"/data/b/wood.png", "wood1"}, {"/data/c/wood.jpg", "wood2"},
        {"/data/a/wood.png", "wood"}};
    std::vector<QelFileTexture*> textures;
    for (const Row& row : kTextures) {
        QelFileTexture* texture = QelFileTexture::Create(manager, "");
        texture->SetFileName(row.path);
        scene->AddTexture(texture);
        textures.push_back(texture);
    }
    QelCamera* same = QelCamera::Create(manager, "");
    same->SetBackgroundFileName("/data/a/wood.png");
    QelFullScene::AddNode(scene, nullptr, "Same", same);
    QelCamera* sky = QelCamera::Create(manager, "");
    sky->SetBackgroundFileName("/data/sky.png");
    QelFullScene::AddNode(scene, nullptr, "Sky", sky);
    ASSERT_TRUE(Write5(scene, "media.qel", GetParam())) << status.GetErrorString();
    for (size_t i = 0; i < textures.size(); ++i) EXPECT_EQ(textures[i]->GetMediaName(), kTextures[i].name);
    EXPECT_STREQ(same->GetBackgroundMediaName(), "wood");
    EXPECT_STREQ(sky->GetBackgroundMediaName(), "sky.png");
    const FileRecord tree = Read("media.qel");
    const auto& clips = tree["Media"]["Video"].fields.at("Video");
    ASSERT_EQ(clips.size(), 4u);
    EXPECT_EQ(clips[3].values[0], "sky.png");
    // Without embedding a clip holds its two names only.
    EXPECT_EQ(clips[0].fields.size(), 3u);
    EXPECT_EQ(clips[0]["Filename"].values[0], "/data/a/wood.png");
    EXPECT_EQ(tree.Find("Model", "Model::Sky", 0)["Media"].values[0], "sky.png");
}

TEST_P(Writer5Test, CharactersGobosAndConstraints)
{
    using QelFullScene::AddNode;
    QelNode* hips = AddNode(scene, nullptr, "Hips", nullptr);
    const int first = scene->CreateCharacter("Hero");
    scene->CreateCharacter("Other");
    QelCharacter* hero = scene->GetCharacter(first);
    QelCharacterLink link;
    link.mNode = hips;
    link.mOffsetT = QelVector4(1, 2, 3, 1);
    hero->SetCharacterLink(0, link);
    hero->SetInput(kQelCharacterInputCharacter, scene->GetCharacter(1));
    struct LightRow {
        const char* node;
        const char* file;
        bool volumetric;
        const char* gobo;
    };
    static constexpr LightRow kLights[] = {
        {"L0", "/gobo/a.png", false, "gobo-0"},
        {"L1", "/gobo/a.png", false, "gobo-0"},
        {"L2", "", false, nullptr},
        {"L3", "/gobo/a.png", true, "gobo-2"},
    };
    for (const LightRow& row : kLights) {
        QelLight* light = QelLight::Create(manager, "");
        light->FileName.Set(QelString(row.file));
        light->DrawVolumetricLight.Set(row.volumetric);
        AddNode(scene, nullptr, row.node, light);
    }
    ASSERT_TRUE(Write5(scene, "rig.qel", GetParam())) << status.GetErrorString();
    const FileRecord tree = Read("rig.qel");
    ASSERT_EQ(tree.Count("CHARACTER"), 2);
    const FileRecord& character = tree["CHARACTER"];
    EXPECT_EQ(character["CONSTRAINT"].values[0], "Constraint::Hero");
    EXPECT_EQ(character["INPUTOUTPUTTYPE"].values[0], "1");
    EXPECT_EQ(character["CHARACTERINDEX"].values[0], "1");
    EXPECT_EQ(tree.fields.at("CHARACTER")[1]["INPUTOUTPUTTYPE"].values[0], "4");
    EXPECT_EQ(character["FILTERSET"].Count("PARAM"), 199);
    // Every required link carries its nine offsets twice; the set one its own.
    const FileRecord& base = character["BASE"];
    int required = 0;
    for (int i = 0; i < QelCharacter::GetGroupMemberCount(0); ++i)
        required += QelCharacter::GetGroupMemberVersion(0, i) <= 4000 ? 1 : 0;
    ASSERT_EQ(base.Count("LINK"), required);
    const FileRecord& hipsLink = base.Find("LINK", "Hips", 0);
    EXPECT_EQ(hipsLink["MODEL"].values[0], "Model::Hips");
    EXPECT_EQ(hipsLink.Count("TOFFSETX"), 2);
    EXPECT_EQ(hipsLink["TOFFSETY"].values[0], "2");
    EXPECT_EQ(character["REFERENCE"].Count("SOFFSETZ"), 2);
    EXPECT_EQ(character["REFERENCE"]["SOFFSETZ"].values[0], "1");
    EXPECT_TRUE(character["KT_CONTROLSET"]["EFFECTOR"].fields.empty());
    // Constraints list the characters.
    EXPECT_EQ(tree["Constraints"]["Group"].Count("Constraint"), 2);
    // Gobos: numbers drawn before duplicates go, records written last first.
    const FileRecord& gobos = tree["GoboManager"];
    ASSERT_EQ(gobos.Count("Gobo"), 2);
    EXPECT_EQ(gobos.fields.at("Gobo")[0]["GoboName"].values[0], "gobo-2");
    EXPECT_EQ(gobos.fields.at("Gobo")[1]["GoboName"].values[0], "gobo-0");
    ASSERT_EQ(gobos.Count("LightGobo"), 3);
    for (int i = 0; i < 3; ++i) {
        const LightRow& row = kLights[i == 2 ? 3 : i];
        EXPECT_EQ(gobos.fields.at("LightGobo")[size_t(i)].values,
                  (std::vector<std::string>{std::string("Model::") + row.node, row.gobo}));
    }
}

TEST_P(Writer5Test, TheCallersSceneMeansTheSameAfterTheExport)
{
    const std::string media = scratch / "media.png";
    QelPutFile(media, std::string(64, 'm'));
    QelFullScene::AddFullScene(scene, "", media);
    // A stack without layer is left out with every block closed.
    QelAnimStack::CreateInContainer(scene, "Empty");
    settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
    const std::string before = SceneSnapshot(scene);
    const int takes = scene->GetTakeInfoCount();
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(Write5(scene, "same.qel", GetParam())) << status.GetErrorString();
        EXPECT_EQ(SceneSnapshot(scene), before) << "export " << pass;
    }
    EXPECT_EQ(scene->GetTakeInfoCount(), takes);
    EXPECT_TRUE(settings->GetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", false));
    QelScene* read = Import("same.qel");
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->FindNodeByName("Hips"), nullptr);
}

TEST_P(Writer5Test, CharacterPoseScenesRoundTripInOlderFiles)
{
    const int index = scene->CreateCharacterPose("Crouch");
    QelScene* poseScene = scene->GetCharacterPose(index)->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    QelNode* hips = QelFullScene::AddNode(poseScene, nullptr, "PoseHips", nullptr);
    hips->FindProperty("Lcl Translation").Set(QelDouble3(1, 2, 3));
    QelNode* knee = QelFullScene::AddNode(poseScene, hips, "PoseKnee", nullptr);
    knee->FindProperty("Lcl Rotation").Set(QelDouble3(0, 0, 30));
    struct Row {
        int writer; // 6 or 7
        const char* version;
    };
    static constexpr Row kRows[] = {{6, "QEL201000"}, {7, "QEL201100"}, {7, "QEL201200"}};
    static constexpr const char* kOptions[] = {"Model", "Texture", "Gobo", "Animation", "Global_Settings", "EMBEDDED"};
    for (const char* option : kOptions) settings->SetBoolProp((std::string("Export|AdvOptGrp|Qel|") + option).c_str(), true);
    const std::string expected = SceneSnapshot(poseScene, true);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.version);
        const std::string name = std::string("pose") + row.version + ".qel";
        ASSERT_TRUE(row.writer == 6 ? Write6(scene, name, GetParam(), row.version)
                                    : Write(scene, name, GetParam(), row.version))
            << status.GetErrorString();
        // The options the pose scene was written without are back.
        for (const char* option : kOptions)
            EXPECT_TRUE(settings->GetBoolProp((std::string("Export|AdvOptGrp|Qel|") + option).c_str(), false)) << option;
        QelScene* read = Import(name);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetCharacterPoseCount(), 1);
        QelScene* readPose = read->GetCharacterPose(0)->GetPoseScene();
        ASSERT_NE(readPose, nullptr);
        const std::map<std::string, std::string> got = ByObject(SceneSnapshot(readPose, true));
        for (const auto& [object, text] : ByObject(expected)) {
            if (object.rfind("QelNode:Pose", 0) != 0) continue;
            const auto it = got.find(object);
            if (it == got.end()) ADD_FAILURE() << "not read back: " << object;
            else
                EXPECT_EQ(Held(kUnheld5, object, it->second, Depth::Values, it->second),
                          Held(kUnheld5, object, text, Depth::Values, it->second))
                    << object;
        }
        QelNode* readKnee = readPose->FindNodeByName("PoseKnee");
        ASSERT_NE(readKnee, nullptr);
        ASSERT_NE(readKnee->GetParent(), nullptr);
        EXPECT_STREQ(readKnee->GetParent()->GetName(), "PoseHips");
    }
}

TEST_P(Writer5Test, NestedExportWritesIntoTheCallersFile)
{
    QelFullScene::AddNode(scene, nullptr, "Inner", nullptr);
    scene->CreateAnimStack("Take");
    QelStatus fileStatus;
    QelNativeFile file(&fileStatus);
    ASSERT_TRUE(file.ProjectCreateWithHeader(Path("outer.qel").c_str(), nullptr, GetParam() == 1, false, nullptr));
    QelExporter* exporter = QelExporter::Create(manager, "");
    exporter->SetIOSettings(settings);
    EXPECT_TRUE(exporter->CheckNestedTarget(&file));
    file.BeginWriteField("Outer");
    file.BeginWriteBlock();
    EXPECT_TRUE(exporter->ExportNestedScene(scene, &file)) << exporter->GetStatus().GetErrorString();
    file.EndWriteBlock();
    file.EndWriteField();
    // The caller's file takes more fields after the nested scene.
    file.WriteIntField("After", 7);
    EXPECT_EQ(fileStatus.GetCode(), kQelStatusSuccess);

    struct Failure {
        QelDocument* document;
        QelNativeFile* file;
        const char* message;
    };
    QelDocument* plain = QelDocument::Create(manager, "Plain");
    const Failure kFailures[] = {{scene, nullptr, "File not created"}, {plain, &file, "Out of disk space"}};
    for (const Failure& failure : kFailures) {
        exporter->GetStatus().Clear();
        EXPECT_FALSE(exporter->ExportNestedScene(failure.document, failure.file));
        EXPECT_STREQ(exporter->GetStatus().GetErrorString(), failure.message);
    }
    exporter->GetStatus().Clear();
    EXPECT_FALSE(exporter->CheckNestedTarget(nullptr));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");
    exporter->Destroy();
    plain->Destroy();
    EXPECT_TRUE(file.CloseProject()) << fileStatus.GetErrorString();

    const FileRecord tree = Read("outer.qel");
    EXPECT_EQ(tree["After"].values, std::vector<std::string>{"7"});
    EXPECT_EQ(tree["Outer"]["Model"].values[0], "Model::Inner");
    EXPECT_EQ(tree["Outer"]["Takes"]["Take"].values[0], "Take");
    // No summary section: that belongs to the file's owner.
    EXPECT_EQ(reader.GetExtraSectionCount(), 0);
}

TEST_P(Writer5Test, PoseScenesRestoreTheOptionsAndTheFileModeAlsoWhenTheyFail)
{
    QelScene* poseScene = QelScene::Create(manager, "PoseScene");
    QelFullScene::AddNode(poseScene, nullptr, "Knee", nullptr);
    static constexpr const char* kOptions[] = {"Model",     "Material",        "Texture", "Shape",  "Gobo",
                                               "Pivot",     "Animation",       "Global_Settings", "EMBEDDED"};
    auto path = [](const char* option) { return std::string("Export|AdvOptGrp|Qel|") + option; };
    for (const char* option : kOptions) settings->SetBoolProp(path(option).c_str(), true);
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing" : "succeeding");
        QelStatus fileStatus;
        QelNativeFile file(&fileStatus);
        const std::string name = fail ? "failing.qel" : "succeeding.qel";
        ASSERT_TRUE(file.ProjectCreateWithHeader(Path(name).c_str(), nullptr, GetParam() == 1, false, nullptr));
        file.BeginWriteField("PoseScene");
        file.BeginWriteBlock();
        // A write error the file layer reported earlier stops the nested export at once.
        if (fail) fileStatus.SetCode(kQelStatusFailure, "earlier");
        EXPECT_EQ(QelWriteNativeNestedPoseScene(manager, settings, file, poseScene), !fail);
        EXPECT_FALSE(file.IsNestedSceneMode());
        for (const char* option : kOptions) EXPECT_TRUE(settings->GetBoolProp(path(option).c_str(), false)) << option;
        file.EndWriteBlock();
        file.EndWriteField();
        if (!fail) {
            EXPECT_TRUE(file.CloseProject());
            EXPECT_EQ(Read(name)["PoseScene"]["Model"].values[0], "Model::Knee");
        }
    }
    poseScene->Destroy();
}

TEST_P(Writer5Test, TheOldestVersionNamePreparesTheSceneAndGivesItBack)
{
    QelNode* arm = QelFullScene::AddNode(scene, nullptr, "Arm:Left", nullptr);
    QelFullScene::AddNode(scene, arm, "Hand 1", nullptr);
    // Pivots and limits the conversion bakes into the animation of two takes.
    arm->RotationActive.Set(true);
    arm->SetRotationOffset(0, QelVector4(1, 0, 0, 0));
    arm->SetRotationPivot(0, QelVector4(0, 2, 0, 0));
    arm->SetPreRotation(0, QelVector4(0, 0, 30, 0));
    arm->FindProperty("Lcl Rotation").Set(QelDouble3(10, 0, 0));
    scene->CreateAnimStack("Take");
    scene->CreateAnimStack("Other");
    QelAnimCurve* turn = arm->LclRotation.GetCurve(scene->FindAnimStack("Take")->GetLayer(0), "Lcl Rotation", "Y", true);
    ASSERT_NE(turn, nullptr);
    turn->KeyAdd(QelTime(0), QelAnimCurveKey(QelTime(0), 0.0f));
    turn->KeyAdd(QelFullScene::Seconds(1), QelAnimCurveKey(QelFullScene::Seconds(1), 90.0f));
    QelAnimCurve* slide =
        arm->LclTranslation.GetCurve(scene->FindAnimStack("Other")->GetLayer(0), "Lcl Translation", "X", true);
    ASSERT_NE(slide, nullptr);
    slide->KeyAdd(QelTime(0), QelAnimCurveKey(QelTime(0), 5.0f));
    // A NURBS surface the oldest files hold as NURBS.
    QelNurbsSurface* surface = QelNurbsSurface::Create(manager, "Sheet");
    surface->SetOrder(2, 2);
    surface->InitControlPoints(2, kQelNurbsOpen, 2, kQelNurbsOpen);
    for (int i = 0; i < 4; ++i) surface->SetControlPointAt(QelVector4(i % 2, i / 2, 0, 1), i);
    for (int i = 0; i < surface->GetUKnotCount(); ++i) surface->GetUKnotVector()[i] = i < 2 ? 0 : 1;
    for (int i = 0; i < surface->GetVKnotCount(); ++i) surface->GetVKnotVector()[i] = i < 2 ? 0 : 1;
    QelFullScene::AddNode(scene, nullptr, "SheetNode", surface);

    const std::string before = SceneSnapshot(scene);
    struct Row {
        const char* version;
        bool restored;
    };
    static constexpr Row kRows[] = {{"", false}, {"QEL201000", false}, {"QEL53_KT55", true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.version);
        QelNativeWriter5 writer(manager, nullptr, 0, &status);
        writer.SetIOSettings(settings);
        writer.SetFileExportVersion(row.version);
        EXPECT_FALSE(writer.PrepareScene(scene));
        EXPECT_EQ(writer.RestoreScene(scene), row.restored);
        EXPECT_EQ(SceneSnapshot(scene), before);
        ASSERT_TRUE(writer.CreateOutputFile(Path("oldest.qel").c_str()));
        EXPECT_TRUE(writer.Write(scene));
        EXPECT_TRUE(writer.CloseOutputFile());
        EXPECT_EQ(SceneSnapshot(scene), before);
    }
    EXPECT_EQ(arm->GetNodeAttribute(), nullptr);
    ASSERT_NE(scene->FindNodeByName("SheetNode"), nullptr);
    EXPECT_EQ(scene->FindNodeByName("SheetNode")->GetNodeAttribute(), surface);
    QelScene* read = Import("oldest.qel");
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->FindNodeByName("Hand 1"), nullptr);
    EXPECT_NE(read->FindNodeByName("Arm:Left"), nullptr);
    const QelNode* sheet = read->FindNodeByName("SheetNode");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetNodeAttribute(), nullptr);
    EXPECT_EQ(sheet->GetNodeAttribute()->GetAttributeType(), QelAttributeType::Nurbs) << "written as NURBS";
}

TEST_P(Writer5Test, MaterialShininessIsWrittenScaledAndLeftAsItWas)
{
    ASSERT_TRUE(scene->CreateAnimStack("Shine"));
    QelAnimLayer* layer = scene->FindAnimStack("Shine")->GetLayer(0);
    QelSurfacePhong* material = QelSurfacePhong::Create(manager, "Glossy");
    scene->AddMaterial(material);
    QelProperty shininess =
        QelProperty::Create(material, QelGetStandardDataType(kQelDataTypeNumber), "Shininess", "", false);
    shininess.ModifyFlag(kQelPropertyFlagAnimatable, true);
    QelAnimCurve* curve = shininess.GetCurve(layer, true);
    ASSERT_NE(curve, nullptr);
    // A value whose hundredfold and back in single precision is not itself.
    const float value = 0.3f;
    curve->KeyAdd(QelTime(0), QelAnimCurveKey(QelTime(0), value));
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(Write5(scene, "shine.qel", GetParam())) << status.GetErrorString();
        ASSERT_EQ(curve->KeyGetCount(), 1);
        EXPECT_EQ(curve->KeyGetValue(0), value) << "export " << pass;
    }
    const FileRecord channel =
        Read("shine.qel")["Takes"].Find("Take", "Shine", 0).Find("Material", "Material::Glossy", 0)["Channel"];
    ASSERT_FALSE(channel.Empty());
    EXPECT_EQ(channel.values[0], "Shininess");
    bool scaled = false;
    for (const std::string& text : channel["Key"].values) scaled = scaled || std::fabs(std::atof(text.c_str()) - 30.0) < 1e-4;
    EXPECT_TRUE(scaled) << "no key value of 30";
}

INSTANTIATE_TEST_SUITE_P(Encodings, Writer5Test, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "Binary" : "Ascii";
                         });
