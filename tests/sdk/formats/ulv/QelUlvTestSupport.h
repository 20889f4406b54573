// The ULV tests' fixture: a scratch folder, a clean toolkit state before and after each test (no
// pending error, no open file), and small helpers to write bytes and whole databases to files.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/formats/ulv/toolkit/QelUlvChunk.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvFile.h"

#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ulv {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}
inline void Put32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}
inline void PutFloat(Bytes& bytes, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(bytes, bits);
}
inline void PutText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}
// A chunk: header with the length of the whole, then the body.
inline Bytes Chunk(uint16_t tag, const Bytes& body)
{
    Bytes bytes;
    Put16(bytes, tag);
    Put32(bytes, uint32_t(body.size() + 6));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}
inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The writer's entry for the plug-in registry: files ending in ".ulv".
inline void* UlvWriterInfo(QelIOInfoRequest request, unsigned int)
{
    static const char* const extensions[] = {"ulv", nullptr};
    return request == kQelIOInfoExtensions ? const_cast<char**>(extensions) : nullptr;
}

// The codes recorded on the error stack, oldest first.
inline std::vector<int32_t> ErrorCodes()
{
    std::vector<int32_t> codes;
    const ErrorEntryulv* list = GetErrorListulv();
    for (int i = 0; i < kUlvErrorStackSize && list[i].code != 0; ++i) codes.push_back(list[i].code);
    return codes;
}

// Reads the file at path into scene through the ULV reader, with the given reader options set on
// fresh settings; the reader's status goes to status.
inline bool ReadUlvFile(QelManager* manager, QelScene* scene, QelStatus* status, const std::string& path,
                        const std::map<const char*, bool>& options = {})
{
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    for (const auto& [key, value] : options) settings->SetBoolProp(key, value);
    QelUlvReader reader(manager, 0, status);
    reader.SetIOSettings(settings);
    const bool ok = reader.OpenFile(path.c_str()) && reader.Read(scene);
    settings->Destroy();
    return ok;
}

class UlvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearErrorsulv();
        ASSERT_TRUE(Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "ulvtest", mFolder));
    }
    void TearDown() override
    {
        ClearErrorsulv();
        CloseAllFilesulv();
        ClearErrorsulv();
        Platform::RemoveFolderTree(mFolder.c_str());
    }

    std::string Path(const char* name) const { return mFolder + "/" + name; }

    std::string WriteBytes(const char* name, const Bytes& bytes) const
    {
        const std::string path = Path(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (!file) return path;
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }

    static Bytes ReadBytes(const std::string& path)
    {
        Bytes bytes;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return bytes;
        int c;
        while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(file);
        return bytes;
    }

    // Writes the database to the path and closes the file.
    static void Save(Databaseulv* database, const std::string& path)
    {
        Fileulv* file = OpenFileulv(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        WriteDatabaseulv(file, database);
        CloseFileulv(file);
    }

    // Opens the path for reading and loads it into a new database; the file stays open.
    static Databaseulv* Load(const std::string& path)
    {
        Fileulv* file = OpenFileulv(path.c_str(), "rb");
        if (!file) return nullptr;
        Databaseulv* database = nullptr;
        InitDatabaseulv(&database);
        LoadDatabaseulv(file, database);
        return database;
    }

    static Databaseulv* NewMeshDatabase()
    {
        Databaseulv* database = nullptr;
        InitDatabaseulv(&database);
        CreateDatabaseulv(database, kUlvMeshFile);
        return database;
    }

    std::string mFolder;
};

// A ULV test with a manager and a scene to read files into.
class UlvSceneTest : public UlvTest {
public:
    void SetUp() override
    {
        UlvTest::SetUp();
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "File");
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
        UlvTest::TearDown();
    }

    QelNode* Find(const char* name) const { return scene->GetRootNode()->FindChild(name, true); }

    static QelVector4 Vector(const QelProperty& property)
    {
        const QelDouble3 value = property.Get<QelDouble3>();
        return QelVector4(value.data[0], value.data[1], value.data[2], 0.0);
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelStatus status;
};

} // namespace ulv
