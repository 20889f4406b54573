#include "QelIOTestSupport.h"
#include "QelTestReader.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/core/QelStream.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/io/formats/QelBuiltInFormats.h"
#include "sdk/io/formats/QelNativeReaderProbe.h"

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using BuiltInFormatsTest = IOTest;

QelIOPluginRegistry* Registry(QelManager* manager) { return manager->GetIOPluginRegistry(); }

TEST_F(BuiltInFormatsTest, EveryBuiltInFormatHasItsFixedId)
{
    QelIOPluginRegistry* registry = Registry(manager);
    const char* const readers[] = {"qel", "dxf", "obj", "ulv", "dae", "abc", "bvh", "htr",
                                   "trc", "asf", "amc", "c3d", "aoa", "mcd", "zip"};
    ASSERT_EQ(registry->GetReaderCount(), int(std::size(readers)));
    for (int id = 0; id < registry->GetReaderCount(); ++id) {
        EXPECT_STREQ(registry->GetReaderExtension(id), readers[id]);
        EXPECT_TRUE(registry->IsBuiltInReader(id));
        EXPECT_EQ(registry->IsNativeReader(id), id == 0);
    }
    EXPECT_STREQ(registry->GetReaderDescription(0), "QEL (*.qel)");
    EXPECT_STREQ(registry->GetReaderDescription(14), "(*.zip)");

    const char* const writers[] = {"QEL binary (*.qel)",     "QEL ascii (*.qel)",     "QEL encrypted (*.qel)",
                                   "QEL 6.0 binary (*.qel)", "QEL 6.0 ascii (*.qel)", "QEL 6.0 encrypted (*.qel)",
                                   "Drafnel DXF (*.dxf)",    "Vorel OBJ (*.obj)",     "Collada DAE (*.dae)",
                                   "Biovision BVH (*.bvh)",  "Motion Analysis HTR (*.htr)",
                                   "Motion Analysis TRC (*.trc)", "Acclaim ASF (*.asf)", "Acclaim AMC (*.amc)",
                                   "Vicon C3D (*.c3d)",      "Adaptive Optics AOA (*.aoa)", "Superfluo MCD (*.mcd)"};
    ASSERT_EQ(registry->GetWriterCount(), int(std::size(writers)));
    for (int id = 0; id < registry->GetWriterCount(); ++id) {
        EXPECT_STREQ(registry->GetWriterDescription(id), writers[id]);
        EXPECT_TRUE(registry->IsBuiltInWriter(id));
        EXPECT_EQ(registry->IsNativeWriter(id), id < 6);
    }
    EXPECT_EQ(registry->GetNativeReaderId(), 0);
    EXPECT_EQ(registry->GetNativeWriterId(), 0);
    // The first entry of an extension wins: "qel" writes the current binary form.
    EXPECT_EQ(registry->FindWriterByExtension("qel"), 0);
    EXPECT_EQ(registry->FindWriterByExtension("OBJ"), 7);
}

TEST_F(BuiltInFormatsTest, NativeWritersListTheirVersions)
{
    QelIOPluginRegistry* registry = Registry(manager);
    for (int id = 0; id < 3; ++id) EXPECT_EQ(registry->GetWriterVersions(id), kQelCurrentNativeVersions);
    for (int id = 3; id < 6; ++id) EXPECT_EQ(registry->GetWriterVersions(id), kQelOlderNativeVersions);
    EXPECT_EQ(registry->GetWriterVersions(6), nullptr);
    EXPECT_STREQ(kQelCurrentNativeVersions[0], "QEL201400");
    EXPECT_STREQ(kQelOlderNativeVersions[2], "QEL200611");
}

