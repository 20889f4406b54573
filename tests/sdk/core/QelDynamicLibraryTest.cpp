#include "sdk/core/QelDynamicLibrary.h"

#include <gtest/gtest.h>

TEST(QelDynamicLibrary, LoadFindAndFree)
{
    EXPECT_EQ(QelLoadLibrary(""), nullptr);
    EXPECT_EQ(QelLoadLibrary(nullptr), nullptr);
    EXPECT_EQ(QelLoadLibrary("/nonexistent/libmissing.so"), nullptr);
    void* lib = QelLoadLibrary("libm.so.6");
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(QelGetProcAddress(lib, "sqrt"), nullptr);
    EXPECT_EQ(QelGetProcAddress(lib, ""), nullptr);
    EXPECT_EQ(QelGetProcAddress(nullptr, "sqrt"), nullptr);
    EXPECT_TRUE(QelFreeLibrary(lib));
    EXPECT_FALSE(QelFreeLibrary(nullptr));
}
