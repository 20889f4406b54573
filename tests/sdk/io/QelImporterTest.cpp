#include "QelIOTestSupport.h"
#include "QelTestReader.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/core/QelStream.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class ImporterTest : public IOTest {
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        TestReaderScript::Reset();
        testId = RegisterTestReader(manager);
        nativeId = RegisterTestReader(manager, &NativeTestFormatInfo);
        importer = QelImporter::Create(manager, "");
        ASSERT_NE(importer, nullptr);
    }
    void TearDown() override
    {
        if (importer) importer->Destroy();
        IOTest::TearDown();
        TestReaderScript::Reset();
    }
    TestReaderScript& Script() { return TestReaderScript::Get(); }
    std::string Status() const { return importer->GetStatus().GetErrorString(); }
    int Count(const char* call) const
    {
        int n = 0;
        for (const std::string& entry : TestReaderScript::Get().log) n += entry == call;
        return n;
    }

    QelImporter* importer = nullptr;
    int testId = -1;
    int nativeId = -1;
};

struct CallbackLog {
    std::vector<float> percentages;
    static bool Record(void* data, float percentage, const char*)
    {
        static_cast<CallbackLog*>(data)->percentages.push_back(percentage);
        return true;
    }
};

TEST_F(ImporterTest, EmptyFileNameCreatesNoReader)
{
    EXPECT_FALSE(importer->Initialize(""));
    EXPECT_EQ(importer->GetStatus().GetCode(), kQelStatusFailure);
    EXPECT_EQ(Status(), "Uninitialized filename");
    EXPECT_FALSE(importer->Initialize(nullptr, testId));
    EXPECT_EQ(Script().created, 0);
}

TEST_F(ImporterTest, UnreadableFormatsAreUnexpectedFileTypes)
{
    // No extension a reader claims: the native reader, which cannot be made for this file.
    for (const char* name : {"scene.xyz", "noextension"}) {
        EXPECT_FALSE(importer->Initialize(name)) << name;
        EXPECT_EQ(importer->GetFileFormat(), 0);
        EXPECT_EQ(Status(), "Unexpected file type");
    }
    EXPECT_FALSE(importer->Initialize("scene.tst", 99));
    EXPECT_EQ(importer->GetStatus().GetCode(), kQelStatusFailure);
    EXPECT_EQ(Status(), "Unexpected file type");
    EXPECT_EQ(Script().created, 0);
}

TEST_F(ImporterTest, OpeningCollectsTheHeaderValuesInOrder)
{
    Script().reportsVersion = true;
    Script().major = 7;
    Script().minor = 4;
    Script().timeMode = int(QelTimeMode::Frames30);
    Script().statistics = {{"Model", 30}, {"Material", 10}};
    Script().reportsAxis = true;
    Script().axis = QelAxisSystem(QelAxisSystem::Predefined(0));
    Script().unit = QelSystemUnit::Inch;
    ASSERT_TRUE(importer->Initialize("walk.TST"));
    EXPECT_EQ(importer->GetFileFormat(), testId);
    EXPECT_EQ(Script().log, (std::vector<std::string>{"OpenFile", "GetAxisInfo", "GetTimeMode", "GetStatistics",
                                                      "GetVersion"}));
    EXPECT_EQ(Script().openedPath, "walk.TST");
    EXPECT_EQ(Script().openFlags, kQelReaderOpenCountObjects);
    QelAxisSystem axis;
    QelSystemUnit unit;
    ASSERT_TRUE(importer->GetAxisInfo(&axis, &unit));
    EXPECT_EQ(axis, QelAxisSystem::Predefined(0));
    EXPECT_EQ(unit, QelSystemUnit::Inch);
    EXPECT_FALSE(importer->GetAxisInfo(&axis, nullptr));
    int mode = 0;
    ASSERT_TRUE(importer->GetTimeMode(mode));
    EXPECT_EQ(mode, int(QelTimeMode::Frames30));
    QelFileStatistics statistics;
    ASSERT_TRUE(importer->GetStatistics(&statistics));
    EXPECT_EQ(statistics.GetTotalCount(), 40);
    EXPECT_FALSE(importer->GetStatistics(nullptr));
    EXPECT_EQ(importer->GetProgressRecord().GetTotal(), 40.0f);
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 4);
    // Not a native format: no render resolution is asked for.
    QelString camera;
    QelString resolution;
    double width = 0, height = 0;
    EXPECT_FALSE(importer->GetDefaultRenderResolution(camera, resolution, width, height));
    EXPECT_FALSE(importer->IsNativeFormat());
    EXPECT_FALSE(importer->HasNativeExtension());

    importer->SetReadGlobalSettingsOnOpen(true);
    importer->SetCountObjectsOnOpen(false);
    ASSERT_TRUE(importer->Initialize("walk.tst"));
    EXPECT_EQ(Script().openFlags, kQelReaderOpenReadGlobalSettings);
}