TEST_F(BuiltInFormatsTest, OnlyFormatsWithTheirClassesMakeReadersOrWriters)
{
    QelIOPluginRegistry* registry = Registry(manager);
    QelImporter* importer = QelImporter::Create(manager, "");
    // The formats whose readers exist make them; the others answer null.
    auto listed = [](const int* ids, int count, int id) {
        for (int i = 0; i < count; ++i)
            if (ids[i] == id) return true;
        return false;
    };
    const char* const readable[] = {"dxf", "obj", "zip", "dae", "abc", "bvh", "htr", "trc", "asf", "amc", "c3d", "aoa", "mcd", "ulv"};
    int readers[std::size(readable)];
    for (size_t i = 0; i < std::size(readable); ++i) readers[i] = registry->FindReaderByExtension(readable[i]);
    for (int id = 1; id < registry->GetReaderCount(); ++id) {
        QelReader* reader = registry->CreateReader(manager, importer, id);
        EXPECT_EQ(reader != nullptr, listed(readers, int(std::size(readers)), id)) << id;
        QelDelete(reader);
    }
    // The current and the version-6 native writers make one per file mode (ids 0 to 5); the listed formats have their writers.
    const char* const writable[] = {"dxf", "obj", "dae", "bvh", "htr", "asf", "amc", "trc", "c3d", "aoa", "mcd"};
    int writers[std::size(writable)];
    for (size_t i = 0; i < std::size(writable); ++i) writers[i] = registry->FindWriterByExtension(writable[i]);
    for (int id = 0; id < registry->GetWriterCount(); ++id) {
        QelWriter* writer = registry->CreateWriter(manager, nullptr, id);
        EXPECT_EQ(writer != nullptr, id <= 5 || listed(writers, int(std::size(writers)), id)) << id;
        QelDelete(writer);
    }
    // Every format now has its reader: a missing archive is that reader's failure.
    EXPECT_FALSE(importer->Initialize("scene.abc"));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "The archive could not be opened");
    importer->Destroy();
}

// ---- Native reader probing -------------------------------------------------------------------

// Probe readers of one version: they open the files the test lists and report their major version.
std::map<std::string, int> gMajorOfFile;
std::vector<std::string> gMade;

template <int Version> class ProbeReader : public QelReader {
public:
    using QelReader::OpenFile;
    ProbeReader(QelManager* manager, int id, QelStatus* status) : QelReader(manager, id, status) {}
    bool OpenFile(const char* fileName) override { return Open(fileName); }
    bool OpenFile(QelFile*) override { return Open("file object"); }
    bool OpenStream(QelStream*, void*) override { return Open("stream"); }
    bool GetVersion(int& major, int& minor, int& revision) override
    {
        major = mMajor;
        minor = revision = 0;
        return true;
    }
    bool CloseFile() override { return true; }
    bool IsFileOpen() override { return mMajor >= 0; }
    bool GetReadOptions(bool) override { return true; }
    bool Read(QelDocument*) override { return true; }

    static QelReader* Make(QelManager* manager, QelImporter*, int& id, QelStatus* status)
    {
        gMade.push_back("v" + std::to_string(Version));
        return QelNew<ProbeReader<Version>>(manager, id, status);
    }

private:
    bool Open(const char* source)
    {
        const auto found = gMajorOfFile.find(source);
        if (found == gMajorOfFile.end()) {
            mStatus->SetCode(kQelStatusFailure, "Unable to open %s", source);
            return false;
        }
        mMajor = found->second;
        return true;
    }
    int mMajor = -1;
};

constexpr QelNativeReaderMakers kProbeMakers{&ProbeReader<5>::Make, &ProbeReader<6>::Make, &ProbeReader<7>::Make};

class NativeProbeTest : public IOTest {
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        gMajorOfFile = {{"v5.qel", 5}, {"v4.qel", 4}, {"v6.qel", 6}, {"v7.qel", 7}, {"v8.qel", 8},
                        {"stream", 7}, {"file object", 6}};
        gMade.clear();
        importer = QelImporter::Create(manager, "");
    }
    void TearDown() override
    {
        importer->Destroy();
        IOTest::TearDown();
    }
    // The reader made for the importer's source, or "none"; the probes made on the way are in gMade.
    std::string Probe()
    {
        gMade.clear();
        QelReader* reader = QelCreateNativeReader(kProbeMakers, manager, importer, 0);
        const std::string made = reader ? gMade.back() : "none";
        QelDelete(reader);
        return made;
    }
    QelImporter* importer = nullptr;
};

