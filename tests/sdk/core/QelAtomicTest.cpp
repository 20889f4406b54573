#include "sdk/core/QelAtomic.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct AtomicCase {
    const char* name;
    int64_t (*fetchThenUpdate)(int64_t*, int64_t);
    int64_t (*updateThenFetch)(int64_t*, int64_t);
    bool (*update)(int64_t*, int64_t);
    int64_t start, operand, expected;
};

constexpr int64_t kAtomicMin = INT64_MIN, kAtomicMax = INT64_MAX;

const AtomicCase kAtomicCases[] = {
    {"add", QelAtomicFetchAdd, QelAtomicAddFetch, QelAtomicAdd, 40, 2, 42},
    {"add wraps", QelAtomicFetchAdd, QelAtomicAddFetch, QelAtomicAdd, kAtomicMax, 1, kAtomicMin},
    {"subtract", QelAtomicFetchSubtract, QelAtomicSubtractFetch, QelAtomicSubtract, 40, 50, -10},
    {"and", QelAtomicFetchAnd, QelAtomicAndFetch, QelAtomicAnd, 0b1010, 0b1100, 0b1000},
    {"or", QelAtomicFetchOr, QelAtomicOrFetch, QelAtomicOr, 0b1010, 0b1100, 0b1110},
    {"xor", QelAtomicFetchXor, QelAtomicXorFetch, QelAtomicXor, 0b1010, 0b1100, 0b0110},
    {"nand", QelAtomicFetchNand, QelAtomicNandFetch, QelAtomicNand, 0b1010, 0b1100, ~int64_t(0b1000)},
    {"nand of all ones", QelAtomicFetchNand, QelAtomicNandFetch, QelAtomicNand, -1, -1, 0},
};

} // namespace

TEST(QelAtomic, EachFormStoresTheSameValueAndReturnsOldOrNew)
{
    for (const AtomicCase& c : kAtomicCases) {
        SCOPED_TRACE(c.name);
        int64_t word = c.start;
        EXPECT_EQ(c.fetchThenUpdate(&word, c.operand), c.start);
        EXPECT_EQ(word, c.expected);
        word = c.start;
        EXPECT_EQ(c.updateThenFetch(&word, c.operand), c.expected);
        EXPECT_EQ(word, c.expected);
        word = c.start;
        EXPECT_TRUE(c.update(&word, c.operand));
        EXPECT_EQ(word, c.expected);
    }
}

TEST(QelAtomic, IncrementDecrementExchangeAndCompare)
{
    int64_t word = 7;
    QelAtomicIncrement(&word);
    EXPECT_EQ(word, 8);
    QelAtomicDecrement(&word);
    EXPECT_EQ(word, 7);
    EXPECT_EQ(QelAtomicFetchIncrement(&word), 7);
    EXPECT_EQ(QelAtomicIncrementFetch(&word), 9);
    EXPECT_EQ(QelAtomicFetchDecrement(&word), 9);
    EXPECT_EQ(QelAtomicDecrementFetch(&word), 7);
    EXPECT_EQ(QelAtomicExchange(&word, -3), 7);
    EXPECT_EQ(word, -3);
    EXPECT_FALSE(QelAtomicCompareExchange(&word, 5, 11));
    EXPECT_EQ(word, -3);
    EXPECT_TRUE(QelAtomicCompareExchange(&word, -3, 11));
    EXPECT_EQ(word, 11);
    word = kAtomicMin;
    EXPECT_EQ(QelAtomicDecrementFetch(&word), kAtomicMax);
}

TEST(QelAtomic, ConcurrentUpdatesAreNotLost)
{
    int64_t sum = 0, bits = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10000; ++i) QelAtomicIncrement(&sum);
            QelAtomicOr(&bits, int64_t(1) << t);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(sum, 40000);
    EXPECT_EQ(bits, 0b1111);
}
