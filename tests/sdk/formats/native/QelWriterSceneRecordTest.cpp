// The scene writers give the caller's scene back as it was: names, node materials, channel
// textures, layers and the nodes' own meshes, and after a pivot bake the nodes' transforms, the
// curves and the points; a second write of the scene writes the same file.
#include "sdk/formats/collada/QelColladaWriter.h"
#include "tests/sdk/core/QelFileTestSupport.h"
#include "tests/sdk/formats/QelSceneWiringTestSupport.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/formats/dxf/QelDxfWriter.h"
#include "sdk/formats/motion/QelAcclaimPlugins.h"
#include "sdk/formats/motion/QelAoaFile.h"
#include "sdk/formats/motion/QelBvhWriter.h"
#include "sdk/formats/motion/QelC3dFile.h"
#include "sdk/formats/motion/QelHtrWriter.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/motion/QelTrcWriter.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelSkeleton.h"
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

// A skeleton with pivots, limits and a turning arm, a marker, and under the arm a mesh with a
// geometric transform and a pivot matrix: what a pivot bake rewrites.
void BuildRig(QelScene* scene)
{
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(scene, "Base");
    stack->AddMember(layer);
    scene->ActiveAnimStackName.Set(QelString("Take"));
    QelNode* nodes[3];
    const char* names[3] = {"Hips", "Arm", "Arm_End"};
    for (int i = 0; i < 3; ++i) {
        nodes[i] = QelNode::CreateInContainer(scene, names[i]);
        QelSkeleton* skeleton = QelSkeleton::CreateInContainer(scene, "");
        skeleton->SetSkeletonType(kQelSkeletonLimbNode);
        nodes[i]->SetNodeAttribute(skeleton);
        (i == 0 ? scene->GetRootNode() : nodes[i - 1])->AddChild(nodes[i]);
    }
    nodes[0]->SetObjectFlag8(true);
    nodes[1]->LclTranslation.Set(QelDouble3(0, 12, 0));
    nodes[2]->LclTranslation.Set(QelDouble3(0, 4, 0));
    nodes[1]->RotationPivot.Set(QelDouble3(0, 1, 0));
    nodes[1]->PreRotation.Set(QelDouble3(0, 0, 10));
    nodes[1]->RotationActive.Set(true);
    nodes[1]->RotationMax.Set(QelDouble3(0, 0, 30));
    nodes[1]->RotationMaxZ.Set(true);
    nodes[1]->ApplyPropertiesToPivots();
    for (int f = 0; f < 3; ++f) {
        QelTime time;
        time.SetSeconds(f / 30.0);
        QelAnimCurve* x = nodes[0]->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
        x->KeySetInterpolation(x->KeyAdd(time, QelAnimCurveKey(time, float(f))), 2);
        QelAnimCurve* z = nodes[1]->LclRotation.GetCurve(layer, "Lcl Rotation", "Z", true);
        z->KeySetInterpolation(z->KeyAdd(time, QelAnimCurveKey(time, float(10 * f + 5))), 2);
    }
    QelNode* dot = QelNode::CreateInContainer(scene, "Dot");
    QelMarker* marker = QelMarker::CreateInContainer(scene, "");
    marker->SetType(1);
    dot->SetNodeAttribute(marker);
    dot->LclTranslation.Set(QelDouble3(1, 2, 3));
    nodes[0]->AddChild(dot);
    QelNode* skin = QelNode::CreateInContainer(scene, "Skin");
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "Quad");
    const QelVector4 points[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    mesh->InitControlPoints(4);
    for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(points[i], i);
    mesh->BeginPolygon();
    for (int k = 0; k < 4; ++k) mesh->AddPolygon(k);
    mesh->EndPolygon();
    QelAffineMatrix pivot;
    pivot.SetTranslation(QelVector4(3, 0, 0, 1));
    mesh->SetPivot(pivot);
    skin->SetNodeAttribute(mesh);
    skin->GeometricTranslation.Set(QelDouble3(0, 0, 2));
    skin->ScalingPivot.Set(QelDouble3(0.5, 0, 0));
    skin->ApplyPropertiesToPivots();
    nodes[1]->AddChild(skin);
}

template <typename T> QelWriter* NewWriter(QelManager* manager, QelStatus* status)
{
    return QelNew<T>(manager, 0, status);
}

