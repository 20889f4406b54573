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
