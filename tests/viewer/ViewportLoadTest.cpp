// Scene loading and preparation: the load sequence, its failures, the hidden-node walk and the
// conversions every scene goes through before it is drawn.
#include "tests/viewer/ViewportTestSupport.h"

#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelPath.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelDisplayLayer.h"
#include "sdk/scene/QelSystemUnit.h"
#include "tests/sdk/core/QelFileTestSupport.h"
#include "tests/sdk/io/QelZipTestSupport.h"
#include "viewer/render/Renderer.h"
#include "viewer/render/TextureCache.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace ViewerTest;
using namespace Tessarin;

class ViewportLoadTest : public ViewportFixture {
protected:
    void ExpectBox(const QelVector4& lower, const QelVector4& upper)
    {
        const QelArray<QelVector4>& corners = viewport->GetBoundingBoxCorners();
        ASSERT_EQ(corners.GetCount(), 8);
        EXPECT_DOUBLE_EQ(corners[0].x, lower.x);
        EXPECT_DOUBLE_EQ(corners[0].y, lower.y);
        EXPECT_DOUBLE_EQ(corners[0].z, lower.z);
        EXPECT_DOUBLE_EQ(corners[4].x, upper.x);
        EXPECT_DOUBLE_EQ(corners[4].y, upper.y);
        EXPECT_DOUBLE_EQ(corners[4].z, upper.z);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i].w, 1.0);
    }
    bool Listed(const QelNode* node) const { return viewport->GetNodes().Find(const_cast<QelNode*>(node)) >= 0; }
};

TEST_F(ViewportLoadTest, NoPathShowsTheEmptySceneInAMinimumBox)
{
    Open();
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_TRUE(viewport->Load(path));
        EXPECT_TRUE(viewport->IsReady());
        EXPECT_STREQ(viewport->GetSceneName().Buffer(), "Empty Scene");
        EXPECT_EQ(viewport->GetCameraCount(), 4);
        EXPECT_NE(viewport->GetCameraManipulator(), nullptr);
        EXPECT_EQ(viewport->GetNodes().GetCount(), 0);
        ExpectBox(QelVector4(-1001, -1, -1001, 1), QelVector4(1001, 1, 1001, 1));
        EXPECT_TRUE(viewport->GetLoadError().IsEmpty());
    }
    // One scene at a time: the previous one goes with everything in it.
    const int documents = viewport->GetManager()->GetDocumentCount();
    EXPECT_TRUE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }));
    EXPECT_TRUE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }));
    EXPECT_EQ(viewport->GetManager()->GetDocumentCount(), documents);
}

TEST_F(ViewportLoadTest, QuotesAnywhereInThePathAreDropped)
{
    Open();
    ASSERT_TRUE(viewport->Load("\"/tmp/some folder/te\"st.scn\""));
    EXPECT_EQ(SceneSource::Get().openedPath, "/tmp/some folder/test.scn");
    EXPECT_STREQ(viewport->GetSceneName().Buffer(), "test.scn");
    QelString text("\"a\"b\"\"");
    RemoveQuotes(text);
    EXPECT_STREQ(text.Buffer(), "ab");
}

TEST_F(ViewportLoadTest, AFileThatCannotBeOpenedLeavesWhatIsShown)
{
    Open();
    // Nothing shown yet: the empty scene, and the reader's reason.
    SceneSource::Get().openFails = true;
    EXPECT_FALSE(viewport->Load("broken.scn"));
    EXPECT_STREQ(viewport->GetLoadError().Buffer(), "The scene source is broken");
    EXPECT_STREQ(viewport->GetSceneName().Buffer(), "Empty Scene");
    EXPECT_TRUE(viewport->IsReady());
    EXPECT_EQ(frames, 0);

    // A scene on screen stays as it was, ready.
    SceneSource::Get().openFails = false;
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }, "floor.scn"));
    QelScene* shown = viewport->GetScene();
    const int nodes = viewport->GetNodes().GetCount();
    SceneSource::Get().openFails = true;
    EXPECT_FALSE(viewport->Load("other.scn"));
    EXPECT_EQ(viewport->GetScene(), shown);
    EXPECT_STREQ(viewport->GetSceneName().Buffer(), "floor.scn");
    EXPECT_EQ(viewport->GetNodes().GetCount(), nodes);
    EXPECT_TRUE(viewport->IsReady());

    // A file no reader knows: the importer says why.
    EXPECT_FALSE(viewport->Load("picture.unknownformat"));
    EXPECT_FALSE(viewport->GetLoadError().IsEmpty());
    EXPECT_EQ(viewport->GetScene(), shown);
}

