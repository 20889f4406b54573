// The ULV reader on files the toolkit's writers make: axes, smoothing split, the reference node,
// the take and its keys, relative rotations, targets, options, and hostile or failed files.
#include "QelUlvTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/formats/ulv/toolkit/QelUlvMaterial.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/formats/ulv/toolkit/QelUlvSettings.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/object/QelColor.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

using namespace ulv;

namespace {

struct Key {
    uint32_t frame;
    std::vector<float> value;
};

void FillTrack(KeyTrackulv& track, const std::vector<Key>& keys, uint32_t floats)
{
    for (size_t k = 0; k < keys.size(); ++k) {
        track.keys[k].frame = keys[k].frame;
        for (uint32_t i = 0; i < floats; ++i) track.values[k * floats + i] = keys[k].value[i];
    }
}

class UlvReaderTest : public UlvSceneTest {
public:
    void SetUp() override
    {
        UlvSceneTest::SetUp();
        database = NewMeshDatabase();
    }
    void TearDown() override
    {
        ReleaseDatabaseulv(&database);
        UlvSceneTest::TearDown();
    }

    // A triangle mesh of the vertices and faces given.
    void PutMesh(const char* name, const std::vector<Point3ulv>& points, const std::vector<Faceulv>& faces,
                 const std::vector<uint32_t>& groups = {}, const char* material = nullptr)
    {
        Meshulv* mesh = nullptr;
        InitMeshulv(&mesh, uint16_t(points.size()), uint16_t(faces.size()),
                    uint16_t(kUlvMeshTextureVertices | (groups.empty() ? 0 : kUlvMeshSmoothingGroups)));
        std::strcpy(mesh->name, name);
        for (size_t i = 0; i < points.size(); ++i) mesh->vertices[i] = points[i];
        for (size_t i = 0; i < faces.size(); ++i) mesh->faces[i] = faces[i];
        for (size_t i = 0; i < groups.size(); ++i) mesh->smoothingGroups[i] = groups[i];
        // The identity local axes.
        mesh->localMatrix[0] = mesh->localMatrix[4] = mesh->localMatrix[8] = 1.0f;
        if (material) {
            mesh->materialGroupCount = 1;
            AllocMeshArraysulv(mesh, kUlvMeshMaterialGroups);
            std::strcpy(mesh->materialGroups[0].name, material);
            AllocMaterialGroupFacesulv(mesh, 0, uint16_t(faces.size()));
            mesh->materialGroups[0].faceCount = uint16_t(faces.size());
            for (size_t i = 0; i < faces.size(); ++i) mesh->materialGroups[0].faces[i] = uint16_t(i);
        }
        PutMeshulv(database, mesh);
        ReleaseMeshulv(&mesh);
    }

    void PutObjectMotion(const char* name, const std::vector<Key>& positions, const std::vector<Key>& rotations = {},
                         const std::vector<Key>& scales = {}, const char* parent = "")
    {
        ObjectMotionulv* motion = nullptr;
        InitObjectMotionulv(&motion, uint32_t(positions.size()), uint32_t(rotations.size()), uint32_t(scales.size()), 0,
                            0);
        std::strcpy(motion->name, name);
        std::strcpy(motion->parentName, parent);
        if (!positions.empty()) FillTrack(motion->position, positions, 3);
        if (!rotations.empty()) FillTrack(motion->rotation, rotations, 4);
        if (!scales.empty()) FillTrack(motion->scale, scales, 3);
        PutObjectMotionulv(database, motion);
        ReleaseObjectMotionulv(&motion);
    }

    bool Read(const std::map<const char*, bool>& options = {})
    {
        const std::string path = Path("scene.ulv");
        Save(database, path);
        EXPECT_FALSE(IsErrorPendingulv());
        return ReadPath(path, options);
    }

    bool ReadPath(const std::string& path, const std::map<const char*, bool>& options = {})
    {
        return ReadUlvFile(manager, scene, &status, path, options);
    }

    QelAnimLayer* Layer() const
    {
        QelAnimLayer* layer = scene->GetSourceObjectCount<QelAnimLayer>() ? scene->GetSourceObject<QelAnimLayer>(0) : nullptr;
        QelAnimStack* stack = scene->GetSourceObjectCount<QelAnimStack>() ? scene->GetSourceObject<QelAnimStack>(0) : nullptr;
        return stack && layer && stack->IsMember(layer) ? layer : nullptr;
    }

