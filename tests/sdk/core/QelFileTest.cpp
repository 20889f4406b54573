#include "sdk/core/QelFile.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelStream.h"
#include "tests/sdk/core/QelFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stream over a std::string that counts the calls the file object makes.
class StringStream : public QelStream {
public:
    std::string bytes;
    size_t position = 0;
    int opens = 0, closes = 0;
    void* lastUserData = nullptr;
    bool refuseOpen = false;
    int error = 0;

    int GetState() override { return opens > closes ? 1 : 0; }
    bool Open(void* userData) override
    {
        lastUserData = userData;
        if (refuseOpen) return false;
        ++opens;
        return true;
    }
    bool Close() override
    {
        ++closes;
        return true;
    }
    bool Discard() override { return Close(); }
    int Write(const void* buffer, int count) override
    {
        if (position > bytes.size()) bytes.resize(position);
        bytes.replace(position, std::min(size_t(count), bytes.size() - position), static_cast<const char*>(buffer),
                      size_t(count));
        position += size_t(count);
        return count;
    }
    int Read(void* buffer, int count) override
    {
        const size_t n = position < bytes.size() ? std::min(size_t(count), bytes.size() - position) : 0;
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        return int(n);
    }
    int GetReaderId() override { return -1; }
    int GetWriterId() override { return -1; }
    void Seek(int64_t* offset, int* origin) override
    {
        const int64_t base = *origin == 1 ? int64_t(position) : *origin == 2 ? int64_t(bytes.size()) : 0;
        position = size_t(base + *offset);
    }
    int GetPosition() override { return int(position); }
    void SetPosition(int p) override { position = size_t(p); }
    int GetError() override { return error; }
    void ClearError() override { error = 0; }
};

class QelFileDiskTest : public QelScratchFileTest {};

} // namespace

TEST_F(QelFileDiskTest, OpenChecksModeAndWhatIsAtThePath)
{
    const std::string missing = mScratch / "new.bin";
    QelFile file;
    EXPECT_FALSE(file.Open(missing.c_str(), 1, true));
    EXPECT_FALSE(QelFileUtils::Exists(missing.c_str()));
    for (int mode : {0, 6, -1}) EXPECT_FALSE(file.Open(missing.c_str(), mode, true)) << mode;
    for (int mode = 1; mode <= 5; ++mode) EXPECT_FALSE(file.Open(mScratch.Path().c_str(), mode, true)) << mode;
    EXPECT_FALSE(file.Open("", 3, true));
    EXPECT_FALSE(file.Open(static_cast<const char*>(nullptr), 3, true));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetMode(), 0);

    ASSERT_TRUE(file.Open(missing.c_str(), 3, true));
    EXPECT_TRUE(QelFileUtils::Exists(missing.c_str()));
    EXPECT_EQ(file.GetMode(), 3);
    EXPECT_STREQ(file.GetFilePath(), missing.c_str());
    EXPECT_FALSE(file.IsStream());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetMode(), 0);
    EXPECT_STREQ(file.GetFilePath(), "");
    EXPECT_TRUE(file.Close()); // closing a closed file is fine

    // Backslash paths reach the file system with slashes.
    const std::string windowsForm = mScratch.Path() + "\\new.bin";
    EXPECT_TRUE(file.Open(windowsForm.c_str(), 1, false));
}

