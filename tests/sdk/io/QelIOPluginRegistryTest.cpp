#include "QelIOTestSupport.h"
#include "QelTestReader.h"

#include "sdk/io/QelImporter.h"

#include <string>
#include <vector>

namespace {

using RegistryTest = IOTest;

QelIOPluginRegistry* Registry(QelManager* manager) { return manager->GetIOPluginRegistry(); }

struct DetectCase {
    const char* name;
    bool found;
    int id;
};

TEST_F(RegistryTest, DetectionTakesTheTextAfterTheLastDotOfTheWholeName)
{
    const DetectCase cases[] = {
        {"scene.QEL", true, 0},
        {"scene.qel", true, 0},
        {"C:\\scenes\\Robot.QEL", true, 0},
        {"/home/user/Walk.BVH", true, 6},
        {"C:\\data.dir\\scene", false, -1}, // "dir\scene" is no extension
        {"archive.tar.gz", false, -1},
        {"README", false, 7},             // no dot: the id is left alone
    };
    for (const DetectCase& c : cases) {
        int id = 7;
        EXPECT_EQ(Registry(manager)->DetectReaderFileFormat(c.name, id), c.found) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    int id = 3;
    EXPECT_FALSE(Registry(manager)->DetectReaderFileFormat(nullptr, id));
    EXPECT_TRUE(Registry(manager)->DetectWriterFileFormat("out.Qel", id));
    EXPECT_EQ(id, 0);

    // The IO base falls back to the native reader.
    QelImporter* importer = QelImporter::Create(manager, "");
    EXPECT_EQ(importer->DetectReaderFileFormat("C:\\data.dir\\scene"), 0);
    EXPECT_EQ(importer->DetectReaderFileFormat("scene.obj"), 2);
    EXPECT_EQ(importer->DetectWriterFileFormat("scene.unknown"), 0);
    importer->Destroy();
}

TEST_F(RegistryTest, LookupsIgnoreCaseAndReportAbsence)
{
    QelIOPluginRegistry* registry = Registry(manager);
    EXPECT_EQ(registry->FindReaderByExtension("OBJ"), 2);
    EXPECT_EQ(registry->FindReaderByDescription("vorel obj (*.obj)"), 2);
    EXPECT_EQ(registry->FindReaderByExtension("nothing"), -1);
    EXPECT_EQ(registry->FindReaderByExtension(nullptr), -1);
    EXPECT_EQ(registry->FindWriterByDescription("QEL 6.0 ascii (*.qel)"), 4);
    EXPECT_EQ(registry->GetReaderExtension(-1), nullptr);
    EXPECT_EQ(registry->GetReaderDescription(registry->GetReaderCount()), nullptr);
    EXPECT_EQ(registry->GetWriterVersions(1000), nullptr);
    EXPECT_TRUE(registry->IsNativeReader(0));
    EXPECT_FALSE(registry->IsNativeReader(1));
    EXPECT_FALSE(registry->IsNativeReader(1000));
    EXPECT_FALSE(registry->IsBuiltInWriter(-1));
}

TEST_F(RegistryTest, CreationOutsideTheTableCallsNothing)
{
    TestReaderScript::Reset();
    const int id = RegisterTestReader(manager);
    QelImporter* importer = QelImporter::Create(manager, "");
    QelIOPluginRegistry* registry = Registry(manager);
    EXPECT_EQ(registry->CreateReader(manager, importer, -1), nullptr);
    EXPECT_EQ(registry->CreateReader(manager, importer, registry->GetReaderCount()), nullptr);
    EXPECT_EQ(TestReaderScript::Get().created, 0);
    QelReader* reader = registry->CreateReader(manager, importer, id);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(TestReaderScript::Get().created, 1);
    EXPECT_EQ(reader->GetFormatId(), id);
    QelDelete(reader);
    importer->Destroy();
}

// Two entries per registration; counts the create calls by sub-index.
std::vector<int> gSubIndices;
QelReader* RecordSubIndex(QelManager*, QelImporter*, int subIndex, int)
{
    gSubIndices.push_back(subIndex);
    return nullptr;
}

void* TwoEntryInfo(QelIOInfoRequest request, unsigned int)
{
    static const char* const kExtensions[] = {"twa", "obj", nullptr};
    static const char* const kDescriptions[] = {"Two A", "Two OBJ", nullptr};
    if (request == kQelIOInfoExtensions) return const_cast<char**>(kExtensions);
    if (request == kQelIOInfoDescriptions) return const_cast<char**>(kDescriptions);
    return nullptr;
}

TEST_F(RegistryTest, RegistrationsAppendOrReplaceByExtension)
{
    QelIOPluginRegistry* registry = Registry(manager);
    while (registry->GetReaderCount() < 20) RegisterTestReader(manager);
    gSubIndices.clear();
    int firstId = 0;
    int count = 0;
    registry->RegisterReader(&RecordSubIndex, &TwoEntryInfo, &firstId, &count);
    EXPECT_EQ(firstId, 20);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(registry->GetReaderCount(), 22);
    EXPECT_FALSE(registry->IsBuiltInReader(20));
    registry->CreateReader(manager, nullptr, 20);
    registry->CreateReader(manager, nullptr, 21);
    EXPECT_EQ(gSubIndices, (std::vector<int>{0, 1}));

    // Overriding: "twa" and "obj" take the places of the first entries of those extensions.
    gSubIndices.clear();
    registry->RegisterReader(&RecordSubIndex, &TwoEntryInfo, &firstId, &count, nullptr, true);
    EXPECT_EQ(firstId, 20);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(registry->GetReaderCount(), 22);
    EXPECT_STREQ(registry->GetReaderDescription(2), "Two OBJ");
    EXPECT_FALSE(registry->IsBuiltInReader(2));
    registry->CreateReader(manager, nullptr, 2);
    EXPECT_EQ(gSubIndices, (std::vector<int>{2 - 22}));
    // The first entry of "obj" is found first; the later one stays reachable by id.
    EXPECT_EQ(registry->FindReaderByExtension("obj"), 2);
    EXPECT_STREQ(registry->GetReaderDescription(21), "Two OBJ");

    // A caller that wants neither output passes no place for them.
    registry->RegisterReader(&RecordSubIndex, &TwoEntryInfo, nullptr, nullptr);
    EXPECT_EQ(registry->GetReaderCount(), 24);
}

TEST_F(RegistryTest, PlugInLibrariesRegisterThroughTheirEntryPoints)
{
    QelIOPluginRegistry* registry = Registry(manager);
    const int before = registry->GetReaderCount();
    int firstId = 0;
    int count = 9;
    registry->LoadReaderPlugin(ORV_TEST_PLUGIN_DIR "/QelTestReaderPlugin.so", &firstId, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(firstId, before);
    EXPECT_EQ(registry->FindReaderByExtension("PGB"), before + 1);
    EXPECT_FALSE(registry->IsBuiltInReader(before));

    QelImporter* importer = QelImporter::Create(manager, "");
    const std::string path = PathIn("scene.pgb");
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    EXPECT_EQ(importer->GetFileFormat(), before + 1);
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 11); // 10 plus the sub-index of the second entry
    EXPECT_EQ(minor, 42);
    importer->Destroy();

    for (const char* library : {ORV_TEST_PLUGIN_DIR "/QelTestReaderPluginNoInfo.so", "/no/such/library.so", ""}) {
        firstId = 5;
        count = 5;
        registry->LoadReaderPlugin(library, &firstId, &count);
        EXPECT_EQ(firstId, -1) << library;
        EXPECT_EQ(count, 0) << library;
    }
    registry->LoadWriterPlugin(ORV_TEST_PLUGIN_DIR "/QelTestReaderPlugin.so", &firstId, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(registry->GetReaderCount(), before + 2);
}

std::vector<std::string> gFilled;
void FillA(QelIOSettings*) { gFilled.push_back("A"); }
void FillB(QelIOSettings*) { gFilled.push_back("B"); }

TEST_F(RegistryTest, OptionsCallbacksRunInIdOrderForEveryEntry)
{
    QelIOPluginRegistry* registry = Registry(manager);
    int firstId = 0;
    int count = 0;
    registry->RegisterReader(&RecordSubIndex, &TwoEntryInfo, &firstId, &count, &FillA);
    registry->RegisterReader(&ScriptedReader::Create, &TestFormatInfo, &firstId, &count, &FillB);
    gFilled.clear();
    QelIOSettings* settings = NewSettings();
    EXPECT_EQ(gFilled, (std::vector<std::string>{"A", "A", "B"}));
    gFilled.clear();
    registry->FillWriterOptions(settings);
    EXPECT_TRUE(gFilled.empty());
}

} // namespace