    Databaseulv* database = nullptr;
};

void ExpectNear(const QelVector4& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

} // namespace

TEST_F(UlvReaderTest, ZUpBecomesYUp)
{
    PutMesh("Box", {{1, 2, 3}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2, 0}});
    PutObjectMotion("Box", {{0, {1, 2, 3}}}, {}, {{0, {2, 3, 4}}});
    // A mesh whose local axes stand at (10, 0, 0): its vertices are taken into those axes.
    PutMesh("Moved", {{11, 2, 3}, {10, 0, 0}, {11, 0, 0}}, {{0, 1, 2, 0}});
    PutObjectMotion("Moved", {});
    Chunkulv* moved = nullptr;
    FindNamedObjectulv(database, "Moved", &moved);
    Chunkulv* matrix = FindFirstulv(moved, UlvTag::MESH_MATRIX);
    ASSERT_NE(matrix, nullptr);
    static_cast<float*>(matrix->data)[9] = 10.0f;
    struct Case {
        bool referenceNode;
        bool rescaling;
        double scale;
    };
    const Case cases[] = {{true, true, 1.0}, {false, true, 2.54}, {false, false, 1.0}};
    for (const Case& c : cases) {
        manager->Destroy();
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        ASSERT_TRUE(Read({{QelUlvReader::kReferenceNodeOption, c.referenceNode},
                          {QelUlvReader::kRescalingOption, c.rescaling}}))
            << status.GetErrorString();
        QelNode* box = Find("Box");
        ASSERT_NE(box, nullptr);
        ExpectNear(Vector(box->LclTranslation), 1 * c.scale, 3 * c.scale, -2 * c.scale);
        ExpectNear(Vector(box->LclScaling), 2, 4, 3);
        QelMesh* mesh = box->GetMesh();
        ASSERT_NE(mesh, nullptr);
        ExpectNear(mesh->GetControlPoints()[0], 1 * c.scale, 3 * c.scale, -2 * c.scale);
        ASSERT_NE(Find("Moved"), nullptr);
        QelMesh* moved = Find("Moved")->GetMesh();
        ASSERT_NE(moved, nullptr);
        ExpectNear(moved->GetControlPoints()[0], 1 * c.scale, 3 * c.scale, -2 * c.scale);
        QelNode* root = Find("Qel_Root");
        EXPECT_EQ(root != nullptr, c.referenceNode);
        if (root) {
            ExpectNear(Vector(root->LclScaling), 2.54, 2.54, 2.54);
            EXPECT_EQ(box->GetParent(), root);
        }
    }
}

TEST_F(UlvReaderTest, SmoothingGroupsSplitSharedVertices)
{
    // Four faces around vertex 0: groups 1, 1|2, 4 and 0; and a face naming a missing vertex.
    const std::vector<Point3ulv> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    const std::vector<Faceulv> faces = {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 3, 4, 0}, {0, 4, 1, 0}, {0, 1, 9, 0}};
    PutMesh("Fan", points, faces, {1, 3, 4, 0, 1});
    struct Case {
        bool smoothing;
        int controlPoints;
    };
    // With the split: vertex 0 gets one copy for groups 1 and 3, one for 4, one for 0; vertices 1,
    // 3 and 4 are shared by faces of disjoint groups and get a second copy each.
    const Case cases[] = {{true, 5 + 2 + 3}, {false, 5}};
    for (const Case& c : cases) {
        manager->Destroy();
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        ASSERT_TRUE(Read({{QelUlvReader::kSmoothgroupOption, c.smoothing}}));
        QelMesh* mesh = Find("Fan")->GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetControlPointsCount(), c.controlPoints) << c.smoothing;
        EXPECT_EQ(mesh->GetPolygonCount(), 4); // the face naming vertex 9 is left out
        if (c.smoothing) {
            EXPECT_EQ(mesh->GetPolygonVertex(0, 0), mesh->GetPolygonVertex(1, 0)); // groups 1 and 3 share
            EXPECT_NE(mesh->GetPolygonVertex(0, 0), mesh->GetPolygonVertex(2, 0)); // 4 is disjoint
            EXPECT_NE(mesh->GetPolygonVertex(2, 0), mesh->GetPolygonVertex(3, 0));
            // Copies are numbered after the vertices in the order the faces need them.
            const int corners[4][3] = {{0, 1, 2}, {0, 2, 3}, {5, 6, 4}, {7, 8, 9}};
            for (int p = 0; p < 4; ++p)
                for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh->GetPolygonVertex(p, k), corners[p][k]) << p << " " << k;
        } else {
            for (int p = 0; p < 4; ++p) EXPECT_EQ(mesh->GetPolygonVertex(p, 0), 0);
        }
    }
}

