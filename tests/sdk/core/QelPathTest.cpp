#include "sdk/core/QelPath.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "tests/sdk/core/QelFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct PathCase {
    const char* input;
    const char* expected;
};

struct PathPairCase {
    const char* first;
    const char* second;
    const char* expected;
};

// Runs with the current folder moved into a scratch folder, and puts it back.
class QelPathFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char* cwd = getcwd(nullptr, 0);
        ASSERT_NE(cwd, nullptr);
        mOldFolder = cwd;
        std::free(cwd);
        ASSERT_EQ(chdir(mScratch.Path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(mOldFolder.c_str()), 0); }

    QelScratchFolder mScratch;
    std::string mOldFolder;
};

} // namespace

TEST(QelPath, NormalizeFollowsTheLinuxPathKinds)
{
    static constexpr PathCase kCases[] = {
        {"C:/a/./b/../c/", "C:/a/c"},
        {"C:\\a\\.\\b\\..\\c\\", "C:/a/c"},
        {"../x/../../y", "../../y"},
        {"..\\x\\..\\..\\y", "../../y"},
        {"/a//b", "/a/b"}, // a leading separator makes the path absolute here
        {"\\a\\\\b", "/a/b"},
        {"C:/..", ""},
        {"/..", ""},
        {"/a/../..", ""},
        {"C:/", "C:/"},
        {"C:\\", "C:/"},
        {"c:foo", "c:/foo"},
        {"/", "/"},
        {"//srv/share/x", "//srv/share/x"},
        {"\\\\srv\\share\\x", "//srv/share/x"},
        {"//", "//"},
        {"", ""},
        {".", ""},
        {"./", ""},
        {"..", ".."},
        {"../", ".."},
        {"a/b/../../..", ".."},
        {"dir/a:b", "dir/a:b"}, // a colon inside a name is an ordinary character
        {"Mixed/./Case/File.PNG", "Mixed/Case/File.PNG"},
        {"/usr/./lib/", "/usr/lib"},
    };
    for (const PathCase& c : kCases) EXPECT_STREQ(QelPathUtils::Normalize(c.input), c.expected) << c.input;
    EXPECT_STREQ(QelPathUtils::Normalize(nullptr), "");
}

TEST(QelPath, IsRelativeOnlyForPathsWithoutRootOrDrive)
{
    static constexpr struct {
        const char* path;
        bool relative;
    } kCases[] = {
        {"a/b", true},   {"", true},        {"dir/a:b", true}, {"1:/x", true},     {"/a", false},
        {"\\a", false}, {"C:/x", false},   {"c:x", false},    {"//srv", false},   {"\\\\srv", false},
    };
    for (const auto& c : kCases) EXPECT_EQ(QelPathUtils::IsRelative(c.path), c.relative) << c.path;
    EXPECT_FALSE(QelPathUtils::IsRelative(nullptr));
}

TEST(QelPath, JoinAppendsRelativePathsAndKeepsAbsoluteOnes)
{
    static constexpr struct {
        const char* root;
        const char* path;
        bool normalize;
        const char* expected;
    } kCases[] = {
        {"C:\\base", "tex/a.png", true, "C:/base/tex/a.png"},
        {"C:\\base\\", "D:\\x.png", false, "D:\\x.png"},
        {"/base", "/abs/a.png", false, "/abs/a.png"},
        {"/base/", "x", false, "/base/x"},
        {"base\\", "x", false, "base\\x"},
        {"", "x", false, "x"},
        {"/base", "../x", true, "/x"},
        {"/base", "//srv/s", false, "//srv/s"},
    };
    for (const auto& c : kCases)
        EXPECT_STREQ(QelPathUtils::Join(c.root, c.path, c.normalize), c.expected) << c.root << " + " << c.path;
}

