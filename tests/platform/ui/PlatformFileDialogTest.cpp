#include "platform/ui/PlatformFileDialog.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

namespace {

using Patterns = std::vector<std::string>;

TEST(PlatformFileDialog, FilterPatternsBecomeCaseBlindGlobs)
{
    EXPECT_EQ(Platform::FileFilterPatterns("*.qel"), Patterns{"*.[qQ][eE][lL]"});
    EXPECT_EQ(Platform::FileFilterPatterns("*.htr;*.trc"),
              (Patterns{"*.[hH][tT][rR]", "*.[tT][rR][cC]"}));
    EXPECT_EQ(Platform::FileFilterPatterns("*.C3D"), Patterns{"*.[cC]3[dD]"});
    EXPECT_EQ(Platform::FileFilterPatterns(" *.abc ; ;;*.obj;"),
              (Patterns{"*.[aA][bB][cC]", "*.[oO][bB][jJ]"}));
    EXPECT_EQ(Platform::FileFilterPatterns("*"), Patterns{"*"});
    EXPECT_EQ(Platform::FileFilterPatterns("a[1].*"), Patterns{"[aA][[]1].*"});
    EXPECT_TRUE(Platform::FileFilterPatterns("").empty());
    EXPECT_TRUE(Platform::FileFilterPatterns(" ; ").empty());
    EXPECT_TRUE(Platform::FileFilterPatterns(nullptr).empty());
}

TEST(PlatformFileDialog, TranslatedPatternsMatchNamesOfEitherCase)
{
    const Patterns all = Platform::FileFilterPatterns("*.qel;*.abc;*.zip;a[1].*");
    auto matches = [&](const char* name) {
        for (const std::string& glob : all) {
            if (fnmatch(glob.c_str(), name, 0) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(matches("scene.qel"));
    EXPECT_TRUE(matches("SCENE.QEL"));
    EXPECT_TRUE(matches("Scene.Abc"));
    EXPECT_TRUE(matches("a[1].txt"));
    EXPECT_TRUE(matches("A[1].txt"));
    EXPECT_FALSE(matches("a1.txt"));
    EXPECT_FALSE(matches("scene.qel.bak"));
    EXPECT_FALSE(matches("scene.obj"));
}

} // namespace