// A new file is made only where nothing is: an existing file, a folder or a link (even one whose
// target is missing) stays as it is.
TEST_F(QelFileDiskTest, CreateNewNeverTakesWhatIsAtThePath)
{
    const std::string fresh = mScratch / "fresh.bin";
    const std::string existing = mScratch / "existing.bin";
    const std::string link = mScratch / "link.bin";
    const std::string dangling = mScratch / "dangling.bin";
    QelPutFile(existing, "theirs");
    ASSERT_EQ(symlink(existing.c_str(), link.c_str()), 0);
    ASSERT_EQ(symlink((mScratch / "nowhere.bin").c_str(), dangling.c_str()), 0);
    QelFile file;
    for (const std::string& taken : {existing, link, dangling, mScratch.Path()}) {
        EXPECT_FALSE(file.CreateNew(taken.c_str(), true)) << taken;
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(QelGetFile(existing), "theirs");
    EXPECT_FALSE(QelFileUtils::Exists((mScratch / "nowhere.bin").c_str()));
    ASSERT_TRUE(file.CreateNew(fresh.c_str(), true));
    EXPECT_EQ(file.GetMode(), 3);
    EXPECT_EQ(file.Write("new", 3), 3u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(QelGetFile(fresh), "new");
}

TEST_F(QelFileDiskTest, ReadWriteSeekTellAndSizeWith64BitOffsets)
{
    const std::string path = mScratch / "data.bin";
    QelFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 4, true));
    EXPECT_EQ(file.Write("hello world", 11), 11u);
    EXPECT_EQ(file.Tell(), 11);
    file.Seek(6, 0);
    EXPECT_EQ(file.GetSize(), 11);
    EXPECT_EQ(file.Tell(), 6); // GetSize leaves the position alone
    char text[8] = {};
    EXPECT_EQ(file.Read(text, 100), 5u);
    EXPECT_STREQ(text, "world");
    EXPECT_TRUE(file.EndOfFile());
    file.Seek(-5, 2);
    EXPECT_EQ(file.Tell(), 6);
    file.Seek(-2, 1);
    EXPECT_EQ(file.Tell(), 4);
    file.Seek(-100, 0); // before the start: the position stays
    EXPECT_EQ(file.Tell(), 4);
    file.Seek(3, 9); // unknown origin: nothing
    EXPECT_EQ(file.Tell(), 4);

    // Past 4 GiB: a sparse file costs no disk space.
    const int64_t far = (int64_t(5) << 30) + 3;
    file.Seek(far, 0);
    EXPECT_EQ(file.Tell(), far);
    EXPECT_EQ(file.Write("!", 1), 1u);
    EXPECT_EQ(file.GetSize(), far + 1);
    EXPECT_EQ(QelFileUtils::GetFileSize(path.c_str()), far + 1);
    EXPECT_TRUE(file.Truncate(4));
    EXPECT_EQ(file.GetSize(), 4);
    EXPECT_FALSE(file.Truncate(-1));
    EXPECT_EQ(file.GetError(), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(QelGetFile(path), "hell");
}

TEST_F(QelFileDiskTest, PrintWritesTheWholeTextWithDataAsArguments)
{
    const std::string path = mScratch / "print.txt";
    QelFile file;
    EXPECT_FALSE(file.Print("closed"));
    ASSERT_TRUE(file.Open(path.c_str(), 3, false));
    EXPECT_TRUE(file.Print("%d-%s|", 42, "100%s%n"));
    const std::string big(20000, 'z'); // more than the 16 KiB formatting buffer
    EXPECT_TRUE(file.Print("%s", big.c_str()));
    EXPECT_TRUE(file.Print("%s", ""));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(QelGetFile(path), "42-100%s%n|" + big);
}

TEST_F(QelFileDiskTest, LineReadingKeepsEveryKindOfLineEnd)
{
    static constexpr struct {
        const char* bytes;
        int size;
        const char* lines[4];
    } kCases[] = {
        {"x\r\ny", 10, {"x\r\n", "y"}},
        {"x\ry", 10, {"x\r", "y"}},
        {"x\r\n", 2, {"x", "\r", "\n"}},
        {"ab\n\ncd", 10, {"ab\n", "\n", "cd"}},
        {"abcdef", 4, {"abc", "def"}},
        {"x\r", 10, {"x\r"}},
    };
    for (const auto& c : kCases) {
        const std::string path = Put("lines.txt", c.bytes);
        QelFile file;
        ASSERT_TRUE(file.Open(path.c_str(), 1, true));
        char buffer[16];
        for (const char* line : c.lines) {
            if (!line) break;
            std::memset(buffer, '#', sizeof buffer);
            ASSERT_EQ(file.ReadString(buffer, c.size, false), buffer) << c.bytes;
            EXPECT_STREQ(buffer, line) << c.bytes;
        }
        EXPECT_EQ(file.ReadString(buffer, c.size, false), nullptr) << c.bytes;
    }
}

TEST_F(QelFileDiskTest, WordReadingSkipsWhiteSpaceAndStopsAtTheNext)
{
    const std::string path = Put("words.txt", "  ab\t\ncdefg  \n");
    QelFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, true));
    char buffer[8];
    EXPECT_STREQ(file.ReadString(buffer, 8, true), "ab");
    EXPECT_STREQ(file.ReadString(buffer, 4, true), "cde"); // size - 1 bytes at most
    EXPECT_STREQ(file.ReadString(buffer, 8, true), "fg");
    EXPECT_EQ(file.ReadString(buffer, 8, true), nullptr);
    EXPECT_EQ(file.ReadString(buffer, 0, false), nullptr);
    EXPECT_EQ(file.ReadString(nullptr, 8, false), nullptr);
}

