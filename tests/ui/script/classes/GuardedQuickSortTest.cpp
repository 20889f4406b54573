// The sort algorithm alone: consistent orderings sort every size across the insertion cut-off,
// and orderings that contradict themselves end without touching records outside the range.
#include "ui/script/classes/GuardedQuickSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

using Vantorium::Wqo::GuardedQuickSort;

TEST(GuardedQuickSort, SortsEverySizeAndShape)
{
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (size_t n : {0, 1, 2, 9, 10, 11, 33, 500}) {
        const std::vector<std::vector<int>> shapes = [&] {
            std::vector<int> up(n), down(n), same(n, 7), random(n);
            for (size_t i = 0; i < n; ++i) {
                up[i] = int(i);
                down[i] = int(n - i);
                random[i] = int(next() % 50);
            }
            return std::vector<std::vector<int>>{up, down, same, random};
        }();
        for (const auto& shape : shapes) {
            std::vector<int> v = shape;
            EXPECT_TRUE(GuardedQuickSort(v.data(), 0, v.size(), [](int a, int b) { return a < b; })) << n;
            EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << n;
            std::vector<int> expected = shape;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(v, expected);
        }
    }
}

TEST(GuardedQuickSort, InconsistentOrderingsStayInRange)
{
    // Guards around the range catch any read or write outside it.
    uint32_t seed = 99;
    const std::vector<std::function<bool(int, int)>> orderings = {
        [](int, int) { return true; },
        [](int, int) { return false; },
        [&seed](int, int) { return ((seed = seed * 1103515245u + 12345u) >> 16) & 1; },
        [](int a, int b) { return a <= b; },
    };
    for (const auto& less : orderings) {
        for (size_t n : {3, 10, 64, 1000}) {
            std::vector<int> v(n + 2);
            for (size_t i = 0; i < v.size(); ++i) v[i] = int(i % 17);
            v.front() = -1000;
            v.back() = -2000;
            size_t calls = 0;
            GuardedQuickSort(v.data(), 1, n + 1, [&](int a, int b) {
                EXPECT_NE(a, -1000);
                EXPECT_NE(b, -2000);
                ++calls;
                return less(a, b);
            });
            EXPECT_EQ(v.front(), -1000);
            EXPECT_EQ(v.back(), -2000);
            EXPECT_LT(calls, n * n * 4 + 100); // it ends
            std::vector<int> inner(v.begin() + 1, v.end() - 1), original(n);
            for (size_t i = 0; i < n; ++i) original[i] = int((i + 1) % 17);
            std::sort(inner.begin(), inner.end());
            std::sort(original.begin(), original.end());
            EXPECT_EQ(inner, original) << "records are only exchanged";
        }
    }
}
