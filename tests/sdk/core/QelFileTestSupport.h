// Test support for the path and file tests: a scratch folder made with mkdtemp and removed with
// everything in it, and small helpers to put bytes into files and read them back.
#pragma once

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class QelScratchFolder {
public:
    QelScratchFolder()
    {
        EXPECT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qeltest.", mPath));
    }
    ~QelScratchFolder()
    {
        if (!mPath.empty()) Platform::RemoveFolderTree(mPath.c_str());
    }
    QelScratchFolder(const QelScratchFolder&) = delete;
    QelScratchFolder& operator=(const QelScratchFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

inline void QelPutFile(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    ASSERT_EQ(std::fclose(f), 0);
}

inline std::string QelGetFile(const std::string& path)
{
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    std::fclose(f);
    return bytes;
}

// A recognisable byte pattern: no two neighbouring blocks of a buffer look alike.
inline std::string QelPatternBytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = char((i * 131 + i / 251) & 0xFF);
    return bytes;
}

// Base of the fixtures that work on files in a scratch folder.
class QelScratchFileTest : public ::testing::Test {
protected:
    std::string Put(const char* name, const std::string& bytes)
    {
        const std::string path = mScratch / name;
        QelPutFile(path, bytes);
        return path;
    }
    QelScratchFolder mScratch;
};