TEST_F(ViewportLoadTest, AFailedImportShowsWhatWasRead)
{
    Open();
    SceneSource::Get().readFails = true;
    SceneSource::Get().failure = "Unexpected end of file";
    EXPECT_FALSE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }, "half.scn"));
    EXPECT_STREQ(viewport->GetLoadError().Buffer(), "Unexpected end of file");
    EXPECT_STREQ(viewport->GetSceneName().Buffer(), "half.scn");
    EXPECT_TRUE(viewport->IsReady());
    ASSERT_EQ(viewport->GetNodes().GetCount(), 1);
    EXPECT_STREQ(viewport->GetNodes()[0]->GetName(), "Floor");
    EXPECT_NE(renderer->GetDrawObject(viewport->GetNodes()[0]), nullptr);
}

// A file read but found damaged is shown as far as it was read, and what the importer said is
// kept for the message the program shows.
TEST_F(ViewportLoadTest, AnImportThatReportsDamageKeepsItsReport)
{
    Open();
    SceneSource::Get().readDamaged = true;
    SceneSource::Get().failure = "File is corrupted";
    EXPECT_TRUE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }, "damaged.scn"));
    EXPECT_STREQ(viewport->GetLoadReport().Buffer(), "File is corrupted");
    EXPECT_TRUE(viewport->GetLoadError().IsEmpty());
    EXPECT_TRUE(viewport->IsReady());
    SceneSource::Get().readDamaged = false;
    EXPECT_TRUE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }, "clean.scn"));
    EXPECT_TRUE(viewport->GetLoadReport().IsEmpty());
}

// Every scene file extracts into a private folder the viewer makes under the temporary folder,
// never into the temporary folder itself, and the folder goes with the scene.
TEST_F(ViewportLoadTest, EachSceneExtractsIntoAPrivateFolderRemovedWithIt)
{
    Open();
    // A temporary folder of the test's own, so that what other programs make in the system's
    // does not count.
    QelScratchFolder scratch;
    QelPathUtils::SetTemporaryFolder(scratch.Path().c_str());
    struct Restore {
        ~Restore() { QelPathUtils::SetTemporaryFolder(nullptr); }
    } restore;
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }, "first.scn"));
    const std::string first = SceneSource::Get().extractionFolder;
    const std::string temporary = scratch.Path();
    EXPECT_EQ(first, viewport->GetSceneFolder().Buffer());
    EXPECT_EQ(std::filesystem::path(first).parent_path(), std::filesystem::path(scratch.Path())) << first;
    EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("orvanta.", 0), 0u) << first;
    EXPECT_TRUE(QelPathUtils::FolderExists(first.c_str()));
    QelPutFile(first + "/extracted.png", "made by the import");

    ASSERT_TRUE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }, "second.scn"));
    const std::string second = SceneSource::Get().extractionFolder;
    EXPECT_NE(second, first);
    EXPECT_FALSE(QelPathUtils::FolderExists(first.c_str()));
    EXPECT_TRUE(QelPathUtils::FolderExists(second.c_str()));

    // A file that cannot be opened leaves the scene shown, and its own folder does not stay.
    SceneSource::Get().openFails = true;
    EXPECT_FALSE(viewport->Load("broken.scn"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temporary), {}), 1);
    EXPECT_STREQ(viewport->GetSceneFolder().Buffer(), second.c_str());

    EXPECT_TRUE(viewport->Load(nullptr));
    EXPECT_FALSE(QelPathUtils::FolderExists(second.c_str()));
    EXPECT_TRUE(viewport->GetSceneFolder().IsEmpty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temporary), {}), 0);
}

TEST_F(ViewportLoadTest, ProgressDrawsFramesFromInsideTheImport)
{
    Open();
    SceneSource::Get().progressSteps = 40;
    bool readyDuringImport = false;
    float percent = 0.0f;
    std::string text;
    onFrame = [&] {
        readyDuringImport = readyDuringImport || viewport->IsReady();
        QelString status;
        percent = std::max(percent, viewport->GetProgress(&status));
        if (!status.IsEmpty()) text = status.Buffer();
    };
    ASSERT_TRUE(LoadBuilt([](QelScene*) {}));
    EXPECT_GE(frames, 2);
    EXPECT_FALSE(readyDuringImport);
    EXPECT_GT(percent, 50.0f);
    EXPECT_EQ(text, "Reading");
    // A frame that cannot be drawn does not cancel the import.
    viewport->Unregister(kEventDrawFrame);
    EXPECT_TRUE(LoadBuilt([](QelScene* scene) { AddQuad(scene, "Floor", 10); }));
    EXPECT_EQ(viewport->GetNodes().GetCount(), 1);
}

