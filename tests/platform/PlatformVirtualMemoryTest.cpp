#include "platform/PlatformVirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(PlatformVirtualMemory, ReservedPagesAreUsableOnlyWhileCommitted)
{
    const size_t page = Platform::PageSize();
    EXPECT_EQ(page & (page - 1), 0u);
    auto* base = static_cast<uint8_t*>(Platform::ReserveAddressSpace(16 * page));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Platform::CommitPages(base + page, 2 * page), base + page);
    std::memset(base + page, 0x5A, 2 * page);
    EXPECT_EQ(base[2 * page + 7], 0x5A);
    EXPECT_TRUE(Platform::DecommitPages(base + page, 2 * page));
    // Committed again, the pages start zero-filled.
    EXPECT_EQ(Platform::CommitPages(base + page, page), base + page);
    EXPECT_EQ(base[page + 7], 0);
    EXPECT_TRUE(Platform::ReleaseAddressSpace(base, 16 * page));
    EXPECT_EQ(Platform::ReserveAddressSpace(0), nullptr);
    EXPECT_EQ(Platform::CommitPages(nullptr, page), nullptr);
}

TEST(PlatformVirtualMemory, MappedPagesAreZeroedAndGoBackWhole)
{
    const size_t unit = Platform::AllocationGranularity();
    EXPECT_EQ(unit & (unit - 1), 0u);
    EXPECT_EQ(unit % Platform::PageSize(), 0u);
    auto* block = static_cast<uint8_t*>(Platform::MapPages(2 * unit));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[2 * unit - 1], 0);
    std::memset(block, 0x77, 2 * unit);
    EXPECT_TRUE(Platform::UnmapPages(block, 2 * unit));
    EXPECT_EQ(Platform::MapPages(0), nullptr);
    EXPECT_FALSE(Platform::UnmapPages(nullptr, unit));
}
