#include "QelObjTestSupport.h"
#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/formats/obj/QelObjWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

class ObjWriterTest : public ObjTest {
protected:
    // A node with a mesh of the given points and polygons, below the root.
    QelNode* MeshNode(const char* name, const std::vector<QelVector4>& points, const std::vector<std::vector<int>>& polygons)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
        mesh->InitControlPoints(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i) mesh->SetControlPointAt(points[i], int(i));
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int k : polygon) mesh->AddPolygon(k);
            mesh->EndPolygon();
        }
        node->SetNodeAttribute(mesh);
        Root()->AddChild(node);
        return node;
    }
    QelNode* Triangle(const char* name, double x = 0)
    {
        return MeshNode(name, {{x, 0, 0, 1}, {x + 1, 0, 0, 1}, {x, 1, 0, 1}}, {{0, 1, 2}});
    }
    QelNode* Quad(const char* name)
    {
        return MeshNode(name, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3}});
    }
    static void ByControlPointNormals(QelMesh* mesh, QelVector4 normal)
    {
        mesh->InitNormals(mesh->GetControlPointsCount());
        QelLayerElementArray* direct = mesh->GetLayer(0)->GetNormals()->GetDirectArray();
        for (int i = 0; i < direct->GetCount(); ++i) direct->SetAt<QelVector4>(i, normal);
    }
    QelSurfacePhong* Material(const char* name, double r, double g, double b)
    {
        QelSurfacePhong* material = QelSurfacePhong::CreateInContainer(scene, name);
        material->DiffuseColor.Set(QelDouble3(r, g, b));
        return material;
    }
    QelFileTexture* Texture(const char* name, const std::string& file)
    {
        QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, name);
        texture->SetFileName(file.c_str());
        return texture;
    }

    // Writes the scene; the OBJ text, or "<failed>".
    std::string Write(const std::string& name = "out.obj", bool deformation = true)
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelObjWriter::kDeformationOption, deformation);
        QelObjWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        const bool ok = writer.CreateOutputFile(PathIn(name).c_str()) && writer.Write(scene) && writer.CloseOutputFile();
        settings->Destroy();
        return ok ? QelGetFile(PathIn(name)) : "<failed>";
    }
    // Reads a written file into a new scene of its own, which becomes the test's scene.
    void ReadBack(const std::string& name = "out.obj")
    {
        scene = QelScene::Create(manager, "Back");
        ASSERT_TRUE(ReadFile(PathIn(name)));
    }
};

TEST_F(ObjWriterTest, APlainMeshIsAGroupOfPointsAndTriangles)
{
    Quad("Plane");
    const std::string text = Write();
    EXPECT_EQ(text.rfind("# \n# Drevantis OBJ file\n# Created with Sorvane QEL\n# \ng Plane\n", 0), 0u) << text;
    EXPECT_EQ(LinesStartingWith(text, "v "),
              (std::vector<std::string>{"v 0.000000 0.000000 0.000000", "v 1.000000 0.000000 0.000000",
                                        "v 1.000000 1.000000 0.000000", "v 0.000000 1.000000 0.000000"}));
    // Geometry is triangulated whatever the option says.
    EXPECT_EQ(LinesStartingWith(text, "f ").size(), 2u);
    EXPECT_TRUE(LinesStartingWith(text, "mtllib").empty());
    EXPECT_TRUE(LinesStartingWith(text, "usemtl").empty());
    EXPECT_EQ(QelGetFile(PathIn("out.mtl")), "<missing>");
}

TEST_F(ObjWriterTest, NumbersCountOverTheWholeFile)
{
    Quad("First");
    QelNode* second = Triangle("Second");
    ByControlPointNormals(second->GetMesh(), QelVector4(0, 0, 1, 0));
    const std::string text = Write();
    const auto faces = LinesStartingWith(text, "f ");
    ASSERT_EQ(faces.size(), 3u);
    // The second mesh's vertices start at 5; its normals at 1, the first mesh having none.
    EXPECT_EQ(faces[2], "f 5//1 6//2 7//3");
    EXPECT_EQ(LinesStartingWith(text, "vn ").size(), 3u);
}

