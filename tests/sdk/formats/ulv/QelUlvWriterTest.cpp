// The ULV writer: scenes exported through the exporter (the writer registered as a plug-in),
// checked in the records the toolkit reads back and read back with the ULV reader, object by object.
// What the format loses is part of the comparisons: names cut to 10 (objects) and 15 (materials)
// characters, map names to 12, single precision, keys at 30 fps, "$$$DUMMY." nodes for the
// hierarchy, and the Z-up turn, which the reader undoes.
#include "QelUlvTestSupport.h"
#include "tests/sdk/formats/QelSceneWiringTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelVector2.h"
#include "sdk/formats/ulv/QelUlvNameRenamer.h"
#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/formats/ulv/QelUlvWriter.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvLight.h"
#include "sdk/formats/ulv/toolkit/QelUlvMaterial.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/formats/ulv/toolkit/QelUlvSettings.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObjectName.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ulv;

namespace {

class UlvWriterTest : public UlvTest {
public:
    void SetUp() override
    {
        UlvTest::SetUp();
        Reset();
    }
    // A new manager and scene with the writer registered; the scratch folder stays.
    void Reset()
    {
        ReleaseDatabaseulv(&database);
        ClearErrorsulv();
        CloseAllFilesulv();
        if (manager) manager->Destroy();
        layer = nullptr;
        back = nullptr;
        status = QelStatus();
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(QelUserNotification::GetOrCreate(manager, "", ""), nullptr);
        scene = QelScene::Create(manager, "File");
        int count = 0;
        manager->GetIOPluginRegistry()->RegisterWriter(QelUlvWriter::Create, UlvWriterInfo, &writerId, &count);
        ASSERT_EQ(count, 1);
    }
    void TearDown() override
    {
        ReleaseDatabaseulv(&database);
        if (manager) manager->Destroy();
        UlvTest::TearDown();
    }

    QelNode* AddNode(const char* name, QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        return node;
    }

    // A mesh of the points and polygons on a new node.
    QelMesh* AddMesh(const char* name, const std::vector<QelVector4>& points, const std::vector<std::vector<int>>& polygons,
                     QelNode** nodeOut = nullptr, QelNode* parent = nullptr)
    {
        QelNode* node = AddNode(name, parent);
        QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
        mesh->InitControlPoints(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i) mesh->SetControlPointAt(points[i], int(i));
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int k : polygon) mesh->AddPolygon(k);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        if (nodeOut) *nodeOut = node;
        return mesh;
    }
    QelMesh* AddQuad(const char* name, QelNode** nodeOut = nullptr, QelNode* parent = nullptr)
    {
        return AddMesh(name, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3}}, nodeOut, parent);
    }

    QelSurfaceLambert* Lambert(const char* name, double r, double g, double b)
    {
        QelSurfaceLambert* material = QelSurfaceLambert::CreateInContainer(scene, name);
        material->DiffuseColor.Set(QelDouble3(r, g, b));
        return material;
    }

    QelFileTexture* Texture(const char* name, const std::string& file)
    {
        QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, name);
        texture->SetFileName(file.c_str());
        return texture;
    }

    QelAnimLayer* SceneLayer()
    {
        if (!layer) {
            QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
            layer = QelAnimLayer::CreateInContainer(scene, "Base");
            stack->AddMember(layer);
        }
        return layer;
    }
    // Keys (frame at 30 fps, value) on the property's channel (null: the property's own curve).
    QelAnimCurve* Keys(QelProperty& property, const char* channel, const std::vector<std::pair<int, double>>& keys)
    {
        QelAnimCurve* curve = channel ? property.GetCurve(SceneLayer(), property.GetName(), channel, true)
                                      : property.GetCurve(SceneLayer(), true);
        curve->KeyModifyBegin();
        for (const auto& [frame, value] : keys) {
            QelTime time;
            time.SetTime(0, 0, 0, frame, 0, QelTimeMode::Frames30);
            curve->KeyAdd(time, QelAnimCurveKey(time, float(value)));
        }
        curve->KeyModifyEnd();
        return curve;
    }

    // Exports the scene through the exporter to the path (default out.ulv); the result of Export.
    bool Export(const std::map<const char*, bool>& options = {}, const std::string& name = "out.ulv")
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelUlvWriter::AddExportOptions(settings);
        // The reference dummy only where a case asks for it.
        settings->SetBoolProp(QelUlvWriter::kReferenceNodeOption, false);
        for (const auto& [key, value] : options) settings->SetBoolProp(key, value);
        QelExporter* exporter = QelExporter::Create(manager, "");
        bool ok = exporter->Initialize(Path(name.c_str()).c_str(), writerId, settings) && exporter->Export(scene);
        status = exporter->GetStatus();
        exporter->Destroy();
        settings->Destroy();
        return ok;
    }

    // The written file as a toolkit database (its file stays open until the test ends).
    Databaseulv* Load(const std::string& name = "out.ulv")
    {
        ReleaseDatabaseulv(&database);
        database = UlvTest::Load(Path(name.c_str()));
        EXPECT_NE(database, nullptr);
        EXPECT_FALSE(IsErrorPendingulv());
        return database;
    }

    // The written file read into a new scene.
    QelScene* ReadBack(const std::map<const char*, bool>& options = {})
    {
        back = QelScene::Create(manager, "Back");
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        for (const auto& [key, value] : options) settings->SetBoolProp(key, value);
        QelStatus readStatus;
        QelUlvReader reader(manager, 0, &readStatus);
        reader.SetIOSettings(settings);
        const bool ok = reader.OpenFile(Path("out.ulv").c_str()) && reader.Read(back);
        settings->Destroy();
        EXPECT_TRUE(ok) << readStatus.GetErrorString();
        return back;
    }
    QelNode* BackNode(const char* name) const { return back->GetRootNode()->FindChild(name, true); }

    std::vector<std::string> Details() const
    {
        std::vector<std::string> texts;
        QelNotificationEntry* entry = manager->GetUserNotification()->GetEntry(kQelNotificationFile);
        for (int i = 0; entry && i < entry->GetDetailCount(); ++i) texts.push_back(entry->GetDetail(i)->Buffer());
        return texts;
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelScene* back = nullptr;
    QelAnimLayer* layer = nullptr;
    Databaseulv* database = nullptr;
    QelStatus status;
    int writerId = -1;
};

void ExpectPoint(const float* value, double x, double y, double z, const std::string& what, double tolerance = 1e-5)
{
    EXPECT_NEAR(value[0], x, tolerance) << what;
    EXPECT_NEAR(value[1], y, tolerance) << what;
    EXPECT_NEAR(value[2], z, tolerance) << what;
}

// Material colours are stored with 8 bits a channel.
constexpr double kColorStep = 1.0 / 255.0;

void ExpectVector(const QelDouble3& value, double x, double y, double z, const std::string& what)
{
    EXPECT_NEAR(value.data[0], x, 1e-4) << what;
    EXPECT_NEAR(value.data[1], y, 1e-4) << what;
    EXPECT_NEAR(value.data[2], z, 1e-4) << what;
}

std::vector<std::string> Names(StringListulv* list)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; list && i < list->count; ++i) names.push_back(list->names[i]);
    return names;
}

} // namespace

// ---- Names ----------------------------------------------------------------------------------------