TEST_F(QelFileDiskTest, ClosedFilesAnswerNeutrally)
{
    QelFile file;
    char buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.Write(buffer, 4), 0u);
    EXPECT_EQ(file.ReadString(buffer, 4, false), nullptr);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_FALSE(file.EndOfFile());
    EXPECT_FALSE(file.Truncate(0));
    EXPECT_EQ(file.GetError(), 0);
    void* block = buffer;
    file.GetMemoryBuffer(&block);
    EXPECT_EQ(block, buffer);
}

TEST_F(QelFileDiskTest, FailedWritesAreReportedAtClose)
{
    QelFile file;
    ASSERT_TRUE(file.Open("/dev/full", 3, true));
    file.Write("abc", 3); // held by the standard I/O buffer
    EXPECT_FALSE(file.Close());
}

TEST(QelFileStream, OperationsGoToTheStream)
{
    StringStream stream;
    QelFile file;
    EXPECT_FALSE(file.Open(static_cast<QelStream*>(nullptr), nullptr));
    int userData = 0;
    ASSERT_TRUE(file.Open(&stream, &userData));
    EXPECT_EQ(stream.lastUserData, &userData);
    EXPECT_TRUE(file.IsStream());
    EXPECT_EQ(file.GetMode(), 0);
    EXPECT_STREQ(file.GetFilePath(), "");

    EXPECT_EQ(file.Write("one\r\ntwo", 8), 8u);
    EXPECT_EQ(file.Tell(), 8);
    EXPECT_EQ(file.GetSize(), 8);
    file.Seek(0, 0);
    char buffer[8];
    EXPECT_STREQ(file.ReadString(buffer, 8, false), "one\r"); // the stream's own line rule
    EXPECT_STREQ(file.ReadString(buffer, 8, false), "\n");
    EXPECT_EQ(file.Read(buffer, 100), 3u);
    EXPECT_EQ(file.ReadString(buffer, 8, false), nullptr);

    // No formatted output, truncation or end-of-file flag on a stream.
    EXPECT_FALSE(file.Print("x"));
    EXPECT_FALSE(file.Truncate(0));
    EXPECT_FALSE(file.EndOfFile());
    stream.error = 7;
    EXPECT_EQ(file.GetError(), 7);
    file.ClearError();
    EXPECT_EQ(stream.error, 0);

    EXPECT_TRUE(file.Close());
    EXPECT_EQ(stream.closes, 1);
    EXPECT_TRUE(file.IsStream());
    QelScratchFolder scratch;
    EXPECT_FALSE(file.Open((scratch / "x").c_str(), 3, true)); // a stream file stays one
    ASSERT_TRUE(file.Open(&stream, nullptr));
    EXPECT_EQ(stream.opens, 2);
}

TEST(QelFileStream, RefusedStreamLeavesTheFileClosed)
{
    StringStream stream;
    stream.refuseOpen = true;
    QelFile file;
    EXPECT_FALSE(file.Open(&stream, nullptr));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(stream.closes, 0);
}

TEST(QelFileStream, BaseReadStringRules)
{
    StringStream stream;
    stream.bytes = "ab cd\te";
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(stream.ReadString(buffer, 0, true), nullptr);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_STREQ(stream.ReadString(buffer, 1, true), ""); // only the terminator
    EXPECT_EQ(stream.position, 0u);
    EXPECT_STREQ(stream.ReadString(buffer, 8, true), "ab");
    EXPECT_STREQ(stream.ReadString(buffer, 8, true), "cd");
    EXPECT_STREQ(stream.ReadString(buffer, 8, true), "e");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(stream.ReadString(buffer, 8, true), nullptr);
    EXPECT_EQ(buffer[0], '#'); // untouched when nothing came
    stream.bytes = " x";
    stream.position = 0;
    EXPECT_STREQ(stream.ReadString(buffer, 8, true), ""); // white space first: an empty word
    EXPECT_STREQ(stream.ReadString(buffer, 8, true), "x");
}

