// Where the stream library finds files and programs: search lists (order, move to front, names
// never searched, folders skipped), PATH, drivers on the driver path, temporary files, names and
// extensions, and files read through the search list, zcat and a driver.
#include "../../core/QelFileTestSupport.h"

#include "platform/PlatformFileSystem.h"
#include "platform/PlatformProcess.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibSearch.h"
#include "sdk/formats/cache/components/iff/KVIB/kvibStream.h"
#include "sdk/formats/cache/components/iff/KVIB8/kvibStream8.h"

#include <string>
#include <vector>

namespace {

class KvibSearchTest : public QelScratchFileTest {
protected:
    void TearDown() override
    {
        kvibUseSearchList(nullptr);
        kvibSetMoveToFront(false);
    }
    std::vector<std::string> Entries(const KvibList* list)
    {
        std::vector<std::string> names;
        for (KvibNode* n = kvibFirstNode(list); n && n->succ; n = n->succ) names.push_back(n->name);
        return names;
    }
};

TEST_F(KvibSearchTest, ListsFindFilesInOrderAndMoveWhatFinds)
{
    const std::string a = mScratch / "a", b = mScratch / "b";
    ASSERT_TRUE(Platform::CreateFolder(a.c_str()));
    ASSERT_TRUE(Platform::CreateFolder(b.c_str()));
    Put("b/x", "in b");
    ASSERT_TRUE(Platform::CreateFolder((a + "/y").c_str())); // a folder of the name is no file
    Put("b/y", "file y");
    kvibSetSearchPath((a + ";" + b + "///").c_str());
    std::string folder;
    ASSERT_TRUE(kvibFindInSearchList("x", "r", folder));
    EXPECT_EQ(folder, b + "/");
    ASSERT_TRUE(kvibFindInSearchList("y", "r", folder));
    EXPECT_EQ(folder, b + "/");
    EXPECT_FALSE(kvibFindInSearchList("missing", "r", folder));
    EXPECT_EQ(kvibGetError(), kKvibErrorSystem);
    EXPECT_FALSE(kvibFindInSearchList("", "r", folder));
    EXPECT_EQ(kvibGetError(), 21);
    EXPECT_FALSE(kvibFindInSearchList("x", "w", folder));
    EXPECT_EQ(kvibGetError(), kKvibErrorBadName);
    // Absolute names are tested as they are.
    ASSERT_TRUE(kvibFindInSearchList((b + "/x").c_str(), "r", folder));
    EXPECT_EQ(folder, "");

    // A stream read through the list, and the entry that found it moved first.
    kvibSetMoveToFront(true);
    KvibStream* s = kvibOpen("x", "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->foundDirectory, b + "/");
    char text[5] = {};
    EXPECT_EQ(kvibRead(s, text, 4), 4);
    EXPECT_STREQ(text, "in b");
    kvibClose(s);
    KvibList* list = kvibNewSearchList((a + "\t" + b + "/").c_str());
    EXPECT_EQ(Entries(list), (std::vector<std::string>{a + "/", b + "/"}));
    KvibList* previous = kvibSwapSearchList(list);
    ASSERT_TRUE(kvibFindInSearchList("x", "r", folder));
    EXPECT_EQ(Entries(list), (std::vector<std::string>{b + "/", a + "/"}));
    kvibSwapSearchList(previous);
    kvibFreeSearchList(list);
}

TEST_F(KvibSearchTest, ProgramsDriversAndTemporaryFiles)
{
    std::string folder;
    ASSERT_TRUE(kvibFindProgram("cat -n file", folder));
    EXPECT_TRUE(Platform::PathExists((folder + "cat").c_str()));
    EXPECT_FALSE(kvibFindProgram("no-such-program-here", folder));

    // A driver in $KVIB/drivers serves "name:path" by printing the file.
    std::string previousKvib;
    const bool hadKvib = Platform::GetEnvironment("KVIB", previousKvib);
    ASSERT_TRUE(Platform::CreateFolder((mScratch / "drivers").c_str()));
    const std::string driver = Put("drivers/catdrv", "#!/bin/sh\nexec cat \"$2\"\n");
    ASSERT_TRUE(Platform::SetFileMode(driver.c_str(), 0700));
    ASSERT_TRUE(Platform::SetEnvironment("KVIB", mScratch.Path().c_str()));
    EXPECT_NE(kvibBuildSearchPath("drivers").find(mScratch.Path() + "/drivers"), std::string::npos);
    ASSERT_TRUE(kvibFindDriver("catdrv", folder));
    EXPECT_EQ(folder, mScratch.Path() + "/drivers/");
    const std::string data = Put("served.txt", "served");
    KvibStream* s = kvibOpen(("catdrv:" + data).c_str(), "r");
    ASSERT_NE(s, nullptr) << kvibGetError();
    EXPECT_TRUE(s->flags & kKvibDriver);
    char text[7] = {};
    EXPECT_EQ(kvibRead(s, text, 6), 6);
    EXPECT_STREQ(text, "served");
    kvibClose(s);
    if (hadKvib) Platform::SetEnvironment("KVIB", previousKvib.c_str());

    const std::string name = kvibTempName("kvt");
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(Platform::PathExists(name.c_str()));
    Platform::RemoveFile(name.c_str());
    const int fd = kvibTempDescriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(kvibWriteAll(fd, "abc", 3), 3);
    Platform::CloseDescriptor(fd);
}

TEST_F(KvibSearchTest, NamesExtensionsAndSettings)
{
    struct Case {
        const char* name;
        bool hasZ;
    } cases[] = {{"a.Z", true}, {"a.Z,1", true}, {"a.Z.b", true}, {"a.Zip", false}, {"|cat a.Z", false},
                 {"pipe:zcat a.Z", false}};
    for (const Case& c : cases) EXPECT_EQ(kvibHasExtension(c.name, "Z"), c.hasZ) << c.name;
    std::string base, extension, suffix;
    kvibSplitName("/d/model.iff.12", &base, &extension, &suffix);
    EXPECT_EQ(base, "model");
    EXPECT_EQ(extension, "iff");
    EXPECT_EQ(suffix, "12");
    kvibSplitName("c:\\d\\a.b.c", &base, &extension, nullptr);
    EXPECT_EQ(base, "a.b");
    EXPECT_EQ(extension, "c");
    kvibSetGraphAndProject("/g", "/p");
    std::string project;
    EXPECT_EQ(kvibGetGraph(&project), "/g");
    EXPECT_EQ(project, "/p");
    std::string environment;
    EXPECT_TRUE(Platform::GetEnvironment("GRAPH", environment));
    EXPECT_EQ(environment, "/g");
}

TEST_F(KvibSearchTest, CompressedInputIsReadThroughZcatAndEmptyInputFails)
{
    // "ab" as compress writes it: the magic, 16-bit block mode, two 9-bit codes.
    const std::string packed = Put("ab.Z", std::string("\x1f\x9d\x90\x61\xc4\x00", 6));
    KvibStream8* s = kvibOpen8(packed.c_str(), "r");
    ASSERT_NE(s, nullptr) << kvibGetError();
    char text[3] = {};
    EXPECT_EQ(kvibRead8(s, text, 3), 2);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(kvibClose8(s), 0);
    const std::string empty = Put("empty", "");
    EXPECT_EQ(kvibOpen(empty.c_str(), "r"), nullptr);
    EXPECT_EQ(kvibGetError(), kKvibErrorSystem);
}

} // namespace
