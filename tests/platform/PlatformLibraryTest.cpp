#include "platform/PlatformLibrary.h"

#include <gtest/gtest.h>

TEST(PlatformLibrary, OpensASystemLibraryAndFindsItsExports)
{
    void* lib = Platform::LibraryOpen("libm.so.6");
    ASSERT_NE(lib, nullptr);
    auto* cosine = reinterpret_cast<double (*)(double)>(Platform::LibrarySymbol(lib, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(Platform::LibrarySymbol(lib, "no_such_export_here"), nullptr);
    EXPECT_EQ(Platform::LibrarySymbol(lib, ""), nullptr);
    EXPECT_EQ(Platform::LibrarySymbol(lib, nullptr), nullptr);
    EXPECT_TRUE(Platform::LibraryClose(lib));
}

TEST(PlatformLibrary, BadArgumentsAndMissingFilesGiveNull)
{
    EXPECT_EQ(Platform::LibraryOpen(nullptr), nullptr);
    EXPECT_EQ(Platform::LibraryOpen(""), nullptr);
    EXPECT_EQ(Platform::LibraryOpen("/nonexistent/folder/libnothing.so"), nullptr);
    EXPECT_EQ(Platform::LibrarySymbol(nullptr, "cos"), nullptr);
    EXPECT_FALSE(Platform::LibraryClose(nullptr));
}