TEST_F(ImporterTest, NativeFilesAboveVersionSevenAreRefused)
{
    Script().reportsVersion = true;
    Script().major = 8;
    EXPECT_FALSE(importer->Initialize("future.ntv"));
    EXPECT_EQ(importer->GetStatus().GetCode(), kQelStatusInvalidFileVersion);
    EXPECT_EQ(Status(), "QEL File version 8 is not supported in this product");
    EXPECT_EQ(Count("destroyed"), 1);

    Script().major = 3;
    Script().reportsResolution = true;
    ASSERT_TRUE(importer->Initialize("old.ntv"));
    EXPECT_TRUE(importer->IsNativeFormat());
    int major = 0, minor = 1, revision = 1;
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(revision, 0);
    QelString camera;
    QelString resolution;
    double width = 0, height = 0;
    ASSERT_TRUE(importer->GetDefaultRenderResolution(camera, resolution, width, height));
    EXPECT_STREQ(camera.Buffer(), "Producer Perspective");
    EXPECT_EQ(width, 640.0);
    ASSERT_NE(importer->GetFileHeaderInfo(), nullptr);
    EXPECT_TRUE(importer->GetFileHeaderInfo()->mCurrentCameraResolution.mValid);
}

TEST_F(ImporterTest, FailedOpenKeepsTheReadersStatusAndNoReader)
{
    Script().openSucceeds = false;
    EXPECT_FALSE(importer->Initialize("broken.tst"));
    EXPECT_EQ(Status(), "Unable to open the test file");
    EXPECT_EQ(Count("destroyed"), 1);
    // The importer keeps its settings, file name and format.
    EXPECT_NE(importer->GetIOSettings(), nullptr);
    EXPECT_STREQ(importer->GetFileName().Buffer(), "broken.tst");
    EXPECT_EQ(importer->GetFileFormat(), testId);
    EXPECT_EQ(importer->GetTakeCount(), 0);
}

TEST_F(ImporterTest, ImportReadsThroughTheOpenReaderAndCompletesTheProgress)
{
    Script().statistics = {{"Model", 4}};
    Script().objectCount = 4;
    CallbackLog log;
    importer->SetExtractionFolder("/tmp/extracted");
    ASSERT_TRUE(importer->Initialize("four.tst"));
    importer->SetProgressCallback(&CallbackLog::Record, &log);
    QelScene* scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(importer->Import(scene));
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 4);
    EXPECT_EQ(Script().extractionFolder, "/tmp/extracted");
    EXPECT_EQ(Script().progress, &importer->GetProgressRecord());
    // One object is 25 %: every update reports, then completion reports 100 once more.
    EXPECT_EQ(log.percentages, (std::vector<float>{25.0f, 50.0f, 75.0f, 100.0f, 100.0f}));
    ASSERT_NE(scene->GetDocumentInfo(), nullptr);
    EXPECT_STREQ(scene->GetDocumentInfo()->SrcDocumentUrl.GetString().Buffer(), "four.tst");
    // Not native: no read options were asked for.
    EXPECT_EQ(Count("GetReadOptions"), 0);
    // A second import reads again through the same reader.
    ASSERT_TRUE(importer->Import(scene));
    EXPECT_EQ(Script().created, 1);
}

TEST_F(ImporterTest, ImportWithoutInitializeOpensTheFileItself)
{
    CallbackLog log;
    importer->SetProgressCallback(&CallbackLog::Record, &log);
    QelScene* scene = QelScene::Create(manager, "File");
    EXPECT_FALSE(importer->Import(scene));
    EXPECT_EQ(Status(), "Uninitialized filename");
    EXPECT_TRUE(log.percentages.empty());
}

TEST_F(ImporterTest, FailedReadStillRecordsTheSourceAndCompletes)
{
    Script().readSucceeds = false;
    CallbackLog log;
    ASSERT_TRUE(importer->Initialize("scene.tst"));
    importer->SetProgressCallback(&CallbackLog::Record, &log);
    QelScene* scene = QelScene::Create(manager, "File");
    if (!scene->GetDocumentInfo()) scene->SetDocumentInfo(QelDocumentInfo::Create(manager, ""));
    EXPECT_FALSE(importer->Import(scene));
    EXPECT_EQ(Status(), "The test file is broken");
    EXPECT_STREQ(scene->GetDocumentInfo()->SrcDocumentUrl.GetString().Buffer(), "scene.tst");
    EXPECT_EQ(log.percentages, (std::vector<float>{100.0f}));
    // A null document fails in the reader.
    Script().readSucceeds = true;
    EXPECT_FALSE(importer->Import(nullptr));
}