TEST_F(UlvReaderTest, TakeKeysAtThirtyFramesWithRelativeRotations)
{
    PutMesh("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    const float quarter = float(M_PI / 2);
    PutObjectMotion("Box", {{0, {0, 0, 0}}, {10, {1, 0, 0}}, {10, {9, 9, 9}}, {20, {2, 0, 0}}},
                    {{0, {quarter, 0, 0, 1}}, {30, {quarter, 0, 0, 1}}});
    // The key reducer would thin the keys out.
    ASSERT_TRUE(Read({{QelUlvReader::kFilterOption, false}}));
    QelAnimStack* stack = scene->GetSourceObject<QelAnimStack>(0);
    ASSERT_NE(stack, nullptr);
    EXPECT_STREQ(stack->GetName(), "Take 001");
    ASSERT_NE(Layer(), nullptr);
    EXPECT_STREQ(Layer()->GetName(), "Base Layer");
    QelNode* box = Find("Box");
    QelAnimCurve* x = box->LclTranslation.GetCurve(Layer(), "Lcl Translation", "X", false);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyGetCount(), 3);
    EXPECT_NEAR(x->KeyGetTime(1).GetSeconds(), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(x->KeyGetTime(2).GetSeconds(), 2.0 / 3.0, 1e-9);
    EXPECT_FLOAT_EQ(x->KeyGetValue(1), 1.0f); // the first key of frame 10
    // The file's Z turns about the scene's Y, the second key on from the first: 90 then 180.
    QelAnimCurve* y = box->LclRotation.GetCurve(Layer(), "Lcl Rotation", "Y", false);
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->KeyGetCount(), 2);
    EXPECT_NEAR(y->KeyGetTime(1).GetSeconds(), 1.0, 1e-9);
    const QelVector4 first = Vector(box->LclRotation);
    EXPECT_NEAR(std::fabs(first.y) + std::fabs(first.x) + std::fabs(first.z), 90.0, 1e-3);
    QelTakeInfo* take = scene->GetTakeInfo("Take 001");
    ASSERT_NE(take, nullptr);
    EXPECT_NEAR(take->mLocalTimeSpan.GetStop().GetSeconds(), 1.0, 1e-9);
}