TEST_F(ObjWriterTest, PointsAndNormalsAreWrittenInWorldCoordinates)
{
    QelNode* node = Triangle("Moved");
    node->LclTranslation.Set(QelDouble3(10, 0, 0));
    node->LclScaling.Set(QelDouble3(2, 1, 1));
    ByControlPointNormals(node->GetMesh(), QelVector4(1, 1, 0, 0));
    const std::string text = Write();
    EXPECT_EQ(LinesStartingWith(text, "v ")[1], "v 12.000000 0.000000 0.000000");
    // The normal matrix is the inverse transpose: (1, 1) scaled by (1/2, 1), then normalised.
    const double length = std::sqrt(0.25 + 1);
    char expected[80];
    std::snprintf(expected, sizeof expected, "vn %.6f %.6f 0.000000", 0.5 / length, 1 / length);
    EXPECT_EQ(LinesStartingWith(text, "vn ")[0], expected);
}

TEST_F(ObjWriterTest, MaterialsGoToTheLibraryOncePerMaterialAndTexture)
{
    QelSurfacePhong* red = Material("Red  Paint", 1, 0, 0);
    red->TransparencyFactor.Set(0.25);
    red->TransparentColor.Set(QelDouble3(1, 1, 1));
    QelNode* a = Triangle("A");
    a->AddMaterial(red);
    QelNode* b = Triangle("B", 5);
    (void)b;
    const std::string text = Write();
    EXPECT_EQ(LinesStartingWith(text, "mtllib"), std::vector<std::string>{"mtllib out.mtl"});
    // Names follow the OBJ naming rules (no blanks); a mesh without material uses the default one,
    // "default1".
    EXPECT_EQ(LinesStartingWith(text, "usemtl"), (std::vector<std::string>{"usemtl Red__Paint", "usemtl default1"}));
    const std::string library = QelGetFile(PathIn("out.mtl"));
    EXPECT_EQ(library.rfind("# \n# Drevantis material file\n# Created with Sorvane QEL\n# \n", 0), 0u);
    EXPECT_NE(library.find("\nnewmtl Red__Paint\nKa 0.200000 0.200000 0.200000\nKd 1.000000 0.000000 0.000000\n"),
              std::string::npos)
        << library;
    EXPECT_NE(library.find("illum 2\nNs 20.000000\nTr 0.250000\n"), std::string::npos) << library;
    EXPECT_NE(library.find("\nnewmtl default1\nillum 2\n"), std::string::npos) << library;
}

TEST_F(ObjWriterTest, OneMaterialWithTwoTexturesMakesTwoEntriesAndImagesAreCopiedOnce)
{
    CollectNotes();
    Put("images/wood.png", "wood bytes");
    Put("images/stone.png", "stone bytes");
    Put("out/stone.png", "already there");
    QelSurfacePhong* shared = Material("Shared", 0.5, 0.5, 0.5);
    QelNode* a = Triangle("A");
    QelNode* b = Triangle("B", 5);
    QelNode* c = Triangle("C", 9);
    for (QelNode* node : {a, b, c}) node->AddMaterial(shared);
    a->GetMesh()->AddTexture(Texture("Wood", PathIn("images/wood.png")), 0, 14);
    b->GetMesh()->AddTexture(Texture("Stone", PathIn("images/stone.png")), 0, 14);
    c->GetMesh()->AddTexture(Texture("Gone", PathIn("images/gone.png")), 0, 14);
    for (QelNode* node : {a, b, c}) {
        node->GetMesh()->InitMaterialIndices(5);
        QelLayerElementTexture* textures = node->GetMesh()->GetLayer(0)->GetTextures(14);
        textures->SetMappingMode(QelMappingMode::AllSame);
        textures->SetReferenceMode(QelReferenceMode::IndexToDirect);
        textures->GetIndexArray()->Add<int>(0);
    }
    const std::string text = Write("out/Scene.OBJ");
    EXPECT_EQ(LinesStartingWith(text, "mtllib"), std::vector<std::string>{"mtllib scene.mtl"});
    EXPECT_EQ(LinesStartingWith(text, "usemtl"),
              (std::vector<std::string>{"usemtl Shared", "usemtl Shared1", "usemtl Shared2"}));
    const std::string library = QelGetFile(PathIn("out/scene.mtl"));
    EXPECT_NE(library.find("newmtl Shared\nmap_Kd wood.png\n"), std::string::npos) << library;
    EXPECT_NE(library.find("newmtl Shared1\nmap_Kd stone.png\n"), std::string::npos) << library;
    EXPECT_EQ(QelGetFile(PathIn("out/wood.png")), "wood bytes");
    EXPECT_EQ(QelGetFile(PathIn("out/stone.png")), "already there");
    EXPECT_EQ(Notes(), std::vector<std::string>{"Unable to locate texture file \"" + PathIn("images/gone.png") + "\".\n"});
}