TEST(UlvNameRenamerTest, NamesAreCutAndNumberedInOrder)
{
    struct Case {
        const char* name;
        int limit;
        const char* result;
        bool clashed;
    };
    // One renamer through the whole table: later rows see the names of earlier ones.
    const Case cases[] = {
        {"Box", 10, "Box", false},
        {"Box", 10, "Box1", true},
        {"Box", 10, "Box2", true},
        {"Scene::Chair", 10, "Chair", false},
        {"a::b::c", 10, "b::c", false},
        {"LongObjectName", 10, "LongObject", false},
        {"LongObjectName", 10, "LongObj", false},
        {"LongObjectName", 10, "LongObj1", true},
        {"ABCDEFGHIJKLMN", 10, "ABCDEFGHIJ", false},
        {"AVeryLongMaterialName", 15, "AVeryLongMateri", false},
        {"AVeryLongMaterialNameToo", 15, "AVeryLongMat", false},
        {"Chair", 15, "Chair1", true},
    };
    QelUlvNameRenamer renamer;
    for (const Case& c : cases) {
        QelString name(c.name);
        EXPECT_EQ(renamer.Rename(name, c.limit), c.clashed) << c.name;
        EXPECT_STREQ(name.Buffer(), c.result) << c.name;
    }
    // The strategy slot renames the current name with the object limit; a new renamer knows nothing.
    QelObjectName record("Box");
    EXPECT_TRUE(renamer.MakeUnique(record));
    EXPECT_STREQ(record.GetCurrentName(), "Box3");
    QelRenamingStrategy* fresh = renamer.CreateNew();
    QelObjectName again("Box");
    EXPECT_FALSE(fresh->MakeUnique(again));
    EXPECT_STREQ(again.GetCurrentName(), "Box");
    QelDelete(fresh);
    renamer.Clear();
    QelString cleared("Box");
    EXPECT_FALSE(renamer.Rename(cleared, 10));
}

TEST_F(UlvWriterTest, NodesAndMaterialsGetShortUniqueNames)
{
    for (int i = 0; i < 11; ++i) AddQuad("Object");
    QelNode* longNode = nullptr;
    AddQuad("ABCDEFGHIJKLMN", &longNode);
    longNode->AddMaterial(Lambert("ABCDEFGHIJKLMN", 1, 0, 0));
    ASSERT_TRUE(Export()) << status.GetErrorString();
    // The file has the cut name (below); the scene keeps its own.
    EXPECT_STREQ(longNode->GetName(), "ABCDEFGHIJKLMN");
    // The material fits its 15 characters and names no node: it keeps its name.
    EXPECT_STREQ(longNode->GetMaterial(0)->GetName(), "ABCDEFGHIJKLMN");
    Load();
    StringListulv* list = nullptr;
    GetMeshNamesulv(database, &list);
    // The scene's name conversion marks the clashes first; the cut names stay unique.
    std::vector<std::string> names = Names(list);
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "Object");
    EXPECT_EQ(names.back(), "ABCDEFGHIJ");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const std::string& name : names) EXPECT_LE(name.size(), 10u) << name;
    ReleaseStringListulv(&list);
}

// ---- Meshes -------------------------------------------------------------------------------------------

TEST_F(UlvWriterTest, PolygonsBecomeTrianglesInStripOrder)
{
    // A triangle, a quad, a pentagon and a two-corner polygon (which gives nothing).
    AddMesh("Shapes", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {-1, 0.5, 0, 1}},
            {{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {3, 4}});
    ASSERT_TRUE(Export());
    Load();
    Meshulv* mesh = nullptr;
    GetMeshByNameulv(database, "Shapes", &mesh);
    ASSERT_NE(mesh, nullptr);
    std::vector<std::array<int, 3>> faces;
    for (int f = 0; f < mesh->faceCount; ++f) faces.push_back({mesh->faces[f].a, mesh->faces[f].b, mesh->faces[f].c});
    const std::vector<std::array<int, 3>> expected{{0, 1, 2}, {0, 1, 2}, {2, 3, 0}, {0, 1, 2}, {2, 3, 0}, {0, 3, 4}};
    EXPECT_EQ(faces, expected);
    EXPECT_EQ(mesh->vertexCount, 5);
    EXPECT_EQ(mesh->fastDisplay, 1);
    // No normals: every face smooth, and no material, no texture: no groups.
    for (int f = 0; f < mesh->faceCount; ++f) EXPECT_EQ(mesh->smoothingGroups[f], 1u);
    EXPECT_EQ(mesh->materialGroupCount, 0);
    // The scene gives no vertex flags: they are written as zeros, never as what the heap held.
    ASSERT_EQ(mesh->vertexFlagCount, 5);
    ASSERT_NE(mesh->vertexFlags, nullptr);
    for (int v = 0; v < mesh->vertexFlagCount; ++v) EXPECT_EQ(mesh->vertexFlags[v], 0) << "vertex " << v;
    ReleaseMeshulv(&mesh);
}

TEST_F(UlvWriterTest, VerticesAndLocalAxesAreTurnedZUpAndComeBack)
{
    QelNode* node = nullptr;
    QelMesh* mesh = AddMesh("Box", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 2, 0, 1}}, {{0, 1, 2}}, &node);
    node->LclTranslation.Set(QelDouble3(1, 2, 3));
    ASSERT_TRUE(Export());
    Load();
    Meshulv* record = nullptr;
    GetMeshByNameulv(database, "Box", &record);
    ASSERT_NE(record, nullptr);
    ExpectPoint(&record->vertices[0].x, 1, -3, 2, "vertex 0");
    ExpectPoint(&record->vertices[2].x, 1, -3, 4, "vertex 2");
    ExpectPoint(record->localMatrix + 9, 1, -3, 2, "translation row");
    ExpectPoint(record->localMatrix, 1, 0, 0, "x row");
    ReleaseMeshulv(&record);

    // Turned and scaled, the node and its points come back.
    node->LclRotation.Set(QelDouble3(30, 45, 10));
    node->LclScaling.Set(QelDouble3(1, 2, 3));
    ASSERT_TRUE(Export());
    ReadBack();
    QelNode* backNode = BackNode("Box");
    ASSERT_NE(backNode, nullptr);
    ExpectVector(backNode->LclTranslation.Get<QelDouble3>(), 1, 2, 3, "translation");
    ExpectVector(backNode->LclRotation.Get<QelDouble3>(), 30, 45, 10, "rotation");
    ExpectVector(backNode->LclScaling.Get<QelDouble3>(), 1, 2, 3, "scaling");
    QelMesh* backMesh = backNode->GetMesh();
    ASSERT_NE(backMesh, nullptr);
    ASSERT_EQ(backMesh->GetControlPointsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QelVector4 p = backMesh->GetControlPoints()[i];
        const QelVector4 q = mesh->GetControlPoints()[i];
        ExpectVector(QelDouble3(p.x, p.y, p.z), q.x, q.y, q.z, "point " + std::to_string(i));
    }
}

TEST_F(UlvWriterTest, FlatFacesGetGroupsOfTheirOwn)
{
    struct Case {
        QelMappingMode mapping;
        QelReferenceMode reference;
        double normalZ;
        std::vector<uint32_t> groups;
    };
    // Normals along the faces' own normal make them flat, each with its bit; others are smooth.
    // The quad's normals are read as their element maps them.
    const Case cases[] = {
        {QelMappingMode::ByControlPoint, QelReferenceMode::Direct, 1.0, {4u, 16u}},
        {QelMappingMode::ByControlPoint, QelReferenceMode::Direct, 0.5, {1u, 1u}},
        {QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, 1.0, {4u, 16u}},
        {QelMappingMode::ByControlPoint, QelReferenceMode::IndexToDirect, 1.0, {4u, 16u}},
        {QelMappingMode::ByControlPoint, QelReferenceMode::IndexToDirect, 0.5, {1u, 1u}},
    };
    for (const Case& c : cases) {
        Reset();
        QelMesh* mesh = AddQuad("Flat");
        QelLayerElementNormal* normals = QelLayerElementNormal::Create(mesh, "");
        normals->SetMappingMode(c.mapping);
        normals->SetReferenceMode(c.reference);
        if (c.reference == QelReferenceMode::Direct) {
            for (int i = 0; i < 4; ++i) normals->GetDirectArray()->Add<QelVector4>(QelVector4(0, 0, c.normalZ, 0));
        } else {
            // One shared entry behind an unused one that would make every face smooth.
            normals->GetDirectArray()->Add<QelVector4>(QelVector4(0, 1, 0, 0));
            normals->GetDirectArray()->Add<QelVector4>(QelVector4(0, 0, c.normalZ, 0));
            for (int i = 0; i < 4; ++i) normals->GetIndexArray()->Add<int>(1);
        }
        if (!mesh->GetLayer(0)) mesh->CreateLayer();
        mesh->GetLayer(0)->SetNormals(normals);
        ASSERT_TRUE(Export());
        Load();
        Meshulv* record = nullptr;
        GetMeshByNameulv(database, "Flat", &record);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->faceCount, 2);
        EXPECT_EQ(std::vector<uint32_t>(record->smoothingGroups, record->smoothingGroups + 2), c.groups)
            << int(c.mapping) << " " << int(c.reference) << " " << c.normalZ;
        ReleaseMeshulv(&record);
    }
}