TEST_F(ImporterTest, NativeImportFetchesOptionsTakesAndSceneInformation)
{
    Script().takes = {"Take 001", "Walk"};
    Script().sceneInfoTitle = "From the file";
    ASSERT_TRUE(importer->Initialize("scene.ntv"));
    importer->GetIOSettings()->SetStringProp("Import|AdvOptGrp|FileFormat|Qel|Current_Take_Name", "Walk");
    EXPECT_EQ(importer->GetTakeCount(), 2);
    ASSERT_NE(importer->GetTakeInfo(1), nullptr);
    EXPECT_STREQ(importer->GetTakeInfo(1)->mName.Buffer(), "Walk");
    EXPECT_EQ(importer->GetTakeInfo(-1), nullptr);
    EXPECT_EQ(importer->GetTakeInfo(2), nullptr);
    EXPECT_STREQ(importer->GetActiveTakeName().Buffer(), "Walk");
    ASSERT_NE(importer->GetSceneInfo(), nullptr);
    EXPECT_STREQ(importer->GetSceneInfo()->Title.Buffer(), "From the file");
    EXPECT_EQ(Count("GetReadOptions"), 1);

    QelScene* scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(importer->Import(scene));
    EXPECT_EQ(Count("GetReadOptions"), 2);
    ASSERT_NE(scene->GetDocumentInfo(), nullptr);
    EXPECT_STREQ(scene->GetDocumentInfo()->Title.Buffer(), "From the file");
    EXPECT_STREQ(scene->GetDocumentInfo()->SrcDocumentUrl.GetString().Buffer(), "scene.ntv");
}

TEST_F(ImporterTest, FailedOptionReadingDoesNotFailTheImport)
{
    Script().readOptionsSucceed = false;
    ASSERT_TRUE(importer->Initialize("scene.ntv"));
    QelScene* scene = QelScene::Create(manager, "File");
    EXPECT_TRUE(importer->Import(scene));
    EXPECT_EQ(importer->GetStatus().GetCode(), kQelStatusFailure);
    EXPECT_EQ(importer->GetTakeCount(), 0);
}

bool StopAtOnce(void*, float, const char*) { return false; }

TEST_F(ImporterTest, StoppedProgressCancelsTheRead)
{
    Script().statistics = {{"Model", 10}};
    Script().objectCount = 10;
    ASSERT_TRUE(importer->Initialize("scene.tst"));
    importer->SetProgressCallback(&StopAtOnce, nullptr);
    QelScene* scene = QelScene::Create(manager, "File");
    EXPECT_FALSE(importer->Import(scene));
    EXPECT_EQ(Status(), "Import cancelled");
    // The first object's update reported more than 1 %, and the answer stopped the reader.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_EQ(importer->GetProgress(nullptr), 100.0f);
}

TEST_F(ImporterTest, SettingsAreOwnedOnlyWhenTheImporterMadeThem)
{
    ASSERT_TRUE(importer->Initialize("scene.tst"));
    QelIOSettings* own = importer->GetIOSettings();
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->GetName(), "IOSRoot");
    EXPECT_EQ(Script().settings, own);
    importer->SetIOSettings(nullptr, false);
    EXPECT_EQ(importer->GetIOSettings(), own);
    importer->SetIOSettings(nullptr, true);
    EXPECT_EQ(importer->GetIOSettings(), nullptr);

    QelIOSettings* shared = NewSettings("Shared");
    ASSERT_TRUE(importer->Initialize("scene.tst", -1, shared));
    EXPECT_EQ(importer->GetIOSettings(), shared);
    EXPECT_EQ(Script().settings, shared);
    importer->Destroy();
    importer = nullptr;
    // Borrowed settings outlive the importer.
    EXPECT_TRUE(shared->GetProperty("Import").IsValid());
    shared->Destroy();
}

TEST_F(ImporterTest, StreamsNeedAReaderThatReadsStreams)
{
    TestStream stream;
    stream.readerId = testId;
    EXPECT_FALSE(importer->Initialize(static_cast<QelStream*>(nullptr), nullptr));
    EXPECT_EQ(Status(), "Uninitialized filename");
    EXPECT_FALSE(importer->Initialize(&stream, nullptr));
    EXPECT_EQ(Status(), "Reader doesn't support streams");
    EXPECT_EQ(Script().created, 1);
    EXPECT_EQ(Count("destroyed"), 0); // held until the next set-up

    Script().supportsStreams = true;
    int data = 0;
    ASSERT_TRUE(importer->Initialize(&stream, &data));
    EXPECT_EQ(Count("destroyed"), 1);
    EXPECT_EQ(importer->GetFileFormat(), testId);
    EXPECT_EQ(importer->GetStream(), &stream);
    EXPECT_EQ(importer->GetStreamData(), &data);
    EXPECT_EQ(Count("OpenStream"), 1);
    EXPECT_TRUE(importer->GetFileName().IsEmpty());
}

