#include "platform/PlatformFileSystem.h"
#include "platform/PlatformTempFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(PlatformTempFile, MakesAPrivateOpenFileWithThePrefix)
{
    std::string folder;
    ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "plattemp.", folder));
    std::string path;
    std::FILE* file = Platform::OpenTemporaryFile(folder.c_str(), "tolp", path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(path.compare(0, folder.size() + 5, folder + "/tolp"), 0) << path;
    Platform::FileStatus status;
    ASSERT_TRUE(Platform::GetFileStatus(path.c_str(), status));
    EXPECT_TRUE(status.isFile);
    EXPECT_EQ(status.mode, 0600u);
    EXPECT_EQ(status.size, 0);

    // Read and write on the same handle.
    ASSERT_EQ(std::fwrite("abc", 1, 3, file), 3u);
    ASSERT_TRUE(Platform::SeekFile(file, 0, 0));
    char back[3] = {};
    ASSERT_EQ(std::fread(back, 1, 3, file), 3u);
    EXPECT_EQ(std::string(back, 3), "abc");
    std::fclose(file);

    // Two calls never share a file.
    std::string second;
    std::FILE* other = Platform::OpenTemporaryFile((folder + "/").c_str(), "tolp", second);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(second, path);
    std::fclose(other);
    EXPECT_TRUE(Platform::RemoveFolderTree(folder.c_str()));
}

TEST(PlatformTempFile, FailsWithoutAUsableFolder)
{
    std::string path = "stale";
    EXPECT_EQ(Platform::OpenTemporaryFile(nullptr, "tolp", path), nullptr);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(Platform::OpenTemporaryFile("", "tolp", path), nullptr);
    EXPECT_EQ(Platform::OpenTemporaryFile("/nonexistent-folder-for-temp-test", "tolp", path), nullptr);
    EXPECT_TRUE(path.empty());
}