TEST_F(ObjWriterTest, ImageCopiesStayInTheOutputFolder)
{
    CollectNotes();
    QelNode* node = Triangle("A");
    node->AddMaterial(Material("M", 1, 1, 1));
    // A texture whose file name climbs out of its folder: nothing is written outside the output.
    node->GetMesh()->AddTexture(Texture("T", PathIn("images/..")), 0, 14);
    QelLayerElementTexture* textures = node->GetMesh()->GetLayer(0)->GetTextures(14);
    textures->SetMappingMode(QelMappingMode::AllSame);
    textures->SetReferenceMode(QelReferenceMode::IndexToDirect);
    textures->GetIndexArray()->Add<int>(0);
    Write("out/scene.obj");
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].rfind("Error writing texture file \"", 0), 0u) << Notes()[0];
}

TEST_F(ObjWriterTest, TheExporterWritesThroughTheRegistrysObjRow)
{
    Triangle("Exported");
    QelExporter* exporter = QelExporter::Create(manager, "");
    ASSERT_NE(exporter, nullptr);
    ASSERT_TRUE(exporter->Initialize(PathIn("exported/scene.obj").c_str()));
    EXPECT_EQ(exporter->GetFileFormat(), manager->GetIOPluginRegistry()->FindWriterByExtension("obj"));
    // The exporter's settings reach the writer.
    exporter->GetIOSettings()->SetBoolProp(QelObjWriter::kDeformationOption, false);
    EXPECT_TRUE(exporter->Export(scene));
    EXPECT_TRUE(exporter->GetStatus().IsSuccess());
    exporter->Destroy();
    const std::string text = QelGetFile(PathIn("exported/scene.obj"));
    EXPECT_EQ(LinesStartingWith(text, "g "), std::vector<std::string>{"g Exported"});
    EXPECT_EQ(LinesStartingWith(text, "f "), std::vector<std::string>{"f 1 2 3"});

    // A document that is no scene fails with the writer's text.
    exporter = QelExporter::Create(manager, "");
    ASSERT_TRUE(exporter->Initialize(PathIn("exported/other.obj").c_str()));
    EXPECT_FALSE(exporter->Export(QelDocument::Create(manager, "document")));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "Document not supported");
    exporter->Destroy();
}

TEST_F(ObjWriterTest, BadDocumentsAndUnopenedFilesGiveTheirStatus)
{
    QelObjWriter writer(manager, 0, &status);
    EXPECT_FALSE(writer.Write(scene));
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
    ASSERT_TRUE(writer.CreateOutputFile(PathIn("deep/folders/made.obj").c_str()));
    EXPECT_TRUE(writer.IsOutputFileOpen());
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
    EXPECT_FALSE(writer.Write(QelDocument::Create(manager, "document")));
    EXPECT_STREQ(status.GetErrorString(), "Document not supported");
    EXPECT_TRUE(writer.CloseOutputFile());
    EXPECT_FALSE(writer.IsOutputFileOpen());
    EXPECT_FALSE(writer.CreateOutputStream(nullptr, nullptr));
    EXPECT_FALSE(writer.CreateOutputFile(folder.c_str()));
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
}

// ---- Round trips -------------------------------------------------------------------------------