TEST_F(ImporterTest, FileObjectsAreReleasedOnceWhateverHappens)
{
    // The built-in native reader cannot be made yet: the file object goes at once.
    QelFile* unread = QelNew<QelMemoryFile>();
    EXPECT_FALSE(importer->Initialize(unread));
    EXPECT_EQ(Status(), "Unexpected file type");
    EXPECT_EQ(importer->GetFile(), nullptr);
    EXPECT_FALSE(importer->Initialize(static_cast<QelFile*>(nullptr)));
    EXPECT_EQ(Status(), "Uninitialized filename");

    // A reader put in place of the native one reads the file object through a temporary copy.
    int firstId = -1;
    int count = 0;
    manager->GetIOPluginRegistry()->RegisterReader(&ScriptedReader::Create, &NativeTestFormatInfo, &firstId, &count,
                                                  nullptr, false);
    static const char* const kQel[] = {"qel", nullptr};
    manager->GetIOPluginRegistry()->RegisterReader(
        &ScriptedReader::Create,
        [](QelIOInfoRequest request, unsigned int) -> void* {
            return request == kQelIOInfoExtensions ? const_cast<char**>(kQel) : nullptr;
        },
        &firstId, &count, nullptr, true);
    ASSERT_EQ(firstId, 0);
    QelMemoryFile* memory = QelNew<QelMemoryFile>();
    char* block = static_cast<char*>(QelMalloc(4));
    std::memcpy(block, "data", 4);
    ASSERT_TRUE(memory->Open(block, 4));
    ASSERT_TRUE(importer->Initialize(memory));
    EXPECT_EQ(importer->GetFile(), memory);
    EXPECT_NE(Script().openedPath.find("kqelreader"), std::string::npos);
    // Releasing the reader releases the file object with it.
    importer->SetIOSettings(nullptr, true);
    ASSERT_TRUE(importer->Initialize("scene.tst"));
    EXPECT_EQ(importer->GetFile(), nullptr);
    QelFree(block);
}

struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    static void Wait(void* data)
    {
        auto* gate = static_cast<Gate*>(data);
        gate->entered = true;
        while (!gate->release) std::this_thread::yield();
    }
};

TEST_F(ImporterTest, NonBlockingImportRunsOnItsOwnThread)
{
    Gate gate;
    Script().duringRead = &Gate::Wait;
    Script().duringReadData = &gate;
    Script().objectCount = 3;
    Script().statistics = {{"Model", 3}};
    ASSERT_TRUE(importer->Initialize("scene.tst"));
    QelScene* scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(importer->Import(scene, true));
    bool result = false;
    while (!gate.entered && importer->IsImporting(result)) std::this_thread::yield();
    ASSERT_TRUE(gate.entered);
    EXPECT_TRUE(importer->IsImporting(result));
    EXPECT_EQ(importer->GetProgress(nullptr), 0.0f);
    gate.release = true;
    while (importer->IsImporting(result)) std::this_thread::yield();
    EXPECT_TRUE(result);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 3);
    EXPECT_EQ(importer->GetProgress(nullptr), 100.0f);
    bool untouched = false;
    EXPECT_FALSE(importer->IsImporting(untouched));
    EXPECT_FALSE(untouched);
}

TEST_F(ImporterTest, NonBlockingImportReopensAndDestructionWaits)
{
    Gate gate;
    gate.release = true;
    Script().duringRead = &Gate::Wait;
    Script().duringReadData = &gate;
    Script().readSucceeds = false;
    // A failed set-up keeps the file name but no reader: the import thread opens the file itself
    // (and must not wait for itself while doing so).
    Script().openSucceeds = false;
    ASSERT_FALSE(importer->Initialize("scene.tst"));
    Script().openSucceeds = true;
    QelScene* scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(importer->Import(scene, true));
    bool result = true;
    while (!gate.entered && importer->IsImporting(result)) std::this_thread::yield();
    ASSERT_TRUE(gate.entered);
    // Destruction waits for the thread before it releases the reader.
    importer->Destroy();
    importer = nullptr;
    EXPECT_EQ(Count("Read"), 1);
    EXPECT_EQ(Count("destroyed"), 2);
}

} // namespace