TEST_F(UlvWriterTest, MeshesTooLargeForTheFormatAreLeftOutWithADetail)
{
    std::vector<QelVector4> points(70000, QelVector4(0, 0, 0, 1));
    points[1] = QelVector4(1, 0, 0, 1);
    points[2] = QelVector4(0, 1, 0, 1);
    AddMesh("Huge", points, {{0, 1, 2}});
    AddQuad("Small");
    ASSERT_TRUE(Export());
    Load();
    StringListulv* list = nullptr;
    GetMeshNamesulv(database, &list);
    EXPECT_EQ(Names(list), std::vector<std::string>{"Small"});
    ReleaseStringListulv(&list);
    ASSERT_EQ(Details().size(), 1u);
    EXPECT_NE(Details()[0].find("Huge"), std::string::npos);
}

// ---- Materials and textures ----------------------------------------------------------------------------

TEST_F(UlvWriterTest, MaterialGroupsFollowMaterialsAndTextures)
{
    const std::string map = Path("wood0001.jpg");
    WriteBytes("wood0001.jpg", Bytes{1, 2, 3});
    struct Case {
        const char* what;
        int materials;    // Lambert materials on the node, polygons alternating between them
        bool texture;     // a diffuse texture on layer 0 for every polygon
        bool materialOption;
        std::vector<std::string> groups;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"plain", 0, false, true, {}, {}},
        {"texture without material", 0, true, true, {"Default"}, {2}},
        {"two materials", 2, false, true, {"Red", "Blue"}, {1, 1}},
        {"material option off", 2, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        Reset();
        QelNode* node = nullptr;
        QelMesh* mesh = AddMesh("Box", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}, {0, 2, 3}}, &node);
        if (c.materials) {
            node->AddMaterial(Lambert("Red", 1, 0, 0));
            node->AddMaterial(Lambert("Blue", 0, 0, 1));
            mesh->InitMaterialIndices(3);
            for (int p = 0; p < 2; ++p) mesh->GetLayer(0)->GetMaterials()->GetIndexArray()->SetAt<int>(p, p % 2);
        }
        if (c.texture) {
            mesh->InitTextureIndices(3, QelLayer::kFirstChannel);
            mesh->AddTexture(Texture("Wood", map), 0, QelLayer::kFirstChannel);
            mesh->InitTextureUV(1);
            for (int i = 0; i < 4; ++i) mesh->AddTextureUV(QelVector2(i * 0.25, 1 - i * 0.25));
        }
        ASSERT_TRUE(Export({{QelUlvWriter::kMaterialOption, c.materialOption}})) << c.what;
        Load();
        Meshulv* record = nullptr;
        GetMeshByNameulv(database, "Box", &record);
        ASSERT_NE(record, nullptr) << c.what;
        std::vector<std::string> groups;
        std::vector<int> counts;
        for (int g = 0; g < record->materialGroupCount; ++g) {
            groups.push_back(record->materialGroups[g].name);
            counts.push_back(record->materialGroups[g].faceCount);
        }
        EXPECT_EQ(groups, c.groups) << c.what;
        EXPECT_EQ(counts, c.counts) << c.what;
        if (c.texture) {
            // The grey material is the file's only: the node has none again. The texture vertices
            // follow the UVs.
            EXPECT_EQ(node->GetMaterialCount(), 0) << c.what;
            EXPECT_NEAR(record->textureVertices[1].u, 0.25f, 1e-6);
            Materialulv* material = nullptr;
            GetMaterialByNameulv(database, "Default", &material);
            ASSERT_NE(material, nullptr);
            EXPECT_NEAR(material->diffuse[0], 0.588f, kColorStep);
            EXPECT_STREQ(material->texture.fileName, "wood0001.jpg");
            ReleaseMaterialulv(&material);
        }
        ReleaseMeshulv(&record);
    }
}

TEST_F(UlvWriterTest, GroupsRunByMaterialThenTexture)
{
    WriteBytes("wood0001.jpg", Bytes{1});
    QelNode* node = nullptr;
    QelMesh* mesh = AddMesh("Box", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}},
                            {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}}, &node);
    node->AddMaterial(Lambert("Red", 1, 0, 0));
    node->AddMaterial(Lambert("Blue", 0, 0, 1));
    mesh->InitMaterialIndices(3);
    mesh->InitTextureIndices(3, QelLayer::kFirstChannel);
    mesh->AddTexture(Texture("Wood", Path("wood0001.jpg")), 0, QelLayer::kFirstChannel);
    mesh->InitTextureUV(1);
    for (int i = 0; i < 4; ++i) mesh->AddTextureUV(QelVector2(0, 0));
    // Per polygon: material, texture (-1 none).
    const int materials[] = {1, 0, 0, 1};
    const int textures[] = {0, -1, 0, 0};
    for (int p = 0; p < 4; ++p) {
        mesh->GetLayer(0)->GetMaterials()->GetIndexArray()->SetAt<int>(p, materials[p]);
        mesh->GetLayer(0)->GetTextures(QelLayer::kFirstChannel)->GetIndexArray()->SetAt<int>(p, textures[p]);
    }
    ASSERT_TRUE(Export());
    Load();
    Meshulv* record = nullptr;
    GetMeshByNameulv(database, "Box", &record);
    ASSERT_NE(record, nullptr);
    std::vector<std::string> groups;
    for (int g = 0; g < record->materialGroupCount; ++g) {
        std::string faces;
        for (int f = 0; f < record->materialGroups[g].faceCount; ++f)
            faces += " " + std::to_string(record->materialGroups[g].faces[f]);
        groups.push_back(std::string(record->materialGroups[g].name) + ":" + faces);
    }
    // Material 0 with the texture, material 0 alone, then material 1 with the texture. The first
    // combination of a material written takes its name; material 0 alone is another material.
    EXPECT_EQ(groups, (std::vector<std::string>{"Red: 2", "1.Mat0: 1", "Blue: 0 3"}));
    ReleaseMeshulv(&record);
    Materialulv* material = nullptr;
    GetMaterialByNameulv(database, "Blue", &material);
    ASSERT_NE(material, nullptr);
    EXPECT_NEAR(material->diffuse[2], 1.0f, kColorStep);
    EXPECT_STREQ(material->texture.fileName, "wood0001.jpg");
    ReleaseMaterialulv(&material);
}

TEST_F(UlvWriterTest, ATexturedMaterialSharedByMeshesIsWrittenOnceUnderItsName)
{
    WriteBytes("wood0001.jpg", Bytes{1});
    QelFileTexture* wood = Texture("Wood", Path("wood0001.jpg"));
    QelSurfaceMaterial* shared = Lambert("Oak", 0.5, 0.25, 0);
    for (const char* name : {"A", "B", "C"}) {
        QelNode* node = nullptr;
        QelMesh* mesh = AddQuad(name, &node);
        node->AddMaterial(shared);
        mesh->InitMaterialIndices(5);
        mesh->InitTextureIndices(5, QelLayer::kFirstChannel);
        mesh->AddTexture(wood, 0, QelLayer::kFirstChannel);
        mesh->InitTextureUV(1);
        for (int i = 0; i < 4; ++i) mesh->AddTextureUV(QelVector2(i & 1, i >> 1));
    }
    ASSERT_TRUE(Export());
    Load();
    EXPECT_EQ(GetMaterialCountulv(database), 1u);
    Materialulv* material = nullptr;
    GetMaterialByNameulv(database, "Oak", &material);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->texture.fileName, "wood0001.jpg");
    EXPECT_NEAR(material->diffuse[1], 0.25f, kColorStep);
    ReleaseMaterialulv(&material);
    for (const char* name : {"A", "B", "C"}) {
        Meshulv* record = nullptr;
        GetMeshByNameulv(database, name, &record);
        ASSERT_NE(record, nullptr) << name;
        ASSERT_EQ(record->materialGroupCount, 1) << name;
        EXPECT_STREQ(record->materialGroups[0].name, "Oak") << name;
        ReleaseMeshulv(&record);
    }
}