TEST(QelPath, FolderAndFileNamesSplitAtTheLastSeparatorOfEitherKind)
{
    static constexpr PathCase kFolders[] = {
        {"C:\\a/b\\c", "C:\\a/b"}, {"a/b.png", "a"}, {"a\\b.png", "a"}, {"b.png", ""},
        {"/a", "/"},               {"a/b/", "a/b"},  {"C:/a", "C:"},
    };
    for (const PathCase& c : kFolders) EXPECT_STREQ(QelPathUtils::GetFolderName(c.input), c.expected) << c.input;

    static constexpr struct {
        const char* path;
        bool withExtension;
        const char* expected;
    } kFiles[] = {
        {"C:\\a/b\\c", true, "c"},         {"a/b.tar.gz", false, "b.tar"}, {"a/b.tar.gz", true, "b.tar.gz"},
        {"noext", false, "noext"},         {"dir.old/file", false, "file"}, {"a/", true, ""},
    };
    for (const auto& c : kFiles) EXPECT_STREQ(QelPathUtils::GetFileName(c.path, c.withExtension), c.expected) << c.path;

    // Folder and file name put back together give the path again.
    const char* mixed = "C:\\a/b\\c";
    EXPECT_STREQ(QelPathUtils::Join(QelPathUtils::GetFolderName(mixed), QelPathUtils::GetFileName(mixed), true),
                 "C:/a/b/c");
}

TEST(QelPath, ExtensionsOnlyCountAfterTheLastSeparator)
{
    static constexpr PathCase kExtensions[] = {
        {"C:\\dir.old\\file", ""}, {"/dir.old/file", ""}, {"a/b.tar.gz", "gz"}, {"file.", ""}, {"x.PNG", "PNG"},
    };
    for (const PathCase& c : kExtensions) EXPECT_STREQ(QelPathUtils::GetExtensionName(c.input), c.expected) << c.input;

    static constexpr PathPairCase kChanges[] = {
        {"scene.old", ".new", "scene.new"},
        {"noext", ".new", "noext.new"},
        {"dir.d/noext", ".x", "dir.d/noext.x"},
        {"a.b", "", "a"},
    };
    for (const PathPairCase& c : kChanges)
        EXPECT_STREQ(QelPathUtils::ChangeExtension(c.first, c.second), c.expected) << c.first;
}

TEST(QelPath, RootsAreDrivesAndNetworkShares)
{
    static constexpr PathCase kCases[] = {
        {"\\\\srv\\share\\dir\\f", "\\\\srv\\share"},
        {"//srv/share/dir/f", "//srv/share"},
        {"//srv/share", "//srv/share"},
        {"//srv", ""},
        {"C:/x/y", "C:"},
        {"/usr/lib", ""},
        {"rel/x", ""},
    };
    for (const PathCase& c : kCases) EXPECT_STREQ(QelPathUtils::GetRoot(c.input), c.expected) << c.input;

    static constexpr PathCase kBelow[] = {
        {"C:/proj/scenes/a.scn", "/proj/scenes/"},
        {"//srv/share/dir/f", "/dir/"},
        {"/proj/a.scn", "/proj/"},
        {"/a.scn", "/"},
    };
    for (const PathCase& c : kBelow) EXPECT_STREQ(QelPathUtils::GetFolderBelowRoot(c.input), c.expected) << c.input;
}

TEST(QelPath, RelativePathsStepUpFromTheReferenceFolder)
{
    static constexpr PathPairCase kCases[] = {
        {"C:\\proj\\scenes\\a.scn", "C:\\proj\\maps\\wood.png", "../maps/wood.png"},
        {"C:\\proj\\scenes\\a.scn", "D:\\maps\\wood.png", "D:/maps/wood.png"},
        {"C:\\Proj\\Scenes\\a.scn", "C:\\proj\\scenes\\tex\\w.png", "tex/w.png"},
        {"/proj/scenes/a.scn", "/proj/maps/wood.png", "../maps/wood.png"},
        {"/proj/scenes/", "/proj/scenes/w.png", "w.png"},
        {"/proj/scenes/a.scn", "/other/deep/x/", "../../other/deep/x/"},
        {"/a.scn", "/b/c.png", "b/c.png"},
        {"//srv/share/a/f", "//srv/other/a/g", "//srv/other/a/g"},
        {"/proj/a.scn", "C:/x.png", "C:/x.png"},
        {"scenes/a.scn", "maps/w.png", "../maps/w.png"},
    };
    for (const PathPairCase& c : kCases)
        EXPECT_STREQ(QelPathUtils::GetRelativePath(c.first, c.second), c.expected) << c.first << " -> " << c.second;

    static constexpr PathPairCase kFiles[] = {
        {"/proj/scenes/a.scn", "/proj/maps/wood.png", "../maps/wood.png"},
        {"/proj/scenes/a.scn", "/proj/scenes/wood.png", "wood.png"},
        {"C:\\proj\\a.scn", "C:\\proj\\x\\..\\tex\\w.png", "tex/w.png"},
    };
    for (const PathPairCase& c : kFiles)
        EXPECT_STREQ(QelPathUtils::GetRelativeFilePath(c.first, c.second), c.expected) << c.first << " -> " << c.second;
}

