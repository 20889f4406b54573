// Shared pieces of the import/export framework tests: one manager per test, a temporary folder
// removed afterwards, and a small scripted reader the tests register in the manager's registry.
#pragma once

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelStream.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelReader.h"
#include "sdk/object/QelManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// A stream that holds nothing; it names the reader its data is meant for.
class TestStream : public QelStream {
public:
    int GetState() override { return 1; }
    bool Open(void*) override { return true; }
    bool Close() override { return true; }
    bool Discard() override { return true; }
    int Write(const void*, int) override { return 0; }
    int Read(void*, int) override { return 0; }
    int GetReaderId() override { return readerId; }
    int GetWriterId() override { return -1; }
    void Seek(int64_t*, int*) override {}
    int GetPosition() override { return 0; }
    void SetPosition(int) override {}
    int GetError() override { return 0; }
    void ClearError() override {}
    int readerId = -1;
};

// A reader that only notes the file it was asked to open, and its size then.
class PlainReader : public QelReader {
public:
    using QelReader::OpenFile;
    PlainReader(QelManager* manager, int id, QelStatus* status) : QelReader(manager, id, status) {}
    bool OpenFile(const char* fileName) override
    {
        opened = fileName;
        openedSize = QelFileUtils::GetFileSize(fileName);
        return true;
    }
    bool CloseFile() override { return true; }
    bool IsFileOpen() override { return !opened.empty(); }
    bool GetReadOptions(bool) override { return true; }
    bool Read(QelDocument*) override { return true; }

    std::string opened;
    int64_t openedSize = -1;
};

class IOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QelManager::GetDefaultManager(), nullptr);
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        if (manager) manager->Destroy();
        if (!folder.empty()) QelPathUtils::DeleteFolder(folder.c_str());
        EXPECT_EQ(QelManager::GetDefaultManager(), nullptr);
    }

    // A fresh folder below the temporary folder, deleted with the test.
    const std::string& Folder()
    {
        if (folder.empty()) {
            const QelString file = QelPathUtils::GetTemporaryFileName(nullptr, "qeliotest");
            folder = std::string(file.Buffer()) + ".d";
            std::remove(file.Buffer());
            QelPathUtils::CreateFolder(folder.c_str());
        }
        return folder;
    }
    std::string PathIn(const char* name) { return Folder() + "/" + name; }

    QelIOSettings* NewSettings(const char* name = "IOSRoot")
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, name);
        EXPECT_NE(settings, nullptr);
        return settings;
    }

    QelManager* manager = nullptr;
    std::string folder;
};

// Whole files of the tests' own; "<missing>" for a file that is not there.
inline std::string ReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteTestFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