TEST_F(UlvWriterTest, UVsByCornerAreSplitIntoVerticesOnRequest)
{
    const std::string map = Path("grid.jpg");
    WriteBytes("grid.jpg", Bytes{1});
    struct Case {
        bool split;
        int vertices;
        std::vector<std::array<int, 3>> faces;
        std::vector<float> us; // u of every texture vertex
    };
    // Two triangles sharing the edge 0-2; corner q uses UV q (u = q / 8).
    const Case cases[] = {
        {true, 6, {{0, 1, 2}, {3, 4, 5}}, {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f}},
        {false, 4, {{0, 1, 2}, {0, 2, 3}}, {0.375f, 0.125f, 0.5f, 0.625f}},
    };
    for (const Case& c : cases) {
        Reset();
        QelNode* node = nullptr;
        QelMesh* mesh = AddMesh("Grid", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}, {0, 2, 3}}, &node);
        node->AddMaterial(Lambert("M", 1, 1, 1));
        mesh->InitTextureIndices(3, QelLayer::kFirstChannel);
        mesh->AddTexture(Texture("Grid", map), 0, QelLayer::kFirstChannel);
        QelLayerElementUV* uvs = QelLayerElementUV::Create(mesh, "");
        uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
        uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
        for (int q = 0; q < 6; ++q) {
            uvs->GetDirectArray()->Add<QelVector2>(QelVector2(q / 8.0, 1.0));
            uvs->GetIndexArray()->Add<int>(q);
        }
        mesh->GetLayer(0)->SetUVs(uvs, QelLayer::kFirstChannel);
        ASSERT_TRUE(Export({{QelUlvWriter::kTexuvbyPolyOption, c.split}}));
        Load();
        Meshulv* record = nullptr;
        GetMeshByNameulv(database, "Grid", &record);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->vertexCount, c.vertices) << c.split;
        std::vector<std::array<int, 3>> faces;
        for (int f = 0; f < record->faceCount; ++f) faces.push_back({record->faces[f].a, record->faces[f].b, record->faces[f].c});
        EXPECT_EQ(faces, c.faces) << c.split;
        std::vector<float> us;
        for (int v = 0; v < record->textureVertexCount; ++v) us.push_back(record->textureVertices[v].u);
        EXPECT_EQ(us, c.us) << c.split;
        // The scene's mesh is not changed by the split.
        EXPECT_EQ(mesh->GetControlPointsCount(), 4);
        ReleaseMeshulv(&record);
    }
}

TEST_F(UlvWriterTest, UVsByControlPointFollowTheirIndices)
{
    WriteBytes("grid.jpg", Bytes{1});
    QelMesh* mesh = AddQuad("Grid");
    mesh->InitTextureIndices(3, QelLayer::kFirstChannel);
    mesh->AddTexture(Texture("Grid", Path("grid.jpg")), 0, QelLayer::kFirstChannel);
    QelLayerElementUV* uvs = QelLayerElementUV::Create(mesh, "");
    uvs->SetMappingMode(QelMappingMode::ByControlPoint);
    uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
    uvs->GetDirectArray()->Add<QelVector2>(QelVector2(0.5, 0.5));
    uvs->GetDirectArray()->Add<QelVector2>(QelVector2(0.25, 0.75));
    for (int i : {1, 0, 1, 0}) uvs->GetIndexArray()->Add<int>(i);
    mesh->GetLayer(0)->SetUVs(uvs, QelLayer::kFirstChannel);
    ASSERT_TRUE(Export());
    Load();
    Meshulv* record = nullptr;
    GetMeshByNameulv(database, "Grid", &record);
    ASSERT_NE(record, nullptr);
    std::vector<float> values;
    for (int v = 0; v < record->textureVertexCount; ++v) {
        values.push_back(record->textureVertices[v].u);
        values.push_back(record->textureVertices[v].v);
    }
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, 0.5f, 0.5f, 0.25f, 0.75f, 0.5f, 0.5f}));
    ReleaseMeshulv(&record);
}

TEST_F(UlvWriterTest, MaterialValuesComeFromTheSceneMaterial)
{
    QelNode* node = nullptr;
    AddQuad("Box", &node);
    QelSurfacePhong* phong = QelSurfacePhong::CreateInContainer(scene, "Shiny");
    phong->AmbientColor.Set(QelDouble3(0.5, 0.5, 0.5));
    phong->AmbientFactor.Set(0.5);
    phong->DiffuseColor.Set(QelDouble3(0.2, 0.4, 0.6));
    phong->DiffuseFactor.Set(1.0);
    phong->SpecularColor.Set(QelDouble3(1, 0.5, 0));
    phong->SpecularFactor.Set(0.8);
    phong->ShininessExponent.Set(16.0);
    phong->EmissiveColor.Set(QelDouble3(0.3, 0.6, 0.9));
    phong->EmissiveFactor.Set(0.5);
    phong->TransparentColor.Set(QelDouble3(1, 1, 1));
    phong->TransparencyFactor.Set(0.25);
    node->AddMaterial(phong);
    QelNode* matte = nullptr;
    AddQuad("Matte", &matte);
    matte->AddMaterial(Lambert("Grey", 0.5, 0.5, 0.5));
    ASSERT_TRUE(Export());
    Load();
    Materialulv* shiny = nullptr;
    GetMaterialByNameulv(database, "Shiny", &shiny);
    ASSERT_NE(shiny, nullptr);
    ExpectPoint(shiny->ambient, 0.25, 0.25, 0.25, "ambient", kColorStep);
    ExpectPoint(shiny->diffuse, 0.2, 0.4, 0.6, "diffuse", kColorStep);
    ExpectPoint(shiny->specular, 1, 0.5, 0, "specular", kColorStep);
    EXPECT_NEAR(shiny->shininessStrength, 0.6, 1e-6);
    EXPECT_NEAR(shiny->shininess, 0.4, 1e-6);
    EXPECT_NEAR(shiny->selfIllumination, 0.3, 1e-6);
    EXPECT_NEAR(shiny->transparency, 0.25, 1e-6);
    EXPECT_EQ(shiny->shading, 3);
    EXPECT_EQ(shiny->twoSided, 1);
    Materialulv* grey = nullptr;
    GetMaterialByNameulv(database, "Grey", &grey);
    ASSERT_NE(grey, nullptr);
    // A Lambert material keeps the record's specular defaults.
    Materialulv* defaults = nullptr;
    InitMaterialulv(&defaults);
    ExpectPoint(grey->specular, defaults->specular[0], defaults->specular[1], defaults->specular[2], "specular");
    EXPECT_EQ(grey->shininess, defaults->shininess);
    ReleaseMaterialulv(&defaults);
    ReleaseMaterialulv(&grey);
    ReleaseMaterialulv(&shiny);
    // The reader gives both materials back on their meshes.
    ReadBack();
    ASSERT_NE(BackNode("Box"), nullptr);
    ASSERT_EQ(BackNode("Box")->GetMaterialCount(), 1);
    EXPECT_STREQ(BackNode("Box")->GetMaterial(0)->GetName(), "Shiny");
}