TEST_F(UlvReaderTest, WithoutKeysTheTakeSpansFiveSeconds)
{
    PutMesh("Still", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    ASSERT_TRUE(Read());
    QelNode* still = Find("Still");
    ASSERT_NE(still, nullptr);
    ExpectNear(Vector(still->LclTranslation), 0, 0, 0);
    QelTakeInfo* take = scene->GetTakeInfo("Take 001");
    ASSERT_NE(take, nullptr);
    EXPECT_NEAR(take->mLocalTimeSpan.GetStart().GetSeconds(), 0.0, 1e-9);
    EXPECT_NEAR(take->mLocalTimeSpan.GetStop().GetSeconds(), 5.0, 1e-9);
    EXPECT_STREQ(scene->ActiveAnimStackName.Get<QelString>().Buffer(), "Take 001");
}

TEST_F(UlvReaderTest, CamerasAndSpotLightsGetTargets)
{
    Cameraulv* camera = nullptr;
    InitCameraulv(&camera);
    std::strcpy(camera->name, "Cam");
    PutCameraulv(database, camera);
    ReleaseCameraulv(&camera);
    Lightulv* spot = nullptr;
    InitSpotlightulv(&spot);
    std::strcpy(spot->name, "Spot");
    spot->multiplier = 2.0f;
    PutLightulv(database, spot);
    ReleaseLightulv(&spot);
    Lightulv* omni = nullptr;
    InitOmnilightulv(&omni);
    std::strcpy(omni->name, "Omni");
    PutLightulv(database, omni);
    ReleaseLightulv(&omni);
    ASSERT_TRUE(Read({{QelUlvReader::kRescalingOption, false}}));
    for (const char* name : {"Cam", "Spot"}) {
        QelNode* node = Find(name);
        ASSERT_NE(node, nullptr) << name;
        QelNode* target = Find((std::string(name) + ".Target").c_str());
        ASSERT_NE(target, nullptr) << name;
        EXPECT_EQ(node->GetTarget(), target);
    }
    QelCamera* cameraAttribute = QelCast<QelCamera>(Find("Cam")->GetNodeAttribute());
    ASSERT_NE(cameraAttribute, nullptr);
    EXPECT_NEAR(cameraAttribute->FocalLength.Get<double>(), 2400.0 / 45.0, 1e-3);
    EXPECT_NEAR(cameraAttribute->GetNearPlane(), 10.0, 1e-6);
    EXPECT_NEAR(cameraAttribute->GetFarPlane(), 10000.0, 1e-3);
    QelLight* spotLight = QelCast<QelLight>(Find("Spot")->GetNodeAttribute());
    ASSERT_NE(spotLight, nullptr);
    EXPECT_EQ(spotLight->LightType.Get<int>(), 2);
    EXPECT_NEAR(spotLight->Intensity.Get<double>(), 200.0, 1e-9);
    ExpectNear(Find("Spot")->GetPostTargetRotation(), 0, 0, 90);
    QelLight* omniLight = QelCast<QelLight>(Find("Omni")->GetNodeAttribute());
    ASSERT_NE(omniLight, nullptr);
    EXPECT_EQ(omniLight->LightType.Get<int>(), 0);
    EXPECT_NEAR(omniLight->Intensity.Get<double>(), 100.0, 1e-9);
}

TEST_F(UlvReaderTest, PerFaceIndicesFollowTheFacesKept)
{
    // Two materials by face group; the second face names a vertex the mesh does not have and is
    // left out, so the third face's material, texture and UV indices are the second polygon's.
    for (const char* name : {"Red", "Blue"}) {
        Materialulv* material = nullptr;
        InitMaterialulv(&material);
        std::strcpy(material->name, name);
        PutMaterialulv(database, material);
        ReleaseMaterialulv(&material);
    }
    Meshulv* mesh = nullptr;
    InitMeshulv(&mesh, 4, 3, kUlvMeshTextureVertices);
    std::strcpy(mesh->name, "Quad");
    const Point3ulv points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) mesh->vertices[i] = points[i];
    mesh->faces[0] = {0, 1, 2, 0};
    mesh->faces[1] = {0, 2, 9, 0};
    mesh->faces[2] = {3, 0, 2, 0};
    mesh->localMatrix[0] = mesh->localMatrix[4] = mesh->localMatrix[8] = 1.0f;
    mesh->materialGroupCount = 2;
    AllocMeshArraysulv(mesh, kUlvMeshMaterialGroups);
    const std::pair<const char*, std::vector<uint16_t>> groups[] = {{"Red", {0, 1}}, {"Blue", {2}}};
    for (int g = 0; g < 2; ++g) {
        std::strcpy(mesh->materialGroups[g].name, groups[g].first);
        AllocMaterialGroupFacesulv(mesh, uint16_t(g), uint16_t(groups[g].second.size()));
        mesh->materialGroups[g].faceCount = uint16_t(groups[g].second.size());
        for (size_t i = 0; i < groups[g].second.size(); ++i) mesh->materialGroups[g].faces[i] = groups[g].second[i];
    }
    PutMeshulv(database, mesh);
    ReleaseMeshulv(&mesh);
    ASSERT_TRUE(Read());

    QelNode* node = Find("Quad");
    ASSERT_NE(node, nullptr);
    QelMesh* read = node->GetMesh();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetPolygonCount(), 2);
    const int corners[2][3] = {{0, 1, 2}, {3, 0, 2}};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(read->GetPolygonVertex(p, k), corners[p][k]) << p << " " << k;
    QelLayer* layer = read->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    QelLayerElementArray* materials = layer->GetMaterials()->GetIndexArray();
    ASSERT_EQ(materials->GetCount(), 2);
    ASSERT_EQ(node->GetMaterialCount(), 2);
    EXPECT_STREQ(node->GetMaterial(materials->GetAt<int>(0))->GetName(), "Red");
    EXPECT_STREQ(node->GetMaterial(materials->GetAt<int>(1))->GetName(), "Blue");
    QelLayerElementArray* textures = layer->GetTextures(QelLayer::kFirstChannel)->GetIndexArray();
    EXPECT_EQ(textures->GetCount(), 2);
    QelLayerElementUV* uvs = layer->GetUVs(QelLayer::kFirstChannel);
    ASSERT_NE(uvs, nullptr);
    ASSERT_EQ(uvs->GetIndexArray()->GetCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(uvs->GetIndexArray()->GetAt<int>(i), corners[i / 3][i % 3]) << i;
}