TEST_F(ViewportLoadTest, HiddenNodesAndHiddenLayersGetNoDrawObject)
{
    Open();
    struct Nodes {
        QelNode *a, *a1, *b, *b1, *c, *c1, *c1a, *d, *e;
    } n{};
    ASSERT_TRUE(LoadBuilt([&](QelScene* scene) {
        n.a = AddNode(scene, "A");
        n.a->Show.Set(false);
        n.a1 = AddNode(scene, "A1", nullptr, n.a);
        n.b = AddNode(scene, "B");
        n.b->Visibility.Set(0.4);
        n.b->VisibilityInheritance.Set(false);
        n.b1 = AddNode(scene, "B1", nullptr, n.b);
        n.c = AddNode(scene, "C");
        n.c->Visibility.Set(0.4);
        n.c->VisibilityInheritance.Set(true);
        n.c1 = AddNode(scene, "C1", nullptr, n.c);
        n.c1a = AddNode(scene, "C1a", nullptr, n.c1);
        n.d = AddNode(scene, "D");
        n.e = AddNode(scene, "E");
        QelDisplayLayer* layer = QelDisplayLayer::Create(scene, "Hidden");
        layer->AddMember(n.d);
        layer->Show.Set(false);
    }));
    // A false Show hides only its node; a low visibility hides the subtree only when passed on.
    for (QelNode* hidden : {n.a, n.b, n.c, n.c1, n.c1a, n.d}) {
        EXPECT_FALSE(hidden->Show.Get<bool>()) << hidden->GetName();
        EXPECT_FALSE(Listed(hidden)) << hidden->GetName();
    }
    for (QelNode* shown : {n.a1, n.b1, n.e}) {
        EXPECT_TRUE(shown->Show.Get<bool>()) << shown->GetName();
        EXPECT_TRUE(Listed(shown)) << shown->GetName();
    }

    // The walk alone: the node is listed once however it is reached.
    QelArray<QelNode*> list;
    list.Add(n.c1);
    Viewport::CollectHiddenNodes(n.c, true, list);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], n.c1);
    EXPECT_EQ(list[1], n.c);
    EXPECT_EQ(list[2], n.c1a);
}

TEST_F(ViewportLoadTest, ScenesBecomeYUpCentimetreTrianglesBeforeTheBoxIsTaken)
{
    Open();
    QelMesh* mesh = nullptr;
    QelScene* loaded = nullptr;
    ASSERT_TRUE(LoadBuilt([&](QelScene* scene) {
        loaded = scene;
        scene->GetGlobalSettings()->SetSystemUnit(QelSystemUnit::Meter);
        // 20 m half-width: 2000 cm once converted, beyond the minimum box.
        mesh = AddQuad(scene, "Floor", 20.0);
    }));
    const QelGlobalSettings* settings = loaded->GetGlobalSettings();
    EXPECT_EQ(settings->GetSystemUnit().GetScaleFactor(), 1.0);
    EXPECT_EQ(settings->GetAxisSystem(), QelAxisSystem(2, 2, QelAxisSystem::kRightHanded));
    ExpectBox(QelVector4(-2000, -1, -2000, 1), QelVector4(2000, 1, 2000, 1));
    // The quad is two triangles now, in whichever mesh the node holds.
    const QelNode* node = viewport->GetNodes()[0];
    const auto* triangles = static_cast<const QelMesh*>(node->GetNodeAttribute());
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->GetPolygonCount(), 2);
    for (int p = 0; p < triangles->GetPolygonCount(); ++p) EXPECT_EQ(triangles->GetPolygonSize(p), 3);

    // Z up: turned to Y up.
    ASSERT_TRUE(LoadBuilt([&](QelScene* scene) {
        loaded = scene;
        scene->GetGlobalSettings()->SetAxisSystem(QelAxisSystem(3, 1, QelAxisSystem::kRightHanded));
        AddQuad(scene, "Floor", 10.0);
    }));
    EXPECT_EQ(loaded->GetGlobalSettings()->GetAxisSystem(), QelAxisSystem(2, 2, QelAxisSystem::kRightHanded));
}