TEST(QelPath, SplitPartsCutsTheTextInPlace)
{
    char text[] = "/a\\b/";
    QelArray<char*> parts;
    EXPECT_EQ(QelPathUtils::SplitParts(text, parts), 2);
    ASSERT_EQ(parts.GetCount(), 3);
    EXPECT_STREQ(parts[0], "a");
    EXPECT_STREQ(parts[1], "b");
    EXPECT_STREQ(parts[2], "");
    char plain[] = "abc";
    EXPECT_EQ(QelPathUtils::SplitParts(plain, parts), -1);
    EXPECT_EQ(parts.GetCount(), 0);
}

TEST(QelPath, NormalizeWideTruncatesToTheCapacity)
{
    char16_t out[16];
    QelPathUtils::NormalizeWide(out, 16, u"C:\\a\\..\\b\\\u00e9t\u00e9");
    EXPECT_EQ(std::u16string(out), u"C:/b/\u00e9t\u00e9");
    QelPathUtils::NormalizeWide(out, 3, u"C:\\a\\..\\b");
    EXPECT_EQ(std::u16string(out), u"C:");
    QelPathUtils::NormalizeWide(out, 16, nullptr);
    EXPECT_EQ(out[0], 0);
}

TEST(QelPath, EnvironmentAndApplicationFolder)
{
    setenv("QEL_PATH_TEST_VARIABLE", "value/\u00e9", 1);
    EXPECT_STREQ(QelPathUtils::GetEnvironmentVariable("QEL_PATH_TEST_VARIABLE"), "value/\u00e9");
    unsetenv("QEL_PATH_TEST_VARIABLE");
    EXPECT_STREQ(QelPathUtils::GetEnvironmentVariable("QEL_PATH_TEST_VARIABLE"), "");
    EXPECT_STREQ(QelPathUtils::GetEnvironmentVariable(nullptr), "");

    const QelString app = QelPathUtils::GetApplicationFolder();
    ASSERT_FALSE(app.IsEmpty());
    EXPECT_EQ(app[app.Length() - 1], '/');
    EXPECT_TRUE(QelPathUtils::FolderExists(app));
}

TEST(QelPath, TemporaryFolderSettingAndTemporaryFiles)
{
    QelScratchFolder scratch;
    QelPathUtils::SetTemporaryFolder(scratch.Path().c_str());
    EXPECT_STREQ(QelPathUtils::GetTemporaryFolder(), scratch.Path().c_str());

    // With no folder given the file goes into the temporary folder; it exists, empty, at once.
    const QelString first = QelPathUtils::GetTemporaryFileName(nullptr, "tolp");
    const QelString second = QelPathUtils::GetTemporaryFileName(scratch.Path().c_str(), "tolp");
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_NE(first, second);
    const std::string start = scratch.Path() + "/tolp";
    EXPECT_EQ(std::string(first.Buffer()).rfind(start, 0), 0u) << first.Buffer();
    EXPECT_EQ(std::string(second.Buffer()).rfind(start, 0), 0u) << second.Buffer();
    EXPECT_TRUE(QelFileUtils::Exists(first));
    EXPECT_EQ(QelFileUtils::GetFileSize(first), 0);
    EXPECT_STREQ(QelPathUtils::GetTemporaryFileName((scratch / "missing").c_str(), "x"), "");

    QelPathUtils::SetTemporaryFolder("");
    const QelString system = QelPathUtils::GetTemporaryFolder();
    ASSERT_FALSE(system.IsEmpty());
    EXPECT_EQ(system[system.Length() - 1], '/');
    QelPathUtils::SetTemporaryFolder(scratch.Path().c_str());
    QelPathUtils::SetTemporaryFolder(nullptr);
    EXPECT_EQ(QelPathUtils::GetTemporaryFolder(), system);
}

