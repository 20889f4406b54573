#include "QelIOTestSupport.h"
#include "QelTestWriter.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/io/QelExporter.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelGenericNode.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// A writer id outside the registry: no writer is made for it.
constexpr int kNoWriter = 1000;

class ExporterTest : public IOTest {
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        TestWriterScript::Reset();
        format = RegisterTestWriter(manager);
        exporter = QelExporter::Create(manager, "");
        ASSERT_NE(exporter, nullptr);
        document = QelDocument::Create(manager, "Scene");
        for (const char* name : {"First", "Second", "Third"}) QelGenericNode::CreateInContainer(document, name);
    }
    void TearDown() override
    {
        exporter->Destroy();
        IOTest::TearDown();
        TestWriterScript::Reset();
    }

    int format = -1;
    QelExporter* exporter = nullptr;
    QelDocument* document = nullptr;
};

TEST_F(ExporterTest, InitializePicksTheWriterByExtension)
{
    const QelIOPluginRegistry* registry = manager->GetIOPluginRegistry();
    struct Case {
        const char* file;
        int expected;
    };
    const Case cases[] = {
        {"scene.twr", format},
        {"dir.twr/scene.TWR", format},
        {"model.obj", registry->FindWriterByExtension("obj")},
        {"scene.unknown", registry->GetNativeWriterId()},
        {"noextension", registry->GetNativeWriterId()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(exporter->Initialize(c.file));
        EXPECT_EQ(exporter->GetFileFormat(), c.expected);
        EXPECT_STREQ(exporter->GetFileName().Buffer(), c.file);
    }
    // An explicit format stands.
    EXPECT_TRUE(exporter->Initialize("scene.obj", format));
    EXPECT_EQ(exporter->GetFileFormat(), format);
}

TEST_F(ExporterTest, SettingsAreOwnedOnlyWhenMadeHere)
{
    EXPECT_EQ(exporter->GetIOSettings(), nullptr);
    ASSERT_TRUE(exporter->Initialize("a.twr"));
    QelIOSettings* own = exporter->GetIOSettings();
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->GetName(), "IOSRoot");
    ASSERT_TRUE(exporter->Initialize("a.twr"));
    EXPECT_EQ(exporter->GetIOSettings(), own);

    QelIOSettings* given = NewSettings("Given");
    ASSERT_TRUE(exporter->Initialize("a.twr", -1, given));
    EXPECT_EQ(exporter->GetIOSettings(), given);
    // The public form with null forgets them and makes none; the caller's settings live on.
    exporter->SetIOSettings(nullptr);
    EXPECT_EQ(exporter->GetIOSettings(), nullptr);
    EXPECT_STREQ(given->GetName(), "Given");
    given->Destroy();
}

TEST_F(ExporterTest, AnExportWritesTheDocumentAndRecordsWhereItWent)
{
    std::vector<std::string> texts;
    exporter->SetProgressCallback(
        [](void* data, float, const char* text) {
            static_cast<std::vector<std::string>*>(data)->emplace_back(text);
            return true;
        },
        &texts);
    ASSERT_TRUE(QelPathUtils::CreateFolder(PathIn("out").c_str()));
    const std::string path = Folder() + "/./out//scene.twr";
    ASSERT_TRUE(exporter->Initialize(path.c_str()));
    EXPECT_TRUE(exporter->SetFileExportVersion("TEST2", 7));
    ASSERT_TRUE(exporter->Export(document)) << exporter->GetStatus().GetErrorString();

    EXPECT_TRUE(exporter->GetStatus().IsSuccess());
    EXPECT_EQ(ReadTestFile(path), "First\nSecond\nThird\n");
    const std::string normalised = PathIn("out/scene.twr");
    EXPECT_STREQ(document->GetDocumentInfo()->DocumentUrl.GetString().Buffer(), normalised.c_str());
    EXPECT_STREQ(document->GetDocumentInfo()->SrcDocumentUrl.GetString().Buffer(), normalised.c_str());
    // The writer got the file name, the version and the mode; it was released afterwards.
    const TestWriterScript& script = TestWriterScript::Get();
    EXPECT_EQ(script.fileName, path);
    EXPECT_EQ(script.version, "TEST2");
    EXPECT_EQ(script.mode, 7);
    EXPECT_EQ(script.log, (std::vector<std::string>{"CreateOutputFile", "SetProgress", "Write", "destroyed"}));
    // The writer's status texts, then the completion with an empty one.
    EXPECT_EQ(texts, (std::vector<std::string>{"First", "Second", "Third", ""}));
    QelString text("unchanged");
    EXPECT_FLOAT_EQ(exporter->GetProgress(&text), 100.0f);
    EXPECT_STREQ(text.Buffer(), "");
}