TEST_F(QelFileDiskTest, StatusQueriesAndTimes)
{
    const std::string path = Put("status.bin", std::string(1234, 'q'));
    EXPECT_TRUE(QelFileUtils::Exists(path.c_str()));
    EXPECT_TRUE(QelFileUtils::Exists(mScratch.Path().c_str()));
    EXPECT_FALSE(QelFileUtils::Exists((mScratch / "missing").c_str()));
    EXPECT_EQ(QelFileUtils::GetFileSize(path.c_str()), 1234);
    EXPECT_EQ(QelFileUtils::GetFileSize((mScratch / "missing").c_str()), 0);

    EXPECT_FALSE(QelFileUtils::IsReadOnly(path.c_str()));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_TRUE(QelFileUtils::IsReadOnly(path.c_str()));
    EXPECT_FALSE(QelFileUtils::IsReadOnly((mScratch / "missing").c_str()));

    // Times beyond 2038 survive.
    const int64_t later = int64_t(5000000000);
    EXPECT_TRUE(QelFileUtils::SetModificationTime(path.c_str(), later));
    EXPECT_EQ(QelFileUtils::GetModificationTime(path.c_str()), later);
    EXPECT_EQ(QelFileUtils::GetModificationTime((mScratch / "missing").c_str()), 0);
    QelFileStatus status;
    ASSERT_TRUE(QelFileUtils::Stat(status, path.c_str()));
    EXPECT_EQ(status.size, 1234);
    EXPECT_EQ(status.accessTime, later);
    EXPECT_FALSE(status.isFolder);
    EXPECT_FALSE(QelFileUtils::Stat(status, (mScratch / "missing").c_str()));
    EXPECT_EQ(status.size, 0);

    const std::u16string wide = std::u16string(mScratch.Path().begin(), mScratch.Path().end()) + u"/\u00e9t\u00e9";
    const std::string utf8 = mScratch / "\xc3\xa9t\xc3\xa9";
    QelPutFile(utf8, "x");
    EXPECT_TRUE(QelFileUtils::SetTimes(wide.c_str(), QelFileTimes{100, 200}));
    ASSERT_TRUE(QelFileUtils::Stat(status, utf8.c_str()));
    EXPECT_EQ(status.accessTime, 100);
    EXPECT_EQ(status.modificationTime, 200);
    EXPECT_FALSE(QelFileUtils::SetTimes((mScratch / "missing").c_str(), QelFileTimes{1, 2}));
}

TEST_F(QelFileDiskTest, DeleteRenameAndOpenFile)
{
    const std::string a = Put("a.txt", "A");
    const std::string b = mScratch / "b.txt";
    EXPECT_TRUE(QelFileUtils::Rename(a.c_str(), b.c_str()));
    EXPECT_FALSE(QelFileUtils::Exists(a.c_str()));
    EXPECT_EQ(QelGetFile(b), "A");
    EXPECT_FALSE(QelFileUtils::Rename(a.c_str(), b.c_str()));

    std::FILE* f = QelFileUtils::OpenFile(b.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'A');
    std::fclose(f);
    EXPECT_EQ(QelFileUtils::OpenFile(a.c_str(), "rb"), nullptr);

    EXPECT_FALSE(QelFileUtils::Delete(mScratch.Path().c_str())); // not for folders
    EXPECT_TRUE(QelFileUtils::Delete(b.c_str()));
    EXPECT_FALSE(QelFileUtils::Exists(b.c_str()));
    EXPECT_FALSE(QelFileUtils::Delete(b.c_str()));
}

TEST_F(QelFileDiskTest, CopyMovesEveryBlockOrFails)
{
    const std::string data = QelPatternBytes(2 * 1048576 + 777); // three copy blocks
    const std::string source = Put("source.bin", data);
    const std::string target = mScratch / "target.bin";
    EXPECT_TRUE(QelFileUtils::Copy(target.c_str(), source.c_str()));
    EXPECT_EQ(QelGetFile(target), data);

    const std::string empty = Put("empty.bin", "");
    EXPECT_TRUE(QelFileUtils::Copy(target.c_str(), empty.c_str()));
    EXPECT_EQ(QelGetFile(target), "");

    const std::string missingTarget = mScratch / "never.bin";
    EXPECT_FALSE(QelFileUtils::Copy(missingTarget.c_str(), (mScratch / "missing").c_str()));
    EXPECT_FALSE(QelFileUtils::Exists(missingTarget.c_str()));
    EXPECT_FALSE(QelFileUtils::Copy(missingTarget.c_str(), mScratch.Path().c_str())); // a folder
    EXPECT_FALSE(QelFileUtils::Exists(missingTarget.c_str()));

    // Copying a file onto itself must not empty it.
    EXPECT_FALSE(QelFileUtils::Copy(source.c_str(), source.c_str()));
    EXPECT_EQ(QelFileUtils::GetFileSize(source.c_str()), int64_t(data.size()));
    EXPECT_FALSE(QelFileUtils::Copy((mScratch / "no/such/folder").c_str(), source.c_str()));
    EXPECT_FALSE(QelFileUtils::Copy("/dev/full", source.c_str()));
    EXPECT_FALSE(QelFileUtils::Copy(nullptr, source.c_str()));
}