TEST_F(QelPathFolderTest, CurrentFolderAndFullPaths)
{
    const QelString here = QelPathUtils::GetCurrentFolder();
    EXPECT_TRUE(Platform::IsSameFile(here, mScratch.Path().c_str()));
    EXPECT_STREQ(QelPathUtils::GetFullPath("a/./b/../c"), (std::string(here.Buffer()) + "/a/c").c_str());
    EXPECT_STREQ(QelPathUtils::GetFullPath("/x/../y"), "/y");
    EXPECT_STREQ(QelPathUtils::GetFullPath("C:\\x\\..\\y"), "C:/y");

    ASSERT_TRUE(Platform::CreateFolder((mScratch / "sub").c_str()));
    QelPathUtils::SetCurrentFolder("sub");
    EXPECT_TRUE(Platform::IsSameFile(QelPathUtils::GetCurrentFolder(), (mScratch / "sub").c_str()));
    QelPathUtils::SetCurrentFolder("missing"); // not reported; nothing changes
    EXPECT_TRUE(Platform::IsSameFile(QelPathUtils::GetCurrentFolder(), (mScratch / "sub").c_str()));
}

TEST_F(QelPathFolderTest, FolderExistsAndIsFolderEmpty)
{
    QelPutFile(mScratch / "file", "x");
    ASSERT_TRUE(Platform::CreateFolder((mScratch / "empty").c_str()));
    EXPECT_TRUE(QelPathUtils::FolderExists(mScratch.Path().c_str()));
    EXPECT_TRUE(QelPathUtils::FolderExists("empty"));
    EXPECT_TRUE(QelPathUtils::FolderExists("empty/../empty/"));
    EXPECT_TRUE(QelPathUtils::FolderExists((mScratch.Path() + "\\empty").c_str()));
    EXPECT_FALSE(QelPathUtils::FolderExists("file"));
    EXPECT_FALSE(QelPathUtils::FolderExists("missing"));
    EXPECT_FALSE(QelPathUtils::FolderExists(nullptr));

    EXPECT_TRUE(QelPathUtils::IsFolderEmpty("empty"));
    EXPECT_TRUE(QelPathUtils::IsFolderEmpty("missing"));
    EXPECT_FALSE(QelPathUtils::IsFolderEmpty(mScratch.Path().c_str()));
}

TEST_F(QelPathFolderTest, CreateFolderMakesEveryMissingParent)
{
    EXPECT_TRUE(QelPathUtils::CreateFolder(mScratch.Path().c_str())); // exists: nothing to do
    ASSERT_TRUE(Platform::CreateFolder((mScratch / "a").c_str()));
    EXPECT_TRUE(QelPathUtils::CreateFolder((mScratch / "a/b/c").c_str()));
    EXPECT_TRUE(Platform::IsFolder((mScratch / "a/b").c_str()));
    EXPECT_TRUE(Platform::IsFolder((mScratch / "a/b/c").c_str()));

    // Backslashes from Windows-made paths separate folders, relative paths start here.
    EXPECT_TRUE(QelPathUtils::CreateFolder("win\\x\\y\\"));
    EXPECT_TRUE(Platform::IsFolder((mScratch / "win/x/y").c_str()));

    QelPutFile(mScratch / "blocker", "");
    EXPECT_TRUE(QelPathUtils::CreateFolder("blocker")); // something exists there
    EXPECT_FALSE(QelPathUtils::CreateFolder("blocker/inside"));
    EXPECT_FALSE(QelPathUtils::CreateFolder("C:/qel"));
    EXPECT_FALSE(Platform::PathExists("C:"));
    EXPECT_FALSE(QelPathUtils::CreateFolder(""));
    EXPECT_FALSE(QelPathUtils::CreateFolder(nullptr));
}