TEST_F(UlvWriterTest, TextureFilesAreCopiedBesideTheFileUnderShortNames)
{
    ASSERT_TRUE(Platform::CreateFolder(Path("maps").c_str()));
    ASSERT_TRUE(Platform::CreateFolder(Path("out").c_str()));
    WriteBytes("maps/a_really_long_texture_name.jpg", Bytes(3000, 7));
    WriteBytes("maps/wood0001.jpg", Bytes{9});
    QelFileTexture* longTexture = Texture("Long", Path("maps/a_really_long_texture_name.jpg"));
    longTexture->SetScale(2.0, 2.0);
    QelFileTexture* wood = Texture("Wood", Path("maps/wood0001.jpg"));
    // Two meshes share the long texture, one carries both as two layers.
    for (const char* name : {"First", "Second"}) {
        QelNode* node = nullptr;
        QelMesh* mesh = AddQuad(name, &node);
        node->AddMaterial(Lambert(name, 1, 1, 1));
        mesh->InitTextureIndices(3, QelLayer::kFirstChannel);
        mesh->AddTexture(longTexture, 0, QelLayer::kFirstChannel);
        mesh->InitTextureUV(1);
        for (int i = 0; i < 4; ++i) mesh->AddTextureUV(QelVector2(i & 1, i >> 1));
    }
    ASSERT_TRUE(Export({}, "out/scene.ulv"));
    EXPECT_EQ(ReadBytes(Path("out/a_really.jpg")), Bytes(3000, 7));
    EXPECT_TRUE(ReadBytes(Path("out/wood0001.jpg")).empty()); // no mesh uses it
    (void)wood;
    // One detail per material that names the long file; the copy is made once.
    const std::vector<std::string> details = Details();
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0].rfind("Texture filename: \"a_really_long_texture_name.jpg\" is too long.\n"
                               "Texture filename changed to: \"a_really.jpg\" in material \"First1\"",
                               0),
              0u)
        << details[0];
    Databaseulv* loaded = Load("out/scene.ulv");
    Materialulv* material = nullptr;
    GetMaterialByNameulv(loaded, "First1", &material);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->texture.fileName, "a_really.jpg");
    EXPECT_NEAR(material->texture.uScale, 2.0, 1e-6);
    EXPECT_NEAR(material->texture.uOffset, -0.25, 1e-6);
    EXPECT_NEAR(material->texture.vOffset, 0.25, 1e-6);
    EXPECT_EQ(material->texture.tiling, 1u);
    ReleaseMaterialulv(&material);
}

TEST_F(UlvWriterTest, TextureCopiesStayInTheOutputFolder)
{
    ASSERT_TRUE(Platform::CreateFolder(Path("out").c_str()));
    ASSERT_TRUE(Platform::CreateFolder(Path("elsewhere").c_str()));
    WriteBytes("evil.jpg", Bytes{1});
    WriteBytes("keep.jpg", Bytes{5});
    // A link in the output folder that points out of it, and a file already there.
    ASSERT_EQ(::symlink(Path("elsewhere/evil.jpg").c_str(), Path("out/evil.jpg").c_str()), 0);
    WriteBytes("out/keep.jpg", Bytes{6});
    struct Case {
        const char* source;
    };
    for (const Case& c : {Case{"evil.jpg"}, Case{"keep.jpg"}, Case{"missing.jpg"}, Case{".."}}) {
        QelNode* node = nullptr;
        QelMesh* mesh = AddQuad("Box", &node);
        node->AddMaterial(Lambert("M", 1, 1, 1));
        mesh->InitTextureIndices(3, QelLayer::kFirstChannel);
        mesh->AddTexture(Texture("T", Path(c.source)), 0, QelLayer::kFirstChannel);
        mesh->InitTextureUV(1);
        for (int i = 0; i < 4; ++i) mesh->AddTextureUV(QelVector2(0, 0));
    }
    ASSERT_TRUE(Export({}, "out/scene.ulv"));
    EXPECT_TRUE(ReadBytes(Path("elsewhere/evil.jpg")).empty());
    EXPECT_EQ(ReadBytes(Path("out/keep.jpg")), Bytes{6});
    const std::vector<std::string> details = Details();
    EXPECT_NE(std::find(details.begin(), details.end(), "Unable to locate texture file \"" + Path("missing.jpg") + "\".\n"),
              details.end());
}

TEST(UlvShortenFileNameTest, LongNamesKeepTheirExtension)
{
    struct Case {
        const char* name;
        const char* result;
        bool unchanged;
    };
    const Case cases[] = {
        {"wood0001.jpg", "wood0001.jpg", true},
        {"texture_long_name.tga", "texture_.tga", false},
        {"a_really_long_texture_name.jpg", "a_really.jpg", false},
        {"noextensionatall", "noextens", false},
        {"abc.defghijklmnop", "abc.defghijk", false},
    };
    for (const Case& c : cases) {
        QelString name(c.name);
        EXPECT_EQ(QelUlvWriter::ShortenFileName(name), c.unchanged) << c.name;
        EXPECT_STREQ(name.Buffer(), c.result) << c.name;
    }
}

// ---- Lights, cameras and the key framer ---------------------------------------------------------------

TEST_F(UlvWriterTest, LightsAndCamerasWriteTheirRecordsAndTargets)
{
    QelNode* omniNode = AddNode("Omni");
    QelLight* omni = QelLight::CreateInContainer(scene, "");
    omni->LightType.Set(0);
    omni->Color.Set(QelDouble3(1, 0.5, 0.25));
    omni->Intensity.Set(50.0);
    omniNode->SetNodeAttribute(omni);
    omniNode->LclTranslation.Set(QelDouble3(1, 2, 3));
    QelNode* spotNode = AddNode("Spot");
    QelLight* spot = QelLight::CreateInContainer(scene, "");
    spot->LightType.Set(2);
    spot->OuterAngle.Set(30.0);
    spotNode->SetNodeAttribute(spot);
    QelNode* sunNode = AddNode("Sun");
    QelLight* sun = QelLight::CreateInContainer(scene, "");
    sun->LightType.Set(1);
    sunNode->SetNodeAttribute(sun);
    QelNode* cameraNode = AddNode("Cam");
    QelCamera* camera = QelCamera::CreateInContainer(scene, "");
    camera->SetApertureMode(1);
    camera->FieldOfView.Set(40.0);
    cameraNode->SetNodeAttribute(camera);
    // A camera aimed at a target node: the target writes no dummy.
    QelNode* aimedNode = AddNode("Aimed");
    QelCamera* aimed = QelCamera::CreateInContainer(scene, "");
    aimedNode->SetNodeAttribute(aimed);
    QelNode* look = AddNode("Look");
    look->LclTranslation.Set(QelDouble3(0, 0, -5));
    aimedNode->SetTarget(look);
    AddNode("Child", look);

    ASSERT_TRUE(Export());
    Load();
    Lightulv* light = nullptr;
    GetOmnilightByNameulv(database, "Omni", &light);
    ASSERT_NE(light, nullptr);
    ExpectPoint(light->position, 1, -3, 2, "omni position");
    ExpectPoint(light->color, 1, 0.5, 0.25, "omni colour");
    EXPECT_NEAR(light->multiplier, 0.5, 1e-6);
    ReleaseLightulv(&light);
    EXPECT_EQ(GetOmnilightCountulv(database), 1u); // not the sun
    EXPECT_EQ(GetSpotlightCountulv(database), 1u);

    SpotlightMotionulv* spotMotion = nullptr;
    GetSpotlightMotionByNameulv(database, "Spot", &spotMotion);
    ASSERT_NE(spotMotion, nullptr);
    ASSERT_EQ(spotMotion->target.keyCount, 1u);
    ExpectPoint(spotMotion->target.values, 0, 0, -10, "spot target");
    EXPECT_NEAR(spotMotion->hotspot.values[0], 30, 1e-6);
    ReleaseSpotlightMotionulv(&spotMotion);

    CameraMotionulv* cameraMotion = nullptr;
    GetCameraMotionByNameulv(database, "Cam", &cameraMotion);
    ASSERT_NE(cameraMotion, nullptr);
    ExpectPoint(cameraMotion->target.values, 10, 0, 0, "camera target");
    EXPECT_FLOAT_EQ(cameraMotion->roll.values[0], 0.00021045866f);
    EXPECT_NEAR(cameraMotion->fieldOfView.values[0], 40, 1e-5);
    ReleaseCameraMotionulv(&cameraMotion);

    Cameraulv* aimedRecord = nullptr;
    GetCameraByNameulv(database, "Aimed", &aimedRecord);
    ASSERT_NE(aimedRecord, nullptr);
    ExpectPoint(aimedRecord->target, 0, 5, 0, "aimed camera target");
    ReleaseCameraulv(&aimedRecord);
    StringListulv* objects = nullptr;
    GetObjectMotionNamesulv(database, &objects);
    // Look is a target: no dummy; its child refers to it as a dummy that is not there.
    EXPECT_EQ(Names(objects), std::vector<std::string>{"$$$DUMMY.Child"});
    ReleaseStringListulv(&objects);

    ReadBack();
    ASSERT_NE(BackNode("Omni"), nullptr);
    ExpectVector(BackNode("Omni")->LclTranslation.Get<QelDouble3>(), 1, 2, 3, "omni back");
    ASSERT_NE(BackNode("Spot"), nullptr);
    ASSERT_NE(BackNode("Spot")->GetTarget(), nullptr);
    ASSERT_NE(BackNode("Cam"), nullptr);
    EXPECT_EQ(BackNode("Sun"), nullptr);
}

