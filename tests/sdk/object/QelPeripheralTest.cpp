#include "QelObjectTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelStream.h"
#include "sdk/object/QelPeripheral.h"
#include "sdk/object/QelTempFilePeripheral.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An object whose content is a byte block, written as a 32-bit length and the bytes.
class QelContentTestObject : public QelObject {
public:
    inline static QelClassId ClassId;

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(QelContentTestObject));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) QelContentTestObject(manager, name), source);
    }

    bool ContentWriteTo(QelStream& stream) const override
    {
        if (failWrites) {
            // Half a record, then failure: what a full disk looks like to the peripheral.
            const int32_t size = 1000;
            QelStreamWriteExact(stream, &size, 2);
            return false;
        }
        const int32_t size = int32_t(content.size());
        return QelStreamWriteExact(stream, &size, 4) &&
               (size == 0 || QelStreamWriteExact(stream, content.data(), size));
    }

    bool ContentReadFrom(const QelStream& constStream) override
    {
        QelStream& stream = const_cast<QelStream&>(constStream);
        int32_t size = 0;
        if (!QelStreamReadExact(stream, &size, 4) || size < 0 || size > (1 << 20)) return false;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (size > 0 && !QelStreamReadExact(stream, bytes.data(), size)) return false;
        content = std::move(bytes);
        return true;
    }

    void ContentClear() override { content.clear(); }

    std::vector<uint8_t> content;
    bool failWrites = false;

protected:
    QelContentTestObject(QelManager* manager, const char* name) : QelObject(manager, name) {}
};

std::vector<uint8_t> Bytes(size_t count, uint8_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(seed + i * 13);
    return bytes;
}

std::vector<uint8_t> ReadWholeFile(const char* path)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(file);
    return bytes;
}

void PokeByte(const char* path, long offset, uint8_t value)
{
    std::FILE* file = std::fopen(path, "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, offset, SEEK_SET);
    std::fputc(value, file);
    std::fclose(file);
}

// A manager with the content class, and the SDK's temporary folder pointed at a scratch folder.
class PeripheralTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelperiph.", mFolder));
        QelPathUtils::SetTemporaryFolder(mFolder.c_str());
        QelContentTestObject::ClassId = manager->RegisterRuntimeClass(
            "QelContentTestObject", QelObject::ClassId, &QelContentTestObject::Allocate, nullptr, nullptr);
    }
    void TearDown() override
    {
        QelPathUtils::SetTemporaryFolder(nullptr);
        EXPECT_TRUE(Platform::RemoveFolderTree(mFolder.c_str()));
        ObjectModelTest::TearDown();
    }

    QelContentTestObject* NewContent(const char* name, std::vector<uint8_t> bytes)
    {
        auto* object =
            static_cast<QelContentTestObject*>(manager->CreateObject(QelContentTestObject::ClassId, name));
        EXPECT_NE(object, nullptr);
        if (object) object->content = std::move(bytes);
        return object;
    }

    std::string mFolder;
};

} // namespace

TEST(QelPeripheralShared, InstancesAreMadeOnceAndDestroyed)
{
    if (QelNullPeripheral::Instance || QelTempFilePeripheral::Instance) GTEST_SKIP() << "owned by a live manager";
    ASSERT_TRUE(QelPeripheral::CreateSharedInstances());
    QelNullPeripheral* null = QelNullPeripheral::Instance;
    QelTempFilePeripheral* temp = QelTempFilePeripheral::Instance;
    ASSERT_TRUE(null && temp);
    ASSERT_TRUE(QelPeripheral::CreateSharedInstances());
    EXPECT_EQ(QelNullPeripheral::Instance, null);
    EXPECT_EQ(QelTempFilePeripheral::Instance, temp);
    QelPeripheral::DestroySharedInstances();
    EXPECT_EQ(QelNullPeripheral::Instance, nullptr);
    EXPECT_EQ(QelTempFilePeripheral::Instance, nullptr);
}

