#include "QelIOTestSupport.h"
#include "QelTestReader.h"
#include "QelZipTestSupport.h"

#include "sdk/core/QelPath.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/formats/QelZipReader.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every file and folder below the folder, as paths relative to it.
std::set<std::string> ZipTree(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        names.insert(fs::relative(it->path(), folder).generic_string());
    return names;
}

class ZipReaderTest : public IOTest {
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        TestReaderScript::Reset();
        testFormat = RegisterTestReader(manager);
        extractTo = PathIn("extract");
        ASSERT_TRUE(QelPathUtils::CreateFolder(extractTo.c_str()));
    }
    void TearDown() override
    {
        QelDelete(reader);
        IOTest::TearDown();
        TestReaderScript::Reset();
    }

    std::string Package(const std::vector<TestZipEntry>& entries, const char* name = "package.zip")
    {
        const std::string path = PathIn(name);
        EXPECT_TRUE(WriteTestZip(path, entries));
        return path;
    }
    QelZipReader* Reader(const char* extractionFolder)
    {
        QelDelete(reader);
        reader = QelNew<QelZipReader>(manager, manager->GetIOPluginRegistry()->FindReaderByExtension("zip"), &status,
                                      extractionFolder);
        return reader;
    }
    std::string Extracted(int index) const
    {
        const char* path = reader->GetExtractedFile(index);
        return path ? fs::relative(path, reader->GetPackageFolder().Buffer()).generic_string() : "<none>";
    }

    int testFormat = -1;
    std::string extractTo;
    QelStatus status;
    QelZipReader* reader = nullptr;
};

TEST_F(ZipReaderTest, APackageIsExtractedIntoAFolderOfItsOwnAndItsSceneChosen)
{
    for (const bool withFolderEntry : {false, true}) {
        SCOPED_TRACE(withFolderEntry);
        std::vector<TestZipEntry> entries = {{"scene.tst", "the scene"}, {"textures/wood.png", "wood"}};
        if (withFolderEntry) entries.insert(entries.begin() + 1, TestZipEntry{"textures/", ""});
        const std::string path = Package(entries);

        const QelString before = QelPathUtils::GetCurrentFolder();
        ASSERT_TRUE(Reader(extractTo.c_str())->OpenFile(path.c_str())) << status.GetErrorString();
        EXPECT_EQ(QelPathUtils::GetCurrentFolder(), before);
        EXPECT_TRUE(reader->IsFileOpen());

        const std::string package = reader->GetPackageFolder().Buffer();
        EXPECT_EQ(fs::path(package).parent_path(), fs::path(extractTo));
        ASSERT_EQ(reader->GetExtractedFileCount(), 2);
        EXPECT_EQ(Extracted(0), "scene.tst");
        EXPECT_EQ(Extracted(1), "textures/wood.png");
        EXPECT_EQ(ReadTestFile(package + "/textures/wood.png"), "wood");
        EXPECT_STREQ(reader->GetSceneFile().Buffer(), (package + "/scene.tst").c_str());
        // The scene was opened once to choose it, by an importer of the package's own.
        EXPECT_EQ(TestReaderScript::Get().openedPath, package + "/scene.tst");

        EXPECT_TRUE(reader->CloseFile());
        EXPECT_FALSE(reader->IsFileOpen());
        EXPECT_TRUE(reader->GetSceneFile().IsEmpty());
        EXPECT_TRUE(ZipTree(extractTo).empty());
    }
}

TEST_F(ZipReaderTest, TheFirstFileInArchiveOrderThatHasAReaderIsTheScene)
{
    const std::string path = Package({{"readme.txt", "hello"}, {"b/a.tst", "a"}, {"b.tst", "b"}});
    ASSERT_TRUE(Reader(extractTo.c_str())->OpenFile(path.c_str()));
    EXPECT_EQ(fs::relative(reader->GetSceneFile().Buffer(), reader->GetPackageFolder().Buffer()).generic_string(),
              "b/a.tst");
}

