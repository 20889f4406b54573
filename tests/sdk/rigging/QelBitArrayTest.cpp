#include "sdk/rigging/QelBitArray.h"

#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

namespace {
constexpr uint32_t kNone = QelBitArray::kNone;
}

TEST(QelBitArray, EmptyArrayAllocatesNothingAndFindsNothing)
{
    QelBitArray bits(0);
    EXPECT_EQ(bits.GetSize(), 0);
    EXPECT_EQ(bits.GetBuffer(), nullptr);
    EXPECT_EQ(bits.GetFirstSetBit(), kNone);
    EXPECT_EQ(bits.GetLastSetBit(), kNone);
    EXPECT_EQ(bits.GetNextSetBit(0), kNone);
    EXPECT_EQ(bits.GetPreviousSetBit(5), kNone);
    EXPECT_FALSE(bits.GetBit(0));
    bits.SetAll(true); // nothing to fill
    EXPECT_EQ(bits.GetSize(), 0);
}

TEST(QelBitArray, GrowRoundsByTheRemainderOfFour)
{
    const struct {
        int n, size;
    } cases[] = {{1, 4}, {2, 4}, {3, 6}, {4, 4}, {5, 6}, {6, 8}, {7, 10}, {8, 8}, {0, 4}};
    for (const auto& c : cases) {
        QelBitArray bits;
        bits.Grow(c.n);
        EXPECT_EQ(bits.GetSize(), c.size) << "n = " << c.n;
        for (int i = 0; i < bits.GetSize(); ++i) EXPECT_EQ(bits.GetBuffer()[i], 0) << "n = " << c.n;
    }
}

TEST(QelBitArray, SetBitGrowsOnlyPastTheEnd)
{
    QelBitArray bits(20); // 20 / 8 + 1 = 3 bytes, rounded to 6
    EXPECT_EQ(bits.GetSize(), 6);
    bits.SetBit(40); // byte 5: inside
    EXPECT_EQ(bits.GetSize(), 6);
    bits.SetBit(60); // byte 7: grows to 8
    EXPECT_EQ(bits.GetSize(), 8);
    EXPECT_TRUE(bits.GetBit(40));
    EXPECT_TRUE(bits.GetBit(60));
    EXPECT_FALSE(bits.GetBit(61));
    // The grown bytes start cleared and the old ones are kept.
    EXPECT_EQ(bits.GetBuffer()[6], 0);
    EXPECT_EQ(bits.GetBuffer()[5], 1);
}

TEST(QelBitArray, ClearingPastTheEndAlsoGrows)
{
    QelBitArray bits(8);
    bits.ClearBit(100); // byte 12 -> 13 bytes -> 14
    EXPECT_EQ(bits.GetSize(), 14);
    EXPECT_EQ(bits.GetFirstSetBit(), kNone);
}

TEST(QelBitArray, OutOfRangeReadsAreFalseAndTheNoneIndexIsRefused)
{
    QelBitArray bits(16);
    bits.SetBit(3);
    EXPECT_FALSE(bits.GetBit(1000000));
    EXPECT_FALSE(bits.GetBit(kNone));
    const int size = bits.GetSize();
    // Setting "none" (what a failed search returns) must not allocate half a gigabyte.
    bits.SetBit(kNone);
    bits.ClearBit(kNone);
    EXPECT_EQ(bits.GetSize(), size);
    EXPECT_EQ(bits.GetLastSetBit(), 3u);
}

TEST(QelBitArray, SearchesWalkBothWays)
{
    QelBitArray bits(24);
    bits.SetBit(3);
    bits.SetBit(17);
    EXPECT_EQ(bits.GetFirstSetBit(), 3u);
    EXPECT_EQ(bits.GetLastSetBit(), 17u);
    EXPECT_EQ(bits.GetNextSetBit(3), 17u);
    EXPECT_EQ(bits.GetNextSetBit(17), kNone);
    EXPECT_EQ(bits.GetNextSetBit(kNone), kNone);
    EXPECT_EQ(bits.GetPreviousSetBit(17), 3u);
    EXPECT_EQ(bits.GetPreviousSetBit(3), kNone);
    EXPECT_EQ(bits.GetPreviousSetBit(0), kNone);
    EXPECT_EQ(bits.GetPreviousSetBit(kNone), kNone);
    // A start far past the end searches down from the last bit.
    EXPECT_EQ(bits.GetPreviousSetBit(5000), 17u);
    EXPECT_EQ(bits.GetNextSetBit(5000), kNone);
    bits.ClearBit(17);
    EXPECT_EQ(bits.GetLastSetBit(), 3u);
}

TEST(QelBitArray, SetAllCoversEveryByteOfSizesNotAMultipleOfEight)
{
    QelBitArray bits;
    bits.Grow(7); // 10 bytes, 80 bits: not a multiple of 64
    bits.SetAll(true);
    EXPECT_EQ(bits.GetSize(), 10);
    EXPECT_EQ(bits.GetFirstSetBit(), 0u);
    EXPECT_EQ(bits.GetLastSetBit(), 79u);
    EXPECT_EQ(bits.GetNextSetBit(78), 79u);
    EXPECT_EQ(bits.GetNextSetBit(79), kNone);
    EXPECT_FALSE(bits.GetBit(80));
    bits.SetAll(false);
    EXPECT_EQ(bits.GetLastSetBit(), kNone);

    QelBitArray eight;
    eight.Grow(8);
    eight.SetAll(true);
    EXPECT_EQ(eight.GetLastSetBit(), 63u);
    EXPECT_EQ(eight.GetPreviousSetBit(63), 62u);
}

namespace {
void* FailingRealloc(void*, size_t) { return nullptr; }
} // namespace

TEST(QelBitArray, FailedGrowthLeavesAnEmptyArrayThatRetries)
{
    QelBitArray bits(8);
    bits.SetBit(2);
    const QelReallocProc previous = QelGetReallocHandler();
    QelSetReallocHandler(FailingRealloc);
    bits.SetBit(200);
    QelSetReallocHandler(previous);
    // The old buffer is released (LeakSanitizer checks), nothing is set and nothing reads past the end.
    EXPECT_EQ(bits.GetSize(), 0);
    EXPECT_EQ(bits.GetBuffer(), nullptr);
    EXPECT_FALSE(bits.GetBit(2));
    EXPECT_EQ(bits.GetFirstSetBit(), QelBitArray::kNone);
    bits.SetBit(200);
    EXPECT_TRUE(bits.GetBit(200));
}