TEST_F(UlvWriterTest, ALookAtTargetGivesTheTargetTrackItsOwnKeys)
{
    QelNode* spotNode = AddNode("Spot");
    QelLight* spot = QelLight::CreateInContainer(scene, "");
    spot->LightType.Set(2);
    spotNode->SetNodeAttribute(spot);
    QelNode* aim = nullptr;
    AddQuad("Aim", &aim);
    spotNode->SetTarget(aim);
    Keys(aim->LclTranslation, "Z", {{0, 0.0}, {10, 5.0}});
    struct Case {
        bool animation;
        float lastZ; // file Y of the last target key: minus the scene's Z
    };
    // The target keeps its own key count, also with animation off (then all keys are equal).
    for (const Case& c : {Case{true, -5.0f}, Case{false, 0.0f}}) {
        ASSERT_TRUE(Export({{QelUlvWriter::kAnimationOption, c.animation}}));
        Load();
        SpotlightMotionulv* motion = nullptr;
        GetSpotlightMotionByNameulv(database, "Spot", &motion);
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->position.keyCount, 1u);
        ASSERT_EQ(motion->target.keyCount, 11u) << c.animation;
        EXPECT_NEAR(motion->target.values[10 * 3 + 1], c.lastZ, 1e-5) << c.animation;
        // The target is a mesh: named as it is, not as a dummy.
        EXPECT_STREQ(motion->targetParentName, "Aim");
        ReleaseSpotlightMotionulv(&motion);
    }
}

TEST_F(UlvWriterTest, AnglesOfViewAreWrittenHorizontal)
{
    struct Case {
        int mode;
        bool animated;
        bool converted; // the vertical angle turned horizontal by the film's shape
    };
    const Case cases[] = {{1, false, false}, {1, true, false}, {2, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        Reset();
        QelNode* node = AddNode("Cam");
        QelCamera* camera = QelCamera::CreateInContainer(scene, "");
        node->SetNodeAttribute(camera);
        camera->SetApertureMode(c.mode);
        ASSERT_EQ(camera->GetApertureMode(), c.mode);
        camera->FieldOfView.Set(30.0);
        if (c.animated) Keys(camera->FieldOfView, nullptr, {{0, 30.0}, {10, 60.0}});
        ASSERT_TRUE(Export());
        Load();
        CameraMotionulv* motion = nullptr;
        GetCameraMotionByNameulv(database, "Cam", &motion);
        ASSERT_NE(motion, nullptr);
        const double aspect = camera->GetFilmWidth() / camera->GetFilmHeight() * camera->GetFilmSqueezeRatio();
        auto expected = [&](double angle) {
            return c.converted ? 2.0 * std::atan(std::tan(angle * M_PI / 360.0) * aspect) * 180.0 / M_PI : angle;
        };
        ASSERT_EQ(motion->fieldOfView.keyCount, c.animated ? 11u : 1u) << c.mode;
        EXPECT_NEAR(motion->fieldOfView.values[0], expected(30.0), 1e-4) << c.mode;
        if (c.animated) {
            EXPECT_NEAR(motion->fieldOfView.values[10], expected(60.0), 1e-4) << c.mode;
        }
        ReleaseCameraMotionulv(&motion);
    }
}

TEST_F(UlvWriterTest, TheHierarchyIsCarriedByDummies)
{
    struct Case {
        bool referenceNode;
        std::vector<std::string> objects; // object key-framer nodes, name.instance
        std::string boxParent;
    };
    const Case cases[] = {
        {false, {"$$$DUMMY.Group", "Box"}, "$$$DUMMY.Group"},
        {true, {"$$$DUMMY.RootNode", "$$$DUMMY.Group", "Box"}, "$$$DUMMY.Group"},
    };
    for (const Case& c : cases) {
        Reset();
        scene->GetRootNode()->SetName("RootNode");
        QelNode* group = AddNode("Group");
        AddQuad("Box", nullptr, group);
        ASSERT_TRUE(Export({{QelUlvWriter::kReferenceNodeOption, c.referenceNode}}));
        Load();
        StringListulv* list = nullptr;
        GetObjectMotionNamesulv(database, &list);
        EXPECT_EQ(Names(list), c.objects);
        ReleaseStringListulv(&list);
        ObjectMotionulv* box = nullptr;
        GetObjectMotionByNameulv(database, "Box", &box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(std::string(box->parentName), c.boxParent);
        ReleaseObjectMotionulv(&box);
        ObjectMotionulv* dummy = nullptr;
        GetObjectMotionByNameulv(database, "$$$DUMMY.Group", &dummy);
        ASSERT_NE(dummy, nullptr);
        EXPECT_STREQ(dummy->instanceName, "Group");
        ExpectPoint(dummy->boundingBox, -0.5, -0.5, -0.5, "box min");
        // A parent name that names no written node is dropped when the file is written.
        EXPECT_EQ(std::string(dummy->parentName), c.referenceNode ? "$$$DUMMY.RootNode" : "");
        ReleaseObjectMotionulv(&dummy);
        ReadBack();
        QelNode* backGroup = BackNode("$$$DUMMY.Group");
        ASSERT_NE(backGroup, nullptr);
        ASSERT_NE(BackNode("Box"), nullptr);
        EXPECT_EQ(BackNode("Box")->GetParent(), backGroup);
    }
}

TEST_F(UlvWriterTest, AReferenceRootSetsTheMasterScale)
{
    struct Case {
        const char* root;
        double scale;
        bool rescaling;
        bool referenceNode;
        float masterScale;
        const char* childParent;
    };
    const Case cases[] = {
        {"Qel_Root", 2.54, true, false, 1.0f, ""},
        // Children of a reference root name the dummy "$$$DUMMY.RootNod", which no node is: the
        // file leaves them without parent (the reader hangs them under its own reference root).
        {"Qel_Root", 2.54, true, true, 1.0f, ""},
        {"Plain", 2.54, true, false, float(QelUlvWriter::kRescaleFactor), "$$$DUMMY.Plain"},
        {"Plain", 1.0, false, false, 1.0f, "$$$DUMMY.Plain"},
    };
    for (const Case& c : cases) {
        Reset();
        QelNode* top = AddNode(c.root);
        top->LclScaling.Set(QelDouble3(c.scale, c.scale, c.scale));
        AddQuad("Box", nullptr, top);
        ASSERT_TRUE(Export({{QelUlvWriter::kRescalingOption, c.rescaling}, {QelUlvWriter::kReferenceNodeOption, c.referenceNode}}));
        Load();
        MeshSettingsulv* settings = nullptr;
        InitMeshSettingsulv(&settings);
        GetMeshSettingsulv(database, &settings);
        ASSERT_NE(settings, nullptr);
        EXPECT_FLOAT_EQ(settings->masterScale, c.masterScale) << c.root;
        EXPECT_FLOAT_EQ(settings->rayBias, 3.0f);
        EXPECT_EQ(settings->shadowMapSize, 500);
        ReleaseMeshSettingsulv(&settings);
        ObjectMotionulv* box = nullptr;
        GetObjectMotionByNameulv(database, "Box", &box);
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->parentName, c.childParent) << c.root;
        ReleaseObjectMotionulv(&box);
    }
}

TEST_F(UlvWriterTest, AnimationBecomesOneKeyPerFrame)
{
    QelNode* node = nullptr;
    AddQuad("Box", &node);
    Keys(node->LclTranslation, "X", {{0, 0.0}, {30, 6.0}});
    Keys(node->LclTranslation, "Y", {{0, 1.0}, {30, 1.0}});
    node->LclScaling.Set(QelDouble3(0, 0, 0));
    struct Case {
        bool animation;
        uint32_t keys;
    };
    for (const Case& c : {Case{true, 31}, Case{false, 1}}) {
        ASSERT_TRUE(Export({{QelUlvWriter::kAnimationOption, c.animation}}));
        Load();
        ObjectMotionulv* motion = nullptr;
        GetObjectMotionByNameulv(database, "Box", &motion);
        ASSERT_NE(motion, nullptr);
        ASSERT_EQ(motion->position.keyCount, c.keys);
        ASSERT_EQ(motion->rotation.keyCount, c.keys);
        const uint32_t last = c.keys - 1;
        EXPECT_EQ(motion->position.keys[last].frame, last);
        EXPECT_EQ(motion->position.keys[last].flags, 7);
        ExpectPoint(motion->position.values + 3 * last, c.animation ? 6.0 : 0.0, 0, c.animation ? 1.0 : 0.0,
                    "last position");
        // No rotation: angle 0 about -X; a zero scaling is written as 1.
        EXPECT_EQ(std::vector<float>(motion->rotation.values, motion->rotation.values + 4),
                  (std::vector<float>{0, -1, 0, 0}));
        ExpectPoint(motion->scale.values, 1, 1, 1, "scale");
        ReleaseObjectMotionulv(&motion);
        KeyFramerSettingsulv* settings = nullptr;
        GetKeyFramerSettingsulv(database, &settings);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->animationLength, 30);
        ReleaseKeyFramerSettingsulv(&settings);
    }
    ASSERT_TRUE(Export());
    ReadBack();
    QelNode* backNode = BackNode("Box");
    ASSERT_NE(backNode, nullptr);
    QelAnimCurve* curve = nullptr;
    for (int i = 0; i < back->GetSourceObjectCount<QelAnimStack>() && !curve; ++i) {
        QelAnimStack* stack = back->GetSourceObject<QelAnimStack>(i);
        if (stack && stack->GetLayer(0))
            curve = backNode->LclTranslation.GetCurve(stack->GetLayer(0), backNode->LclTranslation.GetName(), "X", false);
    }
    ASSERT_NE(curve, nullptr);
    QelTime time;
    time.SetTime(0, 0, 0, 15, 0, QelTimeMode::Frames30);
    EXPECT_NEAR(curve->Evaluate(time), node->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false)->Evaluate(time),
                1e-3);
}