TEST_F(ObjWriterTest, WrittenFilesReadBackWithTheirGeometryAndMaterials)
{
    Put("images/wood.png", "wood bytes");
    Put("in.mtl", "newmtl wood\nKd 0.8 0.6 0.4\nKs 0.5 0.5 0.5\nNs 40\nd 0.75\nmap_Kd images/wood.png\n"
                  "newmtl plain\nillum 1\nKd 0.2 0.3 0.4\n");
    ASSERT_TRUE(Read("mtllib in.mtl\n"
                     "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 4 0 0\n"
                     "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0.5\n"
                     "vn 0 0 1\nvn 0 0.6 0.8\n"
                     "g board\nusemtl wood\nf 1/1/1 2/2/1 3/3/2 4/4/2\n"
                     "g tip\nusemtl plain\nf 2/1/1 5/5/1 3/2/1\n",
                     "in.obj"));
    ASSERT_NE(Write().find("mtllib out.mtl"), std::string::npos);
    EXPECT_EQ(QelGetFile(PathIn("wood.png")), "wood bytes");
    ReadBack();

    QelMesh* board = MeshOf("board");
    ASSERT_NE(board, nullptr);
    // The quad came back as two triangles over the same four points.
    EXPECT_EQ(board->GetPolygonCount(), 2);
    EXPECT_EQ(Xs(board), (std::vector<double>{0, 2, 2, 0}));
    std::vector<double> us;
    for (int p = 0; p < board->GetPolygonCount(); ++p)
        for (int v = 0; v < 3; ++v) {
            QelLayerElementUV* uvs = board->GetLayer(0)->GetUVs(14);
            int entry = -1;
            ASSERT_TRUE(board->ResolveElementIndex(uvs, p, v, entry));
            const QelVector2 uv = uvs->GetDirectArray()->GetAt<QelVector2>(entry);
            const int k = board->GetPolygonVertex(p, v);
            EXPECT_EQ(uv.x, k == 1 || k == 2 ? 1.0 : 0.0);
            EXPECT_EQ(uv.y, k >= 2 ? 1.0 : 0.0);
            QelVector4 normal;
            ASSERT_TRUE(board->GetPolygonVertexNormal(p, v, normal));
            EXPECT_NEAR(normal.y, k >= 2 ? 0.6 : 0.0, 1e-6);
        }

    QelNode* boardNode = Find("board");
    ASSERT_EQ(boardNode->GetMaterialCount(), 1);
    auto* wood = QelCast<QelSurfacePhong>(boardNode->GetMaterial(0));
    ASSERT_NE(wood, nullptr);
    EXPECT_STREQ(wood->GetName(), "wood");
    EXPECT_NEAR(wood->DiffuseColor.Get<QelDouble3>().data[1], 0.6, 1e-6);
    EXPECT_NEAR(wood->ShininessExponent.Get<double>(), 40, 1e-6);
    EXPECT_NEAR(wood->TransparencyFactor.Get<double>(), 0.25, 1e-6);
    auto* texture = QelCast<QelFileTexture>(wood->FindProperty("DiffuseColor").GetSourceObject(QelTexture::ClassId, 0));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetFileName()), PathIn("wood.png"));
    auto* plain = QelCast<QelSurfaceLambert>(Find("tip")->GetMaterial(0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(QelCast<QelSurfacePhong>(plain), nullptr);
    EXPECT_NEAR(plain->TransparencyFactor.Get<double>(), 0.0, 1e-6);
}

TEST_F(ObjWriterTest, MaterialsAndTexturesChangingPerPolygonSwitchBeforeTheirFaces)
{
    Put("images/wood.png", "wood bytes");
    Put("in.mtl", "newmtl wood\nmap_Kd images/wood.png\nnewmtl plain\nKd 0.2 0.3 0.4\n");
    ASSERT_TRUE(Read("mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                     "g mixed\nusemtl wood\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\nusemtl plain\nf 4/4 3/3 2/2\n"
                     "usemtl wood\nf 2/2 3/3 4/4\n",
                     "in.obj"));
    const std::string text = Write();
    // One "vt" per corner, as the textures change per polygon.
    EXPECT_EQ(LinesStartingWith(text, "vt ").size(), 12u);
    std::vector<std::string> sequence;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("usemtl", 0) == 0)
            sequence.push_back(line);
        else if (line.rfind("f ", 0) == 0)
            sequence.push_back(line.substr(0, line.find(' ', 2))); // the face's first corner
    EXPECT_EQ(sequence, (std::vector<std::string>{"usemtl wood", "f 1/1", "f 1/4", "usemtl plain", "f 4/7", "usemtl wood",
                                                  "f 2/10"}));
    const std::string library = QelGetFile(PathIn("out.mtl"));
    EXPECT_NE(library.find("newmtl wood\nmap_Kd wood.png\n"), std::string::npos) << library;
    EXPECT_NE(library.find("newmtl plain\nKa"), std::string::npos) << library;

    ReadBack();
    QelNode* node = Find("mixed");
    ASSERT_NE(node, nullptr);
    QelLayerElementMaterial* element = node->GetMesh()->GetLayer(0)->GetMaterials();
    std::vector<std::string> names;
    for (int index : Items<int>(element->GetIndexArray())) names.push_back(node->GetMaterial(index)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"wood", "wood", "plain", "wood"}));
}

