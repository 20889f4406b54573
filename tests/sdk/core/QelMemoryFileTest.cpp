#include "sdk/core/QelMemoryFile.h"

#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A memory file over a QelMalloc copy of the text; the block is freed at the end.
class QelMemoryFileTest : public ::testing::Test {
protected:
    void OpenOver(const std::string& text)
    {
        mBlock = QelMalloc(text.size() ? text.size() : 1);
        ASSERT_NE(mBlock, nullptr);
        std::memcpy(mBlock, text.data(), text.size());
        ASSERT_TRUE(mFile.Open(mBlock, text.size()));
    }
    std::string Contents()
    {
        void* block = nullptr;
        mFile.GetMemoryBuffer(&block);
        return std::string(static_cast<const char*>(block), size_t(mFile.GetSize()));
    }
    void TearDown() override
    {
        if (mFile.IsOpen()) mFile.GetMemoryBuffer(&mBlock);
        mFile.Close();
        QelFree(mBlock);
    }

    QelMemoryFile mFile;
    void* mBlock = nullptr;
};

void* FailingRealloc(void*, size_t) { return nullptr; }

} // namespace

TEST_F(QelMemoryFileTest, OpensOnlyOverABlock)
{
    QelMemoryFile other;
    EXPECT_FALSE(other.Open(static_cast<void*>(nullptr), 10));
    EXPECT_FALSE(other.Open("path", 1, true));
    EXPECT_FALSE(other.Open(static_cast<QelStream*>(nullptr), nullptr));
    EXPECT_FALSE(other.IsOpen());
    OpenOver("0123456789");
    EXPECT_TRUE(mFile.IsOpen());
    EXPECT_EQ(mFile.GetMode(), 4);
    EXPECT_EQ(mFile.Tell(), 0);
    EXPECT_EQ(mFile.GetSize(), 10);
    EXPECT_FALSE(mFile.Truncate(2));
    // No disk file, so no error indicator: asking is safe and answers none.
    EXPECT_EQ(mFile.GetError(), 0);
    mFile.ClearError();
}

TEST_F(QelMemoryFileTest, SeekingIsUnsignedAndClampedToTheSize)
{
    OpenOver("0123456789");
    static constexpr struct {
        int64_t offset;
        int origin;
        int64_t expected;
    } kSteps[] = {
        {3, 0, 3},  {20, 0, 10}, {-5, 0, 10}, {3, 0, 3},  {2, 1, 5},   {-4, 1, 1},
        {-2, 1, 10}, {-2, 2, 8}, {1, 2, 10},  {4, 0, 4},  {5, 7, 4},   {INT64_MAX, 1, 10},
    };
    for (const auto& s : kSteps) {
        mFile.Seek(s.offset, s.origin);
        EXPECT_EQ(mFile.Tell(), s.expected) << s.offset << " from " << s.origin;
    }
}

TEST_F(QelMemoryFileTest, ReadsStopAtTheEnd)
{
    OpenOver("0123456789");
    char buffer[16] = {};
    mFile.Seek(7, 0);
    EXPECT_EQ(mFile.Read(buffer, SIZE_MAX), 3u);
    EXPECT_STREQ(buffer, "789");
    EXPECT_TRUE(mFile.EndOfFile());
    EXPECT_EQ(mFile.Read(buffer, 4), 0u);
    EXPECT_EQ(mFile.Read(nullptr, 4), 0u);
}

TEST_F(QelMemoryFileTest, WritesGrowTheBlockExactly)
{
    OpenOver("0123456789");
    mFile.Seek(8, 0);
    EXPECT_EQ(mFile.Write("abcde", 5), 5u);
    EXPECT_EQ(mFile.GetSize(), 13);
    EXPECT_EQ(mFile.Tell(), 13);
    EXPECT_EQ(Contents(), "01234567abcde");
    mFile.Seek(1, 0);
    EXPECT_EQ(mFile.Write("XY", 2), 2u); // inside: no growth
    EXPECT_EQ(Contents(), "0XY34567abcde");
    EXPECT_TRUE(mFile.Print("<%s|%d>", "%n", 7));
    EXPECT_EQ(Contents(), "0XY<%n|7>bcde");

    // A count that cannot fit anywhere is refused without touching the block.
    EXPECT_EQ(mFile.Write("x", SIZE_MAX), 0u);
    EXPECT_EQ(mFile.GetSize(), 13);
}

TEST_F(QelMemoryFileTest, AFailedGrowthWritesNothing)
{
    OpenOver("0123");
    mFile.Seek(0, 2);
    const QelReallocProc old = QelGetReallocHandler();
    QelSetReallocHandler(&FailingRealloc);
    EXPECT_EQ(mFile.Write("abc", 3), 0u);
    EXPECT_FALSE(mFile.Print("x"));
    QelSetReallocHandler(old);
    EXPECT_EQ(Contents(), "0123");
    EXPECT_EQ(mFile.Tell(), 4);
}

TEST_F(QelMemoryFileTest, ReadStringTakesLinesAndWords)
{
    OpenOver("ab\ncd");
    char buffer[10];
    EXPECT_STREQ(mFile.ReadString(buffer, 10, false), "ab\n");
    EXPECT_STREQ(mFile.ReadString(buffer, 10, false), "cd");
    EXPECT_EQ(mFile.ReadString(buffer, 10, false), nullptr);
    mFile.Seek(0, 0);
    EXPECT_STREQ(mFile.ReadString(buffer, 2, false), "a");
    EXPECT_EQ(mFile.ReadString(buffer, 1, false), nullptr);
    EXPECT_EQ(mFile.Tell(), 1);

    mFile.Close();
    QelFree(mBlock);
    mBlock = nullptr;
    OpenOver("ab cd");
    EXPECT_STREQ(mFile.ReadString(buffer, 10, true), "ab");
    EXPECT_STREQ(mFile.ReadString(buffer, 10, true), ""); // a space is not taken
    EXPECT_EQ(mFile.Tell(), 2);
}

TEST_F(QelMemoryFileTest, CloseForgetsTheBlockWithoutFreeingIt)
{
    OpenOver("abc");
    void* block = nullptr;
    mFile.GetMemoryBuffer(&block);
    EXPECT_EQ(block, mBlock);
    mFile.GetMemoryBuffer(nullptr);
    EXPECT_TRUE(mFile.Close());
    EXPECT_FALSE(mFile.IsOpen());
    EXPECT_EQ(mFile.GetMode(), 0);
    EXPECT_EQ(mFile.Tell(), 0);
    char buffer[4];
    EXPECT_EQ(mFile.Read(buffer, 3), 0u);
    EXPECT_EQ(mFile.Write("x", 1), 0u);
    EXPECT_FALSE(mFile.Print("x"));
    EXPECT_EQ(static_cast<char*>(mBlock)[0], 'a'); // still ours, still readable
    EXPECT_TRUE(mFile.Close());
}
