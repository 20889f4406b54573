#include "platform/PlatformMemory.h"
#include "platform/PlatformVirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The bounds of the mapping holding address, from the process's own map; false when none does.
bool MappingOf(uintptr_t address, uintptr_t& start, uintptr_t& end)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx", &from, &to) == 2 && address >= from && address < to) {
            start = uintptr_t(from);
            end = uintptr_t(to);
            return true;
        }
    }
    return false;
}

} // namespace

// A large block the C library maps on its own starts a little into its mapping and ends a little
// before its end. Advice on just its whole large pages would split the mapping in three, and a
// split mapping can no longer be grown in place: the advice covers the block's pages, the mapping
// stays whole.
TEST(PlatformMemory, AdviceOnALargeBlockKeepsItsMappingWhole)
{
    const size_t page = Platform::PageSize();
    const size_t bytes = (size_t(12) << 20) + 3 * page;
    auto* base = static_cast<uint8_t*>(Platform::ReserveAddressSpace(bytes));
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(Platform::CommitPages(base, bytes), base);
    const uintptr_t first = reinterpret_cast<uintptr_t>(base);
    const struct {
        size_t offset;
        size_t size;
    } blocks[] = {
        {32, bytes - 64},       // a header at the start, a few bytes spare at the end
        {16, bytes - 16},       // up to the mapping's end
        {page + 8, 5 << 20},    // inside, from the second page
    };
    for (const auto& block : blocks) {
        Platform::AdviseLargeBuffer(base + block.offset, block.size);
        uintptr_t start = 0, end = 0;
        ASSERT_TRUE(MappingOf(first + block.offset, start, end));
        EXPECT_LE(start, first + block.offset / page * page) << block.offset;
        EXPECT_GE(end, first + block.offset + block.size) << block.offset;
    }
    // Blocks below the threshold and no block are left alone.
    Platform::AdviseLargeBuffer(nullptr, bytes);
    Platform::AdviseLargeBuffer(base, Platform::kLargeBufferSize - 1);
    base[bytes - 1] = 1;
    EXPECT_EQ(base[bytes - 1], 1);
    EXPECT_TRUE(Platform::ReleaseAddressSpace(base, bytes));
}