TEST_F(QelFileDiskTest, NamedFilesOpenOnlyWhenRegularAndReadNoMoreThanTheirSize)
{
    // Sources named inside files: FIFOs and devices fail at once, for copies and for reads.
    const std::string fifo = mScratch / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string source = Put("image.png", "pixels");
    const std::string target = mScratch / "copy.png";
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/urandom")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(QelFileUtils::Copy(target.c_str(), path.c_str()));
        EXPECT_FALSE(QelFileUtils::Exists(target.c_str()));
        QelFile file;
        EXPECT_FALSE(file.OpenRegular(path.c_str(), true, QelNamedFileLimit::kImage));
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_FALSE(QelFileUtils::Copy(target.c_str(), source.c_str(), 5)); // over the bound
    EXPECT_TRUE(QelFileUtils::Copy(target.c_str(), source.c_str(), 6));
    EXPECT_EQ(QelGetFile(target), "pixels");

    QelFile file;
    ASSERT_TRUE(file.OpenRegular(source.c_str(), true, 6));
    char bytes[16] = {};
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 6u);
    EXPECT_STREQ(bytes, "pixels");
    EXPECT_TRUE(file.Close());
    // A file that grows after it was opened gives only what it held then; a system file that
    // says it is empty (and would block, or never end) gives nothing.
    ASSERT_TRUE(file.OpenRegular(source.c_str(), true, 100));
    Put("image.png", "pixels and more");
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 6u);
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
    EXPECT_TRUE(file.Close());
    if (file.OpenRegular("/proc/self/status", false, 100)) EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
}

TEST(QelFileUtilsGetLine, RefusesBadArguments)
{
    char buffer[4];
    EXPECT_EQ(QelFileUtils::GetLine(buffer, 4, nullptr), nullptr);
    QelScratchFolder scratch;
    QelPutFile(scratch / "l", "abc");
    std::FILE* f = std::fopen((scratch / "l").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(QelFileUtils::GetLine(buffer, 0, f), nullptr);
    EXPECT_EQ(QelFileUtils::GetLine(buffer, -3, f), nullptr);
    EXPECT_STREQ(QelFileUtils::GetLine(buffer, 1, f), "");
    EXPECT_STREQ(QelFileUtils::GetLine(buffer, 4, f), "abc");
    std::fclose(f);
}

TEST_F(QelFileDiskTest, CommittedTemporaryTakesTheTargetsPlaceAndPermissions)
{
    const auto modeOf = [](const std::string& path) {
        struct stat s {};
        return ::stat(path.c_str(), &s) == 0 ? uint32_t(s.st_mode & 07777) : 0u;
    };
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // A new target gets a new file's mode, not the temporary file's 0600.
    std::string temporary = Put("new.tmp", "fresh");
    ::chmod(temporary.c_str(), 0600);
    const std::string fresh = mScratch / "fresh.bvh";
    EXPECT_TRUE(QelFileUtils::CommitTemporary(temporary.c_str(), fresh.c_str()));
    EXPECT_EQ(modeOf(fresh), uint32_t(0666 & ~mask));
    EXPECT_EQ(modeOf(temporary), 0u);
    // An existing target keeps its own.
    const std::string kept = Put("kept.bvh", "old");
    ::chmod(kept.c_str(), 0640);
    temporary = Put("kept.tmp", "new");
    ::chmod(temporary.c_str(), 0600);
    EXPECT_TRUE(QelFileUtils::CommitTemporary(temporary.c_str(), kept.c_str()));
    EXPECT_EQ(modeOf(kept), 0640u);
    // A rename that cannot happen removes the temporary file and leaves the target alone.
    temporary = Put("lost.tmp", "lost");
    EXPECT_FALSE(QelFileUtils::CommitTemporary(temporary.c_str(), (mScratch / "no/such/folder/x").c_str()));
    EXPECT_EQ(modeOf(temporary), 0u);
    EXPECT_FALSE(QelFileUtils::CommitTemporary("", kept.c_str()));
}