TEST_F(ViewportLoadTest, AFarSceneIsMovedBackUnderANewRoot)
{
    Open();
    QelScene* loaded = nullptr;
    ASSERT_TRUE(LoadBuilt([&](QelScene* scene) {
        loaded = scene;
        AddQuad(scene, "Far", 10.0, 50000.0, 0.0);
    }));
    QelNode* root = loaded->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "Re-center Root Node");
    ExpectBox(QelVector4(-1001, -1, -1001, 1), QelVector4(1001, 1, 1001, 1));
    // Near scenes stay as they are.
    ASSERT_TRUE(LoadBuilt([&](QelScene* scene) {
        loaded = scene;
        AddQuad(scene, "Near", 10.0, 5000.0, 0.0);
    }));
    EXPECT_STREQ(loaded->GetRootNode()->GetChild(0)->GetName(), "Near");
}

TEST_F(ViewportLoadTest, WithoutRendererTheSceneIsPreparedButNotShown)
{
    Open(false);
    ASSERT_TRUE(LoadBuilt([](QelScene* scene) {
        AddQuad(scene, "Floor", 10);
        AddStack(scene, "Take", 0.0, 1.0);
    }));
    EXPECT_FALSE(viewport->IsReady());
    EXPECT_EQ(viewport->GetCameraCount(), 4);
    EXPECT_EQ(viewport->GetNodes().GetCount(), 0);
    EXPECT_NE(viewport->GetCameraManipulator(), nullptr);
    viewport->Clear();
    EXPECT_EQ(viewport->GetScene(), nullptr);
    EXPECT_EQ(viewport->GetCameraManipulator(), nullptr);
    EXPECT_EQ(viewport->GetCameraCount(), 0);
}

TEST_F(ViewportLoadTest, TexturesInsideAZipPackageAreThereWhileTheSceneIsPrepared)
{
    Open();
    QelScratchFolder folder;
    const std::string png = folder / "tex.png";
    ASSERT_TRUE(WritePng(png, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}, 2, 2));
    std::string pngBytes;
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(png);
        pngBytes.assign(bytes.begin(), bytes.end());
    }
    const std::string package = folder / "box.zip";
    ASSERT_TRUE(WriteTestZip(package, {
        {"box.obj", "mtllib box.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                    "usemtl Red\nf 1/1 2/2 3/3\n"},
        {"box.mtl", "newmtl Red\nKd 1 0 0\nmap_Kd tex.png\n"},
        {"tex.png", pngBytes},
    }));
    TextureCache::Clear();
    ASSERT_TRUE(viewport->Load(package.c_str())) << viewport->GetLoadError().Buffer();
    // The image was found in the package's extraction folder and made into a texture.
    EXPECT_EQ(TextureCache::GetCount(), 1);
    EXPECT_TRUE(viewport->Load(nullptr));
    EXPECT_EQ(TextureCache::GetCount(), 0);
}


#ifdef ORV_SAMPLE_SCENE
// The sample scene the build makes: its camera is the current one, both takes are offered with
// the active one applied, and its two textures come out of the file itself.
TEST_F(ViewportLoadTest, TheSampleSceneShowsItsCameraTakesAndEmbeddedTextures)
{
    Open();
    TextureCache::Clear();
    ASSERT_TRUE(viewport->Load(ORV_SAMPLE_SCENE)) << viewport->GetLoadError().Buffer();
    EXPECT_TRUE(viewport->IsReady());
    EXPECT_STREQ(viewport->GetCameraName(viewport->GetCameraIndex()).Buffer(), "Camera");
    ASSERT_EQ(viewport->GetTakeCount(), 2);
    EXPECT_STREQ(viewport->GetTakeName(0).Buffer(), "Sway");
    EXPECT_STREQ(viewport->GetTakeName(1).Buffer(), "Spin");
    ASSERT_NE(viewport->GetCurrentTake(), nullptr);
    EXPECT_STREQ(viewport->GetCurrentTake()->GetName(), "Sway");
    EXPECT_EQ(TextureCache::GetCount(), 2);
    std::vector<std::string> names;
    for (int i = 0; i < viewport->GetNodes().GetCount(); ++i) names.push_back(viewport->GetNodes()[i]->GetName());
    for (const char* name : {"Ground", "Pedestal", "Column", "Ball", "Spot", "Fill", "Camera"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}
#endif

} // namespace
