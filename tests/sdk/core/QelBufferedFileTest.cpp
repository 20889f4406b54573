#include "sdk/core/QelBufferedFile.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelStream.h"
#include "tests/sdk/core/QelFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

class QelBufferedFileTest : public QelScratchFileTest {};

} // namespace

TEST_F(QelBufferedFileTest, BufferSizesAreFixedAtOpen)
{
    const std::string path = Put("f.bin", "x");
    static constexpr struct {
        uint64_t requested;
        uint64_t used;
    } kSizes[] = {{0, 8192}, {100, 100}, {32768, 32768}, {32769, 33554432}};
    for (const auto& s : kSizes) {
        QelBufferedFile file;
        EXPECT_EQ(file.GetBufferSize(), 8192u);
        file.SetBufferSize(s.requested);
        ASSERT_TRUE(file.Open(path.c_str(), 1, true));
        EXPECT_EQ(file.GetBufferSize(), s.used) << s.requested;
    }

    // The buffer in use keeps its size: a larger request now would overrun it.
    const std::string data = QelPatternBytes(5000);
    const std::string big = Put("big.bin", data);
    QelBufferedFile file;
    file.SetBufferSize(16);
    ASSERT_TRUE(file.Open(big.c_str(), 1, true));
    file.SetBufferSize(4096);
    EXPECT_EQ(file.GetBufferSize(), 16u);
    char buffer[8];
    for (size_t at = 0; at < 64; at += 8) {
        ASSERT_EQ(file.Read(buffer, 8), 8u);
        EXPECT_EQ(std::memcmp(buffer, data.data() + at, 8), 0);
    }
}

TEST_F(QelBufferedFileTest, OpensForReadingOrWritingOnly)
{
    const std::string path = Put("f.bin", "abc");
    QelBufferedFile file;
    for (int mode : {0, 5, 6, -1}) EXPECT_FALSE(file.Open(path.c_str(), mode, true)) << mode;
    EXPECT_FALSE(file.Open((mScratch / "missing").c_str(), 1, true));
    EXPECT_FALSE(file.Open(mScratch.Path().c_str(), 3, true));
    ASSERT_TRUE(file.Open(path.c_str(), 2, false));
    EXPECT_EQ(file.GetMode(), 1); // read/write reading becomes reading
    char text[4] = {};
    EXPECT_EQ(file.Write("zz", 2), 0u);
    EXPECT_EQ(file.Read(text, 3), 3u);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(QelGetFile(path), "abc");
}

TEST_F(QelBufferedFileTest, SmallAndLargeReadsSeeTheFileInOrder)
{
    const std::string data = QelPatternBytes(50000);
    const std::string path = Put("pattern.bin", data);
    QelBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, true));
    static constexpr size_t kSizes[] = {1, 3, 7, 4096, 8191, 8192, 10000, 2, 8193, 64, 5};
    std::vector<char> buffer(20000);
    size_t at = 0;
    for (size_t round = 0; at < data.size(); ++round) {
        const size_t want = kSizes[round % std::size(kSizes)];
        const size_t expected = std::min(want, data.size() - at);
        ASSERT_EQ(file.Read(buffer.data(), want), expected) << "at " << at;
        ASSERT_EQ(std::memcmp(buffer.data(), data.data() + at, expected), 0) << "at " << at;
        at += expected;
        ASSERT_EQ(file.Tell(), int64_t(at));
    }
    EXPECT_TRUE(file.EndOfFile());
    EXPECT_EQ(file.Read(buffer.data(), 1), 0u);
    EXPECT_EQ(file.Read(buffer.data(), 0), 0u);
    EXPECT_EQ(file.Read(nullptr, 10), 0u);
    EXPECT_EQ(file.GetSize(), 50000);
}

TEST_F(QelBufferedFileTest, SeeksInsideTheBufferDoNotTouchTheDisk)
{
    const std::string data = QelPatternBytes(30000);
    const std::string path = Put("seek.bin", data);
    QelBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, true));
    char buffer[16];
    ASSERT_EQ(file.Read(buffer, 10), 10u);
    EXPECT_EQ(file.Tell(), 10);

    // Change the file behind the buffer's back: a seek inside the buffer still sees old bytes.
    std::FILE* other = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(std::fwrite("NEWBYTES", 1, 8, other), 8u);
    std::fclose(other);
    file.Seek(2, 0);
    ASSERT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::memcmp(buffer, data.data() + 2, 3), 0);
    file.Seek(-4, 1);
    EXPECT_EQ(file.Tell(), 1);

    // Leaving the buffer reads the disk again.
    file.Seek(20000, 0);
    ASSERT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::memcmp(buffer, data.data() + 20000, 4), 0);
    file.Seek(0, 0);
    ASSERT_EQ(file.Read(buffer, 8), 8u);
    EXPECT_EQ(std::memcmp(buffer, "NEWBYTES", 8), 0);

    file.Seek(-4, 2);
    EXPECT_EQ(file.Tell(), 29996);
    ASSERT_EQ(file.Read(buffer, 16), 4u);
    EXPECT_EQ(std::memcmp(buffer, data.data() + 29996, 4), 0);
    EXPECT_TRUE(file.EndOfFile());
}