TEST_F(PeripheralTest, NullPeripheralKeepsTheContentAndSaysSo)
{
    // Nothing is stored, so an unload must fail: a success would make the caller clear content
    // that exists nowhere else.
    QelContentTestObject* object = NewContent("object", Bytes(64, 1));
    ASSERT_NE(object, nullptr);
    QelNullPeripheral peripheral;
    QelPeripheral& base = peripheral;
    EXPECT_TRUE(base.Reset());
    EXPECT_FALSE(base.CanUnloadContent(object));
    EXPECT_FALSE(base.UnloadContent(object));
    EXPECT_EQ(object->content, Bytes(64, 1));
    EXPECT_TRUE(object->IsContentLoaded());
    EXPECT_FALSE(base.CanLoadContent(object));
    EXPECT_FALSE(base.LoadContent(object));
    EXPECT_FALSE(base.UnloadContent(nullptr));
}

TEST_F(PeripheralTest, TempFileRoundTripGivesIdenticalContent)
{
    QelContentTestObject* a = NewContent("a", Bytes(5000, 3));
    QelContentTestObject* b = NewContent("b", Bytes(17, 200));
    QelContentTestObject* empty = NewContent("empty", {});
    ASSERT_TRUE(a && b && empty);
    std::string fileName;
    {
        QelTempFilePeripheral peripheral;
        EXPECT_EQ(peripheral.GetStream().GetFileName().IsEmpty(), true) << "the file waits for the first use";
        EXPECT_TRUE(peripheral.CanUnloadContent(a));
        EXPECT_TRUE(peripheral.CanLoadContent(a));
        EXPECT_FALSE(peripheral.CanLoadContent(nullptr));
        for (QelContentTestObject* object : {a, b, empty}) {
            ASSERT_TRUE(peripheral.UnloadContent(object)) << object->GetName();
            object->ContentClear();
        }
        fileName = peripheral.GetStream().GetFileName().Buffer();
        // "tolp" file in the temporary folder.
        const std::string folder = std::string(mFolder) + "/";
        ASSERT_EQ(fileName.compare(0, folder.size(), folder), 0) << fileName;
        EXPECT_EQ(fileName.compare(folder.size(), 4, "tolp"), 0) << fileName;
        EXPECT_TRUE(Platform::PathExists(fileName.c_str()));

        // Loaded in another order than stored; loading twice reads the same live record.
        for (QelContentTestObject* object : {b, a, empty, a}) ASSERT_TRUE(peripheral.LoadContent(object));
        EXPECT_EQ(a->content, Bytes(5000, 3));
        EXPECT_EQ(b->content, Bytes(17, 200));
        EXPECT_TRUE(empty->content.empty());
    }
    EXPECT_FALSE(Platform::PathExists(fileName.c_str())) << "the destructor deletes the file";
}

TEST_F(PeripheralTest, UnloadingAgainKillsTheEarlierRecord)
{
    QelContentTestObject* object = NewContent("object", Bytes(10, 1));
    ASSERT_NE(object, nullptr);
    QelTempFilePeripheral peripheral;
    ASSERT_TRUE(peripheral.UnloadContent(object));
    object->content = Bytes(20, 2);
    ASSERT_TRUE(peripheral.UnloadContent(object));

    const std::vector<uint8_t> file = ReadWholeFile(peripheral.GetStream().GetFileName());
    const size_t firstRecord = 1 + 4 + 10;
    ASSERT_EQ(file.size(), firstRecord + 1 + 4 + 20);
    EXPECT_EQ(file[0], 0xFE);
    EXPECT_EQ(file[firstRecord], 0xFF);

    object->ContentClear();
    ASSERT_TRUE(peripheral.LoadContent(object));
    EXPECT_EQ(object->content, Bytes(20, 2));
}