TEST_F(UlvWriterTest, AnEmptySceneWritesOnlyTheSettings)
{
    scene->GetGlobalSettings()->SetAmbientColor(QelColor(0.25, 0.5, 0.75));
    for (bool ambient : {true, false}) {
        ASSERT_TRUE(Export({{QelUlvWriter::kAmbientLightOption, ambient}}));
        Load();
        EXPECT_EQ(GetMeshCountulv(database), 0u);
        EXPECT_EQ(GetObjectMotionCountulv(database), 0u);
        MeshSettingsulv* settings = nullptr;
        InitMeshSettingsulv(&settings);
        GetMeshSettingsulv(database, &settings);
        ASSERT_NE(settings, nullptr);
        ExpectPoint(settings->ambientLight, ambient ? 0.25 : 0, ambient ? 0.5 : 0, ambient ? 0.75 : 0, "ambient");
        ReleaseMeshSettingsulv(&settings);
        KeyFramerSettingsulv* keyFramer = nullptr;
        GetKeyFramerSettingsulv(database, &keyFramer);
        ASSERT_NE(keyFramer, nullptr);
        // Without animation the span is 0 to 100 frames of the scene's time mode.
        QelTime stop;
        stop.SetTime(0, 0, 0, 100, 0, QelTimeMode::Default);
        EXPECT_EQ(keyFramer->animationLength, int32_t(stop.GetFrameCount()));
        ReleaseKeyFramerSettingsulv(&keyFramer);
    }
}

// ---- Repeated exports and failures ----------------------------------------------------------------------

TEST_F(UlvWriterTest, TwoExportsGiveTheSameBytesAndLeaveTheAnimation)
{
    QelNode* cameraNode = AddNode("Cam");
    QelCamera* camera = QelCamera::CreateInContainer(scene, "");
    cameraNode->SetNodeAttribute(camera);
    QelAnimCurve* fov = Keys(camera->FieldOfView, nullptr, {{0, 30.0}, {10, 50.0}});
    QelNode* boxNode = nullptr;
    AddQuad("Box", &boxNode);
    AddQuad("Lid", nullptr, boxNode);
    Keys(boxNode->LclRotation, "Y", {{0, 0.0}, {10, 90.0}});
    ASSERT_TRUE(Export());
    const Bytes first = ReadBytes(Path("out.ulv"));
    ASSERT_FALSE(first.empty());
    EXPECT_FLOAT_EQ(fov->KeyGetValue(0), 30.0f);
    EXPECT_FLOAT_EQ(fov->KeyGetValue(1), 50.0f);
    ASSERT_TRUE(Export());
    const Bytes second = ReadBytes(Path("out.ulv"));
    EXPECT_EQ(second, first);
    EXPECT_FLOAT_EQ(fov->KeyGetValue(1), 50.0f);
}

TEST_F(UlvWriterTest, TwoExportsLeaveEmptyCurvesPivotsAndPointsAsTheyWere)
{
    // Empty transform curves on a mesh node and a dummy, pivots and a geometric transform on the
    // mesh node, a pivot matrix on its mesh, and animation only before frame 0 elsewhere.
    QelNode* boxNode = nullptr;
    QelMesh* box = AddQuad("Box", &boxNode);
    QelNode* group = AddNode("Group");
    AddQuad("Lid", nullptr, group);
    for (QelNode* node : {boxNode, group})
        for (QelProperty* property : {&node->LclTranslation, &node->LclRotation, &node->LclScaling})
            for (const char* channel : {"X", "Y", "Z"}) Keys(*property, channel, {});
    boxNode->LclTranslation.Set(QelDouble3(1.25, 2.5, -3.75));
    boxNode->LclRotation.Set(QelDouble3(10.1, 0, 0));
    boxNode->SetRotationPivot(0, QelVector4(0.5, 0.5, 0, 1));
    boxNode->SetGeometricTranslation(0, QelVector4(0, 0, 2, 1));
    QelAffineMatrix pivot;
    pivot.SetTranslation(QelVector4(3, 0, 0, 1));
    box->SetPivot(pivot);
    Keys(group->GetChild(0)->LclRotation, "Y", {{-10, 0.0}, {-5, 45.0}});
    const std::vector<std::string> before = QelSceneShape(scene);
    ASSERT_TRUE(Export());
    const Bytes first = ReadBytes(Path("out.ulv"));
    EXPECT_EQ(QelDumpChanges(before, QelSceneShape(scene)), std::vector<std::string>());
    ASSERT_TRUE(Export());
    EXPECT_EQ(ReadBytes(Path("out.ulv")), first);
    EXPECT_EQ(QelDumpChanges(before, QelSceneShape(scene)), std::vector<std::string>());
    // The empty curves wrote the static values.
    Load();
    ObjectMotionulv* motion = nullptr;
    GetObjectMotionByNameulv(database, "Box", &motion);
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(motion->position.keyCount, 1u);
    ExpectPoint(motion->position.values, 1.25, 3.75, 2.5, "Box position");
    ReleaseObjectMotionulv(&motion);
}