TEST_F(QelBufferedFileTest, AReadPastTheBufferKeepsItsStartInTheBuffer)
{
    // A read that runs past the buffer's end, then a step back to just after its start, as a
    // reader of nested blocks does: the step back is served from the buffer, not the disk.
    struct Case {
        const char* what;
        uint64_t bufferSize;
        size_t fileSize;
        int64_t readAt;
        size_t readSize;
        int64_t backTo;
    } cases[] = {
        {"a block read across the end", 8192, 30000, 6000, 4096, 6460},
        {"back to the read's first byte", 8192, 30000, 8000, 300, 8000},
        {"a read nearly the buffer's size", 8192, 30000, 100, 8191, 101},
        {"a larger buffer", 32768, 100000, 30000, 5000, 30001},
        {"a read the file ends inside", 8192, 10000, 6000, 8000, 6500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = QelPatternBytes(c.fileSize);
        const std::string path = Put("straddle.bin", data);
        QelBufferedFile file;
        file.SetBufferSize(c.bufferSize);
        ASSERT_TRUE(file.Open(path.c_str(), 1, true));
        std::vector<char> buffer(c.readSize);
        // Fill the buffer from the start, then read across its end.
        ASSERT_EQ(file.Read(buffer.data(), 10), 10u);
        file.Seek(c.readAt, 0);
        const size_t expected = std::min(c.readSize, c.fileSize - size_t(c.readAt));
        ASSERT_EQ(file.Read(buffer.data(), c.readSize), expected);
        ASSERT_EQ(std::memcmp(buffer.data(), data.data() + c.readAt, expected), 0);
        EXPECT_EQ(file.Tell(), c.readAt + int64_t(expected));

        // Change the file behind the buffer's back: the step back still sees the old bytes.
        std::FILE* other = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(std::fseek(other, long(c.backTo), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite("NEWBYTES", 1, 8, other), 8u);
        std::fclose(other);
        file.Seek(c.backTo, 0);
        char back[8];
        ASSERT_EQ(file.Read(back, 8), 8u);
        EXPECT_EQ(std::memcmp(back, data.data() + c.backTo, 8), 0);
        // Reading on to the end gives the rest of the file as it was when read.
        std::vector<char> rest(c.fileSize);
        const size_t restSize = c.fileSize - size_t(c.backTo) - 8;
        ASSERT_EQ(file.Read(rest.data(), rest.size()), restSize);
        EXPECT_EQ(std::memcmp(rest.data(), data.data() + c.backTo + 8, restSize), 0);
        EXPECT_TRUE(file.EndOfFile());
    }
}

TEST_F(QelBufferedFileTest, BadSeeksKeepThePositionOrReadNothing)
{
    const std::string path = Put("bad.bin", "0123456789");
    QelBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, true));
    char buffer[16];
    ASSERT_EQ(file.Read(buffer, 4), 4u);
    file.Seek(-1, 0);
    EXPECT_EQ(file.Tell(), 4);
    file.Seek(-20, 1);
    EXPECT_EQ(file.Tell(), 4);
    file.Seek(INT64_MAX, 1); // would overflow
    EXPECT_EQ(file.Tell(), 4);
    file.Seek(-20, 2);
    EXPECT_EQ(file.Tell(), 4);
    ASSERT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_EQ(std::memcmp(buffer, "45", 2), 0);

    file.Seek(100, 0); // past the end: nothing to read there
    EXPECT_EQ(file.Tell(), 100);
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_TRUE(file.EndOfFile());
    file.Seek(8, 0);
    EXPECT_FALSE(file.EndOfFile());
    // A count far beyond the file stops at its end. The buffer really holds the count: the system
    // refuses a read whose range runs past the address space, which a huge count on a stack
    // buffer does or does not, depending on where the stack was placed.
    std::vector<char> large(size_t(1) << 20);
    EXPECT_EQ(file.Read(large.data(), large.size()), 2u);
    EXPECT_EQ(std::memcmp(large.data(), "89", 2), 0);
}