TEST_F(WriterSceneRecordTest, PivotBakesAndTheOtherWritersLeaveTheSceneAsItWas)
{
    using Make = std::function<QelWriter*(QelManager*, QelStatus*)>;
    struct Case {
        const char* label;
        const char* extension;
        Make make;
        Make before; // a writer whose file the case's writer needs first (null: none)
        // The native files carry the time of writing; NativeWriteTwice compares them without it.
        bool sameBytes = true;
    };
    auto collada = [](bool singleMatrix) {
        return [singleMatrix](QelManager* m, QelStatus* s) -> QelWriter* {
            QelColladaWriter* writer = QelNew<QelColladaWriter>(m, 0, s);
            QelIOSettings* settings = QelIOSettings::Create(m, "IOSRoot");
            settings->SetBoolProp(QelColladaWriter::kSingleMatrixOption, singleMatrix);
            writer->SetIOSettings(settings);
            return writer;
        };
    };
    const Case cases[] = {
        {"collada", ".dae", collada(false), nullptr},
        {"collada single matrix", ".dae", collada(true), nullptr},
        {"dxf", ".dxf", NewWriter<QelDxfWriter>, nullptr},
        {"bvh", ".bvh", NewWriter<QelBvhWriter>, nullptr},
        {"htr", ".htr", NewWriter<QelHtrWriter>, nullptr},
        {"trc", ".trc", NewWriter<QelTrcWriter>, nullptr},
        {"c3d", ".c3d", NewWriter<QelC3dWriter>, nullptr},
        {"aoa", ".aoa", [](QelManager* m, QelStatus* s) -> QelWriter* { return QelNew<QelAoaWriter>(m, 0, s, false); },
         nullptr},
        {"asf", ".asf", NewWriter<QelAsfWriter>, nullptr},
        {"amc", ".amc", NewWriter<QelAmcWriter>, NewWriter<QelAsfWriter>},
        {"native 7", ".qel",
         [](QelManager* m, QelStatus* s) -> QelWriter* { return QelNew<QelNativeWriter7>(m, nullptr, 1, 0, s); }, nullptr,
         false},
        {"native 6", ".qel",
         [](QelManager* m, QelStatus* s) -> QelWriter* { return QelNew<QelNativeWriter6>(m, nullptr, 1, 0, s); }, nullptr,
         false},
        {"native 5", ".qel",
         [](QelManager* m, QelStatus* s) -> QelWriter* {
             QelNativeWriter5* writer = QelNew<QelNativeWriter5>(m, nullptr, 0, s);
             writer->SetFileMode(1);
             return writer;
         },
         nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scene = QelScene::Create(manager, "Scene");
        BuildRig(scene);
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, false);
        // Writes the scene with a writer of the case; the file's bytes, or "<failed>".
        auto write = [&](const Make& make, const std::string& name) {
            QelWriter* writer = make(manager, &status);
            QelIOSettings* own = writer->GetIOSettings();
            if (!own) writer->SetIOSettings(settings);
            const std::string path = PathIn(name + c.extension);
            bool ok = writer->CreateOutputFile(path.c_str()) && writer->GetWriteOptions();
            if (ok && !own) {
                settings->SetIntProp(QelMotionOptions::kExportFrameCount, 3);
                settings->SetDoubleProp(QelMotionOptions::kExportFrameRate, 30.0);
                settings->SetMotionFrameRate(settings->GetExportMotionSettings(), 0, 30.0);
            }
            ok = ok && writer->Write(scene);
            ok = writer->CloseOutputFile() && ok;
            QelDelete(writer);
            if (own) own->Destroy();
            return ok ? QelGetFile(path) : std::string("<failed>");
        };
        const std::vector<std::string> before = QelSceneShape(scene);
        std::string files[2];
        for (int i = 0; i < 2; ++i) {
            if (c.before)
                ASSERT_NE(write(c.before, "skeleton" + std::to_string(i)), "<failed>") << status.GetErrorString();
            files[i] = write(c.make, "write" + std::to_string(i));
            ASSERT_NE(files[i], "<failed>") << status.GetErrorString();
            EXPECT_EQ(QelDumpChanges(before, QelSceneShape(scene)), std::vector<std::string>()) << "write " << i;
        }
        if (!c.sameBytes) {
            settings->Destroy();
            continue;
        }
        if (std::string(c.extension) == ".dae")
            for (std::string& file : files) file = QelUndatedCollada(file);
        const size_t differ =
            std::mismatch(files[0].begin(), files[0].end(), files[1].begin(), files[1].end()).first - files[0].begin();
        EXPECT_TRUE(files[0] == files[1]) << "sizes " << files[0].size() << " " << files[1].size() << " differ at "
                                          << differ << ": " << files[0].substr(differ > 40 ? differ - 40 : 0, 120);
        settings->Destroy();
    }
}

} // namespace
