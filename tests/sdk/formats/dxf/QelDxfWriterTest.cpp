#include "QelDxfTestSupport.h"
#include "tests/sdk/core/QelFileTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/formats/dxf/QelDxfWriter.h"
#include "sdk/formats/obj/QelDeformationBaking.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelDocument.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines from the first one equal to start, count of them.
std::vector<std::string> LinesFrom(const std::string& text, const std::string& start, size_t count)
{
    const std::vector<std::string> lines = Lines(text);
    const auto at = std::find(lines.begin(), lines.end(), start);
    if (at == lines.end()) return {};
    return {at, at + std::min<ptrdiff_t>(ptrdiff_t(count), lines.end() - at)};
}

class DxfWriterTest : public DxfTest {
protected:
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
    QelNode* Quad(const char* name)
    {
        return MeshNode(name, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3}});
    }
    QelSurfaceLambert* Material(const char* name, double r, double g, double b)
    {
        QelSurfaceLambert* material = QelSurfaceLambert::CreateInContainer(scene, name);
        material->DiffuseColor.Set(QelDouble3(r, g, b));
        return material;
    }
    // Writes the scene; the text, or "<failed>".
    std::string Write(const std::string& name = "out.dxf", bool deformation = true)
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelDxfWriter::kDeformationOption, deformation);
        QelDxfWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        const bool ok = writer.CreateOutputFile(PathIn(name).c_str()) && writer.Write(scene);
        writer.CloseOutputFile();
        settings->Destroy();
        return ok ? QelGetFile(PathIn(name)) : "<failed>";
    }
    // Reads a written drawing into a new scene, by layer below the reference node.
    void ReadBack(const std::string& name = "out.dxf")
    {
        scene = QelScene::Create(manager, "Back");
        ASSERT_TRUE(ReadFile(PathIn(name), {0, true, true})) << Status();
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<QelVector4> GlobalPoints(QelNode* node)
    {
        std::vector<QelVector4> points;
        const QelAffineMatrix& global = node->EvaluateGlobalTransform();
        QelMesh* mesh = node->GetMesh();
        for (int i = 0; mesh && i < mesh->GetControlPointsCount(); ++i)
            points.push_back(global.TransformPoint(mesh->GetControlPoints()[i]));
        return points;
    }
    static void ExpectSamePoints(const std::vector<QelVector4>& a, const std::vector<QelVector4>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].x, b[i].x, 1e-5) << i;
            EXPECT_NEAR(a[i].y, b[i].y, 1e-5) << i;
            EXPECT_NEAR(a[i].z, b[i].z, 1e-5) << i;
        }
    }
};

} // namespace

TEST_F(DxfWriterTest, AnEmptySceneIsAHeaderEmptySectionsAndTheEnd)
{
    const std::string expected = "999\nQEL Drafnel (*.DXF) exporter\n"
                                 "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1008\n"
                                 "  9\n$UCSORG\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                 "  9\n$UCSXDIR\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
                                 "  9\n$TILEMODE\n 70\n   1\n"
                                 "  9\n$UCSYDIR\n 10\n0.0\n 20\n1.0\n 30\n0.0\n  0\nENDSEC\n"
                                 "  0\nSECTION\n  2\nTABLES\n  0\nENDSEC\n"
                                 "  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
                                 "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
    EXPECT_EQ(Write(), expected);
}