TEST_F(UlvReaderTest, OptionsChooseWhatIsMade)
{
    Materialulv* material = nullptr;
    InitMaterialulv(&material);
    std::strcpy(material->name, "Red");
    material->diffuse[0] = 1.0f;
    material->shininess = 0.25f;
    std::strcpy(material->texture.fileName, "red.png");
    material->texture.percentage = 1.0f;
    PutMaterialulv(database, material);
    ReleaseMaterialulv(&material);
    PutMesh("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}, {}, "Red");
    PutObjectMotion("Box", {{0, {0, 0, 0}}, {5, {1, 0, 0}}});
    Cameraulv* camera = nullptr;
    InitCameraulv(&camera);
    std::strcpy(camera->name, "Cam");
    PutCameraulv(database, camera);
    ReleaseCameraulv(&camera);
    Lightulv* omni = nullptr;
    InitOmnilightulv(&omni);
    std::strcpy(omni->name, "Omni");
    PutLightulv(database, omni);
    ReleaseLightulv(&omni);
    MeshSettingsulv* settings = nullptr;
    InitMeshSettingsulv(&settings);
    settings->ambientLight[0] = 0.5f;
    PutMeshSettingsulv(database, settings);
    ReleaseMeshSettingsulv(&settings);

    struct Case {
        const char* option;
        std::function<bool(UlvReaderTest&)> made; // what the option on makes
    };
    const Case cases[] = {
        {QelUlvReader::kMeshOption, [](UlvReaderTest& t) { return t.Find("Box")->GetMesh() != nullptr; }},
        {QelUlvReader::kLightOption, [](UlvReaderTest& t) { return t.Find("Omni") != nullptr; }},
        {QelUlvReader::kCameraOption, [](UlvReaderTest& t) { return t.Find("Cam.Target") != nullptr; }},
        {QelUlvReader::kAnimationOption,
         [](UlvReaderTest& t) { return t.scene->GetSourceObjectCount<QelAnimStack>() == 1; }},
        // The texture element left without materials gets one of the node's own ("BoxMat").
        {QelUlvReader::kMaterialOption,
         [](UlvReaderTest& t) {
             for (int i = 0; i < t.scene->GetSourceObjectCount<QelSurfaceMaterial>(); ++i)
                 if (std::strcmp(t.scene->GetSourceObject<QelSurfaceMaterial>(i)->GetName(), "Red") == 0) return true;
             return false;
         }},
        {QelUlvReader::kTextureOption,
         [](UlvReaderTest& t) { return t.scene->GetSourceObjectCount<QelFileTexture>() == 1; }},
        {QelUlvReader::kAmbientLightOption,
         [](UlvReaderTest& t) { return t.scene->GetGlobalSettings()->GetAmbientColor().GetRed() == 0.5; }},
    };
    const std::string path = Path("options.ulv");
    Save(database, path);
    for (const Case& c : cases)
        for (bool on : {true, false}) {
            manager->Destroy();
            manager = QelManager::Create();
            scene = QelScene::Create(manager, "File");
            ASSERT_TRUE(ReadPath(path, {{c.option, on}})) << c.option;
            EXPECT_EQ(c.made(*this), on) << c.option << " " << on;
            // With animation off the first key still gives the static value.
            if (!on && std::strcmp(c.option, QelUlvReader::kAnimationOption) == 0)
                EXPECT_NEAR(Vector(Find("Box")->LclTranslation).x, 0.0, 1e-9);
        }
    // The material's values.
    manager->Destroy();
    manager = QelManager::Create();
    scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(ReadPath(path));
    ASSERT_EQ(scene->GetSourceObjectCount<QelSurfaceMaterial>(), 1);
    auto* phong = QelCast<QelSurfacePhong>(scene->GetSourceObject<QelSurfaceMaterial>(0));
    ASSERT_NE(phong, nullptr);
    EXPECT_NEAR(phong->ShininessExponent.Get<double>(), 32.0, 1e-9);
    EXPECT_NEAR(phong->DiffuseColor.Get<QelDouble3>().data[0], 1.0, 1e-9);
    QelFileTexture* texture = scene->GetSourceObject<QelFileTexture>(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetFileName()), mFolder + "/red.png");
    EXPECT_EQ(Find("Box")->GetShadingMode(), 4);
}