TEST_F(ObjWriterTest, SwappedTexturesWriteTheirCoordinatesSwapped)
{
    QelNode* node = Triangle("Swapped");
    QelMesh* mesh = node->GetMesh();
    mesh->InitTextureUV(1, 14);
    for (int i = 0; i < 3; ++i) mesh->GetLayer(0)->GetUVs(14)->GetDirectArray()->Add<QelVector2>(QelVector2(0.25 * i, 0.5));
    node->AddMaterial(Material("M", 1, 1, 1));
    QelFileTexture* texture = Texture("T", PathIn("t.png"));
    texture->SetSwapUV(true);
    mesh->AddTexture(texture, 0, 14);
    QelLayerElementTexture* textures = mesh->GetLayer(0)->GetTextures(14);
    textures->SetMappingMode(QelMappingMode::AllSame);
    textures->SetReferenceMode(QelReferenceMode::IndexToDirect);
    textures->GetIndexArray()->Add<int>(0);
    const std::string text = Write();
    EXPECT_EQ(LinesStartingWith(text, "vt "), (std::vector<std::string>{"vt 0.500000 0.000000", "vt 0.500000 0.250000",
                                                                        "vt 0.500000 0.500000"}));
    EXPECT_EQ(LinesStartingWith(text, "f "), std::vector<std::string>{"f 1/1 2/2 3/3"});
}

TEST_F(ObjWriterTest, SkinnedMeshesAreWrittenAtTheirBakedPositions)
{
    QelNode* node = Triangle("Skinned");
    ByControlPointNormals(node->GetMesh(), QelVector4(0, 0, 1, 0));
    QelNode* bone = QelNode::CreateInContainer(scene, "Bone");
    Root()->AddChild(bone);
    // The bone turned a quarter about x since binding: the normal follows it.
    bone->LclRotation.Set(QelDouble3(90, 0, 0));
    QelSkin* skin = QelSkin::CreateInContainer(scene, "Skin");
    node->GetMesh()->AddDeformer(skin);
    QelCluster* cluster = QelCluster::CreateInContainer(scene, "Cluster");
    cluster->SetLink(bone);
    cluster->SetMode(kQelClusterNormalize);
    for (int i = 0; i < 3; ++i) cluster->AddIndexAndWeight(i, 1.0);
    skin->AddCluster(cluster);

    const std::string still = Write("still.obj", false);
    EXPECT_EQ(LinesStartingWith(still, "v ")[2], "v 0.000000 1.000000 0.000000");
    const std::string baked = Write("baked.obj", true);
    EXPECT_EQ(LinesStartingWith(baked, "v ")[2], "v 0.000000 0.000000 1.000000");
    EXPECT_EQ(LinesStartingWith(baked, "vn ")[0], "vn 0.000000 -1.000000 0.000000");
    // The mesh keeps its own points and normals: a second write bakes them alike.
    EXPECT_EQ(node->GetMesh()->GetControlPoints()[2], QelVector4(0, 1, 0, 0));
    EXPECT_EQ(Write("again.obj", true), baked);

    ReadBack("baked.obj");
    QelMesh* back = MeshOf("Skinned");
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->GetControlPoints()[2].z, 1.0, 1e-6);
}

} // namespace

