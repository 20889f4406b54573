#include "sdk/core/QelSymbol.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(QelSymbol, NewPairsTakeTheNextIdAndKeepIt)
{
    // The table is shared with every other test of the process: ids are relative to its count.
    const int start = QelSymbol::GetCount();
    const int a = QelSymbol("symbol-test-a", "realm-1");
    const int b = QelSymbol("symbol-test-b", "realm-1");
    const int aOther = QelSymbol("symbol-test-a", "realm-2");
    EXPECT_EQ(a, start);
    EXPECT_EQ(b, start + 1);
    EXPECT_EQ(aOther, start + 2);
    EXPECT_EQ(QelSymbol::GetCount(), start + 3);
    EXPECT_EQ(QelSymbol("symbol-test-a", "realm-1").GetId(), a);
    EXPECT_EQ(QelSymbol("symbol-test-a", "realm-2").GetId(), aOther);
    // Case counts; a null text is the empty one.
    EXPECT_NE(QelSymbol("SYMBOL-TEST-A", "realm-1").GetId(), a);
    EXPECT_EQ(QelSymbol(nullptr, nullptr).GetId(), QelSymbol("", "").GetId());
}

TEST(QelSymbol, ThreadsAskingAtOnceAgreeOnEveryId)
{
    constexpr int kNames = 200;
    constexpr int kThreads = 4;
    std::vector<std::vector<int>> ids(kThreads, std::vector<int>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ids] {
            for (int i = 0; i < kNames; ++i) {
                // Each thread walks every name, in its own order.
                const int n = t % 2 ? kNames - 1 - (i + 50 * t) % kNames : (i + 50 * t) % kNames;
                ids[size_t(t)][size_t(n)] = QelSymbol(("symbol-thread-" + std::to_string(n)).c_str(), "threads");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int n = 0; n < kNames; ++n) {
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(ids[size_t(t)][size_t(n)], ids[0][size_t(n)]) << n;
    }
    std::vector<bool> seen(size_t(QelSymbol::GetCount()), false);
    for (int n = 0; n < kNames; ++n) {
        const int id = ids[0][size_t(n)];
        ASSERT_GE(id, 0);
        ASSERT_LT(id, QelSymbol::GetCount());
        EXPECT_FALSE(seen[size_t(id)]) << "id given twice: " << id;
        seen[size_t(id)] = true;
    }
}