TEST_F(UlvReaderTest, ABadFileThenAGoodOne)
{
    PutMesh("Good", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    const std::string good = Path("good.ulv");
    Save(database, good);
    Bytes bad = ReadBytes(good);
    bad[2] = 0xFF; // the root claims more bytes than the file has
    const std::string badPath = WriteBytes("bad.ulv", bad);
    struct Case {
        std::string path;
        bool ok;
    };
    const Case cases[] = {{badPath, false}, {good, true}, {Path("missing.ulv"), false}, {good, true}};
    for (const Case& c : cases) {
        status.SetCode(0);
        EXPECT_EQ(ReadPath(c.path), c.ok) << c.path;
        EXPECT_EQ(status.GetCode(), c.ok ? 0 : 1) << c.path;
        if (!c.ok) EXPECT_STRNE(status.GetErrorString(), "") << c.path;
        EXPECT_FALSE(IsErrorPendingulv());
    }
    EXPECT_NE(Find("Good"), nullptr);
}

TEST_F(UlvReaderTest, AFileThatIsNoUlvFailsClearly)
{
    // Text, and bytes whose first chunk is no scene, project or library chunk.
    const Bytes junk[] = {Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'e', '\n'},
                          Bytes{0x02, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}};
    for (const Bytes& bytes : junk) {
        status = QelStatus();
        EXPECT_FALSE(ReadPath(WriteBytes("junk.ulv", bytes)));
        EXPECT_STREQ(status.GetErrorString(), "Not a ULV file: it does not begin with a ULV chunk");
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        EXPECT_FALSE(IsErrorPendingulv());
    }
}

TEST_F(UlvReaderTest, DocumentChecks)
{
    QelUlvReader reader(manager, 0, &status);
    EXPECT_FALSE(reader.Read(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
}

TEST_F(UlvReaderTest, TheImporterPicksTheReaderForUlvFiles)
{
    PutMesh("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    const std::string path = Path("picked.ulv");
    Save(database, path);
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, settings)) << importer->GetStatus().GetErrorString();
    EXPECT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
    importer->Destroy();
    settings->Destroy();
    QelNode* box = Find("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->GetMesh(), nullptr);
}

TEST_F(UlvReaderTest, TheFilterReducesKeys)
{
    PutMesh("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    PutObjectMotion("Box", {{0, {0, 0, 0}}, {10, {1, 0, 0}}, {20, {2, 0, 0}}, {30, {3, 0, 0}}, {40, {4, 0, 0}}});
    const std::string path = Path("filter.ulv");
    Save(database, path);
    for (bool filter : {false, true}) {
        manager->Destroy();
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        ASSERT_TRUE(ReadPath(path, {{QelUlvReader::kFilterOption, filter}}));
        QelAnimCurve* x = Find("Box")->LclTranslation.GetCurve(Layer(), "Lcl Translation", "X", false);
        ASSERT_NE(x, nullptr);
        if (filter)
            EXPECT_LT(x->KeyGetCount(), 5);
        else
            EXPECT_EQ(x->KeyGetCount(), 5);
    }
}