TEST_F(DxfWriterTest, MeshNodesBecomeLayersAndPolyfacePolylines)
{
    QelNode* quad = Quad("Plane");
    quad->AddMaterial(Material("Red", 1, 0, 0));
    quad->LclTranslation.Set(QelDouble3(10, 0, 0));
    // A node without attribute counts in the layer table's size only.
    Root()->AddChild(QelNode::CreateInContainer(scene, "Empty"));
    QelNode* hidden = MeshNode("Hidden", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    hidden->AddMaterial(Material("Grey", 0.3, 0.3, 0.3));
    hidden->SetVisibility(false);

    const std::string text = Write();
    EXPECT_EQ(LinesFrom(text, "LAYER", 4), (std::vector<std::string>{"LAYER", " 70", "   3", "  0"}));
    EXPECT_EQ(LinesFrom(text, "Plane", 8),
              (std::vector<std::string>{"Plane", " 70", "   0", " 62", "   1", "  6", "CONTINUOUS", "  0"}));
    // A hidden node is written, its layer colour negative.
    EXPECT_EQ(LinesFrom(text, "Hidden", 5), (std::vector<std::string>{"Hidden", " 70", "   0", " 62", "   -250"}));

    const std::vector<std::string> polyline = LinesFrom(text, "POLYLINE", 22);
    EXPECT_EQ(polyline, (std::vector<std::string>{"POLYLINE", "  8", "Plane", " 62", "   1", " 66", "   1", " 10",
                                                   "0.0", " 20", "0.0", " 30", "0.0", " 70", "   64", " 71", "   4",
                                                   " 72", "   2", "  0", "VERTEX", "  8"}));
    // Vertices in world coordinates.
    const std::vector<std::string> lines = Lines(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "11.000000"), lines.end());
    // The quad went out as two triangles, corners in reverse order, numbered from 1.
    const size_t faces = size_t(std::count(lines.begin(), lines.end(), "   128"));
    EXPECT_EQ(faces, 3u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SEQEND"), 2);
    EXPECT_EQ(lines.back(), "EOF");
}

TEST_F(DxfWriterTest, MeshesPerNodeComeBackWithTheirColourNumbers)
{
    QelNode* red = Quad("Solid");
    red->AddMaterial(Material("Red", 1, 0, 0));
    red->LclTranslation.Set(QelDouble3(1, 2, 3));
    red->LclRotation.Set(QelDouble3(0, 30, 0));
    // Two triangles of two materials, by polygon.
    QelNode* mixed = MeshNode("Mixed", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}}, {});
    mixed->AddMaterial(Material("M0", 1, 0, 0));
    mixed->AddMaterial(Material("M1", 0, 0, 1));
    QelMesh* mesh = mixed->GetMesh();
    mesh->InitMaterialIndices(3);
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int p = 0; p < 2; ++p) {
        mesh->BeginPolygon(p);
        for (int k : triangles[p]) mesh->AddPolygon(k);
        mesh->EndPolygon();
    }

    const std::vector<std::vector<int>> quad = Polygons(red->GetMesh());
    ASSERT_NE(Write(), "<failed>") << Status();
    // The writer wrote the quad as the triangles (2, 3, 0) and (2, 0, 1) of a copy: the scene
    // keeps its quad.
    EXPECT_EQ(Polygons(red->GetMesh()), quad);
    const std::vector<QelVector4> solidPoints = GlobalPoints(red);
    const std::vector<QelVector4> mixedPoints = GlobalPoints(mixed);
    auto reversed = [](std::vector<std::vector<int>> polygons) {
        for (auto& polygon : polygons) std::reverse(polygon.begin(), polygon.end());
        return polygons;
    };
    const auto solidPolygons = reversed({{2, 3, 0}, {2, 0, 1}});
    const auto mixedPolygons = reversed(Polygons(mixed->GetMesh()));

    ReadBack();
    ASSERT_NE(Find("Qel_Root"), nullptr);
    EXPECT_EQ(ChildNames(Find("Qel_Root")), (std::vector<std::string>{"Mixed", "Solid"}));
    ExpectSamePoints(GlobalPoints(Find("Solid")), solidPoints);
    ExpectSamePoints(GlobalPoints(Find("Mixed")), mixedPoints);
    // Read by layer, the faces come back in the drawing's order: the writer's reversed.
    EXPECT_EQ(Polygons(MeshOf("Solid")), solidPolygons);
    EXPECT_EQ(Polygons(MeshOf("Mixed")), mixedPolygons);

    QelNode* solid = Find("Solid");
    ASSERT_EQ(solid->GetMaterialCount(), 1);
    EXPECT_EQ(Diffuse(solid->GetMaterial(0)), (std::array<double, 3>{1, 0, 0}));
    QelNode* back = Find("Mixed");
    const std::vector<int> materials = MaterialIndices(back->GetMesh());
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(Diffuse(back->GetMaterial(materials[0])), (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(Diffuse(back->GetMaterial(materials[1])), (std::array<double, 3>{0, 0, 1}));
}

TEST_F(DxfWriterTest, DeformedMeshesAreWrittenAtTheirBakedPositions)
{
    QelNode* node = MeshNode("Body", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    QelMesh* mesh = node->GetMesh();
    QelBlendShape* blendShape = QelBlendShape::CreateInContainer(scene, "Shapes");
    mesh->AddDeformer(blendShape);
    QelBlendShapeChannel* channel = QelBlendShapeChannel::CreateInContainer(scene, "Channel");
    blendShape->AddBlendShapeChannel(channel);
    QelShape* target = QelShape::CreateInContainer(scene, "Target");
    target->InitControlPoints(3);
    for (int i = 0; i < 3; ++i) target->SetControlPointAt(mesh->GetControlPoints()[i] + QelVector4(0, 0, 2, 0), i);
    channel->AddTargetShape(target, 100);
    channel->DeformPercent.Set(50.0);
    QelNode* bone = QelNode::CreateInContainer(scene, "Bone");
    bone->LclTranslation.Set(QelDouble3(3, 0, 0));
    Root()->AddChild(bone);
    QelSkin* skin = QelSkin::CreateInContainer(scene, "Skin");
    mesh->AddDeformer(skin);
    QelCluster* cluster = QelCluster::CreateInContainer(scene, "Cluster");
    cluster->SetLink(bone);
    for (int i = 0; i < 3; ++i) cluster->AddIndexAndWeight(i, 1.0);
    skin->AddCluster(cluster);

    // Half-way to the target (z + 1), then carried by the bone (x + 3).
    const std::vector<QelVector4> baked = {{3, 0, 1, 1}, {4, 0, 1, 1}, {3, 1, 1, 1}};
    const std::vector<QelVector4> plain = GlobalPoints(node);
    for (bool deformation : {true, false}) {
        SCOPED_TRACE(deformation);
        ASSERT_NE(Write("out.dxf", deformation), "<failed>");
        // The scene's mesh keeps its own points: writing twice bakes once.
        ExpectSamePoints(GlobalPoints(node), plain);
        QelScene* original = scene;
        ReadBack();
        ExpectSamePoints(GlobalPoints(Find("Body")), deformation ? baked : plain);
        scene = original;
    }
}

TEST_F(DxfWriterTest, AFailedExportLeavesTheExistingFileAlone)
{
    Quad("Plane");
    Put("kept.dxf", "old drawing");
    QelExporter* exporter = QelExporter::Create(manager, "");
    ASSERT_TRUE(exporter->Initialize(PathIn("kept.dxf").c_str()));
    EXPECT_FALSE(exporter->Export(QelDocument::Create(manager, "document")));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "Document not supported");
    exporter->Destroy();
    EXPECT_EQ(QelGetFile(PathIn("kept.dxf")), "old drawing");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.dxf"});

    // A target that cannot be replaced: the drawing is refused before anything is written, as
    // every writer refuses it.
    std::filesystem::create_directory(PathIn("taken.dxf"));
    std::filesystem::create_directory(PathIn("taken.dxf/inside"));
    EXPECT_EQ(Write("taken.dxf"), "<failed>");
    EXPECT_EQ(Status(), "File not opened");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"kept.dxf", "taken.dxf"}));

    // A folder that cannot be made: the output is not opened.
    EXPECT_EQ(Write("kept.dxf/below.dxf"), "<failed>");
    EXPECT_EQ(Status(), "File not opened");
    EXPECT_EQ(QelGetFile(PathIn("kept.dxf")), "old drawing");
}