TEST_F(ObjWriterTest, OnlyRegularImagesAreCopied)
{
    // Images named as a FIFO or a device (directly or through a link) are reported like missing
    // ones, at once, and nothing is copied for them; a regular image still is.
    CollectNotes();
    Put("images/wood.png", "wood bytes");
    ASSERT_EQ(mkfifo(PathIn("images/pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", PathIn("images/zero.png").c_str()), 0);
    const std::vector<std::string> sources = {PathIn("images/pipe.png"), PathIn("images/zero.png"), "/dev/urandom",
                                              PathIn("images/wood.png")};
    double x = 0;
    for (const std::string& source : sources) {
        QelNode* node = Triangle(("N" + std::to_string(int(x))).c_str(), x);
        x += 2;
        node->AddMaterial(Material("M", 1, 1, 1));
        node->GetMesh()->AddTexture(Texture("T", source), 0, 14);
        QelLayerElementTexture* textures = node->GetMesh()->GetLayer(0)->GetTextures(14);
        textures->SetMappingMode(QelMappingMode::AllSame);
        textures->SetReferenceMode(QelReferenceMode::IndexToDirect);
        textures->GetIndexArray()->Add<int>(0);
    }
    ASSERT_NE(Write("out/scene.obj"), "<failed>");
    std::vector<std::string> expected;
    for (size_t i = 0; i + 1 < sources.size(); ++i)
        expected.push_back("Unable to locate texture file \"" + sources[i] + "\".\n");
    EXPECT_EQ(Notes(), expected);
    for (const char* name : {"pipe.png", "zero.png", "urandom"}) EXPECT_FALSE(Platform::PathExists(PathIn(std::string("out/") + name).c_str()));
    EXPECT_EQ(QelGetFile(PathIn("out/wood.png")), "wood bytes");
}

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    Platform::FolderSearch search;
    for (bool more = search.Open(folder.c_str()); more; more = search.Next())
        if (std::string(search.GetName()) != "." && std::string(search.GetName()) != "..") names.push_back(search.GetName());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ObjWriterTest, AWriteThatFallsShortLeavesTheOldFilesAndFails)
{
    // A file-size limit makes every write past 2 KB fall short, as a full disk does: the write
    // fails, the old OBJ and MTL files keep their bytes and no temporary file stays behind.
    Put("out/scene.obj", "old obj");
    Put("out/scene.mtl", "old mtl");
    QelNode* node = Triangle("A");
    node->AddMaterial(Material("M", 1, 1, 1));
    std::vector<QelVector4> many;
    for (int i = 0; i < 400; ++i) many.push_back({double(i), 0, 0, 1});
    MeshNode("Big", many, {{0, 1, 2}});

    struct rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string text = Write("out/scene.obj");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(text, "<failed>");
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    EXPECT_EQ(QelGetFile(PathIn("out/scene.obj")), "old obj");
    EXPECT_EQ(QelGetFile(PathIn("out/scene.mtl")), "old mtl");
    EXPECT_EQ(FolderNames(PathIn("out")), (std::vector<std::string>{"scene.mtl", "scene.obj"}));

    // Without the limit the same write replaces both, keeping the old files' permissions.
    ASSERT_TRUE(Platform::SetFileMode(PathIn("out/scene.obj").c_str(), 0640));
    const std::string written = Write("out/scene.obj");
    EXPECT_EQ(written.rfind("# \n# Drevantis OBJ file\n", 0), 0u);
    EXPECT_EQ(QelGetFile(PathIn("out/scene.mtl")).find("newmtl M\n") != std::string::npos, true);
    Platform::FileStatus mode;
    ASSERT_TRUE(Platform::GetFileStatus(PathIn("out/scene.obj").c_str(), mode));
    EXPECT_EQ(mode.mode, 0640u);
    EXPECT_EQ(FolderNames(PathIn("out")), (std::vector<std::string>{"scene.mtl", "scene.obj"}));
}

TEST_F(ObjWriterTest, ReadOnlyTargetsAndFoldersAreNotWritten)
{
    Triangle("A");
    // A read-only file is not replaced.
    Put("out/locked.obj", "keep");
    ASSERT_TRUE(Platform::SetFileMode(PathIn("out/locked.obj").c_str(), 0444));
    EXPECT_EQ(Write("out/locked.obj"), "<failed>");
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    EXPECT_EQ(QelGetFile(PathIn("out/locked.obj")), "keep");
    // A folder that takes no new file makes the export fail (root may write anywhere).
    ASSERT_TRUE(Platform::CreateFolder(PathIn("sealed").c_str()));
    Put("sealed/scene.obj", "old");
    ASSERT_TRUE(Platform::SetFileMode(PathIn("sealed").c_str(), 0555));
    if (geteuid() != 0) {
        EXPECT_EQ(Write("sealed/scene.obj"), "<failed>");
        EXPECT_EQ(QelGetFile(PathIn("sealed/scene.obj")), "old");
    }
    ASSERT_TRUE(Platform::SetFileMode(PathIn("sealed").c_str(), 0755));
}
