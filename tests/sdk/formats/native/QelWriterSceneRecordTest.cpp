// The scene writers (OBJ, ULV, COLLADA) give the caller's scene back as it was: names, node
// materials, channel textures, layers and the nodes' own meshes, and a second write of the scene
// writes the same file.
#include "sdk/formats/collada/QelColladaWriter.h"
#include "tests/sdk/core/QelFileTestSupport.h"
#include "tests/sdk/formats/QelSceneWiringTestSupport.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"
#include "sdk/formats/obj/QelObjWriter.h"
#include "sdk/formats/ulv/QelUlvWriter.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

class WriterSceneRecordTest : public ::testing::Test {
public:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "Scene");
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelrecordtest.", folder));
    }
    void TearDown() override
    {
        manager->Destroy();
        ClearErrorsulv();
        if (!folder.empty()) Platform::RemoveFolderTree(folder.c_str());
    }

    std::string PathIn(const std::string& name) const { return folder + "/" + name; }

    // A node named name below the root holding a quad mesh (or the mesh given) with UVs per point
    // and one material element over its two polygons.
    QelMesh* QuadNode(const char* name, double x, QelMesh* mesh = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        node->LclTranslation.Set(QelDouble3(x, 0, 0));
        scene->GetRootNode()->AddChild(node);
        if (!mesh) {
            mesh = QelMesh::CreateInContainer(scene, "Quad");
            const QelVector4 points[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}};
            mesh->InitControlPoints(6);
            for (int i = 0; i < 6; ++i) mesh->SetControlPointAt(points[i], i);
            for (const std::vector<int>& polygon : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{1, 4, 5, 2}}) {
                mesh->BeginPolygon();
                for (int k : polygon) mesh->AddPolygon(k);
                mesh->EndPolygon();
            }
            mesh->InitMaterialIndices(3);
            for (int p = 0; p < 2; ++p) mesh->GetLayer(0)->GetMaterials()->GetIndexArray()->SetAt<int>(p, 0);
            mesh->InitTextureUV(1);
            for (int i = 0; i < 6; ++i) mesh->AddTextureUV(QelVector2(i * 0.2, 1 - i * 0.1));
        }
        node->SetNodeAttribute(mesh);
        return mesh;
    }
    QelSurfaceMaterial* Textured(const char* name, const std::vector<const char*>& images)
    {
        QelSurfacePhong* material = QelSurfacePhong::CreateInContainer(scene, name);
        material->DiffuseColor.Set(QelDouble3(0.5, 0.25, 0.125));
        for (const char* image : images) {
            std::ofstream(PathIn(image), std::ios::binary) << image;
            QelFileTexture* texture = QelFileTexture::CreateInContainer(scene, (std::string("t") + image).c_str());
            texture->SetFileName(PathIn(image).c_str());
            material->DiffuseColor.ConnectSourceObject(texture);
        }
        return material;
    }

    // One geometry under two nodes named alike, a third node of that name with a mesh of its own,
    // two textured materials, one of them shared by two meshes and holding two textures.
    void Build()
    {
        QelMesh* shared = QuadNode("dup", 1);
        QuadNode("dup", 2, shared);
        QuadNode("dup", 3);
        QelSurfaceMaterial* ma = Textured("ma", {"a.png", "c.png"});
        QelSurfaceMaterial* mb = Textured("mb", {"b.png"});
        QelNode* root = scene->GetRootNode();
        root->GetChild(0)->AddMaterial(ma);
        root->GetChild(1)->AddMaterial(mb);
        root->GetChild(2)->AddMaterial(ma);
    }

    std::vector<std::string> Wiring() const { return QelSceneWiring(scene); }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelStatus status;
    std::string folder;
};

TEST_F(WriterSceneRecordTest, EveryWriterLeavesTheSceneAsItWasAndWritesItAgainAlike)
{
    struct Case {
        const char* label;
        // Writes the scene as the file named; the files' text, or "<failed>".
        std::function<std::string(WriterSceneRecordTest&, const std::string&)> write;
    };
    auto collada = [](bool singleMatrix) {
        return [singleMatrix](WriterSceneRecordTest& t, const std::string& name) {
            QelIOSettings* settings = QelIOSettings::Create(t.manager, "IOSRoot");
            settings->SetBoolProp(QelColladaWriter::kSingleMatrixOption, singleMatrix);
            settings->SetBoolProp(QelColladaWriter::kTriangulateOption, true);
            bool ok = false;
            {
                QelColladaWriter writer(t.manager, 0, &t.status);
                writer.SetIOSettings(settings);
                ok = writer.CreateOutputFile(t.PathIn(name + ".dae").c_str()) && writer.Write(t.scene);
            }
            settings->Destroy();
            return ok ? QelUndatedCollada(QelGetFile(t.PathIn(name + ".dae"))) : std::string("<failed>");
        };
    };
    const Case cases[] = {
        {"obj",
         [](WriterSceneRecordTest& t, const std::string& name) {
             QelIOSettings* settings = QelIOSettings::Create(t.manager, "IOSRoot");
             bool ok = false;
             {
                 QelObjWriter writer(t.manager, 0, &t.status);
                 writer.SetIOSettings(settings);
                 ok = writer.CreateOutputFile(t.PathIn(name + "/out.obj").c_str()) && writer.Write(t.scene) &&
                      writer.CloseOutputFile();
             }
             settings->Destroy();
             return ok ? QelGetFile(t.PathIn(name + "/out.obj")) + QelGetFile(t.PathIn(name + "/out.mtl")) : std::string("<failed>");
         }},
        {"ulv",
         [](WriterSceneRecordTest& t, const std::string& name) {
             QelIOSettings* settings = QelIOSettings::Create(t.manager, "IOSRoot");
             QelUlvWriter::AddExportOptions(settings);
             bool ok = false;
             {
                 QelUlvWriter writer(t.manager, 0, &t.status);
                 writer.SetIOSettings(settings);
                 ok = writer.CreateOutputFile(t.PathIn(name + ".ulv").c_str()) && writer.Write(t.scene);
             }
             settings->Destroy();
             return ok ? QelGetFile(t.PathIn(name + ".ulv")) : std::string("<failed>");
         }},
        {"collada", collada(false)},
        {"collada single matrix", collada(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scene = QelScene::Create(manager, "Scene");
        Build();
        // The caller holds on to its meshes across the write.
        QelMesh* shared = scene->GetRootNode()->GetChild(0)->GetMesh();
        QelMesh* own = scene->GetRootNode()->GetChild(2)->GetMesh();
        ASSERT_NE(shared, nullptr);
        const std::vector<std::string> before = Wiring();
        const std::string first = c.write(*this, "first");
        ASSERT_NE(first, "<failed>") << status.GetErrorString();
        EXPECT_EQ(shared->GetPolygonCount(), 2);
        EXPECT_EQ(own->GetPolygonCount(), 2);
        EXPECT_EQ(scene->GetRootNode()->GetChild(1)->GetNodeAttribute(), shared);
        EXPECT_EQ(Wiring(), before);
        const std::string second = c.write(*this, "second");
        ASSERT_NE(second, "<failed>") << status.GetErrorString();
        EXPECT_EQ(Wiring(), before);
        // The first difference, if any, and the lengths (the ULV file is binary).
        const size_t differ = std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
        EXPECT_TRUE(second == first) << "sizes " << first.size() << " " << second.size() << " differ at " << differ
                                     << ": " << first.substr(differ > 40 ? differ - 40 : 0, 120);
    }
}

} // namespace