TEST_F(ExporterTest, FailuresAreReportedAndLeaveTheExporterReusable)
{
    struct Case {
        const char* what;
        std::string file;
        int fileFormat;
        bool createSucceeds, writeSucceeds, ownStatus;
        const char* message;
    };
    const Case cases[] = {
        {"no file name", "", -1, true, true, false, "File not created"},
        {"a format that makes no writer", PathIn("a.obj"), kNoWriter, true, true, false, "File not created"},
        {"output not created", PathIn("a.twr"), -1, false, true, false, "File not created"},
        {"failing write", PathIn("a.twr"), -1, true, false, false, "The test writer gave up"},
        {"failing write, writer's own status", PathIn("a.twr"), -1, true, false, true, "The test writer gave up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWriterScript::Reset();
        TestWriterScript::Get().createSucceeds = c.createSucceeds;
        TestWriterScript::Get().writeSucceeds = c.writeSucceeds;
        TestWriterScript::Get().ownStatus = c.ownStatus;
        ASSERT_TRUE(exporter->Initialize(c.file.c_str(), c.fileFormat));
        EXPECT_FALSE(exporter->Export(document));
        EXPECT_STREQ(exporter->GetStatus().GetErrorString(), c.message);
        EXPECT_EQ(exporter->GetStatus().GetCode(), kQelStatusFailure);
        // No writer is left behind.
        EXPECT_EQ(TestWriterScript::Get().created,
                  int(std::count(TestWriterScript::Get().log.begin(), TestWriterScript::Get().log.end(), "destroyed")));
    }
    // The next Initialize starts afresh.
    TestWriterScript::Reset();
    ASSERT_TRUE(exporter->Initialize(PathIn("b.twr").c_str()));
    EXPECT_TRUE(exporter->GetStatus().IsSuccess());
    EXPECT_TRUE(exporter->Export(document));
}

TEST_F(ExporterTest, WithoutADocumentTheOutputIsMadeAndNothingWritten)
{
    ASSERT_TRUE(exporter->Initialize(PathIn("empty.twr").c_str()));
    EXPECT_FALSE(exporter->Export(nullptr));
    EXPECT_TRUE(exporter->GetStatus().IsSuccess());
    EXPECT_EQ(ReadTestFile(PathIn("empty.twr")), "");
}

TEST_F(ExporterTest, StreamsNeedAWriterThatSupportsThem)
{
    TestStream stream;
    int data = 0;
    ASSERT_TRUE(exporter->Initialize(&stream, &data, format));
    EXPECT_FALSE(exporter->Export(document));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");

    TestWriterScript::Get().supportsStreams = true;
    ASSERT_TRUE(exporter->Initialize(&stream, &data, format));
    EXPECT_TRUE(exporter->Export(document));
    EXPECT_EQ(TestWriterScript::Get().streamData, &data);
}

TEST_F(ExporterTest, ExportOptionsComeFromTheWriter)
{
    ASSERT_TRUE(exporter->Initialize("a.obj", kNoWriter));
    EXPECT_FALSE(exporter->GetExportOptions());
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");

    ASSERT_TRUE(exporter->Initialize("a.twr"));
    EXPECT_TRUE(exporter->GetExportOptions());
    EXPECT_TRUE(exporter->GetIOSettings()->GetBoolProp("Export|AdvOptGrp|TestWriterOption", false));
    EXPECT_EQ(TestWriterScript::Get().settings, exporter->GetIOSettings());
    // The writer made for the options is handed the version at once, and released by Initialize.
    EXPECT_TRUE(exporter->SetFileExportVersion("LATER", 2));
    ASSERT_TRUE(exporter->Initialize("a.twr"));
    EXPECT_EQ(TestWriterScript::Get().log.back(), "destroyed");
}

TEST_F(ExporterTest, FormatQueries)
{
    ASSERT_TRUE(exporter->Initialize("a", -1));
    EXPECT_TRUE(exporter->IsNativeFormat());
    ASSERT_NE(exporter->GetCurrentWritableVersions(), nullptr);
    EXPECT_STREQ(exporter->GetCurrentWritableVersions()[0], "QEL201400");
    // A format outside the registry.
    TestStream stream;
    ASSERT_TRUE(exporter->Initialize(&stream, nullptr, -1));
    EXPECT_EQ(exporter->GetFileFormat(), -1);
    EXPECT_FALSE(exporter->IsNativeFormat());
    EXPECT_EQ(exporter->GetCurrentWritableVersions(), nullptr);
}

TEST_F(ExporterTest, TheDefaultRenderResolutionNeedsAModeAndASize)
{
    const QelCurrentCameraResolution& block = exporter->GetFileHeaderInfo()->mCurrentCameraResolution;
    struct Case {
        const char* mode;
        double width, height;
    };
    for (const Case& c : {Case{"", 640, 480}, Case{"Custom", 0, 480}, Case{"Custom", 640, 0}, Case{"Custom", -1, 480}}) {
        exporter->SetDefaultRenderResolution("Camera", c.mode, c.width, c.height);
        EXPECT_FALSE(block.mValid);
    }
    exporter->SetDefaultRenderResolution("Camera", "Custom", 640, 480);
    EXPECT_TRUE(block.mValid);
    EXPECT_STREQ(block.mCameraName.Buffer(), "Camera");
    EXPECT_EQ(block.mWidth, 640.0);
    // Initialize forgets it.
    ASSERT_TRUE(exporter->Initialize("a.twr"));
    EXPECT_FALSE(block.mValid);
}

// A non-blocking export whose writer holds in Write until the gate opens.
class GatedExportTest : public ExporterTest {
protected:
    void StartHeldExport()
    {
        TestWriterScript::Get().duringWrite = [](void* data) {
            GatedExportTest* test = static_cast<GatedExportTest*>(data);
            test->entered = true;
            while (!test->open) std::this_thread::yield();
        };
        TestWriterScript::Get().duringWriteData = this;
        ASSERT_TRUE(exporter->Initialize(PathIn("async.twr").c_str()));
        ASSERT_TRUE(exporter->Export(document, true));
        while (!entered) std::this_thread::yield();
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};

TEST_F(GatedExportTest, ANonBlockingExportIsCollectedOnce)
{
    StartHeldExport();
    bool result = false;
    EXPECT_TRUE(exporter->IsExporting(result));
    EXPECT_FALSE(result);
    open = true;
    while (exporter->IsExporting(result)) std::this_thread::yield();
    EXPECT_TRUE(result);
    EXPECT_EQ(ReadTestFile(PathIn("async.twr")), "First\nSecond\nThird\n");
    // Collected once; later calls leave the result alone.
    bool untouched = false;
    EXPECT_FALSE(exporter->IsExporting(untouched));
    EXPECT_FALSE(untouched);
}

TEST_F(GatedExportTest, ResetWaitsForARunningExport)
{
    StartHeldExport();
    std::thread opener([this] { open = true; });
    exporter->Reset();
    opener.join();
    bool result = false;
    EXPECT_FALSE(exporter->IsExporting(result));
    EXPECT_EQ(ReadTestFile(PathIn("async.twr")), "First\nSecond\nThird\n");
}

} // namespace

namespace {

using WriterTargetTest = IOTest;

// Every writer of the registry, reached by its extension, refuses a read-only target alike: the
// export fails, the target keeps its bytes and no temporary file is left beside it.
TEST_F(WriterTargetTest, EveryWriterRefusesAReadOnlyTarget)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    QelNode* hips = QelNode::CreateInContainer(scene, "Hips");
    QelNode* chest = QelNode::CreateInContainer(scene, "Chest");
    for (QelNode* node : {hips, chest}) {
        QelSkeleton* skeleton = QelSkeleton::CreateInContainer(scene, "");
        skeleton->SetSkeletonType(kQelSkeletonLimbNode);
        node->SetNodeAttribute(skeleton);
    }
    scene->GetRootNode()->AddChild(hips);
    hips->AddChild(chest);
    chest->LclTranslation.Set(QelDouble3(0, 10, 0));
    QelNode* box = QelNode::CreateInContainer(scene, "Box");
    QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
    mesh->InitControlPoints(3);
    for (int i = 0; i < 3; ++i) mesh->SetControlPointAt(QelVector4(i == 1, i == 2, 0, 1), i);
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i) mesh->AddPolygon(i);
    mesh->EndPolygon();
    box->SetNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(box);

    for (const char* extension : {"qel", "dae", "obj", "dxf", "bvh", "htr", "trc", "c3d"}) {
        SCOPED_TRACE(extension);
        const std::string fresh = PathIn((std::string("fresh.") + extension).c_str());
        const std::string locked = PathIn((std::string("locked.") + extension).c_str());
        // The writer writes this scene to a new file...
        QelExporter* exporter = QelExporter::Create(manager, "");
        ASSERT_TRUE(exporter->Initialize(fresh.c_str()));
        EXPECT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetErrorString();
        exporter->Destroy();
        // ...and refuses to replace a read-only one.
        {
            std::FILE* file = std::fopen(locked.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs("keep", file);
            std::fclose(file);
        }
        ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
        exporter = QelExporter::Create(manager, "");
        const bool initialized = exporter->Initialize(locked.c_str());
        EXPECT_FALSE(initialized && exporter->Export(scene));
        EXPECT_FALSE(exporter->GetStatus().IsSuccess());
        exporter->Destroy();
        EXPECT_EQ(ReadTestFile(locked), "keep");
        chmod(locked.c_str(), 0644);
    }
    // Only the files asked for: every temporary file is gone.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{});
}

// The temporary file beside a target is made and handed over open, named after the target; a
// folder or read-only target is refused, before the write and again when the file is put in place.
TEST_F(WriterTargetTest, TemporaryFilesAreMadeBesideTheTargetAndNeverReopened)
{
    const std::string target = PathIn("out.txt");
    QelString temporary;
    QelFile file;
    ASSERT_TRUE(file.CreateTemporaryBeside(target.c_str(), true, temporary));
    EXPECT_EQ(std::string(QelPathUtils::GetFolderName(temporary).Buffer()), Folder());
    EXPECT_EQ(std::string(QelPathUtils::GetFileName(temporary).Buffer()).rfind(".out.txt.", 0), 0u);
    EXPECT_EQ(file.Write("new", 3), 3u);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(QelFileUtils::CommitTemporary(temporary, target.c_str()));
    EXPECT_EQ(ReadTestFile(target), "new");

    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(QelFileUtils::MayReplace(target.c_str()));
    EXPECT_FALSE(file.CreateTemporaryBeside(target.c_str(), true, temporary));
    EXPECT_TRUE(temporary.IsEmpty());
    chmod(target.c_str(), 0644);
    EXPECT_FALSE(QelFileUtils::MayReplace(Folder().c_str()));
    EXPECT_FALSE(QelFileUtils::MayReplace(""));
    // A target made read-only while its file was written is not replaced either.
    ASSERT_TRUE(file.CreateTemporaryBeside(target.c_str(), true, temporary));
    file.Close();
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(QelFileUtils::CommitTemporary(temporary, target.c_str()));
    EXPECT_EQ(ReadTestFile(target), "new");
    EXPECT_FALSE(QelFileUtils::Exists(temporary));
    chmod(target.c_str(), 0644);
}

} // namespace