TEST_F(QelBufferedFileTest, ReadStringContinuesFromTheLogicalPosition)
{
    const std::string path = Put("lines.txt", "head\r\nsecond line\nthird");
    QelBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, true));
    char buffer[32];
    ASSERT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_STREQ(file.ReadString(buffer, 32, false), "ad\r\n");
    EXPECT_EQ(file.Tell(), 6);
    EXPECT_STREQ(file.ReadString(buffer, 32, true), "second");
    ASSERT_EQ(file.Read(buffer, 6), 6u);
    EXPECT_EQ(std::memcmp(buffer, " line\n", 6), 0);
    EXPECT_STREQ(file.ReadString(buffer, 32, false), "third");
    EXPECT_EQ(file.ReadString(buffer, 32, false), nullptr);
    EXPECT_TRUE(file.EndOfFile());
}

TEST_F(QelBufferedFileTest, SmallWritesReachTheDiskAtClose)
{
    const std::string path = mScratch / "out.bin";
    const std::string block(100, 'w');
    QelBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 3, true));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(file.Write(block.data(), 100), 100u);
    EXPECT_EQ(QelFileUtils::GetFileSize(path.c_str()), 0);
    EXPECT_EQ(file.Tell(), 300);
    EXPECT_EQ(file.GetSize(), 300); // counts what is still buffered
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(QelFileUtils::GetFileSize(path.c_str()), 300);
}

TEST_F(QelBufferedFileTest, LargeWritesBypassTheBuffer)
{
    const std::string path = mScratch / "big.bin";
    const std::string data = QelPatternBytes(10000);
    QelBufferedFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 3, true));
    EXPECT_EQ(file.Write(data.data(), data.size()), data.size());
    EXPECT_GT(QelFileUtils::GetFileSize(path.c_str()), 0); // not held in our buffer
    EXPECT_EQ(file.Write("tail", 4), 4u);
    EXPECT_EQ(file.Tell(), 10004);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(QelGetFile(path), data + "tail");
}

TEST_F(QelBufferedFileTest, WriteModeSeeksOverwriteOrFlush)
{
    const std::string path = mScratch / "edit.bin";
    QelBufferedFile file;
    file.SetBufferSize(16);
    ASSERT_TRUE(file.Open(path.c_str(), 4, true));
    EXPECT_EQ(file.Write("0123456789", 10), 10u);
    file.Seek(2, 0); // inside the buffered bytes
    EXPECT_EQ(file.Write("ab", 2), 2u);
    EXPECT_EQ(file.Tell(), 4);
    file.Seek(10, 0); // the end of the buffered bytes is still inside
    EXPECT_EQ(file.Write("XYZ", 3), 3u);
    file.Seek(0, 2);
    EXPECT_EQ(file.Tell(), 13);
    EXPECT_EQ(file.Write("0123456789abcdefgh", 18), 18u); // fills, spills, continues
    file.Seek(20, 0);                                    // before the buffered range: flushes
    EXPECT_EQ(file.Write("#", 1), 1u);
    file.Seek(40, 0); // past the end: a hole
    EXPECT_EQ(file.Write("!", 1), 1u);
    file.Seek(-3, 1);
    EXPECT_EQ(file.Tell(), 38);
    file.Seek(-1, 0);
    EXPECT_EQ(file.Tell(), 38);
    file.Seek(-100, 2); // before the start: the position stays
    EXPECT_EQ(file.Tell(), 38);
    EXPECT_EQ(file.GetSize(), 41);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 3u); // mode 4 reads back, to the end
    EXPECT_EQ(std::string(buffer, 3), std::string("\0\0!", 3));
    EXPECT_EQ(file.Tell(), 41);
    EXPECT_EQ(file.ReadString(buffer, 4, false), nullptr);
    EXPECT_FALSE(file.Truncate(0));
    EXPECT_TRUE(file.Print("%s", ""));
    EXPECT_TRUE(file.Close());

    std::string expected = "01ab456789XYZ0123456#89abcdefgh";
    expected.resize(40, '\0');
    expected += "!";
    EXPECT_EQ(QelGetFile(path), expected);
}