TEST_F(ZipReaderTest, PackagesWithoutAReadableSceneStayOpenButCannotBeRead)
{
    struct Case {
        const char* name;
        std::vector<TestZipEntry> entries;
        const char* failure;
    };
    const Case cases[] = {
        {"only images", {{"a.png", "png"}, {"b.jpg", "jpg"}}, "Unsupported file content"},
        // minizip takes an archive of no entry for no archive at all.
        {"empty archive", {}, "Unable to open the zip package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status.Clear();
        const std::string path = Package(c.entries);
        EXPECT_FALSE(Reader(extractTo.c_str())->OpenFile(path.c_str()));
        EXPECT_TRUE(reader->IsFileOpen());
        EXPECT_STREQ(status.GetErrorString(), c.failure);
        QelScene* scene = QelScene::Create(manager, "Scene");
        status.Clear();
        EXPECT_FALSE(reader->Read(scene));
        EXPECT_STREQ(status.GetErrorString(), "Unsupported file content");
        scene->Destroy();
    }
}

TEST_F(ZipReaderTest, ReadNeedsADocumentAndAnOpenPackage)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    EXPECT_FALSE(Reader(extractTo.c_str())->Read(scene));
    EXPECT_STREQ(status.GetErrorString(), "Cannot access file content");
    EXPECT_FALSE(reader->Read(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
    EXPECT_FALSE(reader->OpenFile(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(reader->IsFileOpen());
    scene->Destroy();
}

TEST_F(ZipReaderTest, WithoutAnExtractionFolderTheSdkTemporaryFolderHoldsThePackage)
{
    const std::string temporary = PathIn("temporary");
    ASSERT_TRUE(QelPathUtils::CreateFolder(temporary.c_str()));
    const QelString previous = QelPathUtils::GetTemporaryFolder();
    QelPathUtils::SetTemporaryFolder((temporary + "/").c_str());
    const std::string path = Package({{"scene.tst", "s"}});
    const bool opened = Reader("")->OpenFile(path.c_str());
    QelPathUtils::SetTemporaryFolder(previous.Buffer());
    ASSERT_TRUE(opened);
    EXPECT_EQ(fs::path(reader->GetPackageFolder().Buffer()).parent_path(), fs::path(temporary));
    // Only the folder given at construction counts.
    reader->SetExtractionFolder(extractTo.c_str());
    EXPECT_TRUE(reader->OpenFile(path.c_str()));
    EXPECT_TRUE(ZipTree(extractTo).empty());
    QelDelete(reader);
    reader = nullptr;
    EXPECT_TRUE(ZipTree(temporary).empty());
}

// The whole way through the importer: the registry picks the zip reader by extension, the scene
// inside is read into the caller's document, and the package's folder goes with the importer.
TEST_F(ZipReaderTest, AnImporterReadsTheSceneOfAPackage)
{
    TestReaderScript::Get().objectCount = 3;
    const std::string path = Package({{"notes.txt", "n"}, {"scene.tst", "s"}});
    QelImporter* importer = QelImporter::Create(manager, "");
    importer->SetExtractionFolder(extractTo.c_str());
    ASSERT_TRUE(importer->Initialize(path.c_str())) << importer->GetStatus().GetErrorString();
    EXPECT_EQ(importer->GetFileFormat(), manager->GetIOPluginRegistry()->FindReaderByExtension("zip"));
    QelScene* scene = QelScene::Create(manager, "Scene");
    EXPECT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 3);
    // The inner importer handed the package's folder on for media the scene embeds.
    EXPECT_EQ(fs::path(TestReaderScript::Get().extractionFolder).parent_path(), fs::path(extractTo));
    EXPECT_FALSE(ZipTree(extractTo).empty());
    importer->Destroy();
    EXPECT_TRUE(ZipTree(extractTo).empty());
    scene->Destroy();
}

TEST_F(ZipReaderTest, TheInnerImportersFailureIsReported)
{
    TestReaderScript::Get().readSucceeds = false;
    const std::string path = Package({{"scene.tst", "s"}});
    ASSERT_TRUE(Reader(extractTo.c_str())->OpenFile(path.c_str()));
    QelScene* scene = QelScene::Create(manager, "Scene");
    EXPECT_FALSE(reader->Read(scene));
    EXPECT_STREQ(status.GetErrorString(), "The test file is broken");
    scene->Destroy();

    TestReaderScript::Get().openSucceeds = false;
    status.Clear();
    EXPECT_FALSE(reader->OpenFile(path.c_str()));
    EXPECT_STREQ(status.GetErrorString(), "Unable to open the test file");
}

// ---- Hostile packages -------------------------------------------------------------------------

TEST_F(ZipReaderTest, EntriesThatWouldLeaveThePackageFolderFailIt)
{
    const char* const names[] = {
        "../evil.tst",        "a/../../evil.tst",  "a/b/../../../evil.tst", "..\\evil.tst", "a\\..\\..\\evil.tst",
        "/tmp/evil.tst",      "\\evil.tst",        "C:evil.tst",            "C:/evil.tst", "c:\\evil.tst",
        "//server/evil.tst",  "\\\\server\\evil.tst", "../",                 "a/../../b/",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        status.Clear();
        const std::string path = Package({{"first.txt", "first"}, {name, "evil"}, {"scene.tst", "s"}});
        const std::set<std::string> before = ZipTree(Folder());
        EXPECT_FALSE(Reader(extractTo.c_str())->OpenFile(path.c_str()));
        EXPECT_EQ(status.GetCode(), kQelStatusInvalidFile);
        EXPECT_NE(std::string(status.GetErrorString()).find("Unsafe entry name in zip package"), std::string::npos)
            << status.GetErrorString();
        // Nothing was written: the package's own empty folder is all that is new.
        const std::string package = fs::relative(reader->GetPackageFolder().Buffer(), Folder()).generic_string();
        std::set<std::string> after = ZipTree(Folder());
        after.erase(package);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(reader->GetSceneFile().IsEmpty());
        EXPECT_FALSE(fs::exists("/tmp/evil.tst"));
        QelDelete(reader);
        reader = nullptr;
        EXPECT_TRUE(ZipTree(extractTo).empty());
    }
}

TEST_F(ZipReaderTest, SymbolicLinkEntriesFailThePackage)
{
    const std::string path = Package({{"link.tst", "/etc/passwd", TestZipEntry::Link}, {"scene.tst", "s"}});
    EXPECT_FALSE(Reader(extractTo.c_str())->OpenFile(path.c_str()));
    EXPECT_STREQ(status.GetErrorString(), "Symbolic link in zip package: link.tst");
    EXPECT_EQ(reader->GetExtractedFileCount(), 0);
    EXPECT_TRUE(ZipTree(reader->GetPackageFolder().Buffer()).empty());
}

// Packages inside packages: each level is extracted into a folder inside its parent's, and the
// chain may be kMaxNesting packages deep.
TEST_F(ZipReaderTest, NestedPackagesAreBoundedInDepth)
{
    for (const int depth : {QelZipReader::kMaxNesting, QelZipReader::kMaxNesting + 1}) {
        SCOPED_TRACE(depth);
        status.Clear();
        TestReaderScript::Get().objectCount = 2;
        std::string path = Package({{"scene.tst", "s"}}, "level1.zip");
        for (int level = 2; level <= depth; ++level) {
            const std::string inner = ReadTestFile(path);
            path = Package({{"readme.txt", "r"}, {"inner.zip", inner}}, ("level" + std::to_string(level) + ".zip").c_str());
        }
        const bool opened = Reader(extractTo.c_str())->OpenFile(path.c_str());
        EXPECT_EQ(opened, depth <= QelZipReader::kMaxNesting);
        if (opened) {
            QelScene* scene = QelScene::Create(manager, "Scene");
            EXPECT_TRUE(reader->Read(scene)) << status.GetErrorString();
            EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 2);
            scene->Destroy();
        } else {
            EXPECT_STREQ(status.GetErrorString(), "Zip packages nested too deeply");
        }
        // The inner packages' folders went with their importers.
        const std::string package = reader->GetPackageFolder().Buffer();
        for (const std::string& entry : ZipTree(package)) EXPECT_TRUE(entry == "readme.txt" || entry == "inner.zip") << entry;
        QelDelete(reader);
        reader = nullptr;
    }
}

TEST_F(ZipReaderTest, EntriesClaimingMoreThanTheMemoryBudgetFailThePackage)
{
    struct Case {
        const char* name;
        std::vector<TestZipEntry> entries;
    };
    // Each entry fits the budget alone; together they do not.
    constexpr uint64_t kLimit = uint64_t(1) << 20;
    const uint64_t half = kLimit / 2;
    const uint64_t third = kLimit / 3;
    const Case cases[] = {
        {"two halves", {{"a.bin", "tiny", TestZipEntry::LyingSize, half}, {"b.bin", "tiny", TestZipEntry::LyingSize, half}}},
        {"three thirds and a scene",
         {{"scene.tst", "s"},
          {"a.bin", "tiny", TestZipEntry::LyingSize, third},
          {"b.bin", "tiny", TestZipEntry::LyingSize, third},
          {"c.bin", "tiny", TestZipEntry::LyingSize, third}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status.Clear();
        const std::string path = Package(c.entries);
        Reader(extractTo.c_str())->GetImportBudget().SetLimit(kLimit);
        EXPECT_FALSE(reader->OpenFile(path.c_str()));
        EXPECT_EQ(status.GetCode(), kQelStatusInsufficientMemory);
        EXPECT_STREQ(status.GetErrorString(),
                     "The file needs more memory than the import memory budget of 1048576 bytes");
        EXPECT_TRUE(ZipTree(reader->GetPackageFolder().Buffer()).empty());
    }
}

// A package inside a package is extracted when the outer one opens and read from there: its
// scene file is opened once however deep it lies, and the budget counts each entry once.
TEST_F(ZipReaderTest, NestedPackagesAreExtractedOnceAndChargedOnce)
{
    TestReaderScript::Get().objectCount = 1;
    std::string path = Package({{"scene.tst", "s"}}, "level1.zip");
    uint64_t charged = 1 + QelZipReader::kEntryCost;
    for (int level = 2; level <= 3; ++level) {
        const std::string inner = ReadTestFile(path);
        charged += inner.size() + 2 * QelZipReader::kEntryCost + 1;
        path = Package({{"readme.txt", "r"}, {"inner.zip", inner}}, ("level" + std::to_string(level) + ".zip").c_str());
    }
    QelImporter* importer = QelImporter::Create(manager, "");
    importer->SetExtractionFolder(extractTo.c_str());
    ASSERT_TRUE(importer->Initialize(path.c_str())) << importer->GetStatus().GetErrorString();
    QelScene* scene = QelScene::Create(manager, "Scene");
    EXPECT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_EQ(TestReaderScript::Get().created, 1);
    EXPECT_EQ(importer->GetImportBudget().GetUsed(), charged);
    importer->Destroy();
    EXPECT_TRUE(ZipTree(extractTo).empty());
    scene->Destroy();
}

// The entry count is the one the archive's end record states, checked before anything is written.
TEST_F(ZipReaderTest, PackagesHoldingTooManyEntriesFailBeforeWritingAny)
{
    std::string bytes = ReadTestFile(Package({{"scene.tst", "s"}}));
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    const uint16_t count = uint16_t(QelZipReader::kMaxEntries + 1);
    for (const size_t at : {end + 8, end + 10}) {
        bytes[at] = char(count & 0xFF);
        bytes[at + 1] = char(count >> 8);
    }
    const std::string path = PathIn("many.zip");
    WriteTestFile(path, bytes);
    EXPECT_FALSE(Reader(extractTo.c_str())->OpenFile(path.c_str()));
    EXPECT_STREQ(status.GetErrorString(), "Zip package holds too many entries");
    EXPECT_TRUE(ZipTree(reader->GetPackageFolder().Buffer()).empty());
}

TEST_F(ZipReaderTest, DamagedArchivesFailWithAStatusAndPrintNothing)
{
    std::string content(20000, 'x');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char('a' + (i * 7919) % 26);
    const std::string good = ReadTestFile(Package({{"scene.tst", content}, {"b.txt", "b"}}, "good.zip"));
    ASSERT_GT(good.size(), 200u);

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[60] = char(flipped[60] ^ 0x5A); // inside the first entry's data
    std::string lyingCount = good;
    // The end record's entry counts (on this disk and in total) say 9.
    const size_t end = lyingCount.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    lyingCount[end + 8] = 9;
    lyingCount[end + 10] = 9;
    const std::string shortEntry =
        ReadTestFile(Package({{"scene.tst", "tiny", TestZipEntry::LyingSize, 100}}, "short.zip"));
    const Case cases[] = {
        {"entry shorter than declared", shortEntry},
        {"empty file", ""},
        {"not a zip", "hello, this is no archive at all"},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut inside the end record", good.substr(0, good.size() - 12)},
        {"damaged entry data", flipped},
        {"more entries claimed than present", lyingCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status.Clear();
        const std::string path = PathIn("damaged.zip");
        WriteTestFile(path, c.bytes);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Reader(extractTo.c_str())->OpenFile(path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(status.GetCode(), kQelStatusInvalidFile) << status.GetErrorString();
        // Closing removes the package's folder, never the folder it was made in.
        EXPECT_TRUE(reader->CloseFile());
        EXPECT_TRUE(fs::is_directory(extractTo));
        EXPECT_TRUE(ZipTree(extractTo).empty());
    }
}

} // namespace
