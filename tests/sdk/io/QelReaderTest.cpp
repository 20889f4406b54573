#include "QelIOTestSupport.h"
#include "QelTestReader.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/io/QelUserNotification.h"

#include <cstring>
#include <vector>

namespace {

// A memory file that counts the reads that returned bytes.
class CountingMemoryFile : public QelMemoryFile {
public:
    size_t Read(void* buffer, size_t count) override
    {
        const size_t read = QelMemoryFile::Read(buffer, count);
        if (read > 0) chunks.push_back(read);
        return read;
    }
    std::vector<size_t> chunks;
};

using ReaderTest = IOTest;

TEST_F(ReaderTest, BaseOperationsAnswerTheirNeutralValues)
{
    QelStatus status;
    PlainReader reader(manager, 7, &status);
    int major = 1, minor = 2, revision = 3, timeMode = 4;
    EXPECT_FALSE(reader.GetVersion(major, minor, revision));
    EXPECT_EQ(major + minor + revision, 0);
    EXPECT_FALSE(reader.GetTimeMode(timeMode));
    EXPECT_EQ(timeMode, 0);
    EXPECT_FALSE(reader.OpenStream(nullptr, nullptr));
    EXPECT_FALSE(reader.SupportsStreams());
    EXPECT_EQ(reader.GetTakeInfo(), nullptr);
    EXPECT_EQ(reader.GetSceneInfo(), nullptr);
    EXPECT_FALSE(reader.GetAxisInfo(nullptr, nullptr));
    EXPECT_FALSE(reader.GetStatistics(nullptr));
    EXPECT_EQ(reader.GetIOSettings(), nullptr);
    EXPECT_EQ(reader.GetFormatId(), 7);
    EXPECT_EQ(reader.GetStatus(), &status);
    // The open flags are not the base's concern.
    EXPECT_TRUE(reader.OpenFile("name.tst", kQelReaderOpenCountObjects));
    EXPECT_EQ(reader.opened, "name.tst");
}

TEST_F(ReaderTest, FirstDefaultRenderResolutionWins)
{
    QelStatus status;
    PlainReader reader(manager, 0, &status);
    QelString camera("untouched");
    QelString mode;
    double width = -1.0;
    double height = -1.0;
    EXPECT_FALSE(reader.GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_STREQ(camera.Buffer(), "untouched");
    EXPECT_EQ(width, -1.0);
    reader.SetDefaultRenderResolution("Camera1", "Fixed", 1920.0, 1080.0);
    reader.SetDefaultRenderResolution("Camera2", "Custom", 640.0, 480.0);
    ASSERT_TRUE(reader.GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_STREQ(camera.Buffer(), "Camera1");
    EXPECT_STREQ(mode.Buffer(), "Fixed");
    EXPECT_EQ(width, 1920.0);
    EXPECT_EQ(height, 1080.0);
}

TEST_F(ReaderTest, FileObjectInMemoryIsCopiedToATemporaryFileThatGoesWithTheReader)
{
    constexpr size_t kSize = 100000;
    void* block = QelMalloc(kSize);
    std::memset(block, 0x5a, kSize);
    CountingMemoryFile file;
    ASSERT_TRUE(file.Open(block, kSize));
    std::string copy;
    {
        QelStatus status;
        PlainReader reader(manager, 0, &status);
        ASSERT_TRUE(reader.OpenFile(&file));
        copy = reader.opened;
        EXPECT_EQ(reader.openedSize, int64_t(kSize));
        EXPECT_EQ(file.chunks, (std::vector<size_t>{32768, 32768, 32768, 1696}));
        EXPECT_NE(copy.find("kqelreader"), std::string::npos);
        EXPECT_EQ(copy.rfind(QelPathUtils::GetTemporaryFolder().Buffer(), 0), 0u);
        EXPECT_TRUE(QelFileUtils::Exists(copy.c_str()));
        // The reader only borrowed the file object.
        EXPECT_TRUE(file.IsOpen());
    }
    EXPECT_FALSE(QelFileUtils::Exists(copy.c_str()));
    void* back = nullptr;
    file.GetMemoryBuffer(&back);
    file.Close();
    QelFree(back);
}

TEST_F(ReaderTest, FileObjectOnDiskIsOpenedByItsPath)
{
    const std::string path = PathIn("scene.tst");
    {
        QelFile writer;
        ASSERT_TRUE(writer.Open(path.c_str(), 3, true));
        writer.Write("abc", 3);
        writer.Close();
    }
    QelFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, true));
    QelStatus status;
    PlainReader reader(manager, 0, &status);
    ASSERT_TRUE(reader.OpenFile(&file));
    EXPECT_EQ(reader.opened, path);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_FALSE(reader.OpenFile(static_cast<QelFile*>(nullptr)));
}

TEST_F(ReaderTest, DuplicateNodeNamesAreListedOnce)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    QelNode* root = QelNode::CreateInContainer(scene, "Root");
    const char* names[] = {"A", "B", "A", "A"};
    QelNode* parent = root;
    for (const char* name : names) {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        parent->AddChild(node);
        parent = node;
    }
    QelStatus status;
    PlainReader reader(manager, 0, &status);
    QelString text("Duplicates:");
    EXPECT_FALSE(reader.ListDuplicateNodeNames(root, text));
    EXPECT_STREQ(text.Buffer(), "Duplicates:\n    A");

    QelNode* unique = QelNode::CreateInContainer(scene, "Unique");
    unique->AddChild(QelNode::CreateInContainer(scene, "Child"));
    QelString none;
    EXPECT_TRUE(reader.ListDuplicateNodeNames(unique, none));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(reader.ListDuplicateNodeNames(nullptr, none));
}

TEST_F(ReaderTest, MissingExtensionPlugInIsAWarningOnlyWithACollector)
{
    QelStatus status;
    PlainReader reader(manager, 0, &status);
    reader.ReadExtensionParameters("MissingExt", "1.2");
    EXPECT_EQ(manager->GetUserNotification(), nullptr);

    QelUserNotification* notification = QelUserNotification::GetOrCreate(manager, "", "");
    reader.ReadExtensionParameters("MissingExt", "1.2");
    EXPECT_EQ(notification->GetEntryCount(), 8);
    const QelNotificationEntry* entry = notification->GetEntry(kQelNotificationFile);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetName().Buffer(), "Reading or writing file.");
    ASSERT_EQ(entry->GetDetailCount(), 1);
    EXPECT_STREQ(entry->GetDetail(0)->Buffer(),
                 "The QEL plug-in cannot locate QEL plug-in extension MissingExt version 1.2 that is associated with "
                 "this file. The import process will continue without it, which may cause unexpected results.");
    EXPECT_TRUE(status.IsSuccess());
}

TEST_F(ReaderTest, BuiltInFlagComesFromTheRegistry)
{
    QelStatus status;
    PlainReader native(manager, manager->GetIOPluginRegistry()->GetNativeReaderId(), &status);
    EXPECT_TRUE(native.IsBuiltIn());
    PlainReader plugged(manager, RegisterTestReader(manager), &status);
    EXPECT_FALSE(plugged.IsBuiltIn());
    PlainReader unknown(manager, 1000, &status);
    EXPECT_FALSE(unknown.IsBuiltIn());
}

} // namespace