TEST_F(UlvWriterTest, FailuresSayWhyAndLeaveTheEarlierFile)
{
    AddQuad("Box");
    ASSERT_TRUE(Export());
    const Bytes earlier = ReadBytes(Path("out.ulv"));
    {
        // No document: the write says so, and the file opened for it is dropped.
        QelUlvWriter writer(manager, writerId, &status);
        ASSERT_TRUE(writer.CreateOutputFile(Path("out.ulv").c_str()));
        EXPECT_FALSE(writer.Write(nullptr));
        EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
    }
    EXPECT_EQ(ReadBytes(Path("out.ulv")), earlier);
    // A folder in the target's place cannot be written: a status, not a success.
    ASSERT_TRUE(Platform::CreateFolder(Path("folder.ulv").c_str()));
    status = QelStatus();
    {
        QelUlvWriter writer(manager, writerId, &status);
        EXPECT_FALSE(writer.CreateOutputFile(Path("folder.ulv").c_str()));
        EXPECT_EQ(status.GetCode(), 1);
        EXPECT_STRNE(status.GetErrorString(), "");
        EXPECT_FALSE(writer.Write(scene));
    }
    // An error left on the toolkit's stack by someone else does not fail the next export.
    PushErrorulv(kUlvErrReadingFile);
    ASSERT_TRUE(Export()) << status.GetErrorString();
    EXPECT_FALSE(IsErrorPendingulv());
    // Nothing but the written files is left in the folder: no temporary file.
    std::vector<std::string> names;
    Platform::FolderSearch search;
    ASSERT_TRUE(search.Open(mFolder.c_str()));
    do {
        if (std::string(search.GetName()) != "." && std::string(search.GetName()) != "..")
            names.push_back(search.GetName());
    } while (search.Next());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.ulv", "out.ulv"}));
}

// Writers and readers share the toolkit: after a write every file it had open is closed.
TEST_F(UlvWriterTest, AWriteClosesEveryToolkitFile)
{
    AddQuad("Box");
    ASSERT_TRUE(Export());
    Databaseulv* open = UlvTest::Load(Path("out.ulv"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(FindFileByNameulv(Path("out.ulv").c_str()), nullptr);
    ASSERT_TRUE(Export({}, "second.ulv"));
    EXPECT_EQ(FindFileByNameulv(Path("out.ulv").c_str()), nullptr);
    ReleaseDatabaseulv(&open);
}

// ---- Round trips --------------------------------------------------------------------------------------

TEST_F(UlvWriterTest, SharedMaterialsTexturedOrNotAndNamesAtTheirLimitsSurviveTwoRoundTrips)
{
    WriteBytes("oak.jpg", Bytes{1});
    WriteBytes("tile.jpg", Bytes{2});
    // Textures hang on their materials, as every reader leaves them.
    QelSurfaceMaterial* brass = Lambert("Brass", 0.8, 0.6, 0.2);
    QelSurfaceLambert* oak = Lambert("Oak", 0.5, 0.25, 0);
    oak->DiffuseColor.ConnectSourceObject(Texture("OakMap", Path("oak.jpg")));
    // Fifteen characters fit; two names that differ only in their sixteenth are cut apart.
    QelSurfaceLambert* fifteen = Lambert("Fifteen_Letters", 0, 0, 1);
    fifteen->DiffuseColor.ConnectSourceObject(Texture("TileMap", Path("tile.jpg")));
    QelSurfaceMaterial* sixteenA = Lambert("SixteenLettersA1", 1, 0, 0);
    QelSurfaceMaterial* sixteenB = Lambert("SixteenLettersA2", 0, 1, 0);
    struct Part {
        const char* node; // ten letters fit, longer names are cut
        std::vector<QelSurfaceMaterial*> materials; // the node's, by polygon of two quads
    };
    // A material shared by nodes stands at the same place among each node's materials, and one
    // of a node with textures is not shared with a node without: reading connects the textures to
    // a copy of each material per place on nodes with textures.
    const Part parts[] = {
        {"TenLetters", {brass}},          {"ElevenLettr", {oak, sixteenA}},    {"Chair", {oak}},
        {"Table", {fifteen, sixteenA}}, {"Stool", {fifteen, sixteenB}},
    };
    for (const Part& part : parts) {
        QelNode* node = nullptr;
        QelMesh* mesh = AddMesh(part.node, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}},
                                {{0, 1, 2, 3}, {1, 4, 5, 2}}, &node);
        for (QelSurfaceMaterial* material : part.materials) node->AddMaterial(material);
        mesh->InitMaterialIndices(3);
        for (int p = 0; p < 2; ++p)
            mesh->GetLayer(0)->GetMaterials()->GetIndexArray()->SetAt<int>(p, p % int(part.materials.size()));
        mesh->InitTextureUV(1);
        for (int i = 0; i < 6; ++i) mesh->AddTextureUV(QelVector2(i * 0.2, 1 - i * 0.1));
    }

    struct Counts {
        int meshNodes = 0;
        int triangles = 0;
        int points = 0;
        std::vector<std::string> nodes;
        std::vector<std::string> materials;
        std::vector<std::string> textures; // file names
        std::vector<std::string> textured; // materials with a diffuse texture
    };
    auto count = [](QelScene* read) {
        Counts counts;
        std::vector<QelNode*> stack{read->GetRootNode()};
        while (!stack.empty()) {
            QelNode* node = stack.back();
            stack.pop_back();
            for (int i = 0; i < node->GetChildCount(); ++i) stack.push_back(node->GetChild(i));
            QelMesh* mesh = node->GetMesh();
            if (!mesh) continue;
            ++counts.meshNodes;
            counts.nodes.push_back(node->GetName());
            counts.triangles += mesh->GetPolygonCount();
            counts.points += mesh->GetControlPointsCount();
        }
        for (int i = 0; i < read->GetMaterialCount(); ++i) {
            QelSurfaceMaterial* material = read->GetMaterial(i);
            counts.materials.push_back(material->GetName());
            if (material->FindProperty("DiffuseColor").GetSourceObject(QelTexture::ClassId, 0))
                counts.textured.push_back(material->GetName());
        }
        for (int i = 0; i < read->GetTextureCount(); ++i)
            if (auto* texture = QelCast<QelFileTexture>(read->GetTexture(i)))
                counts.textures.push_back(QelPathUtils::GetFileName(texture->GetFileName()).Buffer());
        for (auto* list : {&counts.nodes, &counts.materials, &counts.textures, &counts.textured})
            std::sort(list->begin(), list->end());
        return counts;
    };

    ASSERT_TRUE(Export()) << status.GetErrorString();
    const Counts first = count(ReadBack());
    EXPECT_EQ(first.meshNodes, 5);
    EXPECT_EQ(first.triangles, 20);
    EXPECT_EQ(first.nodes, (std::vector<std::string>{"Chair", "ElevenLett", "Stool", "Table", "TenLetters"}));
    // Five materials, each once, whatever meshes share it and whether it carries a texture.
    ASSERT_EQ(first.materials.size(), 5u);
    EXPECT_EQ(first.materials[0], "Brass");
    EXPECT_EQ(first.materials[1], "Fifteen_Letters");
    EXPECT_EQ(first.materials[2], "Oak");
    EXPECT_NE(first.materials[3], first.materials[4]);
    EXPECT_EQ(first.textures, (std::vector<std::string>{"oak.jpg", "tile.jpg"}));
    // A material without texture beside a textured one on a node does not take its texture.
    EXPECT_EQ(first.textured, (std::vector<std::string>{"Fifteen_Letters", "Oak"}));

    // What was read is written and read again alike. The first write of what was read gives every
    // corner a point of its own (the UVs read are by corner); from then on the points stay.
    int points = -1;
    for (int trip = 2; trip <= 3; ++trip) {
        SCOPED_TRACE(trip);
        scene = back;
        ASSERT_TRUE(Export()) << status.GetErrorString();
        const Counts again = count(ReadBack());
        EXPECT_EQ(again.meshNodes, first.meshNodes);
        EXPECT_EQ(again.triangles, first.triangles);
        EXPECT_EQ(again.nodes, first.nodes);
        EXPECT_EQ(again.materials, first.materials);
        EXPECT_EQ(again.textures, first.textures);
        EXPECT_EQ(again.textured, first.textured);
        if (points >= 0) EXPECT_EQ(again.points, points);
        points = again.points;
    }
}