TEST_F(DxfWriterTest, TheExporterAndImporterGoThroughTheRegistrysDxfRows)
{
    Quad("Exported")->AddMaterial(Material("Green", 0, 1, 0));
    Put("round.dxf", "an older drawing");
    QelExporter* exporter = QelExporter::Create(manager, "");
    ASSERT_TRUE(exporter->Initialize(PathIn("round.dxf").c_str()));
    EXPECT_EQ(exporter->GetFileFormat(), manager->GetIOPluginRegistry()->FindWriterByExtension("dxf"));
    EXPECT_TRUE(exporter->Export(scene));
    EXPECT_TRUE(exporter->GetStatus().IsSuccess());
    exporter->Destroy();
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"round.dxf"});

    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(PathIn("round.dxf").c_str()));
    QelScene* back = QelScene::Create(manager, "Back");
    EXPECT_TRUE(importer->Import(back));
    importer->Destroy();
    QelNode* node = back->GetRootNode()->FindChild("Exported");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetMesh()->GetPolygonCount(), 2);
    EXPECT_EQ(Diffuse(node->GetMaterial(0)), (std::array<double, 3>{0, 1, 0}));
}

TEST_F(DxfWriterTest, BadDocumentsAndUnopenedFilesGiveTheirStatus)
{
    QelDxfWriter writer(manager, 0, &status);
    EXPECT_FALSE(writer.Write(scene));
    EXPECT_EQ(Status(), "File not opened");
    ASSERT_TRUE(writer.CreateOutputFile(PathIn("x.dxf").c_str()));
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_EQ(Status(), "Invalid document handle");
    EXPECT_FALSE(writer.Write(QelDocument::Create(manager, "document")));
    EXPECT_EQ(Status(), "Document not supported");
    writer.CloseOutputFile();
    // Nothing written, nothing left.
    EXPECT_TRUE(FolderEntries().empty());
}
