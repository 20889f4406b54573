#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A scratch folder made by the code under test and removed by it at the end.
class PlatformFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "platformfs.", mRoot)); }
    void TearDown() override
    {
        EXPECT_TRUE(Platform::RemoveFolderTree(mRoot.c_str()));
        EXPECT_FALSE(Platform::PathExists(mRoot.c_str()));
    }
    std::string At(const std::string& name) const { return mRoot + "/" + name; }
    void Touch(const std::string& name, const char* bytes = "x")
    {
        std::FILE* f = std::fopen(At(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(bytes, f);
        std::fclose(f);
    }

    std::string mRoot;
};

} // namespace

TEST_F(PlatformFileSystemTest, TemporaryFilesAndFoldersAreNewAndPrivate)
{
    struct stat st{};
    ASSERT_EQ(stat(mRoot.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(mRoot.find("/platformfs."), std::string::npos);

    std::string a, b;
    ASSERT_TRUE(Platform::CreateTemporaryFile(mRoot.c_str(), "tolp", a));
    ASSERT_TRUE(Platform::CreateTemporaryFile((mRoot + "/").c_str(), "tolp", b));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(mRoot + "/tolp", 0), 0u);
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string nested;
    ASSERT_TRUE(Platform::CreateTemporaryFolder(mRoot.c_str(), "", nested));
    EXPECT_TRUE(Platform::IsFolder(nested.c_str()));
    EXPECT_FALSE(Platform::CreateTemporaryFile(At("missing").c_str(), "x", a));
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(Platform::CreateTemporaryFolder(At("missing").c_str(), "x", a));
}

TEST_F(PlatformFileSystemTest, StatusOfFilesFoldersAndLinks)
{
    Touch("file", "12345");
    ASSERT_EQ(symlink(At("file").c_str(), At("link").c_str()), 0);
    Platform::FileStatus status;
    ASSERT_TRUE(Platform::GetFileStatus(At("file").c_str(), status));
    EXPECT_TRUE(status.isFile);
    EXPECT_FALSE(status.isFolder);
    EXPECT_EQ(status.size, 5);
    EXPECT_TRUE(status.isWritable);
    ASSERT_TRUE(Platform::GetFileStatus(At("link").c_str(), status));
    EXPECT_TRUE(status.isFile);
    ASSERT_TRUE(Platform::GetFileStatus(At("link").c_str(), status, false));
    EXPECT_TRUE(status.isLink);
    ASSERT_TRUE(Platform::GetFileStatus(mRoot.c_str(), status));
    EXPECT_TRUE(status.isFolder);
    EXPECT_FALSE(Platform::GetFileStatus(At("missing").c_str(), status));
    EXPECT_FALSE(Platform::GetFileStatus("", status));
    EXPECT_FALSE(Platform::GetFileStatus(nullptr, status));

    EXPECT_TRUE(Platform::IsSameFile(At("link").c_str(), At("file").c_str()));
    EXPECT_TRUE(Platform::IsSameFile((mRoot + "\\file").c_str(), At("file").c_str()));
    Touch("other");
    EXPECT_FALSE(Platform::IsSameFile(At("other").c_str(), At("file").c_str()));
    EXPECT_FALSE(Platform::IsSameFile(At("missing").c_str(), At("missing").c_str()));

    EXPECT_TRUE(Platform::SetFileTimes(At("file").c_str(), 1000, 6000000000));
    ASSERT_TRUE(Platform::GetFileStatus(At("file").c_str(), status));
    EXPECT_EQ(status.accessTime, 1000);
    EXPECT_EQ(status.modificationTime, 6000000000);
}

TEST_F(PlatformFileSystemTest, BackslashesSeparateFolders)
{
    EXPECT_TRUE(Platform::CreateFolder((mRoot + "\\a").c_str()));
    EXPECT_TRUE(Platform::CreateFolder((mRoot + "\\a").c_str())); // already a folder
    EXPECT_TRUE(Platform::IsFolder(At("a").c_str()));
    std::FILE* f = Platform::OpenFile((mRoot + "\\a\\f.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(Platform::PathExists(At("a/f.txt").c_str()));
    EXPECT_FALSE(Platform::CreateFolder(At("a/f.txt").c_str())); // a file is in the way
    EXPECT_TRUE(Platform::RenameFile((mRoot + "\\a\\f.txt").c_str(), At("g.txt").c_str()));
    EXPECT_TRUE(Platform::RemoveFile((mRoot + "\\g.txt").c_str()));
    EXPECT_TRUE(Platform::RemoveFolder((mRoot + "\\a").c_str()));
    EXPECT_FALSE(Platform::PathExists(At("a").c_str()));
}

TEST_F(PlatformFileSystemTest, RemoveFolderTreeLeavesLinkTargetsAlone)
{
    ASSERT_TRUE(Platform::CreateFolder(At("tree").c_str()));
    ASSERT_TRUE(Platform::CreateFolder(At("tree/sub").c_str()));
    ASSERT_TRUE(Platform::CreateFolder(At("tree/sub/deep").c_str()));
    Touch("tree/sub/deep/f");
    Touch("tree/.hidden");
    ASSERT_TRUE(Platform::CreateFolder(At("kept").c_str()));
    Touch("kept/precious");
    ASSERT_EQ(symlink(At("kept").c_str(), At("tree/sub/to-kept").c_str()), 0);
    ASSERT_EQ(symlink("/", At("tree/to-root").c_str()), 0);
    ASSERT_EQ(symlink(At("nowhere").c_str(), At("tree/dangling").c_str()), 0);

    EXPECT_TRUE(Platform::RemoveFolderTree(At("tree").c_str()));
    EXPECT_FALSE(Platform::PathExists(At("tree").c_str()));
    EXPECT_TRUE(Platform::PathExists(At("kept/precious").c_str()));

    ASSERT_EQ(symlink(At("kept").c_str(), At("top").c_str()), 0);
    EXPECT_TRUE(Platform::RemoveFolderTree(At("top").c_str()));
    Platform::FileStatus status;
    EXPECT_FALSE(Platform::GetFileStatus(At("top").c_str(), status, false));
    EXPECT_TRUE(Platform::PathExists(At("kept/precious").c_str()));

    EXPECT_FALSE(Platform::RemoveFolderTree(At("kept/precious").c_str()));
    EXPECT_FALSE(Platform::RemoveFolderTree(At("missing").c_str()));
    EXPECT_FALSE(Platform::RemoveFolderTree(""));
}

TEST_F(PlatformFileSystemTest, FolderSearchListsEveryEntryOnce)
{
    Touch("f1");
    Touch("f2");
    ASSERT_TRUE(Platform::CreateFolder(At("sub").c_str()));
    ASSERT_EQ(symlink(At("sub").c_str(), At("link").c_str()), 0);
    Platform::FolderSearch search;
    ASSERT_TRUE(search.Open(mRoot.c_str()));
    std::set<std::string> seen;
    do {
        std::string name = search.GetName();
        if (search.IsFolder()) name += '/';
        EXPECT_TRUE(seen.insert(name).second);
    } while (search.Next());
    EXPECT_EQ(seen, (std::set<std::string>{"./", "../", "f1", "f2", "sub/", "link"}));
    EXPECT_FALSE(search.Next());
    search.Close();
    EXPECT_FALSE(search.IsOpen());
    EXPECT_FALSE(search.Open(At("f1").c_str()));
    EXPECT_FALSE(search.Open(At("missing").c_str()));
    EXPECT_FALSE(search.Open(nullptr));
}

TEST_F(PlatformFileSystemTest, ReadsAtAnOffsetLeaveThePositionAlone)
{
    std::FILE* f = Platform::OpenFile(At("at").c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite("0123456789", 1, 10, f), 10u);
    ASSERT_TRUE(Platform::FlushFile(f));
    ASSERT_TRUE(Platform::SeekFile(f, 2, 0));
    char buffer[8] = {};
    EXPECT_EQ(Platform::ReadFileAt(f, 6, buffer, 8), 4); // short at the end
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(Platform::TellFile(f), 2);
    EXPECT_EQ(Platform::ReadFileAt(f, 10, buffer, 1), 0);
    EXPECT_EQ(Platform::ReadFileAt(f, -1, buffer, 1), -1);
    EXPECT_EQ(Platform::ReadFileAt(nullptr, 0, buffer, 1), -1);
    std::fclose(f);
}

TEST_F(PlatformFileSystemTest, FileHandlesUse64BitOffsets)
{
    std::FILE* f = Platform::OpenFile(At("big").c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    const int64_t far = (int64_t(6) << 30) + 5; // sparse: costs no space
    EXPECT_TRUE(Platform::SeekFile(f, far, 0));
    EXPECT_EQ(Platform::TellFile(f), far);
    EXPECT_EQ(std::fputc('!', f), '!');
    EXPECT_TRUE(Platform::FlushFile(f));
    EXPECT_EQ(Platform::GetOpenFileSize(f), far + 1);
    EXPECT_TRUE(Platform::SeekFile(f, -1, 2));
    EXPECT_EQ(Platform::TellFile(f), far);
    EXPECT_TRUE(Platform::SeekFile(f, -5, 1));
    EXPECT_EQ(Platform::TellFile(f), far - 5);
    EXPECT_FALSE(Platform::SeekFile(f, -1, 0));
    EXPECT_FALSE(Platform::SeekFile(f, 0, 3));
    EXPECT_EQ(Platform::TellFile(f), far - 5);
    EXPECT_TRUE(Platform::TruncateFile(f, 3));
    EXPECT_EQ(Platform::GetOpenFileSize(f), 3);
    EXPECT_FALSE(Platform::TruncateFile(f, -1));

    // The handle is not inherited by programs we start.
    EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);
    std::fclose(f);
    EXPECT_EQ(Platform::OpenFile(At("missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(Platform::OpenFile("", "rb"), nullptr);
}

TEST_F(PlatformFileSystemTest, LockedCharacterReads)
{
    Touch("chars", "ab");
    std::FILE* f = Platform::OpenFile(At("chars").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Platform::LockFile(f);
    EXPECT_EQ(Platform::GetCharUnlocked(f), 'a');
    EXPECT_EQ(Platform::GetCharUnlocked(f), 'b');
    EXPECT_EQ(Platform::GetCharUnlocked(f), EOF);
    Platform::UnlockFile(f);
    std::fclose(f);
}

TEST_F(PlatformFileSystemTest, ProcessFolders)
{
    std::string old;
    ASSERT_TRUE(Platform::GetCurrentFolder(old));
    ASSERT_TRUE(Platform::SetCurrentFolder(mRoot.c_str()));
    std::string now;
    ASSERT_TRUE(Platform::GetCurrentFolder(now));
    EXPECT_TRUE(Platform::IsSameFile(now.c_str(), mRoot.c_str()));
    EXPECT_FALSE(Platform::SetCurrentFolder("missing-folder"));
    EXPECT_FALSE(Platform::SetCurrentFolder(""));
    ASSERT_TRUE(Platform::SetCurrentFolder(old.c_str()));

    std::string exe;
    ASSERT_TRUE(Platform::GetExecutablePath(exe));
    Platform::FileStatus status;
    ASSERT_TRUE(Platform::GetFileStatus(exe.c_str(), status));
    EXPECT_TRUE(status.isFile);
    EXPECT_EQ(exe[0], '/');

    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved ? saved : "";
    setenv("TMPDIR", mRoot.c_str(), 1);
    EXPECT_EQ(Platform::GetTemporaryFolder(), mRoot + "/");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(Platform::GetTemporaryFolder(), "/tmp/");
    if (saved)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(PlatformFileSystemTest, OnlyRegularFilesOpenAsNamedFiles)
{
    // Whatever a path named inside a file turns out to be, opening it returns at once: a FIFO
    // without writer, a device that never ends, a folder, links to them and a file over the bound
    // are all refused like a missing file.
    Touch("image.png", "12345");
    ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", At("zero").c_str()), 0);
    ASSERT_EQ(symlink(At("pipe").c_str(), At("to-pipe").c_str()), 0);
    ASSERT_EQ(symlink(At("image.png").c_str(), At("to-image").c_str()), 0);
    ASSERT_TRUE(Platform::CreateFolder(At("folder").c_str()));
    struct Case {
        std::string path;
        int64_t maxBytes;
        bool opens;
    } cases[] = {
        {At("image.png"), 5, true}, {At("to-image"), 100, true}, {At("image.png"), 4, false},
        {At("pipe"), 100, false},   {At("to-pipe"), 100, false}, {At("zero"), 100, false},
        {"/dev/zero", 100, false},  {"/dev/urandom", 100, false}, {"/dev/tty", 100, false},
        {At("folder"), 100, false}, {At("missing"), 100, false}, {"", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int64_t size = -1;
        std::FILE* file = Platform::OpenRegularFile(c.path.c_str(), true, c.maxBytes, &size);
        EXPECT_EQ(file != nullptr, c.opens);
        if (!file) {
            EXPECT_EQ(size, 0);
            continue;
        }
        EXPECT_EQ(size, 5);
        // Reads block again as usual once the file is known to be regular.
        EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
        char bytes[8] = {};
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 5u);
        EXPECT_STREQ(bytes, "12345");
        std::fclose(file);
    }
}
