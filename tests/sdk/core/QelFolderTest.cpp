#include "sdk/core/QelFolder.h"

#include "tests/sdk/core/QelFileTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

namespace {

class QelFolderEnumeratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.png", "b.PNG", "c.txt", "noext", "d.tar.gz"}) QelPutFile(mScratch / name, "x");
        ASSERT_TRUE(Platform::CreateFolder((mScratch / "sub").c_str()));
        ASSERT_TRUE(Platform::CreateFolder((mScratch / "target").c_str()));
        ASSERT_EQ(symlink((mScratch / "target").c_str(), (mScratch / "link").c_str()), 0);
    }

    // Every entry of a search as "name" or "name/" for folders.
    static std::set<std::string> Collect(QelFolderEnumerator& search, const std::string& pattern)
    {
        std::set<std::string> names;
        if (!search.Open(pattern.c_str())) return names;
        do {
            std::string name = search.GetEntryName().Buffer();
            if (search.IsFolder()) name += '/';
            EXPECT_TRUE(names.insert(name).second) << name;
        } while (search.Next());
        EXPECT_FALSE(search.Next()); // stays at the end
        return names;
    }

    QelScratchFolder mScratch;
};

} // namespace

TEST_F(QelFolderEnumeratorTest, AFolderWithoutWildcardListsEveryEntry)
{
    QelFolderEnumerator search;
    const std::set<std::string> expected = {"./",    "../",      "a.png", "b.PNG",   "c.txt",
                                            "noext", "d.tar.gz", "sub/",  "target/", "link"};
    EXPECT_EQ(Collect(search, mScratch.Path()), expected);
    EXPECT_TRUE(search.IsOpen());
    // "*" and "*.*" mean every entry, names without a dot included.
    EXPECT_EQ(Collect(search, mScratch / "*.*"), expected);
    EXPECT_EQ(Collect(search, mScratch / "*"), expected);
}

TEST_F(QelFolderEnumeratorTest, PatternsMatchTheLastPartOnly)
{
    QelFolderEnumerator search;
    EXPECT_EQ(Collect(search, mScratch / "*.png"), (std::set<std::string>{"a.png"}));
    EXPECT_EQ(Collect(search, mScratch.Path() + "\\?.tx*"), (std::set<std::string>{"c.txt"}));
    EXPECT_EQ(Collect(search, mScratch / "sub/../*.gz"), (std::set<std::string>{"d.tar.gz"}));
    EXPECT_EQ(Collect(search, mScratch / "*.t*"), (std::set<std::string>{"c.txt", "d.tar.gz"}));
    EXPECT_FALSE(search.Open((mScratch / "*.none").c_str()));
    EXPECT_FALSE(search.IsOpen());
}

TEST_F(QelFolderEnumeratorTest, RelativeFoldersStartAtTheCurrentFolder)
{
    char* old = getcwd(nullptr, 0);
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(chdir(mScratch.Path().c_str()), 0);
    QelFolderEnumerator search;
    EXPECT_EQ(Collect(search, "./").size(), 10u);
    EXPECT_EQ(Collect(search, "*.txt"), (std::set<std::string>{"c.txt"}));
    EXPECT_EQ(Collect(search, "sub"), (std::set<std::string>{"./", "../"}));
    EXPECT_EQ(chdir(old), 0);
    free(old);
}

TEST_F(QelFolderEnumeratorTest, ExtensionsCloseAndReopen)
{
    QelFolderEnumerator search;
    ASSERT_TRUE(search.Open((mScratch / "d.*").c_str()));
    EXPECT_STREQ(search.GetEntryExtension(), "gz");
    search.Close();
    EXPECT_FALSE(search.IsOpen());
    EXPECT_STREQ(search.GetEntryName(), "");
    EXPECT_FALSE(search.IsFolder());
    EXPECT_FALSE(search.Next());

    ASSERT_TRUE(search.Open((mScratch / "noe*").c_str()));
    EXPECT_STREQ(search.GetEntryExtension(), "");
    // Opening again without closing starts a fresh search.
    ASSERT_TRUE(search.Open((mScratch / "a.*").c_str()));
    EXPECT_STREQ(search.GetEntryName(), "a.png");
    EXPECT_STREQ(search.GetEntryExtension(), "png");
}

TEST_F(QelFolderEnumeratorTest, MissingOrInvalidFoldersDoNotOpen)
{
    QelFolderEnumerator search;
    EXPECT_FALSE(search.Open((mScratch / "missing").c_str()));
    EXPECT_FALSE(search.Open((mScratch / "a.png").c_str()));
    EXPECT_FALSE(search.Open("/../*"));
    EXPECT_FALSE(search.Open(nullptr));
    EXPECT_FALSE(search.IsOpen());
}
