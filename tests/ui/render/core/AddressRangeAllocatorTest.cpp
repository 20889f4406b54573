#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/core/AddressRangeAllocator.h"

#include <map>
#include <random>

using namespace Vantorium::Render;

namespace {

class AddressRangeAllocatorTest : public KernelTest {};

std::map<uint64_t, uint64_t> Ranges(const AddressRangeAllocator& a)
{
    std::map<uint64_t, uint64_t> r;
    a.ForEachRange([&](uint64_t s, uint64_t n) { r[s] = n; });
    return r;
}

} // namespace

TEST_F(AddressRangeAllocatorTest, MergesNeighbours)
{
    AddressRangeAllocator a;
    EXPECT_EQ(a.Alloc(1), AddressRangeAllocator::Failed);
    EXPECT_EQ(a.Free(0, 10), 10u);
    EXPECT_EQ(a.Free(15, 5), 5u);
    EXPECT_EQ(a.Free(10, 5), 20u);
    EXPECT_EQ(Ranges(a), (std::map<uint64_t, uint64_t>{{0, 20}}));
    EXPECT_EQ(a.Free(3, 0), 0u);
    EXPECT_TRUE(a.AllocAt(5, 5));
    EXPECT_EQ(Ranges(a), (std::map<uint64_t, uint64_t>{{0, 5}, {10, 10}}));
    EXPECT_FALSE(a.AllocAt(7, 1)); // not free
    EXPECT_FALSE(a.AllocAt(18, 5)); // runs past the range
    EXPECT_EQ(a.Alloc(5), 0u);      // best fit: the 5-unit range
    EXPECT_EQ(a.FreeSize(), 10u);
}

// Against a model of free ranges kept in a std::map, with random allocations and frees.
TEST_F(AddressRangeAllocatorTest, RandomisedAgainstMapModel)
{
    std::mt19937_64 rng(1234);
    AddressRangeAllocator a;
    std::map<uint64_t, uint64_t> model{{0, 4096}};
    a.Free(0, 4096);
    std::vector<std::pair<uint64_t, uint64_t>> live;
    for (int step = 0; step < 4000; ++step) {
        if (live.empty() || rng() % 3 != 0) {
            const uint64_t n = 1 + rng() % 64;
            // Best fit in the model: the smallest range that holds n; its start decides only
            // when sizes tie, so compare sizes.
            uint64_t bestSize = ~uint64_t(0);
            for (auto& [s, sz] : model)
                if (sz >= n && sz < bestSize) bestSize = sz;
            const uint64_t got = a.Alloc(n);
            if (bestSize == ~uint64_t(0)) {
                ASSERT_EQ(got, AddressRangeAllocator::Failed);
                continue;
            }
            ASSERT_NE(got, AddressRangeAllocator::Failed);
            auto it = model.find(got);
            ASSERT_NE(it, model.end());
            ASSERT_EQ(it->second, bestSize);
            const uint64_t rest = it->second - n;
            model.erase(it);
            if (rest) model[got + n] = rest;
            live.push_back({got, n});
        } else {
            const size_t i = rng() % live.size();
            auto [s, n] = live[i];
            live.erase(live.begin() + long(i));
            uint64_t start = s, size = n;
            auto right = model.find(s + n);
            if (right != model.end()) {
                size += right->second;
                model.erase(right);
            }
            auto left = model.lower_bound(s);
            if (left != model.begin()) {
                --left;
                if (left->first + left->second == s) {
                    start = left->first;
                    size += left->second;
                    model.erase(left);
                }
            }
            model[start] = size;
            ASSERT_EQ(a.Free(s, n), size);
        }
        ASSERT_EQ(Ranges(a), model) << step;
    }
}