// A cipher over the file rereads blocks it stored: whether they are still buffered, on disk, or
// both, the bytes come back, and writing goes on where the read ended.
TEST_F(QelBufferedFileTest, ModeFourReadsBackWhatItWrote)
{
    static constexpr struct {
        const char* name;
        int64_t at;      // where the read starts
        size_t count;    // bytes asked
        size_t got;      // bytes that come back
    } kCases[] = {
        {"pending in the buffer", 36, 3, 3},
        {"on disk", 3, 5, 5},
        {"across the buffer's start", 33, 5, 5},
        {"past the end", 38, 8, 2},
    };
    const std::string data = QelPatternBytes(40);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = mScratch / "back.bin";
        QelBufferedFile file;
        file.SetBufferSize(16);
        ASSERT_TRUE(file.Open(path.c_str(), 4, true));
        // Bytes 0 to 35 leave the buffer; 36 to 39 stay in it.
        ASSERT_EQ(file.Write(data.data(), 20), 20u);
        ASSERT_EQ(file.Write(data.data() + 20, 10), 10u);
        ASSERT_EQ(file.Write(data.data() + 30, 10), 10u);
        file.Seek(c.at, 0);
        char buffer[16] = {};
        ASSERT_EQ(file.Read(buffer, c.count), c.got);
        EXPECT_EQ(std::string(buffer, c.got), data.substr(size_t(c.at), c.got));
        EXPECT_EQ(file.Tell(), c.at + int64_t(c.got));
        EXPECT_EQ(file.Write("#", 1), 1u);
        EXPECT_TRUE(file.Close());
        std::string expected = data;
        expected.replace(size_t(c.at + int64_t(c.got)), 1, "#");
        EXPECT_EQ(QelGetFile(path), expected);
    }

    // Mode 3 cannot read: nothing comes back and nothing is lost.
    const std::string path = mScratch / "only.bin";
    QelBufferedFile file;
    file.SetBufferSize(16);
    ASSERT_TRUE(file.Open(path.c_str(), 3, true));
    ASSERT_EQ(file.Write(data.data(), 20), 20u);
    file.Seek(2, 0);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(QelGetFile(path), data.substr(0, 20));
}

TEST_F(QelBufferedFileTest, PrintGoesThroughTheBuffer)
{
    const std::string path = mScratch / "print.txt";
    QelBufferedFile file;
    EXPECT_FALSE(file.Print("closed"));
    ASSERT_TRUE(file.Open(path.c_str(), 3, false));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(file.Print("line %d %s\n", i, "%s"));
    EXPECT_EQ(QelFileUtils::GetFileSize(path.c_str()), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(QelGetFile(path), "line 0 %s\nline 1 %s\nline 2 %s\n");
}

TEST_F(QelBufferedFileTest, LostBytesAreReported)
{
    QelBufferedFile file;
    ASSERT_TRUE(file.Open("/dev/full", 3, true));
    const std::string data(20000, 'x');
    EXPECT_LT(file.Write(data.data(), data.size()), data.size());
    EXPECT_EQ(file.Write("abc", 3), 3u); // buffered, lost at Close
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(QelBufferedFileTest, OverAStreamItIsAPlainFile)
{
    struct OneByteStream : QelStream {
        int state = 0;
        int GetState() override { return state; }
        bool Open(void*) override { return (state = 1) == 1; }
        bool Close() override { return !(state = 0); }
        bool Discard() override { return Close(); }
        int Write(const void*, int count) override { return count; }
        int Read(void* buffer, int count) override
        {
            if (count > 0) static_cast<char*>(buffer)[0] = 'q';
            return count > 0 ? 1 : 0;
        }
        int GetReaderId() override { return -1; }
        int GetWriterId() override { return -1; }
        void Seek(int64_t*, int*) override {}
        int GetPosition() override { return 0; }
        void SetPosition(int) override {}
        int GetError() override { return 0; }
        void ClearError() override {}
    } stream;
    QelBufferedFile file;
    ASSERT_TRUE(file.Open(&stream, nullptr));
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 1u);
    EXPECT_EQ(buffer[0], 'q');
    EXPECT_EQ(file.Write("abc", 3), 3u);
    EXPECT_FALSE(file.Print("x"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(stream.state, 0);
}

TEST_F(QelBufferedFileTest, ReopeningClosesTheFirstFile)
{
    const std::string a = Put("a.txt", "AAAA");
    const std::string b = mScratch / "b.txt";
    QelBufferedFile file;
    ASSERT_TRUE(file.Open(b.c_str(), 3, true));
    EXPECT_EQ(file.Write("bb", 2), 2u);
    ASSERT_TRUE(file.Open(a.c_str(), 1, true));
    EXPECT_EQ(QelGetFile(b), "bb"); // pending bytes were written out
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::memcmp(buffer, "AAAA", 4), 0);
}