TEST_F(QelPathFolderTest, DeleteFolderRemovesContentsButNeverFollowsLinks)
{
    ASSERT_TRUE(QelPathUtils::CreateFolder("tree/sub/deeper"));
    QelPutFile(mScratch / "tree/f1", "1");
    QelPutFile(mScratch / "tree/sub/deeper/f2", "2");
    // Something outside the tree that links inside it point to.
    ASSERT_TRUE(QelPathUtils::CreateFolder("outside"));
    QelPutFile(mScratch / "outside/keep", "keep");
    ASSERT_EQ(symlink((mScratch / "outside").c_str(), (mScratch / "tree/sub/link").c_str()), 0);
    ASSERT_EQ(symlink((mScratch / "outside/keep").c_str(), (mScratch / "tree/filelink").c_str()), 0);

    EXPECT_TRUE(QelPathUtils::DeleteFolder("tree"));
    EXPECT_FALSE(Platform::PathExists((mScratch / "tree").c_str()));
    EXPECT_EQ(QelGetFile(mScratch / "outside/keep"), "keep");

    // A link given as the folder itself goes as a link.
    ASSERT_EQ(symlink((mScratch / "outside").c_str(), (mScratch / "top").c_str()), 0);
    EXPECT_TRUE(QelPathUtils::DeleteFolder((mScratch / "top").c_str()));
    Platform::FileStatus status;
    EXPECT_FALSE(Platform::GetFileStatus((mScratch / "top").c_str(), status, false));
    EXPECT_EQ(QelGetFile(mScratch / "outside/keep"), "keep");

    EXPECT_FALSE(QelPathUtils::DeleteFolder("missing"));
    EXPECT_FALSE(QelPathUtils::DeleteFolder("outside/keep")); // a file is not a folder
}

TEST(QelPath, DeleteFolderRefusesRootsAndTinyPaths)
{
    for (const char* path : {"/", ".", "x", "\\", "//", "\\\\", "///"})
        EXPECT_FALSE(QelPathUtils::DeleteFolder(path)) << path;
    EXPECT_FALSE(QelPathUtils::DeleteFolder(nullptr));
    EXPECT_TRUE(Platform::IsFolder("/"));
}

TEST(QelPath, TrailingSeparatorIsAddedOnce)
{
    EXPECT_STREQ(QelPathUtils::WithTrailingSeparator("/a/b").Buffer(), "/a/b/");
    EXPECT_STREQ(QelPathUtils::WithTrailingSeparator("/a/b/").Buffer(), "/a/b/");
    EXPECT_STREQ(QelPathUtils::WithTrailingSeparator("C:\\a\\").Buffer(), "C:\\a\\");
    EXPECT_STREQ(QelPathUtils::WithTrailingSeparator("/").Buffer(), "/");
    EXPECT_STREQ(QelPathUtils::WithTrailingSeparator("").Buffer(), "");
    EXPECT_STREQ(QelPathUtils::WithTrailingSeparator(nullptr).Buffer(), "");
}

TEST_F(QelPathFolderTest, NamesFromFilesStayInsideTheirFolder)
{
    const std::string root = mScratch.Path();
    ASSERT_TRUE(QelPathUtils::CreateFolder((root + "/media/sub").c_str()));
    QelPutFile(root + "/outside.txt", "x");
    ASSERT_EQ(symlink((root + "/outside.txt").c_str(), (root + "/media/out").c_str()), 0);
    ASSERT_EQ(symlink((root + "/media/sub").c_str(), (root + "/media/in").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "/media/up").c_str()), 0);
    const std::string media = root + "/media";
    struct Case {
        const char* name;
        const char* inside; // the result below the folder, or null when refused
    } cases[] = {
        {"wood.png", "wood.png"},
        {"sub/./wood.png", "sub/wood.png"},
        {"sub\\..\\wood.png", "wood.png"},
        {"in/new.png", "in/new.png"},   // a link that stays inside
        {"../outside.txt", nullptr},    // climbs out
        {"sub/../../x", nullptr},
        {"/etc/passwd", nullptr},       // absolute
        {"C:\\x.png", nullptr},         // drive
        {"\\\\server\\x.png", nullptr}, // network
        {"out", nullptr},               // a link pointing out
        {"up/x.png", nullptr},          // through a link pointing out
        {"", nullptr},
        {".", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelString path;
        const bool ok = QelPathUtils::ResolveInFolder(media.c_str(), c.name, path);
        EXPECT_EQ(ok, c.inside != nullptr);
        if (c.inside) {
            EXPECT_EQ(std::string(path.Buffer()), media + "/" + c.inside);
        }
    }
    QelString path;
    EXPECT_FALSE(QelPathUtils::ResolveInFolder(nullptr, "x", path));
}