TEST_F(PeripheralTest, LoadFailsWithoutALiveRecord)
{
    QelContentTestObject* stored = NewContent("stored", Bytes(8, 4));
    QelContentTestObject* never = NewContent("never", Bytes(8, 5));
    ASSERT_TRUE(stored && never);
    QelTempFilePeripheral peripheral;
    EXPECT_FALSE(peripheral.LoadContent(nullptr));
    EXPECT_FALSE(peripheral.LoadContent(never)) << "never unloaded";
    ASSERT_TRUE(peripheral.UnloadContent(stored));
    EXPECT_FALSE(peripheral.LoadContent(never));

    // A damaged marker byte makes the load fail and leaves the object alone.
    PokeByte(peripheral.GetStream().GetFileName(), 0, 0x00);
    stored->content = Bytes(3, 9);
    EXPECT_FALSE(peripheral.LoadContent(stored));
    EXPECT_EQ(stored->content, Bytes(3, 9));
}

TEST_F(PeripheralTest, UnloadRefusesNullAndUnloadedObjects)
{
    QelContentTestObject* object = NewContent("object", Bytes(8, 4));
    ASSERT_NE(object, nullptr);
    QelTempFilePeripheral peripheral;
    EXPECT_FALSE(peripheral.UnloadContent(nullptr));
    object->SetObjectFlags(kQelObjectFlagContentLoaded, false);
    EXPECT_FALSE(peripheral.UnloadContent(object));
    EXPECT_TRUE(peripheral.GetStream().GetFileName().IsEmpty()) << "nothing was written";
}

TEST_F(PeripheralTest, AFailedWriteLeavesNoLiveRecord)
{
    QelContentTestObject* fresh = NewContent("fresh", Bytes(8, 1));
    QelContentTestObject* stored = NewContent("stored", Bytes(8, 2));
    ASSERT_TRUE(fresh && stored);
    QelTempFilePeripheral peripheral;

    fresh->failWrites = true;
    EXPECT_FALSE(peripheral.UnloadContent(fresh));
    EXPECT_FALSE(peripheral.LoadContent(fresh));

    ASSERT_TRUE(peripheral.UnloadContent(stored));
    stored->failWrites = true;
    EXPECT_FALSE(peripheral.UnloadContent(stored));
    // The earlier record was replaced and the partial one is dead: nothing half-written is read.
    EXPECT_FALSE(peripheral.LoadContent(stored));
    const std::vector<uint8_t> file = ReadWholeFile(peripheral.GetStream().GetFileName());
    for (size_t i = 0; i < file.size(); ++i)
        if (file[i] == 0xFF) ADD_FAILURE() << "live marker left at " << i;

    stored->failWrites = false;
    ASSERT_TRUE(peripheral.UnloadContent(stored));
    stored->ContentClear();
    ASSERT_TRUE(peripheral.LoadContent(stored));
    EXPECT_EQ(stored->content, Bytes(8, 2));
}

TEST_F(PeripheralTest, ResetForgetsEveryObjectAndReplacesTheFile)
{
    QelContentTestObject* object = NewContent("object", Bytes(32, 6));
    ASSERT_NE(object, nullptr);
    QelTempFilePeripheral peripheral;
    ASSERT_TRUE(peripheral.UnloadContent(object));
    const std::string oldName = peripheral.GetStream().GetFileName().Buffer();

    ASSERT_TRUE(peripheral.Reset());
    const std::string newName = peripheral.GetStream().GetFileName().Buffer();
    ASSERT_FALSE(newName.empty());
    EXPECT_TRUE(Platform::PathExists(newName.c_str()));
    if (newName != oldName) {
        EXPECT_FALSE(Platform::PathExists(oldName.c_str()));
    }
    EXPECT_TRUE(ReadWholeFile(newName.c_str()).empty());
    EXPECT_FALSE(peripheral.LoadContent(object));
}

TEST_F(PeripheralTest, WithoutAUsableTemporaryFolderTheContentStays)
{
    QelContentTestObject* object = NewContent("object", Bytes(16, 7));
    ASSERT_NE(object, nullptr);
    const std::string missing = mFolder + "/missing";
    QelPathUtils::SetTemporaryFolder(missing.c_str());
    QelTempFilePeripheral peripheral;
    EXPECT_FALSE(peripheral.UnloadContent(object));
    EXPECT_FALSE(peripheral.LoadContent(object));
    EXPECT_FALSE(peripheral.Reset());
    EXPECT_EQ(object->content, Bytes(16, 7));
}