TEST_F(NativeProbeTest, TheFilesMajorVersionPicksTheReader)
{
    struct Case {
        const char* file;
        const char* reader;
        std::vector<std::string> made;
    };
    const Case cases[] = {
        {"v5.qel", "v5", {"v5", "v5"}},
        {"v4.qel", "v5", {"v5", "v5"}},
        {"v6.qel", "v6", {"v5", "v6", "v6"}},
        {"v7.qel", "v7", {"v5", "v6", "v7", "v7"}},
        {"v8.qel", "none", {"v5", "v6", "v7"}},
        {"missing.qel", "none", {"v5", "v6", "v7"}},
    };
    for (const Case& c : cases) {
        importer->QelIOBase::Initialize(c.file);
        EXPECT_EQ(Probe(), c.reader) << c.file;
        EXPECT_EQ(gMade, c.made) << c.file;
    }
    importer->QelIOBase::Initialize("v8.qel");
    Probe();
    EXPECT_EQ(importer->GetStatus().GetCode(), kQelStatusInvalidFileVersion);
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "QEL File version 8 is not supported in this product");
    // A match clears what the probes before it reported.
    importer->QelIOBase::Initialize("v7.qel");
    importer->GetStatus().SetCode(kQelStatusFailure, "left over");
    Probe();
    EXPECT_TRUE(importer->GetStatus().IsSuccess());
}

// The native format's row, its create callback probing with the test readers.
void RegisterProbingNativeReader(QelManager* manager)
{
    int firstId = -1;
    int count = 0;
    static const char* const kExtensions[] = {"qel", nullptr};
    manager->GetIOPluginRegistry()->RegisterReader(
        [](QelManager* m, QelImporter* i, int, int id) { return QelCreateNativeReader(kProbeMakers, m, i, id); },
        [](QelIOInfoRequest request, unsigned int) -> void* {
            static const bool kNative = true;
            if (request == kQelIOInfoExtensions) return const_cast<char**>(kExtensions);
            if (request == kQelIOInfoNativeFlag) return const_cast<bool*>(&kNative);
            return nullptr;
        },
        &firstId, &count, nullptr, true);
    ASSERT_EQ(firstId, 0);
}

TEST_F(NativeProbeTest, StreamsFileObjectsAndNoSourceAtAll)
{
    EXPECT_EQ(Probe(), "v7");
    EXPECT_EQ(gMade, (std::vector<std::string>{"v7"})); // no source: no probe

    RegisterProbingNativeReader(manager);
    TestStream stream;
    stream.readerId = 0;
    gMade.clear();
    // The stream is meant for the native reader; a version-7 stream gets version 7.
    EXPECT_FALSE(importer->Initialize(&stream, nullptr));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Reader doesn't support streams");
    EXPECT_EQ(gMade, (std::vector<std::string>{"v5", "v6", "v7", "v7"}));

    gMade.clear();
    QelFile* file = QelNew<QelFile>();
    ASSERT_TRUE(importer->Initialize(file));
    EXPECT_EQ(gMade, (std::vector<std::string>{"v5", "v6", "v6"}));
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 6);
}

TEST_F(NativeProbeTest, ImporterReportsANewerNativeFileAsUnsupported)
{
    RegisterProbingNativeReader(manager);
    EXPECT_FALSE(importer->Initialize("v8.qel"));
    EXPECT_EQ(importer->GetStatus().GetCode(), kQelStatusInvalidFileVersion);
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "QEL File version 8 is not supported in this product");
    EXPECT_FALSE(importer->Initialize("missing.qel"));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Unexpected file type");
    ASSERT_TRUE(importer->Initialize("v6.qel"));
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 6);
}

} // namespace
